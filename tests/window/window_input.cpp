// Key events through XTest and close requests, as a keyboard and a close
// box send them.
#include "x_session_shared.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace xsession {

// A key stays down on the server until the matching call with down false, so each press needs its
// release. XSync returns only after the server has processed the event. A keysym that the keyboard
// map lacks throws before anything is sent.
void setKey(Display* display, unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) throw std::runtime_error("no key on this keyboard sends keysym " + std::to_string(keysym));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

void setKeycode(Display* display, unsigned keycode, bool down) {
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
}

// hold is a minimum, as the sleep may last longer.
void tapKey(Display* display, unsigned long keysym, Milliseconds hold) {
    setKey(display, keysym, true);
    std::this_thread::sleep_for(hold);
    setKey(display, keysym, false);
}

// target receives the event while window is the one it is about; requestActivation passes the root
// window as target. Format 32 selects the array of longs, whose three remaining entries stay zero.
void sendClientMessage(Display* display, Window target, long eventMask, Window window, const char* messageType,
                       long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, messageType, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, target, False, eventMask, &event);
    XSync(display, False);
}

// With an empty event mask the X server delivers the message to the client that created the
// window, whatever events it selected.
void sendCloseRequest(Display* display, Window window) {
    const auto deleteWindow = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    sendClientMessage(display, window, NoEventMask, window, "WM_PROTOCOLS", deleteWindow, CurrentTime);
}

} // namespace xsession
