/*
 * Turns wl_keyboard events into calls on the shared press record, with input codes translated by
 * setOneCodeOf and activation kept in active.
 */
#include "wayland_keys.h"

namespace {

constexpr std::uint32_t lastPlainCode = 88; // F12
constexpr std::uint32_t keypadEnter = 96;
constexpr int enter = 28;

constexpr std::uint32_t released = 0;
constexpr std::uint32_t pressed = 1;

} // namespace

int setOneCodeOf(std::uint32_t inputCode) {
    if (inputCode == keypadEnter) return enter;
    if (inputCode == 0 || inputCode > lastPlainCode) return -1;
    return static_cast<int>(inputCode);
}

void noteKeyboardEnter(WaylandKeyboard& keyboard) {
    noteActivationChange(keyboard.presses);
    keyboard.active = true;
}

void noteKeyboardLeave(WaylandKeyboard& keyboard) {
    noteActivationChange(keyboard.presses);
    keyboard.active = false;
}

void noteKey(WaylandKeyboard& keyboard, std::uint32_t inputCode, std::uint32_t state) {
    const int code = setOneCodeOf(inputCode);
    // Any state but 0 is a press, and notePress's last argument is true for 2, a repeat, and false
    // for 1.
    if (state == released)
        noteRelease(keyboard.presses, code);
    else
        notePress(keyboard.presses, code, state != pressed);
}
