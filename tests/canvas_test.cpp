#include "canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Passes on a thread of their own come this far apart rather than 10 ms; a
// pass that asks again the moment it has given the canvas back leaves the
// painter a few plots per copy of the whole canvas.
constexpr auto passGap = std::chrono::microseconds(20);

struct Shown {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(canvasWidth * canvasHeight, 0xABABABAB);
};

class CanvasTest : public testing::Test {
protected:
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
    Shown shown;

    RowBands pass() { return takeChangedRows(*canvas, shown.pixels.data(), canvasWidth); }
    std::uint32_t shownAt(int column, int row) const { return shown.pixels[row * canvasWidth + column]; }
};

TEST_F(CanvasTest, APassCopiesOnlyChangedRowsWithoutTheTopByte) {
    plotCell(*canvas, 3, 7, 0xFF123456);
    const RowBands bands = pass();
    ASSERT_EQ(bands.count, 1);
    EXPECT_EQ(bands.bands[0].firstRow, 7);
    EXPECT_EQ(bands.bands[0].rowCount, 1);
    EXPECT_EQ(shownAt(3, 7), 0x00123456u);
    EXPECT_EQ(shownAt(4, 7), 0u);
    EXPECT_EQ(shownAt(3, 6), 0xABABABABu) << "unchanged rows are not touched";
    EXPECT_EQ(canvas->cells[cellIndex(3, 7)], 0xFF123456u) << "the canvas keeps all 32 bits";
}

TEST_F(CanvasTest, APassWithNothingChangedReportsNothing) {
    pass();
    plotCell(*canvas, 0, 0, 1);
    pass();
    EXPECT_EQ(pass().count, 0);
}

TEST_F(CanvasTest, ConsecutiveRowsMergeIntoBands) {
    for (const int row : {2, 3, 4, 9, 11, 12, 479}) plotCell(*canvas, 0, row, 1);
    const RowBands bands = pass();
    ASSERT_EQ(bands.count, 4);
    const RowBand expected[] = {{2, 3}, {9, 1}, {11, 2}, {479, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands.bands[i].firstRow, expected[i].firstRow);
        EXPECT_EQ(bands.bands[i].rowCount, expected[i].rowCount);
    }
}

TEST_F(CanvasTest, EveryOtherRowChangedFitsTheBandList) {
    for (int row = 0; row < canvasHeight; row += 2) plotCell(*canvas, 0, row, 1);
    EXPECT_EQ(pass().count, canvasHeight / 2);
}

TEST_F(CanvasTest, PlotsOffTheCanvasAreIgnored) {
    for (const auto& [column, row] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {INT32_MIN, INT32_MAX}})
        plotCell(*canvas, column, row, 0xFFFFFF);
    EXPECT_EQ(pass().count, 0);
}

// The rows a clear leaves out were black in the canvas, and are black on
// screen once the window's first full paint has been shown.
TEST_F(CanvasTest, ClearBlackensEverythingAndSendsOnlyTheRowsItMayHaveChanged) {
    markAllRowsChanged(*canvas); // as the screen does when it takes a window
    pass();
    plotCell(*canvas, 639, 479, 0xFFFFFF);
    plotCell(*canvas, 5, 7, 0xFF000001);
    pass();
    clearCanvas(*canvas);
    const RowBands bands = pass();
    ASSERT_EQ(bands.count, 1) << "the rows between the plotted ones may be sent, none outside them";
    EXPECT_EQ(bands.bands[0].firstRow, 7);
    EXPECT_EQ(bands.bands[0].rowCount, canvasHeight - 7);
    for (const std::uint32_t pixel : shown.pixels) ASSERT_EQ(pixel, 0u);
    for (int i = 0; i < canvasWidth * canvasHeight; ++i) ASSERT_EQ(canvas->cells[i], 0u) << "cell " << i;
    clearCanvas(*canvas);
    EXPECT_EQ(pass().count, 0) << "a clear of a black canvas changes nothing";
}

TEST_F(CanvasTest, MarkingAllRowsRepaintsWhatIsAlreadyThere) {
    plotCell(*canvas, 10, 20, 0x00FF00);
    pass();
    shown.pixels.assign(shown.pixels.size(), 0x777777); // the window lost its picture
    markAllRowsChanged(*canvas);
    EXPECT_EQ(pass().count, 1);
    EXPECT_EQ(shownAt(10, 20), 0x00FF00u);
    EXPECT_EQ(shownAt(11, 20), 0u);
}

} // namespace

namespace {

TEST_F(CanvasTest, PlottingTheValueACellHoldsMarksNothing) {
    plotCell(*canvas, 5, 9, 0x123456);
    pass();
    plotCell(*canvas, 5, 9, 0x123456);
    EXPECT_EQ(pass().count, 0);
    plotCell(*canvas, 5, 9, 0xFF123456); // a change in the hidden byte is still a change
    EXPECT_EQ(pass().count, 1);
}

TEST_F(CanvasTest, ClearReachesCellsPlottedAfterAnEarlierClear) {
    plotCell(*canvas, 1, 1, 7);
    clearCanvas(*canvas);
    plotCell(*canvas, 600, 400, 9);
    clearCanvas(*canvas);
    EXPECT_EQ(canvas->cells[cellIndex(1, 1)], 0u);
    EXPECT_EQ(canvas->cells[cellIndex(600, 400)], 0u);
}

// After the clear, (1, last) and (5, 1) are new, though their columns and
// rows held plotted cells before it. A held Space's box of a few rows and a
// paint's box of many are cleared in different ways; both must forget.
TEST_F(CanvasTest, ClearReachesCellsWhoseColumnsAndRowsWerePlottedBeforeAnEarlierClear) {
    for (const int last : {5, 100}) {
        plotCell(*canvas, 1, 1, 7);
        plotCell(*canvas, 5, last, 7);
        clearCanvas(*canvas);
        for (const auto& [column, row] : {std::pair{1, 1}, {1, last}, {5, 1}}) plotCell(*canvas, column, row, 9);
        clearCanvas(*canvas);
        for (const auto& [column, row] : {std::pair{1, 1}, {1, last}, {5, 1}})
            EXPECT_EQ(canvas->cells[cellIndex(column, row)], 0u) << column << ", " << row << ", box to row " << last;
    }
}

// The painter's thread holds the canvas across frames; a pass on another
// thread gets it when the painter clears or ends a frame with its Esc query,
// and gives up within its wait when the painter does neither (it has ended).
struct HandOverCase {
    const char* name;
    void (*painterStep)(Canvas&); // what the painter's thread does, over and over
    bool passGetsIn;
    bool keepsPlot = true; // the step leaves the first plot in place
};

const HandOverCase handOverCases[] = {
    // A frame of the program: plots, then the Esc query that ends it.
    {"plotting a frame",
     [](Canvas& canvas) {
         plotCell(canvas, 2, 9, 0x445566);
         offerCanvas();
     },
     true},
    {"clearing", [](Canvas& canvas) { clearCanvas(canvas); }, true, false},
    // A brush far off the canvas: no plot, but three key queries a frame.
    {"asking for keys", [](Canvas&) { offerCanvas(); }, true},
    {"doing nothing", [](Canvas&) { std::this_thread::yield(); }, false},
};

TEST_F(CanvasTest, APassGetsTheCanvasWhenThePaintersThreadChecksIn) {
    for (const HandOverCase& c : handOverCases) {
        canvas = std::make_unique<Canvas>();
        std::atomic<bool> holding{false};
        std::atomic<bool> stepping{true};
        std::atomic<bool> done{false};
        std::thread painter([&] {
            plotCell(*canvas, 1, 9, 0x123456); // holds the canvas from here on
            holding.store(true);
            while (stepping.load()) c.painterStep(*canvas);
            while (!done.load()) offerCanvas(); // frames again
        });
        while (!holding.load()) std::this_thread::yield();
        // A loaded machine may leave the painter's thread unscheduled for a
        // whole wait: passes are tried until one gets in, for seconds.
        const auto start = std::chrono::steady_clock::now();
        RowBands bands = pass();
        const auto waited = std::chrono::steady_clock::now() - start;
        const auto deadline = start + std::chrono::seconds(10);
        while (c.passGetsIn && bands.missed && std::chrono::steady_clock::now() < deadline) bands = pass();
        stepping.store(false);
        RowBands later = pass();
        while (later.missed && std::chrono::steady_clock::now() < deadline) later = pass();
        done.store(true);
        painter.join();
        EXPECT_EQ(bands.missed, !c.passGetsIn) << c.name;
        if (!c.passGetsIn) {
            EXPECT_EQ(bands.count, 0) << c.name;
            EXPECT_LT(waited, std::chrono::seconds(1)) << c.name << ": a pass must not wait for a painter that is gone";
        }
        EXPECT_FALSE(later.missed) << c.name;
        if (!c.keepsPlot) continue;
        EXPECT_GE((c.passGetsIn ? bands : later).count, 1)
            << c.name << ": the plotted row, in the first pass that got in";
        EXPECT_EQ(shownAt(1, 9), 0x123456u) << c.name;
    }
}

// Once it has handed the canvas over, the painter's next plot takes it back
// before it stores anything, wherever the plot lands: in a column plotted
// before as much as in a new one.
TEST_F(CanvasTest, ThePlotAfterAHandOverTakesTheCanvasBack) {
    for (const int column : {5, 6}) {
        canvas = std::make_unique<Canvas>();
        plotCell(*canvas, 5, 9, 1); // held here from now on
        std::atomic<bool> passed{false};
        std::thread passer([&] {
            Shown own;
            while (takeChangedRows(*canvas, own.pixels.data(), canvasWidth).missed) {
            }
            passed.store(true);
        });
        while (!passed.load()) offerCanvas();
        passer.join();
        plotCell(*canvas, column, 9, 2);
        EXPECT_EQ(canvas->holder.load(), CanvasHolder::painter) << "a plot in column " << column;
        EXPECT_TRUE(canvas->held) << "a plot in column " << column;
    }
}

TEST_F(CanvasTest, APassOnThePaintersOwnThreadReadsTheCanvasAtOnce) {
    plotCell(*canvas, 4, 4, 9); // this thread holds the canvas, as between two frames
    const RowBands bands = pass();
    EXPECT_FALSE(bands.missed);
    EXPECT_EQ(bands.count, 1);
    EXPECT_EQ(shownAt(4, 4), 9u);
}

// The pass took the marks: a plot into the same cell, or into the same row
// of another column in the box, marks its row again.
TEST_F(CanvasTest, APlotAfterAPassOnThePaintersOwnThreadIsShownByTheNext) {
    plotCell(*canvas, 4, 4, 9);
    plotCell(*canvas, 5, 4, 9);
    pass();
    for (const int column : {4, 5}) {
        plotCell(*canvas, column, 4, 10 + column);
        const RowBands bands = pass();
        EXPECT_EQ(bands.count, 1) << "column " << column;
        EXPECT_EQ(shownAt(column, 4), 10u + column) << "column " << column;
    }
}

// A painter that clears in every frame (Space held) gives the canvas to
// the passes that ask, and they do not have to wait it out.
TEST_F(CanvasTest, PassesKeepTheirTurnWhileThePainterClearsNonStop) {
    std::atomic<bool> painting{true};
    std::atomic<int> passes{0};
    std::atomic<int> missed{0};
    std::thread passer([&] {
        Shown own;
        while (painting.load()) {
            if (takeChangedRows(*canvas, own.pixels.data(), canvasWidth).missed) missed.fetch_add(1);
            passes.fetch_add(1);
            std::this_thread::sleep_for(passGap);
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        for (int column = 0; column < canvasWidth; ++column) plotCell(*canvas, column, i % canvasHeight, 1 + i);
        clearCanvas(*canvas);
    }
    painting.store(false);
    passer.join();
    EXPECT_GE(passes.load() - missed.load(), 10) << "passes that got in over 200 ms, a few tens of microseconds apart";
}

// A clear is one call: a pass shows all of it or none of it. Every round
// fills the canvas and lets a pass show that; then, watched, it plots the
// last column of every row (so that every row is marked while the clear
// runs) and clears. A pass made wholly while watched shows each row as it
// was or black; a row with black and colour side by side was copied in
// the middle of a clear.
TEST_F(CanvasTest, NoPassShowsHalfAClear) {
    std::atomic<bool> painting{true};
    std::atomic<long> passes{0};
    std::atomic<long> watched{0}; // odd while a round's clear is watched
    std::atomic<long> watchedPasses{0};
    std::atomic<long> halfCleared{0};
    std::thread passer([&] {
        Shown own;
        while (painting.load()) {
            const long before = watched.load();
            std::this_thread::sleep_for(passGap);
            if (takeChangedRows(*canvas, own.pixels.data(), canvasWidth).missed) continue;
            if (before % 2 == 1 && watched.load() == before) {
                watchedPasses.fetch_add(1);
                for (int row = 0; row < canvasHeight; ++row) {
                    const auto first = own.pixels.begin() + static_cast<std::ptrdiff_t>(row) * canvasWidth;
                    const auto last = first + canvasWidth;
                    if (std::count(first, last, 0u) % canvasWidth != 0) halfCleared.fetch_add(1);
                }
            }
            passes.fetch_add(1);
        }
    });
    // Two whole passes after this call: the second began after it. The
    // painter's thread lets them in meanwhile, as its key queries do.
    const auto passTwice = [&] {
        const long after = passes.load() + 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (passes.load() < after) {
            offerCanvas();
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    };
    bool passing = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int rounds = 0;
    for (; passing && (rounds < 100 || std::chrono::steady_clock::now() < end); ++rounds) {
        const std::uint32_t colour = 0x010101u * static_cast<std::uint32_t>(1 + rounds % 200);
        for (int column = 0; column < canvasWidth; ++column)
            for (int row = 0; row < canvasHeight; ++row) plotCell(*canvas, column, row, colour);
        passing = passTwice();
        watched.fetch_add(1);
        for (int row = 0; row < canvasHeight; ++row) plotCell(*canvas, canvasWidth - 1, row, colour + 1);
        clearCanvas(*canvas);
        passing = passing && passTwice();
        watched.fetch_add(1);
    }
    painting.store(false);
    passer.join();
    ASSERT_TRUE(passing) << "the pass thread stopped making progress";
    EXPECT_GT(watchedPasses.load(), 0);
    EXPECT_EQ(halfCleared.load(), 0) << "rows shown half cleared over " << rounds << " rounds";
}

} // namespace
