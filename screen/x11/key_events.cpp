#include "key_events.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstddef>

namespace {

constexpr long followedEvents =
    KeyPressMask | KeyReleaseMask | FocusChangeMask | KeymapStateMask | EnterWindowMask | LeaveWindowMask;

void noteKey(KeyEvents& events, const XKeyEvent& key, bool pressed) {
    const std::size_t keycode = key.keycode & 0xFFU;
    const bool downBefore = events.downBefore[keycode];
    if (!pressed) events.downBefore[keycode] = false;
    const int code = events.keys.setOneCode[keycode];
    if (code == 0) return;
    if (pressed)
        notePress(events.presses, code, downBefore);
    else
        noteRelease(events.presses, code);
}

// The server follows each FocusIn and each crossing into the window with
// the keys that are down at that moment, before any later key event.
void noteKeysDown(KeyEvents& events, const XKeymapEvent& keymap) {
    for (std::size_t keycode = 8; keycode < events.downBefore.size(); ++keycode)
        events.downBefore[keycode] = (keymap.key_vector[keycode / 8] >> (keycode % 8) & 1) != 0;
}

// Virtual focus events tell of a change inside a window's inferiors; ours
// has none, and the event on the window itself follows.
bool aboutInferiors(const XFocusChangeEvent& focus) {
    return focus.detail == NotifyVirtual || focus.detail == NotifyNonlinearVirtual;
}

void noteFocusIn(KeyEvents& events, const XFocusChangeEvent& focus) {
    if (aboutInferiors(focus)) return;
    // Detail NotifyPointer: the focus is PointerRoot and the pointer is in
    // the window, which then gets the keys until the pointer leaves.
    if (focus.detail == NotifyPointer)
        events.pointerFocus = true;
    else
        events.focused = true;
    // A focus change while a grab holds the keyboard leaves the keys with
    // the grab until it ends, with a FocusIn of mode NotifyUngrab.
    events.grabbed = focus.mode == NotifyGrab || focus.mode == NotifyWhileGrabbed;
}

void noteFocusOut(KeyEvents& events, const XFocusChangeEvent& focus) {
    if (aboutInferiors(focus)) return;
    events.focused = false;
    events.pointerFocus = false;
    if (focus.mode == NotifyGrab) events.grabbed = true;
}

// With the focus on PointerRoot (or on an ancestor), the keys go to the
// window the pointer is in, and the server sends no focus event when the
// pointer crosses into it or out of it: the crossing event says whether the
// window is then in the focus.
void noteCrossing(KeyEvents& events, const XCrossingEvent& crossing) {
    if (crossing.mode != NotifyNormal || crossing.detail == NotifyInferior) return;
    events.pointerFocus = crossing.type == EnterNotify && crossing.focus != 0;
}

void noteEvent(KeyEvents& events, const XEvent& event) {
    // Sent by another client, not by the keyboard or the server's focus.
    if (event.xany.send_event != 0) return;
    const bool wasActive = receivesKeys(events);
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        // Only a window that receives the keyboard is sent its keys, whatever
        // the focus events before said (one that missed a grab's end, say).
        if (!wasActive) {
            events.grabbed = false;
            if (!events.focused) events.pointerFocus = true;
            noteActivationChange(events.presses);
        }
        noteKey(events, event.xkey, event.type == KeyPress);
        return;
    case KeymapNotify:
        noteKeysDown(events, event.xkeymap);
        break;
    case FocusIn:
        noteFocusIn(events, event.xfocus);
        break;
    case FocusOut:
        noteFocusOut(events, event.xfocus);
        break;
    case EnterNotify:
    case LeaveNotify:
        noteCrossing(events, event.xcrossing);
        break;
    default:
        break;
    }
    if (receivesKeys(events) != wasActive) noteActivationChange(events.presses);
}

// The focus moving from PointerRoot to the window the pointer is in: the
// window loses the focus that followed the pointer and, in the same
// instant, gets the focus itself (as when the program takes the focus with
// no window manager). It receives the keyboard throughout, so this is no
// change.
bool focusStaysWithTheWindow(Display* display, const XEvent& event) {
    if (event.type != FocusOut || event.xfocus.detail != NotifyPointer || event.xfocus.mode != NotifyNormal ||
        XEventsQueued(display, QueuedAlready) == 0)
        return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == FocusIn && next.xfocus.mode == NotifyNormal && next.xfocus.detail != NotifyPointer &&
           !aboutInferiors(next.xfocus);
}

} // namespace

bool followKeyEvents(KeyEvents& events, Display* sdlDisplay, unsigned long window) {
    events.display = XOpenDisplay(XDisplayString(sdlDisplay));
    if (events.display == nullptr) return false;
    events.keys = readPhysicalKeys(events.display);
    // A held key then repeats as presses alone. Without it, a second client
    // that selects a window's keys gets a release before every press, each
    // first press included, so that a repeat and a new press look the same.
    // A client the server does not trust has no keyboard extension and
    // keeps the pairs, which then count as new presses.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(events.display, True, &supported);
    // Acknowledged before SDL's connection asks for the window to be
    // mapped: the server may serve two connections' requests in any order,
    // and the crossing event of a window mapped under the pointer would
    // otherwise be lost.
    XSelectInput(events.display, window, followedEvents);
    XSync(events.display, False);
    return true;
}

void readKeyEvents(KeyEvents& events) {
    while (XPending(events.display) > 0) {
        XEvent event;
        XNextEvent(events.display, &event);
        if (!focusStaysWithTheWindow(events.display, event)) noteEvent(events, event);
    }
}

bool receivesKeys(const KeyEvents& events) { return (events.focused || events.pointerFocus) && !events.grabbed; }

void stopFollowingKeyEvents(KeyEvents& events) {
    if (events.display != nullptr) XCloseDisplay(events.display);
    events.display = nullptr;
}
