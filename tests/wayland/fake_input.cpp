// Keys for KWin, which lets a client it trusts type through its fake-input
// protocol by Linux input code, so that a test presses the physical key it
// names whatever the keymap makes of it.
//
// Commands come on descriptor 3, as key_commands.h says.
// Usage: wayland_fake_input (WAYLAND_DISPLAY and XDG_RUNTIME_DIR set)
#include "fake-input-client.h"
#include "key_commands.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace {

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    // Keys came with version 4.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener registryListener{announce, withdraw};

constexpr char programName[] = "wayland_fake_input";

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return keycommands::fail(programName, "cannot connect to the compositor");
    org_kde_kwin_fake_input* input = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &input);
    wl_display_roundtrip(display);
    if (input == nullptr) return keycommands::fail(programName, "the compositor offers no fake input of version 4");
    org_kde_kwin_fake_input_authenticate(input, "ombrelquazit tests", "types the keys the tests press");
    const int status = keycommands::serve(programName, display, [input](unsigned code, bool down) {
        org_kde_kwin_fake_input_keyboard_key(input, code,
                                             down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    });
    org_kde_kwin_fake_input_destroy(input);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
