// The rows each of the Wayland window's buffers lacks, and the passes that
// draw into them: what a pass takes into a released buffer, what it copies
// from the shown one, and what the compositor then shows.
#include "buffer_rows.h"
#include "output_scale.h"
#include "pass_plan.h"

#include <gtest/gtest.h>

#include <memory>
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

// Passes as the program draws them (drawPass) over a model of the
// compositor, which holds each committed buffer until it releases it at a
// random later pass, reads from it only the rows damaged, and may read a
// held buffer at any time. The canvas changes in a few rows between passes
// and is now and then cleared. A held buffer must keep what it held when
// committed; after every commit, the buffer and the screen must show the
// canvas, each canvas pixel as the block the scale gives it.
class PassModel : public testing::TestWithParam<int> {};

TEST_P(PassModel, NeverDrawsIntoAHeldBufferAndShowsTheCanvasAfterEveryCommit) {
    const BufferGeometry geometry = geometryAt(GetParam());
    const int width = geometry.width;
    const std::size_t size = static_cast<std::size_t>(width) * geometry.height;
    // Where each buffer pixel's centre lies on the canvas, worked out apart
    // from the geometry's own tables.
    std::vector<int> cellColumn(width), cellRow(geometry.height);
    for (int x = 0; x < width; ++x) cellColumn[x] = static_cast<int>((x + 0.5) * canvasWidth / width);
    for (int y = 0; y < geometry.height; ++y) cellRow[y] = static_cast<int>((y + 0.5) * canvasHeight / geometry.height);

    const auto canvas = std::make_unique<Canvas>();
    std::vector<std::vector<std::uint32_t>> pixels(windowBufferCount, std::vector<std::uint32_t>(size, 0xDEADBEEF));
    std::vector<std::uint32_t> staging(canvasWidth * canvasHeight);
    BufferMemory memory{.pixels = {pixels[0].data(), pixels[1].data()}, .staging = staging.data()};
    std::vector<std::vector<std::uint32_t>> committed(windowBufferCount);
    std::vector<std::uint32_t> screen(size, 0xDEADBEEF);
    // The canvas as the window should show it, row by row; a row of the
    // same canvas row as the one above is a copy of it.
    std::vector<std::uint32_t> expected(size);
    const auto expectCanvas = [&] {
        for (int y = 0; y < geometry.height; ++y) {
            const auto row = expected.begin() + static_cast<std::ptrdiff_t>(y) * width;
            if (y > 0 && cellRow[y] == cellRow[y - 1]) {
                std::copy_n(row - width, width, row);
                continue;
            }
            for (int x = 0; x < width; ++x) row[x] = canvas->cells[cellIndex(cellColumn[x], cellRow[y])] | opaquePixel;
        }
    };

    std::mt19937 random(20270103);
    BufferRows rows;
    startBufferRows(rows);
    markAllRowsChanged(*canvas);
    int commits = 0, passesWithAllHeld = 0;
    for (int pass = 1; pass <= 600; ++pass) {
        if (random() % 50 == 0) {
            clearCanvas(*canvas);
        } else {
            for (int plot = static_cast<int>(random() % 4); plot > 0; --plot) {
                const int row = static_cast<int>(random() % canvasHeight);
                for (int column = static_cast<int>(random() % canvasWidth); column < canvasWidth; column += 97)
                    plotCell(*canvas, column, row, random() & 0xFFFFFFu);
            }
        }
        for (int buffer = 0; buffer < windowBufferCount; ++buffer)
            if (rows.held[buffer] && random() % 3 == 0) noteReleased(rows, buffer);
        const BufferRows before = rows;
        if (releasedBuffer(rows) < 0) ++passesWithAllHeld;

        const PassPlan plan = drawPass(rows, *canvas, geometry, memory);

        for (int buffer = 0; buffer < windowBufferCount; ++buffer) {
            if (!before.held[buffer]) continue;
            ASSERT_TRUE(pixels[buffer] == committed[buffer])
                << "pass " << pass << ": buffer " << buffer << " drawn into while the compositor held it";
        }
        if (plan.buffer < 0) continue;
        expectCanvas();
        ASSERT_TRUE(pixels[plan.buffer] == expected) << "pass " << pass << ": the buffer was left stale";
        for (int band = 0; band < plan.taken.count; ++band) {
            const RowBand& taken = plan.taken.bands[band];
            const auto first = static_cast<std::ptrdiff_t>(geometry.rowStart[taken.firstRow]) * width;
            const auto end = static_cast<std::ptrdiff_t>(geometry.rowStart[taken.firstRow + taken.rowCount]) * width;
            std::copy(pixels[plan.buffer].begin() + first, pixels[plan.buffer].begin() + end, screen.begin() + first);
        }
        noteCommitted(rows, plan.buffer);
        committed[plan.buffer] = pixels[plan.buffer];
        ++commits;
        ASSERT_TRUE(screen == expected) << "pass " << pass << ": a changed row was not damaged";
    }
    EXPECT_GT(passesWithAllHeld, 0) << "the model never held both buffers at once";
    EXPECT_GT(commits, 100);
}

// Whole scales 1 and 2, and the fractional 1.25 and 1.5.
INSTANTIATE_TEST_SUITE_P(Scales, PassModel, testing::Values(120, 240, 150, 180),
                         [](const testing::TestParamInfo<int>& info) {
                             return "In120ths" + std::to_string(info.param);
                         });

} // namespace
