// PC set-1 scancodes (the codes the painter asks about) of the physical
// keys, found from the names the X keyboard extension gives each keycode
// ("ESC", "AE01", "RTRN", ...). A key's name stays with the key whatever
// layout, option or remapping changes the symbols it types, so Esc is the
// key at the top-left corner even when it has been made to type Caps Lock.
// The keypad's Enter key counts as Enter.
#pragma once

#include "held_keys.h"

#include <string_view>

// The set-1 code of the key with this name, or 0 for a name that has none:
// keys outside the main block and keypad, and unknown names.
int setOneCodeOfKeyName(std::string_view name);

// For a server that names no keys: the set-1 code of an X keycode on the
// usual Linux keycodes, where keycode - 8 is the kernel's key code, which
// equals set-1 on the main block. 0 where that gives no code.
int setOneCodeOfEvdevKeycode(int keycode);
