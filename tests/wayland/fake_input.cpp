// Keys for KWin, which lets a client it trusts type through its fake-input
// protocol by Linux input code, so that a test presses the physical key it
// names whatever the keymap makes of it.
//
// Commands come on descriptor 3, one a line: "down CODE" or "up CODE". Each
// is answered with "ok" on the same descriptor once the compositor has
// handled it (a round trip), so the test knows the key is down.
// Usage: wayland_fake_input (WAYLAND_DISPLAY and XDG_RUNTIME_DIR set)
#include "fake-input-client.h"

#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int commandFd = 3;

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    // Keys came with version 4.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener registryListener{announce, withdraw};

bool reply(const char* text) {
    const std::size_t size = std::strlen(text);
    return write(commandFd, text, size) == static_cast<ssize_t>(size);
}

int fail(const char* why) {
    std::fprintf(stderr, "wayland_fake_input: %s\n", why);
    return 1;
}

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return fail("cannot connect to the compositor");
    org_kde_kwin_fake_input* input = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &input);
    wl_display_roundtrip(display);
    if (input == nullptr) return fail("the compositor offers no fake input of version 4");
    org_kde_kwin_fake_input_authenticate(input, "ombrelquazit tests", "types the keys the tests press");
    if (wl_display_roundtrip(display) < 0 || !reply("ready\n")) return fail("the compositor refused fake input");

    std::string line;
    char c = 0;
    while (read(commandFd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        unsigned code = 0;
        char verb[8] = {};
        if (std::sscanf(line.c_str(), "%7s %u", verb, &code) != 2) return fail("unknown command");
        const bool down = std::strcmp(verb, "down") == 0;
        if (!down && std::strcmp(verb, "up") != 0) return fail("unknown command");
        org_kde_kwin_fake_input_keyboard_key(input, code,
                                             down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (wl_display_roundtrip(display) < 0) return fail("lost the compositor");
        if (!reply("ok\n")) return 1;
        line.clear();
    }
    org_kde_kwin_fake_input_destroy(input);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
