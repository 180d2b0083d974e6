// The painter on a plain in-memory canvas, and the colour field itself.
#include "allocation_count.h"
#include "colour_field.h"
#include "frame_setup.h"
#include "memory_platform.h"
#include "painter.h"
#include "platform.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Every visible pixel once per iteration, column by column.
template <std::uint32_t (*colour)(int, int, ColourOffsets)>
void fieldPerPixel(benchmark::State& state) {
    buildFieldTables();
    ColourOffsets offsets = benchOffsets;
    for (auto _ : state) {
        for (int column = 0; column < canvasWidth; ++column)
            for (int row = 0; row < canvasHeight; ++row) benchmark::DoNotOptimize(colour(column, row, offsets));
        offsets.redOffset = (offsets.redOffset + 1) & 255;
    }
    state.SetItemsProcessed(state.iterations() * visiblePixels);
}
BENCHMARK(fieldPerPixel<fieldColour>)->Name("field/fast")->Unit(benchmark::kMillisecond);
BENCHMARK(fieldPerPixel<fieldColourByFormula>)->Name("field/formula")->Unit(benchmark::kMillisecond);

// A paint that measured nothing would look fast; check what it left.
bool canvasHoldsField(ColourOffsets offsets) {
    for (int column = 0; column < canvasWidth; ++column)
        for (int row = 0; row < canvasHeight; ++row)
            if (memory::cell(column, row) != fieldColour(column, row, offsets)) return false;
    return true;
}

void paint(benchmark::State& state) {
    buildFieldTables();
    clearScreen();
    for (auto _ : state) {
        paintWholeField(benchOffsets);
        benchmark::ClobberMemory();
    }
    if (!canvasHoldsField(benchOffsets)) state.SkipWithError("the canvas does not hold the field");
}
BENCHMARK(paint)->Name("paint/memory")->Unit(benchmark::kMillisecond);

// Space and Enter held together: a clear of the whole field, then the paint.
void paintCleared(benchmark::State& state) {
    buildFieldTables();
    paintWholeField(benchOffsets);
    for (auto _ : state) {
        clearScreen();
        paintWholeField(benchOffsets);
        benchmark::ClobberMemory();
    }
    if (!canvasHoldsField(benchOffsets)) state.SkipWithError("the canvas does not hold the field");
}
BENCHMARK(paintCleared)->Name("paint/memory/cleared")->Unit(benchmark::kMillisecond);

void frame(benchmark::State& state) {
    buildFieldTables();
    PainterState painter = stampingState(static_cast<int>(state.range(0)));
    clearScreen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runFrame(painter));
        holdInPlace(painter);
    }
    if (memory::cell(stampColumn, stampRow) != fieldColour(stampColumn, stampRow, benchOffsets))
        state.SkipWithError("the brush left no stamp");
}
BENCHMARK(frame)->Name("frame/memory")->DenseRange(0, 5);

void frameFarOff(benchmark::State& state) {
    PainterState painter = stampingState(5, farOff);
    for (auto _ : state) {
        benchmark::DoNotOptimize(runFrame(painter));
        holdInPlace(painter, farOff);
    }
}
BENCHMARK(frameFarOff)->Name("frame/memory/off");

// The free swing of the screen benchmark on the plain canvas.
void frameSwing(benchmark::State& state) {
    buildFieldTables();
    const int size = static_cast<int>(state.range(0));
    while (state.KeepRunningBatch(swingFrames)) benchmark::DoNotOptimize(freeSwing(size, corner, runFrame));
}
BENCHMARK(frameSwing)->Name("frame/memory/swing")->DenseRange(0, 5);

void frameHeldSpace(benchmark::State& state) {
    buildFieldTables();
    PainterState painter = stampingState(5);
    for (auto _ : state) {
        holdSpace(painter);
        benchmark::DoNotOptimize(runFrame(painter));
    }
}
BENCHMARK(frameHeldSpace)->Name("frame/memory/space");

// Frames through every path: plain brush frames, a held Space (a restart
// in the next frame) and a held Enter (a whole-field paint).
void allocations(benchmark::State& state) {
    buildFieldTables();
    constexpr int framesPerRound = 100;
    PainterState painter = stampingState(5);
    auto& keys = memory::host().keyHeld;
    const long before = allocationCount();
    for (auto _ : state) {
        for (int frame = 0; frame < framesPerRound; ++frame) {
            keys[spaceScancode] = frame == 10;
            keys[enterScancode] = frame == 50;
            benchmark::DoNotOptimize(runFrame(painter));
        }
    }
    keys = {};
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocationCount() - before) / (static_cast<double>(state.iterations()) * framesPerRound);
}
BENCHMARK(allocations)->Name("allocations/memory")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
