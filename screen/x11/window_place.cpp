/*
 * Computes a centred position for the client area, then helps it survive a window manager's frame.
 * The position is worked out before the window exists, the gravity hint is set before mapping, and
 * the final check compares the real position with the planned one once the window is viewable.
 */
#include "window_place.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <vector>

WindowPlace centredPlace(std::span<const Monitor> monitors, Area screen, int width, int height) {
    Area on = screen;
    if (!monitors.empty()) {
        const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
        on = (primary == monitors.end() ? monitors.front() : *primary).area;
    }
    // For a 640 x 480 window on a 1920 x 1080 monitor whose corner is at (1920, 0), this gives x =
    // 1920 + 640 = 2560 and y = 300.
    return {on.x + (on.width - width) / 2, on.y + (on.height - height) / 2};
}

WindowPlace centredPlaceOn(Display* display, int screen, int width, int height) {
    const Area whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    std::vector<Monitor> monitors;
    // Asked first: RandR's own calls make Xlib print a warning on a server
    // without the extension.
    int opcode = 0, event = 0, error = 0, major = 0, minor = 0;
    // Monitors came with version 1.5.
    if (XQueryExtension(display, "RANDR", &opcode, &event, &error) && XRRQueryVersion(display, &major, &minor) != 0 &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        // True asks for active monitors only. If none are listed, the whole screen is used.
        XRRMonitorInfo* listed = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
        for (int i = 0; i < count; ++i)
            monitors.push_back({{listed[i].x, listed[i].y, listed[i].width, listed[i].height}, listed[i].primary != 0});
        if (listed != nullptr) XRRFreeMonitors(listed);
    }
    return centredPlace(monitors, whole, width, height);
}

void keepClientAreaInPlace(Display* display, unsigned long window) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    // SDL's hints (fixed size, position given by the program) stay.
    long supplied = 0;
    // Without a hints property there is nothing to keep, so the flags start empty and gravity is
    // the only hint written.
    if (XGetWMNormalHints(display, window, hints, &supplied) == 0) hints->flags = 0;
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

void settleClientArea(Display* display, unsigned long window, WindowPlace place) {
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's own origin to the root gives the client area's true position, even
    // inside a frame.
    if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) return;
    if (x != place.x || y != place.y) XMoveWindow(display, window, place.x, place.y);
}
