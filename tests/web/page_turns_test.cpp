// The single-thread build's turns (screen/web/page_single.cpp): the
// painter's key reads give the page its turn once a pass is due, passes
// start 10 ms apart, and a key the page notes during a turn is read after
// it. The page's side of the turn (screen_page_single.js) is played here by
// a plain function that samples the keys as the page does after its events.
#include "platform.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

extern "C" {
void samplePageKeys(int pageActive);
void notePageKeyDown(const char* code, int repeated);
void notePageActivationChange();
}

namespace {

constexpr int enterScancode = 28;

std::vector<double> turnTimes;
const char* pressDuringTurn = nullptr;

} // namespace

extern "C" void pageTakeTurn() {
    turnTimes.push_back(emscripten_get_now());
    if (pressDuringTurn) notePageKeyDown(pressDuringTurn, 0);
    pressDuringTurn = nullptr;
    samplePageKeys(1);
}

namespace {

// Reads keys as the painter's frames do until the page has had `turns` more
// turns; fails after a generous deadline.
void readKeysForTurns(std::size_t turns) {
    const std::size_t wanted = turnTimes.size() + turns;
    const double deadline = emscripten_get_now() + 10'000;
    while (turnTimes.size() < wanted) {
        isKeyHeld(enterScancode);
        ASSERT_LT(emscripten_get_now(), deadline) << "no turn came";
    }
}

TEST(PageTurns, PassesStartTenMillisecondsApart) {
    readKeysForTurns(1); // the first read gives the page its first turn at once
    ASSERT_EQ(turnTimes.size(), 1u);
    readKeysForTurns(12);
    std::vector<double> gaps;
    for (std::size_t turn = 1; turn < turnTimes.size(); ++turn) gaps.push_back(turnTimes[turn] - turnTimes[turn - 1]);
    // Each turn is timed here a moment after the clock read that began it.
    EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 9.9) << "a pass came early";
    // A loaded machine may stall a stretch now and then; the clock read only
    // every so many key reads must not make late passes the rule.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 15.0) << "the passes come late";
}

// Frames that become far slower while a key is held (a held Space and Enter
// paint the whole field in every frame) still give the page its turns.
TEST(PageTurns, PassesKeepTheirPaceWhenAHeldKeySlowsTheFrames) {
    notePageActivationChange();
    readKeysForTurns(4); // fast reads: the clock is read only every many of them
    pressDuringTurn = "Enter";
    readKeysForTurns(1);
    const double heldFrom = turnTimes.back();
    const std::size_t turnsBefore = turnTimes.size();
    const double deadline = heldFrom + 10'000;
    while (turnTimes.size() < turnsBefore + 3) {
        if (isKeyHeld(enterScancode)) {
            const double frameEnd = emscripten_get_now() + 1; // a frame of 1 ms
            while (emscripten_get_now() < frameEnd) {
            }
        }
        ASSERT_LT(emscripten_get_now(), deadline) << "no turn came";
    }
    EXPECT_LT((turnTimes.back() - heldFrom) / 3, 30.0) << "the slow frames kept the page from its turns";
    notePageActivationChange();
    readKeysForTurns(1);
}

TEST(PageTurns, AKeyNotedDuringATurnIsReadAfterIt) {
    notePageActivationChange();
    readKeysForTurns(1);
    ASSERT_FALSE(isKeyHeld(enterScancode));
    pressDuringTurn = "Enter";
    readKeysForTurns(1);
    EXPECT_TRUE(isKeyHeld(enterScancode));
}

} // namespace
