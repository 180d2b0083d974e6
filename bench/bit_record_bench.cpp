// The bit-record loop's figures, measured in the screen benchmark's process
// beside the painter's own: a free swing from rest at each brush size, one
// that stays far off, a held Space, and the paints.
#include "bit_record_loop.h"
#include "frame_setup.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Frames per call into the loop: enough for the call to cost nothing, and a
// whole number of them makes a swing.
constexpr long batch = 4096;
static_assert(swingFrames % batch == 0);

bitrecord::Frame swingStart(int brushSize, Spot start) {
    bitrecord::Frame frame;
    frame.positionX = start.x;
    frame.positionY = start.y;
    frame.offsets = benchOffsets;
    frame.brushSize = brushSize;
    return frame;
}

// Each restart's brush moves by the velocity first: about 0.6 and 0.4 put
// its footprint's corner at column 1, row 0.
bool holdsItsStamp(const bitrecord::Canvas& canvas, const bitrecord::Frame& frame) {
    return bitrecord::cell(canvas, 1, 0) == fieldColour(1, 0, frame.offsets);
}

// As the painter's free swing: swingFrames frames from rest, then back at
// rest where it started on a cleared canvas.
void swing(benchmark::State& state, int brushSize, Spot start) {
    buildFieldTables();
    const auto canvas = std::make_unique<bitrecord::Canvas>();
    bitrecord::Frame frame = swingStart(brushSize, start);
    long frames = 0;
    while (state.KeepRunningBatch(batch)) {
        frame = bitrecord::runFrames(*canvas, frame, batch, {});
        if ((frames += batch) % swingFrames == 0) {
            bitrecord::clear(*canvas);
            frame = swingStart(brushSize, start);
        }
    }
    benchmark::DoNotOptimize(frame.positionX + frame.positionY);
    if (start.x == corner.x && bitrecord::cell(*canvas, 0, 0) != fieldColour(0, 0, benchOffsets))
        state.SkipWithError("the swing left no stamp in the corner");
}

void swingFromRest(benchmark::State& state) { swing(state, static_cast<int>(state.range(0)), corner); }
BENCHMARK(swingFromRest)->Name("baseline/swing")->DenseRange(0, 5)->UseRealTime();

void swingFarOff(benchmark::State& state) { swing(state, 5, farAway); }
BENCHMARK(swingFarOff)->Name("baseline/swing/off")->UseRealTime();

// Every frame restarts, as in the painter's held-Space benchmark. The
// velocity is put back every spaceBatch frames, in which steering raises it
// by less than 0.1: the footprint stays at column 1, row 0.
void heldSpace(benchmark::State& state) {
    constexpr long spaceBatch = 64;
    buildFieldTables();
    const auto canvas = std::make_unique<bitrecord::Canvas>();
    bitrecord::Frame frame = swingStart(5, corner);
    frame.restartPending = true;
    frame.velocityX = 0.6;
    frame.velocityY = 0.4;
    while (state.KeepRunningBatch(spaceBatch)) {
        frame = bitrecord::runFrames(*canvas, frame, spaceBatch, {true, false});
        frame.velocityX = 0.6;
        frame.velocityY = 0.4;
    }
    if (!holdsItsStamp(*canvas, frame)) state.SkipWithError("the restart left no stamp");
}
BENCHMARK(heldSpace)->Name("baseline/space")->UseRealTime();

bool holdsField(const bitrecord::Canvas& canvas) {
    for (int column = 0; column < canvasWidth; ++column)
        for (int row = 0; row < canvasHeight; ++row)
            if (bitrecord::cell(canvas, column, row) != fieldColour(column, row, benchOffsets)) return false;
    return true;
}

void paintCleared(benchmark::State& state) {
    buildFieldTables();
    const auto canvas = std::make_unique<bitrecord::Canvas>();
    bitrecord::paint(*canvas, benchOffsets);
    for (auto _ : state) {
        bitrecord::clear(*canvas);
        bitrecord::paint(*canvas, benchOffsets);
        benchmark::ClobberMemory();
    }
    if (!holdsField(*canvas)) state.SkipWithError("the canvas does not hold the field");
}
BENCHMARK(paintCleared)->Name("baseline/paint/cleared")->Unit(benchmark::kMillisecond)->UseRealTime();

void paintRepeated(benchmark::State& state) {
    buildFieldTables();
    const auto canvas = std::make_unique<bitrecord::Canvas>();
    bitrecord::paint(*canvas, benchOffsets);
    for (auto _ : state) {
        bitrecord::paint(*canvas, benchOffsets);
        benchmark::ClobberMemory();
    }
    if (!holdsField(*canvas)) state.SkipWithError("the canvas does not hold the field");
}
BENCHMARK(paintRepeated)->Name("baseline/paint")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
