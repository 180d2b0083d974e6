// The window, canvas and keyboard on Win32 (USER and GDI).
//
// A window belongs to the thread that creates it, and only that thread
// receives its messages, so the pass thread, which openScreen starts, does
// all of it: creating the window, presenting, handling messages and
// sampling the keyboard. The painter keeps the main thread.
#include "canvas.h"
#include "caption.h"
#include "held_keys.h"
#include "pass_thread.h"
#include "platform.h"
#include "window.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

namespace {

struct Screen {
    StoredCaption title{}; // UTF-8
    Canvas canvas;
    HeldKeys keyHeld{};
    std::atomic<bool> stopping{false};
    Win32Window window; // touched by the pass thread only
};

// Not constant-initialised as on Linux: the thread library's mutex has no
// constant initialiser here.
Screen screen;
std::thread passes;
std::promise<void> passesParked;

std::wstring wideText(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), length);
    text.pop_back(); // the terminating zero
    return text;
}

void runPasses(std::promise<std::string>& opened) {
    // Pauses of 10 ms need the system timer's finest period; its default
    // period is about 15.6 ms.
    timeBeginPeriod(1);
    screen.window.canvas = &screen.canvas;
    screen.window.keyHeld = &screen.keyHeld;
    std::string failure = openWindow(screen.window, wideText(screen.title.data()));
    const bool ok = failure.empty();
    if (!ok) closeWindow(screen.window);
    opened.set_value(std::move(failure));
    if (!ok) return;
    while (!screen.stopping.load(std::memory_order_relaxed)) {
        presentChangedRows(screen.window);
        handleMessages();
        sampleKeyboard(screen.window);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The process ends with the window still open and this thread parked:
    // destroying the window first only costs time (under Wine with no window
    // manager, two seconds), and the system closes it with the process.
    passesParked.set_value();
    Sleep(INFINITE);
}

// Standard error is there when the program was started from a console or
// with its output redirected; started from Explorer it has none, and the
// line goes to a message box instead.
bool hasStandardError() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

[[noreturn]] void failToOpen(const std::string& why) {
    const std::string line = "ombrelquazit: cannot open the window: " + why;
    if (hasStandardError()) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    } else {
        MessageBoxW(nullptr, wideText(line.c_str()).c_str(), L"ombrelquazit", MB_OK | MB_ICONERROR);
    }
    ExitProcess(1);
}

} // namespace

void setWindowTitle(std::string_view text) { storeCaption(screen.title, text); }

void openScreen(int width, int height, int bitsPerPixel) {
    if (width != canvasWidth || height != canvasHeight || bitsPerPixel != 32)
        failToOpen("only a 640 x 480 canvas of 32 bits is supported");
    if (passes.joinable()) return;
    if (const std::string failure = startPasses(passes, runPasses); !failure.empty()) failToOpen(failure);
}

void clearScreen() { clearCanvas(screen.canvas); }

void plotPixel(int column, int row, std::uint32_t packed) { plotCell(screen.canvas, column, row, packed); }

bool isKeyHeld(int scancode) { return readHeldKey(screen.keyHeld, scancode); }

void endProgram(int status) {
    if (passes.joinable()) {
        screen.stopping.store(true, std::memory_order_relaxed);
        passesParked.get_future().wait();
    }
    ExitProcess(static_cast<UINT>(status));
}
