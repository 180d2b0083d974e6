// The window, canvas and keyboard on SDL2 over X11.
//
// All SDL calls, SDL_Init included, run on one thread of our own, the pass
// thread, which the Linux screen starts and joins. SDL's video and event
// calls must stay on the thread that initialised video; on X11 that may be
// any thread, so the painter keeps the main thread and never calls SDL.
// (On macOS events must be handled on the main thread, which would need the
// opposite split; this adapter targets X11.)
#define SDL_MAIN_HANDLED
#include "backend_passes.h"
#include "captured_stderr.h"
#include "display_faults.h"
#include "display_probe.h"
#include "key_events.h"
#include "linux_screen.h"
#include "presentation.h"
#include "visual_choice.h"
#include "window_hints.h"
#include "window_place.h"
#include "window_showing.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace {

struct Screen {
    // Shared with the painter's thread.
    StoredCaption& title = linuxScreen.title; // UTF-8
    Canvas& canvas = linuxScreen.canvas;
    HeldKeys& keyHeld = linuxScreen.keyHeld;
    std::atomic<bool>& stopping = linuxScreen.stopping;

    // Touched by the pass thread only.
    Presentation presentation;
    Display* display = nullptr; // SDL's connection
    KeyEvents keyEvents;
    WindowShowing showing;
};

// Constant-initialised, so none of its pages is touched before it is used.
constinit Screen screen;

std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Our own connection has reached the display by the time SDL starts, so
// SDL fails here only for want of resources.
std::string startVideo() {
    CapturedStderr captured = captureStderr();
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    const std::string printed = releaseStderr(captured);
    if (started) {
        std::fputs(printed.c_str(), stderr);
        return {};
    }
    if (std::string shortage = descriptorShortage(); !shortage.empty()) return shortage;
    return sdlFailure("cannot start the video system") + asParenthesis(printed);
}

std::string createWindow(Display* probed) {
    const int screenNumber = DefaultScreen(probed);
    const VisualChoice visual = chooseVisualOn(probed, screenNumber);
    if (!visual.failure.empty()) return visual.failure;
    const WindowPlace place = centredPlaceOn(probed, screenNumber, canvasWidth, canvasHeight);
    setWindowHints();
    setWindowVisual(visual.id);
    if (std::string failure = startVideo(); !failure.empty()) return failure;
    SDL_Window* window =
        SDL_CreateWindow(screen.title.data(), place.x, place.y, canvasWidth, canvasHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr) return sdlFailure("cannot create the window");
    screen.presentation.window = window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return sdlFailure("cannot reach the window's display");
    screen.display = info.info.x11.display;
    // Before the window is shown, so that its first focus is seen.
    if (!followKeyEvents(screen.keyEvents, screen.display, info.info.x11.window))
        return "cannot open a second connection to the display for the keyboard";
    screen.showing.window = info.info.x11.window;
    watchWindow(screen.showing.window);
    screen.showing.place = place;
    keepClientAreaInPlace(screen.display, screen.showing.window);
    requestShowing(screen.display, screen.showing);
    if (!takeWindowSurface(screen.presentation, screen.canvas)) return sdlFailure("cannot reach the window's pixels");
    return {};
}

std::string openWindow() {
    watchDisplayFaults();
    SDL_SetMainReady();
    DisplayProbe probe = probeDisplay();
    if (!probe.failure.empty()) return probe.failure;
    // Kept open until SDL has its own connection: a server that resets when
    // its last client leaves would otherwise drop its keymap in between.
    std::string failure = createWindow(probe.connection);
    closeProbe(probe);
    return failure;
}

void closeWindow() {
    stopFollowingKeyEvents(screen.keyEvents);
    if (screen.presentation.window != nullptr) SDL_DestroyWindow(screen.presentation.window);
    SDL_Quit();
}

void handleEvents() {
    SDL_Event event;
    // Close requests and quit events are drained and ignored: only Esc ends
    // the program. Keys and focus come from the window's own events, on the
    // connection that follows them.
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_KEYMAPCHANGED) screen.keyEvents.keys = readPhysicalKeys(screen.keyEvents.display);
        if (event.type != SDL_WINDOWEVENT) continue;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window manager decides the size; the canvas stays at the
            // top-left corner of whatever it grants.
            takeWindowSurface(screen.presentation, screen.canvas);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            // The window system does not keep our pixels while covered or
            // minimised: repaint everything, not only rows that changed.
            repaintWholeSurface(screen.presentation, screen.canvas);
            break;
        default:
            break;
        }
    }
}

// Keys read as held only while the window receives the keyboard, and all
// drop to false in the pass where it starts or stops receiving it.
void sampleKeyboard() {
    readKeyEvents(screen.keyEvents);
    sampleKeys(screen.keyEvents.presses, receivesKeys(screen.keyEvents), screen.keyHeld);
}

} // namespace

void runX11Passes(std::promise<std::string>& opened) {
    std::string failure = openWindow();
    const bool ok = failure.empty();
    if (!ok) closeWindow();
    opened.set_value(std::move(failure));
    if (!ok) return;
    while (!screen.stopping.load(std::memory_order_relaxed)) {
        endIfWindowDestroyed(screen.display);
        // Brought to the foreground once it is there to be brought.
        if (!screen.showing.shown && checkShowing(screen.display, screen.showing))
            SDL_RaiseWindow(screen.presentation.window);
        presentChangedRows(screen.canvas, screen.presentation);
        handleEvents();
        sampleKeyboard();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    closeWindow();
}
