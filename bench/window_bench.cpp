// The running program seen from outside, on a private Xvfb: how long a held
// Enter takes to show the whole field, and how much memory the program
// holds beside a minimal SDL window.
//
//   bench_window [--tries=N] [--run-ms=N] [benchmark flags]
#include "field_oracle.h"
#include "program_session.h"
#include "window_keyboard.h"
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xsession;
using Clock = std::chrono::steady_clock;

constexpr char minimalCaption[] = "minimal window";

int tries = 20;
Milliseconds runTime{3000};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void start(ProgramSession& session, const std::string& path, const char* caption) {
    session.program = startProgram(path, session.server.display);
    const auto window = findWindow(session.x.display, caption, patience);
    if (!window)
        throw std::runtime_error(std::string("no window captioned ") + caption + ": " +
                                 capturedStderr(session.program));
    session.window = *window;
}

// A key that went down before the program's window received the keys
// would not count. (The minimal window is never typed into.)
void awaitKeys(ProgramSession& session) {
    if (!waitForKeyboard(session.x.display, session.window))
        throw std::runtime_error("the program's window never got the keys");
}

std::optional<ColourOffsets> shownField(ProgramSession& session) {
    const auto picture = readPicture(session.x.display, session.window);
    if (!picture) throw std::runtime_error("the program's window cannot be read");
    return offsetsFromPicture(*picture);
}

// The length of a pass as this machine runs it: the pass thread's 10 ms
// pause, which is what its work adds little to.
double passMilliseconds() {
    constexpr int samples = 20;
    const auto start = Clock::now();
    for (int i = 0; i < samples; ++i) std::this_thread::sleep_for(Milliseconds(10));
    return millisecondsSince(start) / samples;
}

// A held Space clears the canvas (and sends the brush swinging mostly off
// it), so each try starts from a picture that is not the field.
void clearCanvas(ProgramSession& session) {
    tapKey(session.x.display, XK_space, Milliseconds(60));
    const Deadline deadline = deadlineIn(patience);
    while (shownField(session)) {
        if (expired(deadline)) throw std::runtime_error("the canvas did not clear after Space");
        std::this_thread::sleep_for(Milliseconds(5));
    }
}

// The window's last column, low 24 bits: one small read.
std::vector<std::uint32_t> lastColumn(ProgramSession& session) {
    XImage* image =
        XGetImage(session.x.display, session.window, canvasWidth - 1, 0, 1, canvasHeight, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("the program's window cannot be read");
    std::vector<std::uint32_t> column(canvasHeight);
    for (int row = 0; row < canvasHeight; ++row) column[row] = XGetPixel(image, 0, row) & 0xFFFFFF;
    XDestroyImage(image);
    return column;
}

struct Reads {
    long count = 0;
    double milliseconds = 0;
};
Reads columnReads;
Reads wholeReads;

double timedRead(Reads& reads, Clock::time_point since, auto read) {
    const double started = millisecondsSince(since);
    read();
    ++reads.count;
    reads.milliseconds += millisecondsSince(since) - started;
    return started;
}

// From the key-down reaching the server to the first read of the window
// that shows the whole field, timed where that read starts: the server
// takes its picture after that, so the field was on screen by then.
//
// A whole read and its check take a few milliseconds, so the window is
// watched through its last column, which a whole-field paint plots last in
// every row: a pass that shows the final last column in every row has shown
// the whole paint. Only when the column changes is the whole picture read
// and checked. If it shows the field and the column read before it already
// showed that field's last column, the field was complete at that column
// read; otherwise at the whole read. The figure errs high by at most the
// time since the read before.
double enterToField(ProgramSession& session) {
    const auto start = Clock::now();
    setKey(session.x.display, XK_Return, true);
    const Deadline deadline = deadlineIn(patience);
    std::vector<std::uint32_t> previous;
    for (;;) {
        std::vector<std::uint32_t> column;
        const double columnRead = timedRead(columnReads, start, [&] { column = lastColumn(session); });
        if (column != previous) {
            std::optional<Picture> picture;
            const double wholeRead =
                timedRead(wholeReads, start, [&] { picture = readPicture(session.x.display, session.window); });
            if (!picture) throw std::runtime_error("the program's window cannot be read");
            if (offsetsFromPicture(*picture)) {
                setKey(session.x.display, XK_Return, false);
                bool columnWasFinal = true;
                for (int row = 0; row < canvasHeight; ++row)
                    columnWasFinal = columnWasFinal && picture->at(canvasWidth - 1, row) == column[row];
                return columnWasFinal ? columnRead : wholeRead;
            }
            previous = std::move(column);
        }
        if (expired(deadline)) {
            setKey(session.x.display, XK_Return, false);
            throw std::runtime_error("a held Enter did not show the field within 10 s");
        }
    }
}

void keyToScreen(benchmark::State& state) {
    try {
        ProgramSession session;
        session.server = startXServer();
        session.x = connect(session.server.display);
        start(session, OMBRELQUAZIT_PROGRAM, programCaption);
        awaitKeys(session);
        std::vector<double> latencies;
        // The wait for the cleared picture ends just after a pass; a delay
        // drawn over one pass spreads the key-downs evenly over the passes'
        // cycle, as a user's would be.
        std::mt19937 generator(11);
        std::uniform_int_distribution<int> delayMicroseconds(0, 10'000);
        for (auto _ : state) {
            for (int i = 0; i < tries; ++i) {
                clearCanvas(session);
                std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(generator)));
                latencies.push_back(enterToField(session));
            }
        }
        std::sort(latencies.begin(), latencies.end());
        const double pass = passMilliseconds();
        const double median = latencies[latencies.size() / 2];
        state.counters["median_ms"] = median;
        state.counters["worst_ms"] = latencies.back();
        state.counters["pass_ms"] = pass;
        state.counters["median_passes"] = median / pass;
        state.counters["worst_passes"] = latencies.back() / pass;
        state.counters["tries"] = static_cast<double>(latencies.size());
        state.counters["column_read_ms"] = columnReads.milliseconds / static_cast<double>(columnReads.count);
        state.counters["whole_read_ms"] = wholeReads.milliseconds / static_cast<double>(wholeReads.count);
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

// VmHWM: the most resident memory the process has held, in KiB.
double peakResidentKiB(const Process& process) {
    std::ifstream status("/proc/" + std::to_string(process.pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    throw std::runtime_error("no VmHWM for process " + std::to_string(process.pid));
}

// The program runs for runTime with Enter held through its first third, so
// the whole canvas, its tables and the window's pixels have all been used;
// then the minimal window runs as long on the same server.
void peakResident(benchmark::State& state) {
    try {
        ProgramSession session;
        session.server = startXServer();
        session.x = connect(session.server.display);
        double program = 0;
        double minimal = 0;
        for (auto _ : state) {
            start(session, OMBRELQUAZIT_PROGRAM, programCaption);
            awaitKeys(session);
            tapKey(session.x.display, XK_Return, runTime / 3);
            std::this_thread::sleep_for(runTime - runTime / 3);
            program = peakResidentKiB(session.program);
            killProcess(session.program);
            start(session, MINIMAL_WINDOW_PROGRAM, minimalCaption);
            std::this_thread::sleep_for(runTime);
            minimal = peakResidentKiB(session.program);
            killProcess(session.program);
        }
        state.counters["program_kib"] = program;
        state.counters["minimal_kib"] = minimal;
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

// Takes this executable's own flags out of argv, leaving the rest.
void takeOwnFlags(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--tries=", 0) == 0)
            tries = std::max(1, std::stoi(argument.substr(8)));
        else if (argument.rfind("--run-ms=", 0) == 0)
            runTime = Milliseconds(std::max(300, std::stoi(argument.substr(9))));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char** argv) {
    takeOwnFlags(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("window/key_to_screen", keyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("window/peak_resident", peakResident)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
