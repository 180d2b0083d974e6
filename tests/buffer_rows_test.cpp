// The rows each of the Wayland window's buffers lacks: what a pass takes
// into a released buffer, what it copies from the shown one, and what the
// compositor then shows.
#include "buffer_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

RowBands bandsOf(std::initializer_list<RowBand> bands) {
    RowBands result;
    for (const RowBand& band : bands) result.bands[result.count++] = band;
    return result;
}

using Pairs = std::vector<std::pair<int, int>>;

Pairs asPairs(const RowBands& bands) {
    Pairs pairs;
    for (int band = 0; band < bands.count; ++band)
        pairs.emplace_back(bands.bands[band].firstRow, bands.bands[band].rowCount);
    return pairs;
}

class BufferRowsTest : public testing::Test {
protected:
    BufferRows rows;
    void SetUp() override { startBufferRows(rows); }
    void pass(int chosen, std::initializer_list<RowBand> taken) { noteRowsTaken(rows, chosen, bandsOf(taken)); }
};

TEST_F(BufferRowsTest, TheFirstPassTakesEveryRowAndLacksNothing) {
    ASSERT_EQ(releasedBuffer(rows), 0);
    EXPECT_EQ(asPairs(rowsToCatchUp(rows, 0)), (Pairs{{0, canvasHeight}})) << "new buffers lack everything";
    pass(0, {{0, canvasHeight}});
    EXPECT_EQ(asPairs(rowsToCatchUp(rows, 0)), Pairs{});
    noteCommitted(rows, 0);
    EXPECT_EQ(rows.shown, 0);
    EXPECT_EQ(releasedBuffer(rows), 1) << "buffer 0 is held";
}

TEST_F(BufferRowsTest, ABufferCatchesUpOnTheRowsTakenIntoTheOther) {
    pass(0, {{0, canvasHeight}});
    noteCommitted(rows, 0);
    pass(1, {{5, 1}});
    EXPECT_EQ(asPairs(rowsToCatchUp(rows, 1)), (Pairs{{0, 5}, {6, canvasHeight - 6}})) << "never drawn but row 5";
    noteCommitted(rows, 1);
    noteReleased(rows, 0);
    ASSERT_EQ(releasedBuffer(rows), 0);
    pass(0, {{9, 2}});
    EXPECT_EQ(asPairs(rowsToCatchUp(rows, 0)), (Pairs{{5, 1}})) << "row 5 went into buffer 1 only";
}

TEST_F(BufferRowsTest, WithEveryBufferHeldNoneIsOffered) {
    noteCommitted(rows, 0);
    noteCommitted(rows, 1);
    EXPECT_EQ(releasedBuffer(rows), -1);
    noteReleased(rows, 1);
    EXPECT_EQ(releasedBuffer(rows), 1);
}

TEST_F(BufferRowsTest, TheShownBufferReleasedAtOnceIsChosenAgainAndLacksNothing) {
    // A compositor that copies a buffer at commit may release it at once.
    pass(0, {{0, canvasHeight}});
    noteCommitted(rows, 0);
    noteReleased(rows, 0);
    ASSERT_EQ(releasedBuffer(rows), 0);
    pass(0, {{7, 3}});
    EXPECT_EQ(asPairs(rowsToCatchUp(rows, 0)), Pairs{});
}

// Passes over a model of the program and the compositor. The canvas keeps
// a version per row, and its marks until a pass takes them; the compositor
// releases buffers at random times and takes from a committed buffer only
// the rows damaged. After every commit the buffer must be whole and the
// window must show the canvas as taken.
TEST(BufferRowsModel, TheWindowShowsTheCanvasAfterEveryCommit) {
    std::mt19937 random(20261225);
    BufferRows rows;
    startBufferRows(rows);
    std::vector<int> canvas(canvasHeight, 0); // a version per row
    std::vector<bool> marked(canvasHeight, true);
    std::vector<int> shown(canvasHeight, -1);
    std::vector<std::vector<int>> buffers(windowBufferCount, std::vector<int>(canvasHeight, -2));
    for (int pass = 1; pass <= 5000; ++pass) {
        const int first = static_cast<int>(random() % canvasHeight);
        const int count = 1 + static_cast<int>(random() % 4);
        if (random() % 3 != 0)
            for (int row = first; row < std::min(first + count, canvasHeight); ++row) {
                canvas[row] = pass;
                marked[row] = true;
            }
        for (int buffer = 0; buffer < windowBufferCount; ++buffer)
            if (rows.held[buffer] && random() % 2 == 0) noteReleased(rows, buffer);
        const int chosen = releasedBuffer(rows);
        if (chosen < 0) continue;
        RowBands taken;
        for (int row = 0; row < canvasHeight; ++row) {
            if (!marked[row]) continue;
            marked[row] = false;
            buffers[chosen][row] = canvas[row];
            if (taken.count > 0 && taken.bands[taken.count - 1].firstRow + taken.bands[taken.count - 1].rowCount == row)
                ++taken.bands[taken.count - 1].rowCount;
            else
                taken.bands[taken.count++] = {row, 1};
        }
        if (taken.count == 0) continue;
        noteRowsTaken(rows, chosen, taken);
        const RowBands behind = rowsToCatchUp(rows, chosen);
        if (behind.count > 0) {
            ASSERT_GE(rows.shown, 0) << "pass " << pass << ": rows to catch up before any commit";
        }
        for (const auto& [firstRow, rowCount] : asPairs(behind))
            for (int row = firstRow; row < firstRow + rowCount; ++row) buffers[chosen][row] = buffers[rows.shown][row];
        ASSERT_EQ(buffers[chosen], canvas) << "pass " << pass << ": the buffer was left stale";
        for (const auto& [firstRow, rowCount] : asPairs(taken))
            for (int row = firstRow; row < firstRow + rowCount; ++row) shown[row] = buffers[chosen][row];
        noteCommitted(rows, chosen);
        ASSERT_EQ(shown, canvas) << "pass " << pass << ": a changed row was not damaged";
    }
}

} // namespace
