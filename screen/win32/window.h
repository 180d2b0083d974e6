// The program's Win32 window: created, fed and read on the pass thread only,
// the thread that owns it and receives its messages.
#pragma once

#include "canvas.h"
#include "key_state.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

struct Win32Window {
    HWND handle = nullptr;
    HDC pictureDc = nullptr; // holds picture, the window's pixels as last presented
    HBITMAP picture = nullptr;
    HGDIOBJ replacedBitmap = nullptr;
    std::uint32_t* pixels = nullptr; // picture's top-down rows of 0x00RRGGBB
    KeyPresses keys;
    Canvas* canvas = nullptr;
    HeldKeys* keyHeld = nullptr; // what isKeyHeld reads
};

// Creates the window (canvas and keyHeld must be set) with a 640 x 480 client area, centred on the primary
// monitor's work area, shows it and brings it to the foreground. Returns
// what failed, or an empty string.
std::string openWindow(Win32Window& window, const std::wstring& caption);

// Releases the window's picture and destroys the window.
void closeWindow(Win32Window& window);

// One pass's output: the canvas rows changed since the last one, copied to
// the picture and sent to the window band by band. Returns the band count.
int presentChangedRows(Win32Window& window);

// Handles every message waiting for the window's thread.
void handleMessages();

// Stores in keyHeld whether each key is down: only while the window is the
// foreground one, and never in the pass where it became active or inactive.
void sampleKeyboard(Win32Window& window);
