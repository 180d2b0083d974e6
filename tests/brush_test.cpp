/*
 * Checks the brush from single steps up to whole frames: which pixels a stamp plots, how its
 * footprint is rounded and clipped, how steering and advancing change the state, and how these
 * combine in runFrame. The stamping tests act on a PainterState and then read the plots and cell
 * colours back from the one shared fake platform, so each starts from a reset. Clipping is
 * compared with a slow reference in extended precision, and the long swing with frame numbers that
 * follow from a pull of 0.001 a frame.
 */
#include "brush.h"
#include "footprint.h"

#include "fake_platform.h"
#include "painter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Pairs the two recorded lists by index and keeps the order of plotting, so comparing the result
// also checks the order.
Pixels plotted() {
    const auto& p = fake::platform();
    Pixels pixels;
    for (std::size_t i = 0; i < p.plotColumns.size(); ++i) pixels.emplace_back(p.plotColumns[i], p.plotRows[i]);
    return pixels;
}

// Both ends are inclusive: square(0, 5, 0, 5) has 36 pixels. Columns form the outer loop because
// the comparisons expect a stamp to plot column by column.
Pixels square(int firstColumn, int lastColumn, int firstRow, int lastRow) {
    Pixels pixels;
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row) pixels.emplace_back(column, row);
    return pixels;
}

struct StampCase {
    double x;
    double y;
    int size;
    // Expected plots in plotting order, already clipped to the canvas; empty when nothing is
    // visible.
    Pixels pixels;
    const char* why;
};

// Test names show the case's reason rather than its bytes.
void PrintTo(const StampCase& c, std::ostream* out) { *out << c.why; }

class Stamp : public testing::TestWithParam<StampCase> {
protected:
    void SetUp() override { fake::reset(); }
};

TEST_P(Stamp, PlotsTheVisibleFootprintColumnByColumn) {
    const StampCase c = GetParam();
    PainterState state;
    state.positionX = c.x;
    state.positionY = c.y;
    state.brushSize = c.size;
    state.offsets = {10, 20, 30};
    stampBrush(state);
    EXPECT_EQ(plotted(), c.pixels) << c.why;
    // The expected colour comes from fieldColour itself, so this shows that each cell got the
    // colour of its own column and row, not that the formula is right.
    for (const auto& [column, row] : c.pixels)
        EXPECT_EQ(fake::cell(column, row), fieldColour(column, row, state.offsets));
}

INSTANTIATE_TEST_SUITE_P(
    Footprints, Stamp,
    testing::Values(StampCase{0, 0, 0, square(0, 0, 0, 0), "size 0 is one pixel"},
                    StampCase{0, 0, 5, square(0, 5, 0, 5), "size 5 is 36 pixels"},
                    StampCase{0.5, 0, 1, square(0, 2, 0, 1), "0.5 and 1.5 round apart to 0 and 2"},
                    StampCase{2.5, 0, 1, square(2, 4, 0, 1), "2.5 and 3.5 round to 2 and 4"},
                    StampCase{1.5, 0, 1, square(2, 2, 0, 1), "1.5 and 2.5 both round to 2"},
                    StampCase{0.49, 0.51, 2, square(0, 2, 1, 3), "nearest"},
                    StampCase{636.8, 477.2, 5, square(637, 639, 477, 479), "partly off the bottom right"},
                    StampCase{-3.2, -1, 5, square(0, 2, 0, 4), "partly off the top left"},
                    StampCase{-6.6, 0, 5, {}, "wholly left of the canvas"},
                    StampCase{639.5, 479.5, 0, {}, "rounds to the edge's neighbour"},
                    StampCase{-1e12, -1e12, 5, {}, "far away"}, StampCase{1e300, 0, 5, {}, "beyond the integer range"},
                    StampCase{NAN, 0, 5, {}, "not a number"}));

// The footprint's ends as the literal steps take them: each end rounded in
// extended precision, where position + size is exact, then clipped.
Extent literalExtent(double position, int size, int length) {
    const long double first = std::rint(static_cast<long double>(position));
    // The cast comes before the addition. In double, 0.5 - 2^-54 plus 1 would already become 1.5
    // and round to 2; the exact sum lies just below 1.5 and rounds to 1.
    const long double last = std::rint(static_cast<long double>(position) + size);
    // Written as a negated condition so that NaN, for which both comparisons are false, also gives
    // the empty extent.
    if (!(first <= length - 1 && last >= 0)) return {};
    // Clipping before the conversion keeps both values within 0 to length - 1; converting
    // something like 1e300 to int would be undefined.
    return {static_cast<int>(std::max(first, 0.0L)), static_cast<int>(std::min(last, length - 1.0L))};
}

// Positions where rounding goes wrong if done carelessly: exact halves and
// whole numbers, and their neighbours a few units in the last place away,
// across the canvas and just outside it on both sides.
std::vector<double> roundingEdges() {
    std::vector<double> positions;
    for (int whole = -8; whole <= 648; ++whole)
        for (const double mark : {whole - 0.5, whole + 0.0}) {
            double below = mark;
            double above = mark;
            positions.push_back(mark);
            // Three neighbours on either side make seven positions for each mark.
            for (int step = 0; step < 3; ++step) {
                below = std::nextafter(below, -INFINITY);
                above = std::nextafter(above, INFINITY);
                positions.push_back(below);
                positions.push_back(above);
            }
        }
    // 0.5 - 2^-54 plus 1 rounds to 1.5 in double; far values near the end
    // of the shift's range; zeros, the smallest numbers, and no numbers.
    for (const double far : {0x1p51, 0x1p52, 0x1p53, 1e300})
        for (const double sign : {1.0, -1.0})
            for (const double position : {far, std::nextafter(far, 0.0), std::nextafter(far, INFINITY)})
                positions.push_back(sign * position);
    for (const double position : {0.5 - 0x1p-54, 1.5 - 0x1p-53, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-60, double{INFINITY},
                                  -double{INFINITY}, double{NAN}})
        positions.push_back(position);
    return positions;
}

TEST(Footprint, EndsAreThoseOfTheLiteralStepsInExtendedPrecision) {
    for (const double position : roundingEdges())
        for (const int size : {0, 1, 2, 3, 4, 5, -1, 1000})
            for (const int length : {canvasWidth, canvasHeight}) {
                const Extent expected = literalExtent(position, size, length);
                const Extent actual = clippedExtent(position, size, length);
                // Only emptiness is compared here, as two empty extents may have different ends.
                // Size -1 can make the ends cross: position 5 gives first 5 and last 4.
                if (isEmpty(expected)) {
                    // Hexfloat prints the position exactly, so neighbours one unit in the last
                    // place apart can be told from each other.
                    ASSERT_TRUE(isEmpty(actual)) << std::hexfloat << position << " size " << size;
                    continue;
                }
                ASSERT_EQ(actual.first, expected.first) << std::hexfloat << position << " size " << size;
                ASSERT_EQ(actual.last, expected.last) << std::hexfloat << position << " size " << size;
            }
}

// A position, and the velocity expected after one steer from rest.
struct SteerCase {
    double x;
    double y;
    double velocityX;
    double velocityY;
};

class Steer : public testing::TestWithParam<SteerCase> {};

TEST_P(Steer, PullsTowardTheCentreLines) {
    const SteerCase c = GetParam();
    PainterState state;
    state.positionX = c.x;
    state.positionY = c.y;
    steerBrush(state);
    EXPECT_DOUBLE_EQ(state.velocityX, c.velocityX);
    EXPECT_DOUBLE_EQ(state.velocityY, c.velocityY);
}

// The pull has the same size at any distance, and a brush exactly on a centre line is already
// pulled back: 320 gives -0.001, 319.999 still 0.001.
INSTANTIATE_TEST_SUITE_P(Lines, Steer,
                         testing::Values(SteerCase{0, 0, 0.001, 0.001}, SteerCase{320, 240, -0.001, -0.001},
                                         SteerCase{319.999, 239.999, 0.001, 0.001},
                                         SteerCase{-1e12, 1e12, 0.001, -0.001}));

TEST(Advance, AddsTheVelocity) {
    PainterState state;
    state.positionX = 1.25;
    state.positionY = -2;
    state.velocityX = 0.5;
    state.velocityY = -0.125;
    advanceBrush(state);
    // Exact comparison works because all these values are binary fractions.
    EXPECT_EQ(state.positionX, 1.75);
    EXPECT_EQ(state.positionY, -2.125);
}

class BrushInTheLoop : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        fake::platform().recordCalls = false;
    }
};

TEST_F(BrushInTheLoop, FirstFrameStampsTheCornerSquare) {
    for (int size = 0; size <= 5; ++size) {
        fake::reset();
        // The fourth draw decides the brush size: 0.6 gives size 3 and 1.0 gives size 5.
        fake::platform().draws = {0, 0, 0, size / 5.0};
        PainterState state;
        startPainter(state);
        runFrame(state);
        ASSERT_EQ(state.brushSize, size);
        EXPECT_EQ(plotted(), square(0, size, 0, size)) << "size " << size;
    }
}

// One frame moves the brush, then stamps it where it now is, then steers.
TEST_F(BrushInTheLoop, AFrameStampsWhereItsAdvanceTookTheBrush) {
    PainterState state;
    state.positionX = 10;
    state.positionY = 20;
    state.velocityX = 5;
    state.velocityY = 3;
    runFrame(state);
    EXPECT_EQ(plotted(), square(15, 15, 23, 23));
    EXPECT_DOUBLE_EQ(state.velocityX, 5.001) << "steered from the advanced position, left of the centre line";
    EXPECT_DOUBLE_EQ(state.velocityY, 3.001);
}

// The first stamp on a cleared canvas plots its whole footprint; the next,
// one column to the right, only the column the first did not cover.
TEST_F(BrushInTheLoop, ASecondStampPlotsOnlyTheCellsTheFirstLeftOut) {
    PainterState state;
    state.brushSize = 2;
    state.offsets = {10, 20, 30};
    state.positionX = 10.25;
    state.positionY = 20.25;
    stampBrush(state);
    ASSERT_EQ(plotted(), square(10, 12, 20, 22));
    // Only the plot lists are emptied. The cells must keep the first stamp's colours, or the
    // second would plot columns 11 and 12 again.
    fake::platform().plotColumns.clear();
    fake::platform().plotRows.clear();
    state.positionX = 11.25;
    stampBrush(state);
    EXPECT_EQ(plotted(), square(13, 13, 20, 22));
}

// Frames of one pattern from rest, as the frame loop runs them.
struct Trajectory {
    // Frames count from 1, so 0 in a frame field means that the event has not happened.
    int firstMove = 0;
    int reachesCentreX = 0;
    int turnsBackX = 0; // the frame whose steer stops the advance in x
    double farthestX = 0;
    int reachesCentreY = 0;
    int stampsAway = 0; // frames after which the brush's rounded position did not hold its colour,
                        // or whose stamp plotted anywhere else
};

Trajectory fromRest(int frames) {
    PainterState state;
    Trajectory seen;
    for (int frame = 1; frame <= frames; ++frame) {
        // Cleared every frame so that the check below sees this frame's stamp alone; the canvas
        // carries over.
        fake::platform().plotColumns.clear();
        fake::platform().plotRows.clear();
        runFrame(state);
        // Near the far edges the one-pixel brush swings off the canvas.
        const int column = static_cast<int>(std::rint(state.positionX));
        const int row = static_cast<int>(std::rint(state.positionY));
        // A stamp over cells that already hold their colour may plot nothing.
        const bool onlyHere = std::all_of(fake::platform().plotColumns.begin(), fake::platform().plotColumns.end(),
                                          [column](int plottedColumn) { return plottedColumn == column; }) &&
                              std::all_of(fake::platform().plotRows.begin(), fake::platform().plotRows.end(),
                                          [row](int plottedRow) { return plottedRow == row; });
        // The canvas test comes first, so no cell is read for a position outside it.
        const bool coloured =
            !isOnCanvas(column, row) || fake::cell(column, row) == fieldColour(column, row, state.offsets);
        seen.stampsAway += !(onlyHere && coloured);
        if (seen.firstMove == 0 && std::rint(state.positionX) != 0) seen.firstMove = frame;
        if (seen.reachesCentreX == 0 && state.positionX >= 320) seen.reachesCentreX = frame;
        if (seen.reachesCentreY == 0 && state.positionY >= 240) seen.reachesCentreY = frame;
        // Tested after the frame's steer, so the starting velocity of 0 is not taken for a turn.
        // Later frames move back, which makes this position the farthest.
        if (seen.turnsBackX == 0 && state.velocityX <= 0) {
            seen.turnsBackX = frame;
            seen.farthestX = state.positionX;
        }
    }
    return seen;
}

// From rest, frame n ends at 0.001 * n(n - 1) / 2. Frame 32 gives 0.496, which rounds to 0, and
// frame 33 gives 0.528; x passes 320 at frame 801 with 320.4, y passes 240 at frame 694 with
// 240.471. Slowing down takes as long as speeding up, hence the turn at frame 1600 near 640.
TEST_F(BrushInTheLoop, SwingsFromRestWithItsKnownTimings) {
    const Trajectory seen = fromRest(2000);
    EXPECT_EQ(seen.stampsAway, 0);
    EXPECT_EQ(seen.firstMove, 33);
    EXPECT_EQ(seen.reachesCentreX, 801);
    EXPECT_EQ(seen.turnsBackX, 1600);
    EXPECT_NEAR(seen.farthestX, 640, 0.5);
    EXPECT_EQ(seen.reachesCentreY, 694);
}

TEST_F(BrushInTheLoop, HeldSpaceBuildsUpVelocityFromTheCorner) {
    PainterState state;
    startPainter(state);
    fake::platform().heldKeys = {spaceScancode};
    for (int frame = 0; frame < 100; ++frame) runFrame(state);
    // 100 steers of 0.001 each, all short of the centre lines; the tolerance covers the rounding
    // that adds up. The restart stays pending while the key is held.
    EXPECT_NEAR(state.velocityX, 0.1, 1e-9);
    EXPECT_NEAR(state.velocityY, 0.1, 1e-9);
    EXPECT_EQ(state.restartPending, 1);
}

} // namespace
