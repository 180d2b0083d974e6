// The window, canvas and keyboard on SDL2 over X11.
//
// All SDL calls, SDL_Init included, run on one thread of our own, the pass
// thread, which openScreen starts and endProgram joins. SDL's video and event
// calls must stay on the thread that initialised video; on X11 that may be
// any thread, so the painter keeps the main thread and never calls SDL.
// (On macOS events must be handled on the main thread, which would need the
// opposite split; this adapter targets X11.)
#define SDL_MAIN_HANDLED
#include "canvas.h"
#include "caption.h"
#include "captured_stderr.h"
#include "keyboard_map.h"
#include "platform.h"
#include "presentation.h"
#include "window_hints.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Screen {
    std::array<char, maxCaptionCharacters * 4 + 1> title{}; // UTF-8
    Canvas canvas;
    std::array<std::atomic<bool>, setOneCodeCount> keyHeld{};
    std::atomic<bool> stopping{false};

    // Touched by the pass thread only.
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    std::vector<std::uint32_t> staging; // for surfaces not in XRGB8888 only
};

// Constant-initialised, so none of its pages is touched before it is used.
constinit Screen screen;
std::thread passes;

// Xlib's own handler for a lost display calls exit() from the pass thread
// while the painter is still running; end the process at once instead.
int displayLost(Display*) {
    constexpr char message[] = "ombrelquazit: lost the connection to the display\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Text printed by a library, as a parenthesis on one line.
std::string oneLine(const std::string& printed) {
    std::string line;
    for (const char c : printed) {
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += "; ";
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
    return line.empty() ? line : " (" + line + ")";
}

// Takes the window's current surface, which a size change replaces, and
// has the next pass paint all of it.
bool useWindowSurface() {
    screen.surface = SDL_GetWindowSurface(screen.window);
    if (screen.surface == nullptr) return false;
    if (screen.surface->format->format != SDL_PIXELFORMAT_RGB888)
        screen.staging.resize(static_cast<std::size_t>(canvasWidth) * canvasHeight);
    markAllRowsChanged(screen.canvas);
    return true;
}

std::string openWindow() {
    XSetIOErrorHandler(displayLost);
    SDL_SetMainReady();
    setWindowHints();

    // Opening the display is where Xlib may print a refusal of its own.
    CapturedStderr captured = captureStderr();
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    const std::string printed = releaseStderr(captured);
    if (!started) return sdlFailure("cannot start the video system") + oneLine(printed);
    std::fputs(printed.c_str(), stderr);
    screen.window = SDL_CreateWindow(screen.title.data(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvasWidth,
                                     canvasHeight, SDL_WINDOW_SHOWN);
    if (screen.window == nullptr) return sdlFailure("cannot create the window");
    SDL_RaiseWindow(screen.window);
    if (!useWindowSurface()) return sdlFailure("cannot reach the window's pixels");
    return {};
}

void closeWindow() {
    if (screen.window != nullptr) SDL_DestroyWindow(screen.window);
    SDL_Quit();
}

// Returns whether the window became active or inactive.
bool handleEvents() {
    bool focusChanged = false;
    SDL_Event event;
    // Close requests and quit events are drained and ignored: only Esc ends
    // the program. Keys are read from the sampled state, not from events.
    while (SDL_PollEvent(&event) != 0) {
        if (event.type != SDL_WINDOWEVENT) continue;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            useWindowSurface();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            // The window system does not keep our pixels while covered or
            // minimised: repaint everything, not only rows that changed.
            markAllRowsChanged(screen.canvas);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusChanged = true;
            break;
        default:
            break;
        }
    }
    return focusChanged;
}

// Keys read as held only while the window is active, and all drop to false
// in the pass where it becomes active or inactive.
void sampleKeyboard(bool focusChanged) {
    const bool active = !focusChanged && (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    const Uint8* sdlKeys = SDL_GetKeyboardState(nullptr);
    const auto& keys = setOneKeys();
    for (int code = 0; code < setOneCodeCount; ++code) {
        const SetOneKey key = keys[code];
        const bool held = active && ((key.main != SDL_SCANCODE_UNKNOWN && sdlKeys[key.main] != 0) ||
                                     (key.alias != SDL_SCANCODE_UNKNOWN && sdlKeys[key.alias] != 0));
        screen.keyHeld[code].store(held, std::memory_order_relaxed);
    }
}

void runPasses(std::promise<std::string>& opened) {
    std::string failure = openWindow();
    const bool ok = failure.empty();
    if (!ok) closeWindow();
    opened.set_value(std::move(failure));
    if (!ok) return;
    while (!screen.stopping.load(std::memory_order_relaxed)) {
        presentChangedRows(screen.canvas, screen.window, screen.surface, screen.staging.data());
        sampleKeyboard(handleEvents());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    closeWindow();
}

[[noreturn]] void failToOpen(const std::string& why) {
    std::fprintf(stderr, "ombrelquazit: cannot open the window: %s\n", why.c_str());
    std::exit(1);
}

} // namespace

void setWindowTitle(std::string_view text) {
    const std::string_view caption = cutCaption(text);
    const std::size_t length = std::min(caption.size(), screen.title.size() - 1);
    std::copy_n(caption.data(), length, screen.title.data());
    screen.title[length] = '\0';
}

void openScreen(int width, int height, int bitsPerPixel) {
    if (width != canvasWidth || height != canvasHeight || bitsPerPixel != 32)
        failToOpen("only a 640 x 480 canvas of 32 bits is supported");
    if (passes.joinable()) return;
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    passes = std::thread(runPasses, std::ref(opened));
    const std::string failure = result.get();
    if (!failure.empty()) {
        passes.join();
        failToOpen(failure);
    }
}

void clearScreen() { clearCanvas(screen.canvas); }

void plotPixel(int column, int row, std::uint32_t packed) { plotCell(screen.canvas, column, row, packed); }

bool isKeyHeld(int scancode) {
    if (scancode < 0 || scancode >= setOneCodeCount) return false;
    return screen.keyHeld[scancode].load(std::memory_order_relaxed);
}

void endProgram(int status) {
    if (passes.joinable()) {
        screen.stopping.store(true, std::memory_order_relaxed);
        passes.join();
    }
    std::exit(status);
}
