// The rows each of the Wayland window's buffers lacks: what a pass copies
// into a released buffer and what it damages.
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

std::vector<std::pair<int, int>> asPairs(const RowBands& bands) {
    std::vector<std::pair<int, int>> pairs;
    for (int band = 0; band < bands.count; ++band) pairs.emplace_back(bands.bands[band].firstRow, bands.bands[band].rowCount);
    return pairs;
}

using Pairs = std::vector<std::pair<int, int>>;

class BufferRowsTest : public testing::Test {
protected:
    BufferRows rows;
    void SetUp() override { startBufferRows(rows); }
};

TEST_F(BufferRowsTest, TheFirstCommitSendsAndDamagesEverything) {
    EXPECT_TRUE(windowLacksRows(rows));
    ASSERT_EQ(releasedBuffer(rows), 0);
    EXPECT_EQ(asPairs(lackingBands(rows, 0)), (Pairs{{0, canvasHeight}}));
    EXPECT_EQ(asPairs(rowsToDamage(rows)), (Pairs{{0, canvasHeight}}));
    noteCommitted(rows, 0);
    EXPECT_FALSE(windowLacksRows(rows)) << "nothing changed since";
}

TEST_F(BufferRowsTest, ABufferCatchesUpOnRowsChangedWhileItWasHeld) {
    noteCommitted(rows, 0);
    noteChangedRows(rows, bandsOf({{5, 1}}));
    ASSERT_EQ(releasedBuffer(rows), 1) << "buffer 0 is held";
    EXPECT_EQ(asPairs(lackingBands(rows, 1)), (Pairs{{0, canvasHeight}})) << "never drawn yet";
    EXPECT_EQ(asPairs(rowsToDamage(rows)), (Pairs{{5, 1}})) << "only row 5 differs from what is shown";
    noteCommitted(rows, 1);
    noteReleased(rows, 0);
    noteChangedRows(rows, bandsOf({{9, 2}}));
    ASSERT_EQ(releasedBuffer(rows), 0);
    EXPECT_EQ(asPairs(lackingBands(rows, 0)), (Pairs{{5, 1}, {9, 2}}));
    EXPECT_EQ(asPairs(rowsToDamage(rows)), (Pairs{{9, 2}}));
}

TEST_F(BufferRowsTest, WithEveryBufferHeldRowsWaitForARelease) {
    noteCommitted(rows, 0);
    noteCommitted(rows, 1);
    noteChangedRows(rows, bandsOf({{0, 1}, {479, 1}}));
    EXPECT_TRUE(windowLacksRows(rows));
    EXPECT_EQ(releasedBuffer(rows), -1);
    noteChangedRows(rows, bandsOf({{1, 1}}));
    noteReleased(rows, 0);
    ASSERT_EQ(releasedBuffer(rows), 0);
    EXPECT_EQ(asPairs(lackingBands(rows, 0)), (Pairs{{0, 2}, {479, 1}})) << "adjacent rows form one band";
    EXPECT_EQ(asPairs(rowsToDamage(rows)), (Pairs{{0, 2}, {479, 1}}));
}

// Passes over a model of the compositor, which keeps what it shows and
// takes from a committed buffer only its damaged rows, releasing buffers at
// random times: what it shows must always be the canvas as last committed.
TEST(BufferRowsModel, TheWindowShowsTheCanvasAfterEveryCommit) {
    std::mt19937 random(20261225);
    BufferRows rows;
    startBufferRows(rows);
    std::vector<int> canvas(canvasHeight, 0); // a version per row
    std::vector<int> shown(canvasHeight, -1);
    std::vector<std::vector<int>> buffers(windowBufferCount, std::vector<int>(canvasHeight, -2));
    for (int pass = 1; pass <= 5000; ++pass) {
        RowBands changed;
        const int first = static_cast<int>(random() % canvasHeight);
        const int count = 1 + static_cast<int>(random() % 4);
        if (random() % 3 != 0 && first + count <= canvasHeight) {
            changed.bands[changed.count++] = {first, count};
            for (int row = first; row < first + count; ++row) canvas[row] = pass;
        }
        noteChangedRows(rows, changed);
        for (int buffer = 0; buffer < windowBufferCount; ++buffer)
            if (rows.held[buffer] && buffer != rows.shown && random() % 2 == 0) noteReleased(rows, buffer);
        const int chosen = windowLacksRows(rows) ? releasedBuffer(rows) : -1;
        if (chosen < 0) continue;
        const RowBands lacking = lackingBands(rows, chosen);
        for (int band = 0; band < lacking.count; ++band)
            for (int row = lacking.bands[band].firstRow; row < lacking.bands[band].firstRow + lacking.bands[band].rowCount; ++row)
                buffers[chosen][row] = canvas[row];
        ASSERT_EQ(buffers[chosen], canvas) << "pass " << pass << ": the buffer was left stale";
        const RowBands damaged = rowsToDamage(rows);
        for (int band = 0; band < damaged.count; ++band)
            for (int row = damaged.bands[band].firstRow; row < damaged.bands[band].firstRow + damaged.bands[band].rowCount; ++row)
                shown[row] = buffers[chosen][row];
        noteCommitted(rows, chosen);
        ASSERT_EQ(shown, canvas) << "pass " << pass << ": a changed row was not damaged";
    }
}

} // namespace
