/*
 * Runs chooseVisual over a table of offered visuals and default depths, and compares the result
 * with the id expected, or with nullopt where no offer is usable. The offers are shared constants
 * with distinct ids, so a wrong choice shows which visual was taken.
 */
#include "visual_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr VisualOffer direct24{0x21, false, 24, 0xFF0000, 0xFF00, 0xFF};
constexpr VisualOffer true24{0x22, true, 24, 0xFF0000, 0xFF00, 0xFF};
constexpr VisualOffer true32{0x23, true, 32, 0xFF0000, 0xFF00, 0xFF};
// Ten bits per channel with red lowest: even on a screen of depth 30 the cases expect a 24-bit or
// 32-bit visual instead.
constexpr VisualOffer true30{0x24, true, 30, 0x3FF, 0xFFC00, 0x3FF00000};
constexpr VisualOffer direct16{0x25, false, 16, 0xF800, 0x7E0, 0x1F};
constexpr VisualOffer true16{0x26, true, 16, 0xF800, 0x7E0, 0x1F};
constexpr VisualOffer true15{0x27, true, 15, 0x7C00, 0x3E0, 0x1F};
constexpr VisualOffer pseudo8{0x28, false, 8, 0, 0, 0};
constexpr VisualOffer true8{0x29, true, 8, 0x7, 0x38, 0xC0};
// Differs from true24, apart from the id, only in swapped red and blue masks, so its refusal tests
// channel order alone.
constexpr VisualOffer bgr24{0x2A, true, 24, 0xFF, 0xFF00, 0xFF0000};

struct VisualCase {
    const char* name;
    std::vector<VisualOffer> offers;
    int defaultDepth;
    std::optional<unsigned long> chosen;
};

// Offer order is part of the cases: at depth 30 true32 precedes true24, yet 0x22 is expected, so
// depth outranks position. Position decides only between equals, where 0x22 wins over the later
// 0x30.
TEST(VisualChoice, TrueColorOfTheScreensDepthFirst) {
    const VisualCase cases[] = {
        {"depth 24: TrueColor over the DirectColor default", {direct24, true24, true32}, 24, true24.id},
        {"depth 30: the 24-bit visual", {true30, true32, true24}, 30, true24.id},
        {"depth 30 with only a 32-bit one", {true30, true32}, 30, true32.id},
        {"depth 32 default", {true24, true32}, 32, true32.id},
        {"depth 16: TrueColor over DirectColor", {direct16, true16}, 16, true16.id},
        {"depth 15", {true15}, 15, true15.id},
        {"a 16-bit screen's own visual beats deeper ones", {true32, true24, true16}, 16, true16.id},
        {"a 16-bit visual off the default depth is not taken", {true16, true30}, 30, std::nullopt},
        {"depth 8 has none", {pseudo8, true8}, 8, std::nullopt},
        {"blue-first masks are not taken", {bgr24}, 24, std::nullopt},
        {"only DirectColor", {direct24, direct16}, 24, std::nullopt},
        {"nothing offered", {}, 24, std::nullopt},
        {"of equals the first offered",
         {direct24, true32, bgr24, true24, {0x30, true, 24, 0xFF0000, 0xFF00, 0xFF}},
         24,
         true24.id},
    };
    for (const VisualCase& c : cases) EXPECT_EQ(chooseVisual(c.offers, c.defaultDepth), c.chosen) << c.name;
}

} // namespace
