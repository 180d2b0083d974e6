// What a window manager, a taskbar or another client does to a window:
// minimise it, activate it, or take the input focus and give it back.
#include "x_session_shared.h"

#include <X11/Xlib.h>

#include <stdexcept>
#include <thread>

namespace xsession {

using namespace std::chrono_literals;

// Iconifying is a request to the window manager, so it has no effect where none runs. The flush
// sends it without waiting: callers must poll isViewable to learn when the window is hidden.
void minimise(Display* display, Window window) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
}

// The message goes to the root window, where a window manager listens with these masks. The 2 is
// the EWMH source indication for pagers and taskbars.
void requestActivation(Display* display, Window window) {
    sendClientMessage(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask, window,
                      "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

// The state is checked before anything is sent, so an active, visible window returns true at once.
// Otherwise the request is repeated every 50 ms, in case an earlier one was not acted on.
bool activate(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!hasFocus(display, window) || !isViewable(display, window)) {
        if (expired(deadline)) return false;
        requestActivation(display, window);
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

Window createFocusWindow(Display* display) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 120, 100, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "focus thief");
    // Must come before the mapping, or the MapNotify awaited below would not be delivered.
    XSelectInput(display, window, StructureNotifyMask);
    XMapRaised(display, window);
    const Deadline deadline = deadlineIn(5000ms);
    XEvent event{};
    while (!XCheckTypedWindowEvent(display, window, MapNotify, &event)) {
        if (expired(deadline)) throw std::runtime_error("the focus window was not mapped within 5 s");
        std::this_thread::sleep_for(pollInterval);
    }
    return window;
}

bool giveFocus(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (true) {
        // Focusing a window that is not viewable raises an X error, which arrives later. The count
        // taken here lets noErrorsSince detect it, and the loop then tries again.
        const int before = xErrorCount.load();
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        if (noErrorsSince(display, before) && focused == window) return true;
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

} // namespace xsession
