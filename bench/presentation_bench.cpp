// One presentation pass over a window of our own, for a few amounts of
// change. The executable is linked with the two SDL calls a pass can make
// wrapped, so it can tell that a pass with nothing changed makes none.
#define SDL_MAIN_HANDLED
#include "canvas.h"
#include "presentation.h"

#include "window_hints.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

long sdlCalls = 0;

Presentation target;

// The same hints as the program's screen, so the pass takes the same path.
bool openWindow() {
    SDL_SetMainReady();
    setWindowHints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    target.window = SDL_CreateWindow("presentation benchmark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     canvasWidth, canvasHeight, SDL_WINDOW_SHOWN);
    if (target.window == nullptr) return false;
    return SDL_GetWindowSurface(target.window) != nullptr;
}

struct Buffers {
    Canvas canvas;
    std::uint32_t staging[canvasWidth * canvasHeight];
};

// Marks rowCount rows from the middle of the canvas changed before every
// pass; 0 marks none.
void pass(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const auto buffers = std::make_unique<Buffers>();
    const int firstRow = rowCount == canvasHeight ? 0 : canvasHeight / 2;
    takeWindowSurface(target, buffers->canvas);
    presentChangedRows(buffers->canvas, target); // nothing left over
    long bands = 0;
    const long callsBefore = sdlCalls;
    for (auto _ : state) {
        holdCanvas(buffers->canvas); // as the painter's thread that plotted them
        for (int row = firstRow; row < firstRow + rowCount; ++row) buffers->canvas.rowChanged[row] = 1;
        bands += presentChangedRows(buffers->canvas, target);
    }
    const auto passes = static_cast<double>(state.iterations());
    state.counters["bands_per_pass"] = static_cast<double>(bands) / passes;
    state.counters["sdl_calls_per_pass"] = static_cast<double>(sdlCalls - callsBefore) / passes;
}
BENCHMARK(pass)
    ->Name("pass/rows")
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->Arg(canvasHeight)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The canvas side of a pass alone, without the window system: where the
// time of a pass goes.
void copy(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const auto buffers = std::make_unique<Buffers>();
    const int firstRow = rowCount == canvasHeight ? 0 : canvasHeight / 2;
    for (auto _ : state) {
        holdCanvas(buffers->canvas); // as the painter's thread that plotted them
        for (int row = firstRow; row < firstRow + rowCount; ++row) buffers->canvas.rowChanged[row] = 1;
        benchmark::DoNotOptimize(takeChangedRows(buffers->canvas, buffers->staging, canvasWidth));
    }
}
BENCHMARK(copy)->Name("copy/rows")->Arg(1)->Arg(6)->Arg(canvasHeight)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

extern "C" {
int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
int __real_SDL_ConvertPixels(int width, int height, Uint32 sourceFormat, const void* source, int sourcePitch,
                             Uint32 targetFormat, void* target, int targetPitch);

int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    ++sdlCalls;
    return __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
}

int __wrap_SDL_ConvertPixels(int width, int height, Uint32 sourceFormat, const void* source, int sourcePitch,
                             Uint32 targetFormat, void* target, int targetPitch) {
    ++sdlCalls;
    return __real_SDL_ConvertPixels(width, height, sourceFormat, source, sourcePitch, targetFormat, target,
                                    targetPitch);
}
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!openWindow()) {
        std::fprintf(stderr, "presentation benchmark: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_DestroyWindow(target.window);
    SDL_Quit();
}
