// Which physical key each X keycode is, by the name the X keyboard
// extension gives it.
//
// SDL's scancodes cannot serve here: SDL gives a keycode the scancode its
// keysym suggests only when that scancode is not a character key, and
// Escape counts as one, so under a Caps Lock / Esc swap both keys become
// Caps Lock and no key reads as Esc. The keyboard extension's key names
// hold under any layout, option or remapping.
#pragma once

#include "keyboard_map.h"

#include <array>
#include <cstdint>

struct _XDisplay;

// The set-1 code of every X keycode, 0 for keys without one.
struct PhysicalKeys {
    std::array<std::uint8_t, 256> setOneCode{};
};

// From the server's key names, or on the usual Linux keycodes where the
// server names no keys or will not tell this client (one it does not
// trust). Read again whenever the keymap changes.
PhysicalKeys readPhysicalKeys(_XDisplay* display);
