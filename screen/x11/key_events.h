// The keyboard as the window itself receives it: the key and focus events
// of the program's window, read on a connection of our own.
//
// The server hands a window's key events to every client that selects
// them, so this connection sees each key the window gets, before any input
// method on SDL's connection has filtered it. Keys typed into another
// window, a window manager's menu or another client's keyboard grab never
// reach the window, so they are never seen.
#pragma once

#include "key_presses.h"
#include "physical_keys.h"

#include <array>
#include <chrono>
#include <string>

struct _XDisplay;

struct KeyEvents {
    _XDisplay* display = nullptr; // ours, not SDL's
    PhysicalKeys keys;
    KeyPresses presses;
    // Keycodes down, as this connection last heard.
    std::array<bool, 256> down{};
    // Keycodes down since before the keys were last forgotten (the window
    // becoming active, the key names read again), and not released since:
    // their presses are autorepeats.
    std::array<bool, 256> downBefore{};
    bool focused = false;      // the input focus is the window
    bool pointerFocus = false; // the pointer is in the window and the focus follows it
    bool grabbed = false;      // another client holds the keyboard
    // Without detectable autorepeat every press comes as a release and a
    // press at the same time, and these tell such pairs apart.
    bool repeatsInPairs = false;
    std::array<std::chrono::steady_clock::time_point, 256> pendingSince{}; // a first pair, not yet counted
    std::array<bool, 256> tapped{};                                        // counted for one sample, then let go
    int keyboardEventBase = -1; // the keyboard extension's first event, -1 without it
};

// Opens the connection to the display of sdlDisplay and selects window's
// key, focus and crossing events on it, and the keyboard's changes. Empty
// on success; otherwise why it cannot connect, with the server's reason.
std::string followKeyEvents(KeyEvents& events, _XDisplay* sdlDisplay, unsigned long window);

// Reads every event that has arrived into the key presses.
void readKeyEvents(KeyEvents& events);

// Whether the window receives the keyboard's events.
bool receivesKeys(const KeyEvents& events);

void stopFollowingKeyEvents(KeyEvents& events);
