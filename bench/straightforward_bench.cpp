// The baseline: the plain paint and frame loop of straightforward.h.
#include "colour_field.h"
#include "frame_setup.h"
#include "straightforward.h"

#include <benchmark/benchmark.h>

namespace {

// Shared by both benchmarks, so the canvas carries over from one to the next. Nothing here sets a
// key, so Space and Enter never act in these frames.
straightforward::Host host;

// The painted colours come from fieldColourByFormula and are compared with fieldColour, so this
// passes only if the two agree on every canvas cell.
bool canvasHoldsField(ColourOffsets offsets) {
    for (int column = 0; column < canvasWidth; ++column)
        for (int row = 0; row < canvasHeight; ++row)
            if (straightforward::cell(host, column, row) != fieldColour(column, row, offsets)) return false;
    return true;
}

void paint(benchmark::State& state) {
    for (auto _ : state) {
        straightforward::paintWholeField(host, benchOffsets);
        benchmark::ClobberMemory();
    }
    // Checked after the timed loop, so the comparison stays out of the figure.
    if (!canvasHoldsField(benchOffsets)) state.SkipWithError("the canvas does not hold the field");
}
BENCHMARK(paint)->Name("paint/straightforward")->Unit(benchmark::kMillisecond);

// The argument, 0 to 5, is the brush size: size 5 at the resting spot plots 6 by 6 = 36 cells a
// frame.
void frame(benchmark::State& state) {
    PainterState painter = stampingState(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(straightforward::runFrame(host, painter));
        holdInPlace(painter);
    }
    if (straightforward::cell(host, stampColumn, stampRow) != fieldColour(stampColumn, stampRow, benchOffsets))
        state.SkipWithError("the brush left no stamp");
}
BENCHMARK(frame)->Name("frame/straightforward")->DenseRange(0, 5);

} // namespace

BENCHMARK_MAIN();
