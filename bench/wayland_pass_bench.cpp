// A pass on Wayland beside a pass on X11, measured in one run: the window
// on a headless sway of the benchmark's own, and an SDL window on the X
// server DISPLAY names. SDL's X11 pass waits for the server (XSync); the
// Wayland pass waits for nothing, and is measured both so and until the
// compositor has taken it (a round trip).
//
// The program's peak resident size on each, from one run of it of two
// seconds, where the brush uncovers the whole field.
#define SDL_MAIN_HANDLED
#include "canvas.h"
#include "headless_sway.h"
#include "presentation.h"
#include "wayland_window.h"
#include "window_hints.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

Presentation x11Window;
auto waylandWindow = std::make_unique<WaylandWindow>();
auto waylandCanvas = std::make_unique<Canvas>();
HeadlessSway sway;

bool openX11Window() {
    SDL_SetMainReady();
    setWindowHints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    x11Window.window = SDL_CreateWindow("pass benchmark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvasWidth,
                                        canvasHeight, SDL_WINDOW_SHOWN);
    return x11Window.window != nullptr && SDL_GetWindowSurface(x11Window.window) != nullptr;
}

void markRows(Canvas& canvas, int rowCount) {
    const int firstRow = rowCount == canvasHeight ? 0 : canvasHeight / 2;
    holdCanvas(canvas); // as the painter's thread that plotted them
    for (int row = firstRow; row < firstRow + rowCount; ++row) canvas.rowChanged[row] = 1;
}

void x11Pass(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const auto canvas = std::make_unique<Canvas>();
    takeWindowSurface(x11Window, *canvas);
    presentChangedRows(*canvas, x11Window);
    for (auto _ : state) {
        markRows(*canvas, rowCount);
        presentChangedRows(*canvas, x11Window);
    }
}
BENCHMARK(x11Pass)->Name("pass/x11/rows")->Arg(1)->Arg(canvasHeight)->Unit(benchmark::kMicrosecond)->UseRealTime();

// As the program makes it, a Wayland pass waits for nothing: it sends its
// requests and the compositor's release arrives while the pass thread waits
// for the next pass. Here the release is awaited with the timing paused, so
// that every pass finds a buffer; with taken, the round trip is timed too,
// like SDL's XSync in the X11 pass.
void waylandPass(benchmark::State& state, bool taken) {
    const int rowCount = static_cast<int>(state.range(0));
    Canvas* canvas = waylandCanvas.get();
    WaylandWindow& window = *waylandWindow;
    wl_display_roundtrip(window.display);
    long sent = 0;
    for (auto _ : state) {
        markRows(*canvas, rowCount);
        sent += presentChangedRows(window, *canvas) > 0 ? 1 : 0;
        if (wl_display_flush(window.display) < 0) {
            state.SkipWithError("lost the compositor");
            break;
        }
        if (!taken) state.PauseTiming();
        const int answered = wl_display_roundtrip(window.display);
        if (!taken) state.ResumeTiming();
        if (answered < 0) {
            state.SkipWithError("lost the compositor");
            break;
        }
    }
    // Every pass must have found a released buffer, or it sent nothing.
    state.counters["passes_sent_share"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(waylandPass, sent, false)
    ->Name("pass/wayland/rows")
    ->Arg(1)
    ->Arg(canvasHeight)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(waylandPass, taken, true)
    ->Name("pass/wayland/taken/rows")
    ->Arg(1)
    ->Arg(canvasHeight)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The program's VmHWM after two seconds in the given environment, in KiB;
// 0 if it ended early or cannot be read.
double peakResidentKib(std::vector<std::string> environment) {
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = OMBRELQUAZIT_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) return 0;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double kib = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) kib = std::atof(line.c_str() + 6);
    kill(pid, SIGTERM);
    int ended = 0;
    waitpid(pid, &ended, 0);
    // Still running when it was measured, so ended by the signal.
    return WIFSIGNALED(ended) ? kib : 0;
}

// This process's environment without the variables that name a window
// system, and with extra.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("XDG_RUNTIME_DIR="))
            result.emplace_back(text);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

void peakResident(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    double wayland = 0, x11 = 0;
    for (auto _ : state) {
        if (display == nullptr) break;
        wayland =
            peakResidentKib(environmentWith({"XDG_RUNTIME_DIR=" + sway.runtimeDir, "WAYLAND_DISPLAY=" + sway.socket}));
        x11 = peakResidentKib(environmentWith({std::string("DISPLAY=") + display}));
    }
    if (wayland == 0 || x11 == 0) state.SkipWithError("the program ended before it was measured");
    state.counters["wayland_kib"] = wayland;
    state.counters["x11_kib"] = x11;
}
BENCHMARK(peakResident)->Name("peak_resident/linux")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!openX11Window()) {
        std::fprintf(stderr, "wayland pass benchmark: cannot open the X11 window: %s\n", SDL_GetError());
        return 1;
    }
    sway = startHeadlessSway();
    if (!sway.failure.empty()) {
        std::fprintf(stderr, "wayland pass benchmark: %s\n", sway.failure.c_str());
        stopHeadlessSway(sway);
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", sway.runtimeDir.c_str(), 1);
    setenv("WAYLAND_DISPLAY", sway.socket.c_str(), 1);
    if (const std::string failure = openWaylandWindow(*waylandWindow, "pass benchmark", *waylandCanvas);
        !failure.empty()) {
        std::fprintf(stderr, "wayland pass benchmark: cannot open the Wayland window: %s\n", failure.c_str());
        stopHeadlessSway(sway);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeWaylandWindow(*waylandWindow);
    stopHeadlessSway(sway);
    SDL_DestroyWindow(x11Window.window);
    SDL_Quit();
}
