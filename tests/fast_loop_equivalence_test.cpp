// The painter's frame loop, with its shortcuts (a stamp leaves out the cells
// plotted since the last clear, a held Enter leaves out the paint of a field
// already painted, a plot of the value a cell holds stores nothing, a clear
// touches only what was plotted), run side by side with the
// plain steps written out below: every stamp plots all its cells, every
// clear blackens every cell. Both run the same key script and the same
// random draws over long trajectories; the real canvas is compared with the
// plain one near the brush in every frame and whole every few thousand
// frames, and what its passes have shown with what the plain canvas holds.
#include "canvas.h"
#include "colour_field.h"
#include "painter.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint32_t seed = 20261222;

struct Keys {
    bool space = false;
    bool enter = false;
};

// The host of the real painter: the screen's canvas, scripted keys and the
// generator both sides draw from in the same order.
struct Host {
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
    std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(canvasWidth * canvasHeight, 0);
    Keys keys;
    std::mt19937 generator{seed};
};

Host* host = nullptr;

// The plain steps, on a plain canvas.
struct Plain {
    std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(canvasWidth * canvasHeight, 0);
    PainterState state;
    std::mt19937 generator{seed};
};

void plainPlot(Plain& plain, long long column, long long row, std::uint32_t packed) {
    if (column < 0 || column >= canvasWidth || row < 0 || row >= canvasHeight) return;
    plain.cells[row * canvasWidth + column] = packed;
}

std::int32_t plainDraw(Plain& plain, int scale) {
    const double unit = static_cast<double>(plain.generator() >> 17) / 32768.0;
    return static_cast<std::int32_t>(std::rint(static_cast<long double>(unit) * scale));
}

// The ends of a footprint's range, rounded separately in extended precision
// and brought into reach of the canvas so that a far-off brush costs no loop.
struct Ends {
    long long first;
    long long last;
};

Ends plainEnds(double position, std::int32_t size, int length) {
    const long double first = std::rint(static_cast<long double>(position));
    const long double last = std::rint(static_cast<long double>(position) + size);
    if (!(first <= length && last >= -1)) return {1, 0};
    return {static_cast<long long>(std::max(first, -1.0L)), static_cast<long long>(std::min(last, 1.0L * length))};
}

void plainFrame(Plain& plain, Keys keys) {
    PainterState& state = plain.state;
    if (state.restartPending == 1) {
        std::fill(plain.cells.begin(), plain.cells.end(), 0);
        state.restartPending = 0;
        state.positionX = 0;
        state.positionY = 0;
        state.offsets = {plainDraw(plain, 255), plainDraw(plain, 255), plainDraw(plain, 255)};
        state.brushSize = plainDraw(plain, 5);
    }
    state.positionX += state.velocityX;
    state.positionY += state.velocityY;
    const Ends columns = plainEnds(state.positionX, state.brushSize, canvasWidth);
    const Ends rows = plainEnds(state.positionY, state.brushSize, canvasHeight);
    for (long long column = columns.first; column <= columns.last; ++column)
        for (long long row = rows.first; row <= rows.last; ++row)
            plainPlot(plain, column, row, fieldColour(static_cast<int>(column), static_cast<int>(row), state.offsets));
    state.velocityX += state.positionX >= 320 ? -0.001 : 0.001;
    state.velocityY += state.positionY >= 240 ? -0.001 : 0.001;
    if (keys.space) state.restartPending = 1;
    if (keys.enter)
        for (int column = 0; column < canvasWidth; ++column)
            for (int row = 0; row < canvasHeight; ++row)
                plainPlot(plain, column, row, fieldColour(column, row, state.offsets));
}

// One trajectory: the keys held in each frame and, for some, a velocity
// both sides are given before the frame.
struct Trajectory {
    const char* name;
    long frames;
    Keys (*keys)(long frame);
    bool (*drive)(const PainterState& state, long frame, double& velocityX, double& velocityY);
    // Both generators start again before every restart, so every pattern
    // has the same offsets and size: only the clear tells them apart.
    bool repeatDraws = false;
};

void PrintTo(const Trajectory& t, std::ostream* out) { *out << t.name; }

bool noDrive(const PainterState&, long, double&, double&) { return false; }

bool fastStart(const PainterState&, long frame, double& velocityX, double& velocityY) {
    if (frame % 100'000 != 0) return false;
    const double speeds[] = {0.8, 12.3456789, 150.0, 319.9995};
    velocityX = speeds[frame / 100'000 % 4];
    velocityY = speeds[frame / 100'000 % 4] * 0.75;
    return true;
}

// Velocities in quarter and half pixels keep the position on quarter-pixel
// marks, so the ends of a footprint often lie exactly halfway between two
// pixels and it grows or shrinks by one. The direction turns back toward
// the canvas whenever the brush wanders off it.
bool halfwaySteps(const PainterState& state, long frame, double& velocityX, double& velocityY) {
    const double stepX = 0.5 * static_cast<double>(1 + frame % 3);
    const double stepY = 0.25 * static_cast<double>(1 + frame % 5);
    const bool backX = state.positionX > 645 || (state.positionX >= -7 && frame / 40 % 2 == 1);
    const bool backY = state.positionY > 485 || (state.positionY >= -7 && frame / 60 % 2 == 1);
    velocityX = backX ? -stepX : stepX;
    velocityY = backY ? -stepY : stepY;
    return true;
}

const Trajectory trajectories[] = {
    {"FromRest", 250'000, [](long) { return Keys{}; }, noDrive},
    {"RestartsKeepTheVelocity", 250'000, [](long frame) { return Keys{frame % 4001 == 1000 + frame / 4001 % 7 * 400}; },
     noDrive},
    // Velocities a long Space hold leaves, up to the centre lines' 320 and
    // 240 pixels a frame: the brush then spends most frames far away.
    {"RestartsWhileFastAndFarOff", 400'000, [](long frame) { return Keys{frame % 997 == 0}; }, fastStart},
    {"HeldSpace", 100'000, [](long frame) { return Keys{frame % 5000 < 2000}; }, noDrive},
    {"HalfwayPositions", 100'000, [](long frame) { return Keys{frame % 5000 == 4999}; }, halfwaySteps},
    {"HeldEnter", 3'000,
     [](long frame) {
         return Keys{false, frame % 500 < 50};
     },
     noDrive},
    {"SpaceAndEnterTogether", 3'000,
     [](long frame) {
         return Keys{frame % 300 < 20, frame % 300 < 20};
     },
     noDrive},
    // A new pattern crosses the cells of the last one, and a held Enter
    // follows a restart, each time with the same offsets as before.
    {"RestartsDrawingTheSameOffsets", 40'000,
     [](long frame) {
         return Keys{frame % 4000 == 3999 || frame % 8000 == 7990, frame % 8000 >= 7990 && frame % 8000 < 7995};
     },
     noDrive, true},
};

class FastLoop : public testing::TestWithParam<Trajectory> {
protected:
    Host own;
    Plain plain;
    PainterState state;
    long frame = 0;

    void SetUp() override { host = &own; }
    void TearDown() override { host = nullptr; }

    // A presentation pass, as the screen's pass thread makes them.
    void pass() { takeChangedRows(*own.canvas, own.shown.data(), canvasWidth); }

    std::uint32_t cell(int column, int row) const { return own.canvas->cells[cellIndex(column, row)]; }

    testing::AssertionResult sameCells(int firstColumn, int lastColumn, int firstRow, int lastRow) const {
        for (int row = std::max(firstRow, 0); row <= std::min(lastRow, canvasHeight - 1); ++row)
            for (int column = std::max(firstColumn, 0); column <= std::min(lastColumn, canvasWidth - 1); ++column) {
                const std::uint32_t expected = plain.cells[row * canvasWidth + column];
                if (cell(column, row) != expected)
                    return testing::AssertionFailure()
                           << "frame " << frame << ": cell (" << column << ", " << row << ") holds 0x" << std::hex
                           << cell(column, row) << ", the plain steps 0x" << expected;
            }
        return testing::AssertionSuccess();
    }

    // Around the footprint: a stamp's mistakes would otherwise be wiped by
    // the next clear before a whole comparison sees them.
    testing::AssertionResult sameNearTheBrush() const {
        const PainterState& s = plain.state;
        if (!(std::abs(s.positionX) < 1e6 && std::abs(s.positionY) < 1e6)) return testing::AssertionSuccess();
        const int column = static_cast<int>(s.positionX);
        const int row = static_cast<int>(s.positionY);
        return sameCells(column - 3, column + s.brushSize + 3, row - 3, row + s.brushSize + 3);
    }

    testing::AssertionResult sameShown() const {
        for (int i = 0; i < canvasWidth * canvasHeight; ++i)
            if (own.shown[i] != (plain.cells[i] & 0x00FFFFFFu))
                return testing::AssertionFailure()
                       << "frame " << frame << ": pixel (" << i % canvasWidth << ", " << i / canvasWidth << ") shows 0x"
                       << std::hex << own.shown[i] << ", the plain steps hold 0x" << plain.cells[i];
        return testing::AssertionSuccess();
    }

    testing::AssertionResult sameEverywhere() {
        pass();
        const auto cells = sameCells(0, canvasWidth - 1, 0, canvasHeight - 1);
        return cells ? sameShown() : cells;
    }
};

TEST_P(FastLoop, ShowsWhatThePlainStepsShow) {
    const Trajectory& trajectory = GetParam();
    startPainter(state);
    plain.state.restartPending = 1;
    for (frame = 0; frame < trajectory.frames; ++frame) {
        double velocityX = 0;
        double velocityY = 0;
        if (trajectory.drive(plain.state, frame, velocityX, velocityY)) {
            state.velocityX = plain.state.velocityX = velocityX;
            state.velocityY = plain.state.velocityY = velocityY;
        }
        if (trajectory.repeatDraws && plain.state.restartPending == 1) {
            own.generator.seed(seed);
            plain.generator.seed(seed);
        }
        own.keys = trajectory.keys(frame);
        runFrame(state);
        plainFrame(plain, own.keys);
        ASSERT_EQ(state.positionX, plain.state.positionX) << "frame " << frame;
        ASSERT_EQ(state.positionY, plain.state.positionY) << "frame " << frame;
        ASSERT_EQ(state.brushSize, plain.state.brushSize) << "frame " << frame;
        ASSERT_TRUE(sameNearTheBrush());
        if (frame % 89 == 0) pass();
        if (frame % 4999 == 0 || own.keys.enter) {
            ASSERT_TRUE(sameEverywhere());
        }
    }
    ASSERT_TRUE(sameEverywhere());
}

INSTANTIATE_TEST_SUITE_P(Trajectories, FastLoop, testing::ValuesIn(trajectories),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The painter's host, over the Host above.
void setWindowTitle(std::string_view) {}

void openScreen(int, int, int) { markAllRowsChanged(*host->canvas); }

void clearScreen() { clearCanvas(*host->canvas); }

void plotPixel(int column, int row, std::uint32_t packed) { plotCell(*host->canvas, column, row, packed); }

bool isKeyHeld(int scancode) {
    if (scancode == spaceScancode) return host->keys.space;
    if (scancode == enterScancode) return host->keys.enter;
    return false;
}

void endProgram(int) { throw std::logic_error("the painter ended the program"); }

double randomUnit() { return static_cast<double>(host->generator() >> 17) / 32768.0; }

void seedRandom() {}
