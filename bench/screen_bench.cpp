// The painter on the real SDL screen adapter, its window open and its
// passes running. Needs a display (the bench script gives it its own Xvfb).
#include "allocation_count.h"
#include "frame_setup.h"
#include "painter.h"
#include "platform.h"

#include <benchmark/benchmark.h>

namespace {

void paint(benchmark::State& state) {
    buildFieldTables();
    for (auto _ : state) {
        paintWholeField(benchOffsets);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(paint)->Name("paint/screen")->Unit(benchmark::kMillisecond)->UseRealTime();

// A held Enter over the field it painted in the frame before.
void paintRepeated(benchmark::State& state) {
    buildFieldTables();
    PainterState painter = stampingState(5);
    clearScreen();
    paintFieldUnlessPainted(*painter.painted, benchOffsets);
    for (auto _ : state) {
        paintFieldUnlessPainted(*painter.painted, benchOffsets);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(paintRepeated)->Name("paint/screen/repeated")->Unit(benchmark::kMillisecond)->UseRealTime();

// Space and Enter held together: a clear of the whole field, then the paint.
void paintCleared(benchmark::State& state) {
    buildFieldTables();
    paintWholeField(benchOffsets);
    for (auto _ : state) {
        clearScreen();
        paintWholeField(benchOffsets);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(paintCleared)->Name("paint/screen/cleared")->Unit(benchmark::kMillisecond)->UseRealTime();

void frame(benchmark::State& state) {
    buildFieldTables();
    PainterState painter = stampingState(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(runFrame(painter));
        holdInPlace(painter);
    }
}
BENCHMARK(frame)->Name("frame/screen")->DenseRange(0, 5)->UseRealTime();

void frameFarOff(benchmark::State& state) {
    PainterState painter = stampingState(5, farOff);
    for (auto _ : state) {
        benchmark::DoNotOptimize(runFrame(painter));
        holdInPlace(painter, farOff);
    }
}
BENCHMARK(frameFarOff)->Name("frame/screen/off")->UseRealTime();

// The brush from rest in the corner, free to swing for a whole swing's
// frames before it is put back: the program's own trajectory, whose
// footprint moves on most frames, where frame/screen holds it still.
void frameSwing(benchmark::State& state) {
    buildFieldTables();
    const int size = static_cast<int>(state.range(0));
    while (state.KeepRunningBatch(swingFrames)) benchmark::DoNotOptimize(freeSwing(size, corner, runFrame));
    state.counters["moving_share"] = movingShare(size);
}
BENCHMARK(frameSwing)->Name("frame/screen/swing")->DenseRange(0, 5)->UseRealTime();

// A free swing that stays far off: the frame's fixed cost on the swing's
// own chain, where frame/screen/off puts the brush back after every frame.
void frameSwingFarOff(benchmark::State& state) {
    while (state.KeepRunningBatch(swingFrames)) benchmark::DoNotOptimize(freeSwing(5, farAway, runFrame));
}
BENCHMARK(frameSwingFarOff)->Name("frame/screen/swing/off")->UseRealTime();

// The same swing with nothing stamped: only its dependency chain. The
// position is handed out once a swing, so the compiler keeps the chain but
// the chain keeps it in registers.
void swingChain(benchmark::State& state) {
    while (state.KeepRunningBatch(swingFrames)) benchmark::DoNotOptimize(freeSwing(0, corner, swingChainFrame));
}
BENCHMARK(swingChain)->Name("chain/screen")->UseRealTime();

void frameHeldSpace(benchmark::State& state) {
    buildFieldTables();
    PainterState painter = stampingState(5);
    for (auto _ : state) {
        holdSpace(painter);
        benchmark::DoNotOptimize(runFrame(painter));
    }
}
BENCHMARK(frameHeldSpace)->Name("frame/screen/space")->UseRealTime();

// Brush frames with the passes presenting them; the pass thread's work
// counts too, as allocations anywhere in the process are counted.
void allocations(benchmark::State& state) {
    buildFieldTables();
    PainterState painter = stampingState(5);
    const long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runFrame(painter));
        holdInPlace(painter);
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(allocations)->Name("allocations/screen")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setWindowTitle("ombrelquazit benchmark");
    openScreen(canvasWidth, canvasHeight, 32);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endProgram(0);
}
