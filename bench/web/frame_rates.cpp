// The figures the web backend is judged by, measured on the screen's canvas:
// frames per second at each brush size in a free swing from rest, a held
// Space's frames per second, and a whole-field paint onto a cleared canvas.
// Prints one line per figure, "name<TAB>value<TAB>unit", then "done";
// scripts/bench-web runs it natively and in Chromium and sets them side by
// side.
#include "bench_keys.h"
#include "frame_setup.h"
#include "painter.h"
#include "platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The best of a few runs: the machine is shared, and a slower run only
// measures a neighbour.
constexpr int runs = 3;

// The frames run as the program's loop runs them, in calls of runFrames
// (framesPerCall frames each), so that the browser measures the optimised
// code the program runs once its first calls are done, not the quickly
// compiled code of a call that never returns.
//
// Enough frames for the brush to swing across the canvas several times: a
// swing from the corner to the far side takes about 1600 frames, and the
// footprint moves on most of them. About 4 million frames.
constexpr long swingCalls = 61;
constexpr long spaceCalls = 8;
constexpr int paints = 40;

double swingFramesPerSecond(int brushSize, Spot start = corner) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        clearScreen();
        PainterState state = stampingState(brushSize, start);
        const auto start = Clock::now();
        for (long call = 0; call < swingCalls; ++call) runFrames(state);
        best = std::max(best, static_cast<double>(swingCalls * framesPerCall) / secondsSince(start));
    }
    return best;
}

// A held Space's frames as runFrames runs frames, a local state in calls of
// framesPerCall.
[[gnu::noinline]] void runHeldSpaceFrames(PainterState& state) {
    PainterState frames = std::move(state);
    for (int frame = 0; frame < framesPerCall; ++frame) {
        holdSpace(frames);
        runFrame(frames);
    }
    state = std::move(frames);
}

double heldSpaceFramesPerSecond() {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        PainterState state = stampingState(5);
        const auto start = Clock::now();
        for (long call = 0; call < spaceCalls; ++call) runHeldSpaceFrames(state);
        best = std::max(best, static_cast<double>(spaceCalls * framesPerCall) / secondsSince(start));
    }
    return best;
}

// The median paint, each onto a canvas cleared (untimed) just before. Made
// as the program makes a held Enter's: in a call of runFrames, whose
// optimised code the swings have brought in, with the brush far off and Esc
// held as well, so that the call ends after its one frame. (A paint of its
// own here was compiled into main, which runs once: the browser measured
// its quickly compiled code.)
double clearedPaintMilliseconds() {
    PainterState state = stampingState(5, farAway);
    holdBenchKey(enterScancode, true);
    holdBenchKey(escScancode, true);
    std::vector<double> times;
    for (int paint = 0; paint < paints; ++paint) {
        runFrames(state);
        clearScreen();
        forgetPaintedCells(*state.painted);
        const auto start = Clock::now();
        const bool going = runFrames(state);
        times.push_back(secondsSince(start) * 1000);
        if (going || !state.painted->wholeField) {
            std::fprintf(stderr, "the paint's frame did not read Enter and Esc as held\n");
            std::exit(1);
        }
    }
    holdBenchKey(enterScancode, false);
    holdBenchKey(escScancode, false);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s\t%.6g\t%s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main() {
    buildFieldTables();
    seedRandom();
    for (int size = 0; size <= 5; ++size) {
        char name[32];
        std::snprintf(name, sizeof name, "frame, brush size %d", size);
        print(name, swingFramesPerSecond(size), "frames/s");
    }
    // The frame's fixed cost: a swing that stays far off and plots nothing.
    print("frame, far off", swingFramesPerSecond(5, farAway), "frames/s");
    print("frame while Space is held", heldSpaceFramesPerSecond(), "frames/s");
    print("whole-field paint after a clear", clearedPaintMilliseconds(), "ms");
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
