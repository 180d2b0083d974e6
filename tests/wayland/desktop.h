// The two desktops most Linux users run, headless, for the real-window
// tests: GNOME's shell and KWin, each on a private session bus, driven by
// desktop_driver.py (pictures, window lists, and on GNOME keys and the
// pointer) and on KWin by wayland_fake_input for keys. Every process started
// here, and every one those start on the private bus, is ended by its PID
// when the record goes.
#pragma once

#include "compositor.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace wsession {

enum class DesktopKind { gnome, kwin };

std::string desktopName(DesktopKind kind); // "GNOME", "KWin"

struct DesktopOptions {
    DesktopKind kind = DesktopKind::gnome;
    double scale = 1; // KWin only: its output's scale, which may be fractional
};

// A line-command helper on a socket of its own (descriptor 3 in it).
struct Helper {
    Process process;
    int fd = -1;

    Helper() = default;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    Helper(Helper&&) = delete;
    Helper& operator=(Helper&&) = delete;
    ~Helper();
};

// Members go in reverse: helpers, compositor, buses, then the folder.
struct Desktop {
    DesktopOptions options;
    RuntimeFolder folder{RuntimeFolder::Owner::root};
    Process bus;       // the session bus
    Process systemBus; // GNOME: an empty bus where it looks for the system's
    std::string busAddress;
    Process compositor;
    std::string socket; // the WAYLAND_DISPLAY name, inside folder
    Helper driver;      // desktop_driver.py
    Helper keys;        // KWin: wayland_fake_input; GNOME types through the driver

    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    Desktop(Desktop&&) = delete;
    Desktop& operator=(Desktop&&) = delete;
    // Ends the helpers and the compositor, then whatever else still runs
    // on the private bus (the shell's input method daemon among them).
    ~Desktop();
};

// Starts the desktop on a 1024 x 768 output and its helpers; on GNOME also
// leaves the overview it starts in. Throws std::runtime_error, with the
// compositor's messages, if anything is not up in time.
void startDesktop(Desktop& desktop, DesktopOptions options);

// The environment of a client of the desktop's: ours, without DISPLAY, and
// without the private bus.
std::vector<std::string> clientEnvironment(const Desktop& desktop);

// Presses or releases the key with that Linux input code; returns once the
// compositor has taken it, throws if the helper does not answer.
void setKey(Desktop& desktop, unsigned code, bool down);

// GNOME: the pointer to (x, y) and a left-button click there.
void clickAt(Desktop& desktop, int x, int y);

// What the desktop shows in that rectangle (its units), at the output's own
// resolution; nullopt if the picture cannot be read, and throws, with the
// desktop's reason, if it took none.
std::optional<Picture> desktopPicture(Desktop& desktop, int x, int y, int width, int height);

// A toplevel as the desktop lists it: the size and, on KWin, the place of
// its surface (GNOME tells no place: x and y are -1).
struct DesktopWindow {
    std::string title;
    std::string appId;
    bool focused = false;
    int x = -1, y = -1, width = 0, height = 0;
};
std::vector<DesktopWindow> desktopWindows(Desktop& desktop);

// PIDs of the processes whose environment names this bus address.
std::vector<pid_t> processesOnBus(const std::string& busAddress);

} // namespace wsession
