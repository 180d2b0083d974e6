// A keyboard for a compositor that has none: it uploads an ordinary "us"
// keymap and sends Linux input codes, so that a test presses the physical
// key it names whatever the keymap makes of it.
//
// Commands come on descriptor 3, as key_commands.h says.
// Usage: wayland_virtual_keyboard (WAYLAND_DISPLAY and XDG_RUNTIME_DIR set)
#include "key_commands.h"
#include "virtual-keyboard-unstable-v1-client.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Connects to the compositor, takes a seat and the virtual keyboard manager from its registry,
// creates one keyboard on that seat and gives it the keymap. Control then passes to
// keycommands::serve, whose callback turns each code and direction into one key request. The order
// is fixed: the keyboard needs both globals, and the protocol refuses keys sent before a keymap.
// The Globals in main is shared with announce, which fills it while the first roundtrip
// dispatches.
struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

// The first seat announced is kept; a second one matches neither branch and is passed over.
void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

// libwayland aborts on an event whose listener entry is null, so a removed global needs a handler
// even though nothing is done.
void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener registryListener{announce, withdraw};

// The keymap as text, in a sealed memory file the compositor maps.
bool uploadKeymap(zwp_virtual_keyboard_v1* keyboard) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    // A null from one step skips the next ones, and the releases at the end accept null, so
    // failure needs no early return.
    xkb_keymap* keymap = context == nullptr ? nullptr : xkb_keymap_new_from_names(context, &names, {});
    char* text = keymap == nullptr ? nullptr : xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    bool sent = false;
    if (text != nullptr) {
        // The size counts the terminating NUL: 10 characters of text give 11 bytes.
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        // A short write counts as failure, so no truncated keymap is announced.
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, XKB_KEYMAP_FORMAT_TEXT_V1, fd, static_cast<std::uint32_t>(size));
            sent = true;
        }
        // libwayland duplicates the descriptor when it queues the request, so this copy can be
        // closed before anything is flushed.
        if (fd >= 0) close(fd);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

std::uint32_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 5 s and 250000000 ns give 5250; the cast wraps after about 49.7 days.
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

constexpr char programName[] = "wayland_virtual_keyboard";

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return keycommands::fail(programName, "cannot connect to the compositor");
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // The registry's globals arrive before the roundtrip's reply, so one is enough to fill
    // globals.
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.manager == nullptr)
        return keycommands::fail(programName, "the compositor offers no virtual keyboard");
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    if (!uploadKeymap(keyboard)) return keycommands::fail(programName, "cannot make the keymap");
    const int status = keycommands::serve(programName, display, [keyboard](unsigned code, bool down) {
        zwp_virtual_keyboard_v1_key(keyboard, nowMs(), code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    });
    zwp_virtual_keyboard_v1_destroy(keyboard);
    // The destroy request is only queued until this sends it; disconnecting does not flush.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
