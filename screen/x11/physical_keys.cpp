/*
 * Builds the keycode table in one pass over the server's key names. If the keymap or its names
 * cannot be fetched, the whole table comes from the evdev numbering instead, where keycode 9 gives
 * 9 - 8 = 1, Esc.
 */
#include "physical_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string_view>

PhysicalKeys readPhysicalKeys(Display* display) {
    PhysicalKeys keys;
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    const bool named = keyboard != nullptr && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success &&
                       keyboard->names != nullptr && keyboard->names->keys != nullptr;
    // X keycodes start at 8, so entries 0 to 7 keep their 0.
    for (int keycode = 8; keycode < 256; ++keycode) {
        int code = 0;
        if (!named) {
            code = setOneCodeOfEvdevKeycode(keycode);
        } else if (keycode >= keyboard->min_key_code && keycode <= keyboard->max_key_code) {
            const char* name = keyboard->names->keys[keycode].name;
            // A four-letter name such as "AE01" fills the field and leaves no terminator, hence
            // the bounded length.
            code = setOneCodeOfKeyName(std::string_view(name, strnlen(name, XkbKeyNameLength)));
        }
        keys.setOneCode[keycode] = static_cast<std::uint8_t>(code);
    }
    if (keyboard != nullptr) XkbFreeKeyboard(keyboard, 0, True);
    return keys;
}
