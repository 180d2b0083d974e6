#include "window_showing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A quarter of a second of passes between two requests.
constexpr int passesBetweenRequests = 25;

bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    const bool found = data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

} // namespace

void requestShowing(Display* display, WindowShowing& showing) {
    XMapRaised(display, showing.window);
    XFlush(display);
    showing.passesSinceRequest = 0;
}

bool checkShowing(Display* display, WindowShowing& showing) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, showing.window, &attributes) == 0) return false;
    if (attributes.map_state != IsViewable) {
        if (++showing.passesSinceRequest >= passesBetweenRequests) requestShowing(display, showing);
        return false;
    }
    showing.shown = true;
    settleClientArea(display, showing.window, showing.place);
    // A window manager gives a new window the focus, or is asked to by the
    // raise that follows; with none, nobody would.
    if (!windowManagerRuns(display)) XSetInputFocus(display, showing.window, RevertToParent, CurrentTime);
    XFlush(display);
    return true;
}
