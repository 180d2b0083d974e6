/*
 * Takes the seat's keyboard while it has one and passes its events to the key record in
 * window.keys. listenToSeat needs window.seat bound; seatCapabilities then gets or releases the
 * keyboard, and the keyboard's own listener does the rest.
 */
#include "wayland_seat.h"

#include "wayland_window.h"

#include <unistd.h>
#include <wayland-client.h>

namespace {

// The descriptor is the client's to close; left open, it would leak with each keymap sent.
void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    // Keys are followed by input code, whatever the keymap says they type.
    close(fd);
}
void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    noteKeyboardEnter(windowOf(data).keys);
}
void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { noteKeyboardLeave(windowOf(data).keys); }
void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    noteKey(windowOf(data).keys, key, state);
}
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
}
// Repeat information comes from version 4 of wl_seat on, and the seat is bound at version 3.
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
constexpr wl_keyboard_listener keyboardListener{keymap,      keyboardEnter,     keyboardLeave,
                                                keyboardKey, keyboardModifiers, keyboardRepeat};

void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    WaylandWindow& window = windowOf(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    // Capabilities can be announced again, so a keyboard already held is kept.
    if (hasKeyboard && window.keyboard == nullptr) {
        window.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(window.keyboard, &keyboardListener, data);
    } else if (!hasKeyboard && window.keyboard != nullptr) {
        wl_keyboard_release(window.keyboard);
        window.keyboard = nullptr;
        // No leave event can be counted on after the release, so the keys are dropped here.
        noteKeyboardLeave(window.keys);
    }
}
void seatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener seatListener{seatCapabilities, seatName};

} // namespace

void listenToSeat(WaylandWindow& window) { wl_seat_add_listener(window.seat, &seatListener, &window); }
