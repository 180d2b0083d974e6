// The canvas alone, with a pass thread that asks for it every few tens of
// microseconds instead of every 10 ms, so that hand-overs come in the middle
// of plots and clears as often as possible. After every round the painter stops, waits for a whole pass
// that began after its last write, and checks that the copy equals what it
// plotted: a plot whose row mark a pass took before the value landed, or a
// clear a pass saw half of, leaves a difference that no later pass repairs.
#include "canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Passes this far apart rather than 10 ms: often enough to come at any point
// of a paint or a clear, yet leaving the painter time to plot between two. A
// pass that asks again the moment it has given the canvas back leaves the
// painter a few plots per copy of the whole canvas.
constexpr auto passGap = std::chrono::microseconds(20);

struct Passes {
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
    std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(canvasWidth * canvasHeight, 0xABABABAB);
    std::atomic<long> started{0};
    std::atomic<long> finished{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    Passes()
        : thread([this] {
              while (!stop.load()) {
                  started.fetch_add(1);
                  if (!takeChangedRows(*canvas, shown.data(), canvasWidth).missed) finished.fetch_add(1);
                  std::this_thread::sleep_for(passGap);
              }
          }) {}
    Passes(const Passes&) = delete;
    Passes& operator=(const Passes&) = delete;
    Passes(Passes&&) = delete;
    Passes& operator=(Passes&&) = delete;
    ~Passes() {
        stop = true;
        thread.join();
    }

    // Waits for a whole pass that started after this call and got the
    // canvas (only those count as finished); its copy is then visible here
    // through the counter. Meanwhile the painter's thread lets passes in, as
    // its key queries do in every frame.
    bool catchUp() {
        const long after = started.load() + 1;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (finished.load() < after) {
            offerCanvas();
            if (Clock::now() > deadline) return false;
        }
        return true;
    }
};

// The shown copy is being written by the pass thread all the time; it is
// read only between catchUp and the next plot, when no row is marked.
long differences(const Passes& passes, const std::vector<std::uint32_t>& expected, std::string& first) {
    long count = 0;
    for (int row = 0; row < canvasHeight; ++row)
        for (int column = 0; column < canvasWidth; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * canvasWidth + column;
            if (passes.shown[i] == expected[i]) continue;
            if (count++ == 0)
                first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") shows " +
                        std::to_string(passes.shown[i]) + ", expected " + std::to_string(expected[i]);
        }
    return count;
}

TEST(CanvasRace, BackToBackPassesNeverLoseAPlotOrSeeHalfAClear) {
    Passes passes;
    std::mt19937 rng;
    std::vector<std::uint32_t> expected(canvasWidth * canvasHeight, 0);
    clearCanvas(*passes.canvas);
    const auto end = Clock::now() + std::chrono::seconds(2);
    int rounds = 0;
    for (; Clock::now() < end || rounds < 200; ++rounds) {
        const std::uint32_t base = rng();
        const int kind = rounds % 3;
        if (kind == 0) {
            // Column-major sweeps, ending at a different place each round.
            const int last = static_cast<int>(rng() % (canvasWidth * canvasHeight));
            for (int i = 0; i <= last; ++i) {
                const int column = i / canvasHeight;
                const int row = i % canvasHeight;
                const std::uint32_t value = base + static_cast<std::uint32_t>(i);
                plotCell(*passes.canvas, column, row, value);
                expected[static_cast<std::size_t>(row) * canvasWidth + column] = value & 0xFFFFFF;
            }
        } else if (kind == 1) {
            // A full canvas, then a clear the passes must show whole.
            for (int i = 0; i < canvasWidth * canvasHeight; ++i)
                plotCell(*passes.canvas, i % canvasWidth, i / canvasWidth, base | 0x010101);
            clearCanvas(*passes.canvas);
            std::fill(expected.begin(), expected.end(), 0);
        } else {
            // One row hammered, so a pass is often inside that very row.
            const int row = static_cast<int>(rng() % canvasHeight);
            for (int n = 0; n < 20000; ++n) {
                const int column = n % canvasWidth;
                const std::uint32_t value = base ^ static_cast<std::uint32_t>(n);
                plotCell(*passes.canvas, column, row, value);
                expected[static_cast<std::size_t>(row) * canvasWidth + column] = value & 0xFFFFFF;
            }
        }
        ASSERT_TRUE(passes.catchUp()) << "the pass thread stopped making progress";
        std::string first;
        const long count = differences(passes, expected, first);
        ASSERT_EQ(count, 0) << "round " << rounds << " (kind " << kind << "): first " << first;
    }
    EXPECT_GT(passes.finished.load(), rounds);
}

// A pass can take a row's mark in the instant between the two halves of a
// plot; only the last plot in a row can then be lost. Rounds of single
// plots in a few rows, each checked at once, make that instant come up as
// often as possible.
TEST(CanvasRace, BackToBackPassesNeverLoseTheLastPlotInARow) {
    Passes passes;
    std::mt19937 rng;
    const auto end = Clock::now() + std::chrono::seconds(2);
    long rounds = 0;
    for (; Clock::now() < end || rounds < 1000; ++rounds) {
        struct Plot {
            int column;
            int row;
            std::uint32_t value;
        } plots[8];
        for (auto& plot : plots) {
            plot = {static_cast<int>(rng() % canvasWidth), static_cast<int>(rng() % canvasHeight),
                    static_cast<std::uint32_t>(rng() & 0xFFFFFF)};
            plotCell(*passes.canvas, plot.column, plot.row, plot.value);
        }
        ASSERT_TRUE(passes.catchUp()) << "the pass thread stopped making progress";
        // A later plot may overwrite an earlier one at the same place.
        for (int i = 7; i >= 0; --i) {
            const Plot& plot = plots[i];
            bool overwritten = false;
            for (int j = i + 1; j < 8; ++j) overwritten |= plots[j].column == plot.column && plots[j].row == plot.row;
            if (overwritten) continue;
            ASSERT_EQ(passes.shown[static_cast<std::size_t>(plot.row) * canvasWidth + plot.column], plot.value)
                << "round " << rounds << ": the plot at (" << plot.column << ", " << plot.row << ") never showed";
        }
    }
}

} // namespace
