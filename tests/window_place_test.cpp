/*
 * Runs centredPlace over a table of monitor layouts with a fixed 640 x 480 window and compares the
 * resulting corner with hand-worked coordinates.
 */
#include "window_place.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlaceCase {
    const char* name;
    std::vector<Monitor> monitors;
    // Expected corner in screen coordinates, monitor offset included: on RIGHT, x is 1024 + (1536
    // - 640) / 2 = 1472.
    int x, y;
};

// A 2560 x 1024 screen: LEFT 1024 x 768 at the origin, RIGHT 1536 x 1024 beside it.
constexpr Area wide{0, 0, 2560, 1024};
constexpr Area left{0, 0, 1024, 768};
constexpr Area right{1024, 0, 1536, 1024};

TEST(WindowPlace, CentredOnThePrimaryMonitorElseTheFirstElseTheScreen) {
    // The last row expects no clamping: 100 + (320 - 640) / 2 = -60, so the window overhangs
    // equally on both sides.
    const PlaceCase cases[] = {
        {"left primary", {{left, true}, {right, false}}, 192, 144},
        {"right primary", {{left, false}, {right, true}}, 1472, 272},
        {"right primary, listed first", {{right, true}, {left, false}}, 1472, 272},
        {"no primary: the first", {{right, false}, {left, false}}, 1472, 272},
        {"no monitors: the screen", {}, 960, 272},
        {"a monitor smaller than the window", {{{100, 50, 320, 240}, true}}, -60, -70},
    };
    for (const PlaceCase& c : cases) {
        const WindowPlace place = centredPlace(c.monitors, wide, 640, 480);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name tells
        // which row failed.
        EXPECT_EQ(place.x, c.x) << c.name;
        EXPECT_EQ(place.y, c.y) << c.name;
    }
}

} // namespace
