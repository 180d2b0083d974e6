/*
 * Asks the server who has the input focus and, when that is PointerRoot, which window the pointer
 * is in; the wait repeats both questions until they favour the window or the deadline passes.
 */
#include "window_keyboard.h"

#include "x_session_shared.h"

#include <X11/Xlib.h>

#include <thread>

namespace xsession {

bool receivesKeys(Display* display, Window window) {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused == window) return true;
    // A focus on another window, or on none, settles the answer wherever the pointer is.
    if (focused != PointerRoot) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    // child is the root's direct child under the pointer, so a window nested inside a frame would
    // not match.
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons) != 0 &&
           child == window;
}

bool waitForKeyboard(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!receivesKeys(display, window)) {
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

} // namespace xsession
