// The test's own connection to an X server: finds the program's window,
// reads its pixels, sends keys through XTest and plays the window manager's
// user (minimise, activate, close request).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using XClient = std::unique_ptr<Display, DisplayCloser>;

// Throws std::runtime_error if the display cannot be opened. X errors on
// this connection are counted, not fatal (a window can vanish at any time).
XClient connectClient(const std::string& display);

bool waitForWindowManager(XClient& client, std::chrono::milliseconds timeout);

// The window whose WM_NAME is title, anywhere in the tree (a window manager
// puts it inside a frame); 0 if none shows up before the timeout.
Window findWindow(XClient& client, const std::string& title, std::chrono::milliseconds timeout);

bool isViewable(XClient& client, Window window);

// The window's pixels as 0x00RRGGBB, row by row; nullopt if it cannot be
// read (not viewable, gone, or not 640 x 480).
std::optional<std::vector<std::uint32_t>> windowPixels(XClient& client, Window window);

// keysym is an X keysym name such as "Return", "KP_Enter" or "space".
void pressKey(XClient& client, const std::string& keysym);
void releaseKey(XClient& client, const std::string& keysym);
void holdKey(XClient& client, const std::string& keysym, std::chrono::milliseconds duration);

void minimise(XClient& client, Window window);
// Asks the window manager to restore, raise and focus the window.
void activate(XClient& client, Window window);
bool hasFocus(XClient& client, Window window);
bool waitForFocus(XClient& client, Window window, std::chrono::milliseconds timeout);
void sendCloseRequest(XClient& client, Window window);

// A small mapped window of the test's own, to take the focus away.
Window createOtherWindow(XClient& client);

} // namespace reliability
