// The painter over millions of frames after a very long Space hold, and
// from brush states far outside anything a short run reaches: nothing is
// undefined (this runs under UBSan in the sanitizer build) and no frame
// plots more than one footprint, wherever the brush is.
#include "brush.h"
#include "counting_host.h"
#include "painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using counting::host;

// A footprint is size + 1 pixels a side, one more where an end rounds away
// from a position exactly halfway between pixels.
long footprintBound(const PainterState& state) { return (state.brushSize + 2L) * (state.brushSize + 2L); }

// Runs frames and returns the most plots any one of them made.
long runFrames(PainterState& state, long frames) {
    long most = 0;
    for (long frame = 0; frame < frames; ++frame) {
        const long before = host().plots;
        runFrame(state);
        most = std::max(most, host().plots - before);
    }
    return most;
}

struct HoldCase {
    const char* name;
    double draw; // every random draw: 0 gives brush size 0, just under 1 size 5
    int brushSize;
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class LongSpaceHold : public testing::TestWithParam<HoldCase> {
protected:
    void SetUp() override { host() = {}; }
};

TEST_P(LongSpaceHold, AMillionRestartsThenFreeRunningStayCheap) {
    constexpr long heldFrames = 1'000'000;
    host().draw = GetParam().draw;
    PainterState state;
    startPainter(state);
    host().heldKeys = {spaceScancode};
    const long mostWhileHeld = runFrames(state, heldFrames);
    ASSERT_EQ(state.brushSize, GetParam().brushSize);
    EXPECT_EQ(host().clears, heldFrames) << "every held frame restarts on a cleared canvas";
    EXPECT_LE(mostWhileHeld, footprintBound(state));
    // In a held frame the brush's position after the advance is its
    // velocity, so steering raises the velocity until it reaches the centre
    // lines and then holds it there, one step either side.
    EXPECT_NEAR(state.velocityX, canvasWidth / 2.0, 0.0015);
    EXPECT_NEAR(state.velocityY, canvasHeight / 2.0, 0.0015);

    host().heldKeys.clear();
    const long plotsAtRelease = host().plots;
    const long mostFree = runFrames(state, 2'000'000);
    EXPECT_LE(mostFree, footprintBound(state));
    EXPECT_TRUE(std::isfinite(state.positionX) && std::isfinite(state.positionY));
    // At hundreds of pixels a frame the brush crosses the canvas in a frame
    // or two and then swings millions of pixels outside it.
    EXPECT_LT(host().plots - plotsAtRelease, 2'000'000L) << "the brush should spend most frames off the canvas";
    EXPECT_EQ(host().clears, heldFrames + 1) << "the restart Space marked in the last held frame";
}

INSTANTIATE_TEST_SUITE_P(Reliability, LongSpaceHold,
                         testing::Values(HoldCase{"SmallestBrush", 0.0, 0}, HoldCase{"LargestBrush", 0.99997, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExtremeCase {
    const char* name;
    double position;
    double velocity;
};

void PrintTo(const ExtremeCase& c, std::ostream* out) { *out << c.name; }

class ExtremeBrush : public testing::TestWithParam<ExtremeCase> {
protected:
    void SetUp() override { host() = {}; }
};

TEST_P(ExtremeBrush, FramesStayDefinedAndCheap) {
    PainterState state;
    state.positionX = state.positionY = GetParam().position;
    state.velocityX = state.velocityY = GetParam().velocity;
    state.brushSize = 5;
    const long most = runFrames(state, 100'000);
    EXPECT_LE(most, footprintBound(state));
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Reliability, ExtremeBrush,
    testing::Values(ExtremeCase{"HugePositionAtRest", 1e300, 0}, ExtremeCase{"HugeNegativePosition", -1e300, 0},
                    ExtremeCase{"BeyondIntRange", 3e9, -1e4}, ExtremeCase{"HugeVelocity", 0, 1e300},
                    ExtremeCase{"MaximalDouble", std::numeric_limits<double>::max(), 0},
                    ExtremeCase{"InfinitePosition", infinity, 0}, ExtremeCase{"InfiniteVelocity", 0, -infinity},
                    ExtremeCase{"NaNPosition", nan, 0}, ExtremeCase{"NaNVelocity", 0, nan},
                    ExtremeCase{"HalfwayPositions", 0.5, 0}, ExtremeCase{"TinyVelocity", 0, 1e-300}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
