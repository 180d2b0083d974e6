#include "display_faults.h"
#include "captured_stderr.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Set and read on the pass thread only, where every Xlib call is made.
unsigned long watched = 0;

[[noreturn]] void endWith(const char* why) {
    char line[320];
    std::snprintf(line, sizeof line, "ombrelquazit: %s\n", why);
    [[maybe_unused]] const auto written = write(endingStderr(), line, std::strlen(line));
    _exit(1);
}

int displayLost(Display*) { endWith("lost the connection to the display"); }

int requestRefused(Display* display, XErrorEvent* error) {
    // Drawing requests on a destroyed window fail with BadDrawable, other window requests with
    // BadWindow.
    const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (watched != 0 && error->resourceid == watched && windowGone) endWith("the window was closed by another program");
    char reason[200];
    XGetErrorText(display, error->error_code, reason, sizeof reason);
    char why[256];
    std::snprintf(why, sizeof why, "the display refused request %d.%d: %s", error->request_code, error->minor_code,
                  reason);
    endWith(why);
}

} // namespace

void watchDisplayFaults() {
    XSetIOErrorHandler(displayLost);
    XSetErrorHandler(requestRefused);
}

void watchWindow(unsigned long window) { watched = window; }

void endIfWindowDestroyed(Display* display) {
    XEvent event;
    // Takes only a matching event from the queue and does not wait for one.
    if (XCheckTypedWindowEvent(display, watched, DestroyNotify, &event) != 0)
        endWith("the window was closed by another program");
}
