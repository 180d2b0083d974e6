#include "key_events.h"

#include "captured_stderr.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdio>

namespace {

constexpr long followedEvents =
    KeyPressMask | KeyReleaseMask | FocusChangeMask | KeymapStateMask | EnterWindowMask | LeaveWindowMask;

// A new keymap (xkbcomp, setxkbmap, a layout that loads its own keycodes)
// comes as a new keyboard; a change of the names alone as a names event.
constexpr unsigned keyboardChanges = XkbNewKeyboardNotifyMask | XkbNamesNotifyMask;

// repeat: the press is the second half of an autorepeat's release and press.
void noteKey(KeyEvents& events, const XKeyEvent& key, bool pressed, bool repeat) {
    const std::size_t keycode = key.keycode & 0xFFU;
    const bool repeated = repeat || events.downBefore[keycode];
    events.down[keycode] = pressed;
    if (!pressed) events.downBefore[keycode] = false;
    const int code = events.keys.setOneCode[keycode];
    if (code == 0) return;
    if (pressed)
        notePress(events.presses, code, repeated);
    else
        noteRelease(events.presses, code);
}

// The server follows each FocusIn and each crossing into the window with
// the keys that are down at that moment, before any later key event.
void noteKeysDown(KeyEvents& events, const XKeymapEvent& keymap) {
    for (std::size_t keycode = 8; keycode < events.downBefore.size(); ++keycode) {
        events.downBefore[keycode] = (keymap.key_vector[keycode / 8] >> (keycode % 8) & 1) != 0;
        events.down[keycode] = events.downBefore[keycode];
    }
}

// Whether the event says the keys may have new names. Without the keyboard
// extension the server tells of a new keymap with a core MappingNotify;
// with it, that event only repeats what the extension's own events said.
bool namesMayHaveChanged(const KeyEvents& events, const XEvent& event) {
    if (event.type == MappingNotify) return events.keyboardEventBase < 0 && event.xmapping.request == MappingKeyboard;
    if (event.type != events.keyboardEventBase) return false;
    XkbEvent keyboard{};
    keyboard.core = event;
    return keyboard.any.xkb_type == XkbNewKeyboardNotify ||
           (keyboard.any.xkb_type == XkbNamesNotify && (keyboard.names.changed & XkbKeyNamesMask) != 0);
}

// Under new names a key's release may let go of another code than its
// press took, so every key is forgotten, as when the window becomes active,
// and a key down now counts once it is pressed again.
void readKeyNamesAgain(KeyEvents& events) {
    events.keys = readPhysicalKeys(events.display);
    events.downBefore = events.down;
    noteActivationChange(events.presses);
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

void noteEvent(KeyEvents& events, const XEvent& event, bool repeat) {
    // Sent by another client, not by the keyboard or the server's focus.
    if (event.xany.send_event != 0) return;
    if (namesMayHaveChanged(events, event)) {
        readKeyNamesAgain(events);
        return;
    }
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
        noteKey(events, event.xkey, event.type == KeyPress, repeat);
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

// Without detectable autorepeat a held key repeats as a release and a
// press with the same time, sent together: such a release, with the press
// right after it, is one repeat, and the key stays as it was. A key held
// since before the window became active then never counts, and one
// pressed on the window is never seen let go.
bool startsRepeat(const KeyEvents& events, const XEvent& event) {
    if (!events.repeatsInPairs || event.type != KeyRelease || XEventsQueued(events.display, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(events.display, &next);
    return next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time &&
           next.xkey.send_event == event.xkey.send_event;
}

void followKeyboardChanges(KeyEvents& events) {
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(events.display, &opcode, &events.keyboardEventBase, &errorBase, &major, &minor) == 0) {
        events.keyboardEventBase = -1;
        return;
    }
    XkbSelectEvents(events.display, XkbUseCoreKbd, keyboardChanges, keyboardChanges);
}

} // namespace

std::string followKeyEvents(KeyEvents& events, Display* sdlDisplay, unsigned long window) {
    // Xlib prints a refusing server's reason itself; it goes in our line.
    CapturedStderr captured = captureStderr();
    events.display = XOpenDisplay(XDisplayString(sdlDisplay));
    const std::string printed = releaseStderr(captured);
    if (events.display == nullptr)
        return "cannot open a second connection to the display for the keyboard" + asParenthesis(printed);
    std::fputs(printed.c_str(), stderr);
    // A held key then repeats as presses alone. Without it, a second client
    // that selects a window's keys gets a release before every press, each
    // first press included. A client the server does not trust has no
    // keyboard extension and keeps the pairs: see startsRepeat.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(events.display, True, &supported);
    events.repeatsInPairs = supported == False;
    // Before the names are read, so that no change after them is missed.
    followKeyboardChanges(events);
    events.keys = readPhysicalKeys(events.display);
    // Acknowledged before SDL's connection asks for the window to be
    // mapped: the server may serve two connections' requests in any order,
    // and the crossing event of a window mapped under the pointer would
    // otherwise be lost.
    XSelectInput(events.display, window, followedEvents);
    XSync(events.display, False);
    return {};
}

void readKeyEvents(KeyEvents& events) {
    while (XPending(events.display) > 0) {
        XEvent event;
        XNextEvent(events.display, &event);
        if (startsRepeat(events, event)) {
            XNextEvent(events.display, &event);
            noteEvent(events, event, true);
        } else if (!focusStaysWithTheWindow(events.display, event)) {
            noteEvent(events, event, false);
        }
    }
}

bool receivesKeys(const KeyEvents& events) { return (events.focused || events.pointerFocus) && !events.grabbed; }

void stopFollowingKeyEvents(KeyEvents& events) {
    if (events.display != nullptr) XCloseDisplay(events.display);
    events.display = nullptr;
}
