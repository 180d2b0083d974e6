// The program's host on Linux: a Wayland window when WAYLAND_DISPLAY names
// a compositor that lets the program open one, else an X11 window.
//
// The painter's calls work on the shared record alone, so that neither a
// plot nor a key sample asks which window system is in use.
#include "backend_passes.h"
#include "linux_screen.h"
#include "pass_thread.h"
#include "platform.h"
#include "standard_streams.h"
#include "window_system_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Constant-initialised, so none of its pages is touched before it is used.
constinit LinuxScreen linuxScreen;

namespace {

std::thread passes;

[[noreturn]] void failToOpen(const std::string& why) {
    std::fprintf(stderr, "ombrelquazit: cannot open the window: %s\n", why.c_str());
    std::exit(1);
}

std::string openEither() {
    std::string waylandFailure = "WAYLAND_DISPLAY is not set";
    if (namesCompositor(std::getenv("WAYLAND_DISPLAY"))) {
        waylandFailure = startPasses(passes, runWaylandPasses);
        if (waylandFailure.empty()) return {};
    }
    const std::string x11Failure = startPasses(passes, runX11Passes);
    if (x11Failure.empty()) return {};
    return bothFailures(waylandFailure, x11Failure);
}

} // namespace

void setWindowTitle(std::string_view text) { storeCaption(linuxScreen.title, text); }

void openScreen(int width, int height, int bitsPerPixel) {
    settleStandardStreams();
    if (width != canvasWidth || height != canvasHeight || bitsPerPixel != 32)
        failToOpen("only a 640 x 480 canvas of 32 bits is supported");
    if (passes.joinable()) return;
    if (const std::string failure = openEither(); !failure.empty()) failToOpen(failure);
}

void clearScreen() { clearCanvas(linuxScreen.canvas); }

void plotPixel(int column, int row, std::uint32_t packed) { plotCell(linuxScreen.canvas, column, row, packed); }

bool isKeyHeld(int scancode) { return readHeldKey(linuxScreen.keyHeld, scancode); }

void endProgram(int status) {
    if (passes.joinable()) {
        linuxScreen.stopping.store(true, std::memory_order_relaxed);
        passes.join();
    }
    std::exit(status);
}
