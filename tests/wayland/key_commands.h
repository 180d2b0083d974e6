// The line protocol of the tests' key clients (wayland_virtual_keyboard,
// wayland_fake_input): commands on descriptor 3, "down CODE" or "up CODE",
// each answered with "ok" once the compositor has handled the key, so the
// test knows it is down.
#pragma once

#include <wayland-client.h>

namespace keycommands {

// Prints "NAME: why" on stderr and returns 1, for main to return.
int fail(const char* name, const char* why);

bool reply(const char* text);
// The next command: true with code and down set, false at the end; a bad
// command fails (status set to 1).
bool nextCommand(const char* name, unsigned& code, bool& down, int& status);

// Says "ready", then sends each commanded key with press(code, down) and
// answers once a round trip shows the compositor has it. Returns main's
// status: 0 when the commands end, 1 on a bad command or a lost compositor.
template <class Press>
int serve(const char* name, wl_display* display, Press press) {
    if (wl_display_roundtrip(display) < 0 || !reply("ready\n")) return fail(name, "the compositor refused the keys");
    unsigned code = 0;
    bool down = false;
    int status = 0;
    while (nextCommand(name, code, down, status)) {
        press(code, down);
        if (wl_display_roundtrip(display) < 0) return fail(name, "lost the compositor");
        if (!reply("ok\n")) return 1;
    }
    return status;
}

} // namespace keycommands
