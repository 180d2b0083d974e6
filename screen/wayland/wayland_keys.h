// The keyboard as the Wayland window follows it: wl_keyboard's events, in
// Linux input codes, turned into presses by PC set-1 code under the rule
// the backends share (key_presses.h).
//
// The compositor sends the window keys only from its enter to its leave.
// Every key drops at each, and the keys enter reports as already down were
// pressed elsewhere: they count only once released and pressed again here,
// which needs nothing more, since Wayland sends no press for a key already
// down and the client makes its own autorepeat.
#pragma once

#include "key_presses.h"

#include <cstdint>

struct WaylandKeyboard {
    KeyPresses presses;
    bool active = false; // between enter and leave
};

// The set-1 code of a Linux input code, or -1 for a key with none. Codes
// 1-88 are the set-1 codes themselves (Esc 1, Enter 28, Space 57); the
// keypad's Enter, 96, counts as Enter.
int setOneCodeOf(std::uint32_t inputCode);

void noteKeyboardEnter(WaylandKeyboard& keyboard);
void noteKeyboardLeave(WaylandKeyboard& keyboard);

// wl_keyboard.key's state: 0 released, 1 pressed (2, repeated, from later
// versions of the protocol than the program binds).
void noteKey(WaylandKeyboard& keyboard, std::uint32_t inputCode, std::uint32_t state);
