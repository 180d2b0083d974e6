#include "key_events.h"

#include "captured_stderr.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace {

constexpr long followedEvents =
    KeyPressMask | KeyReleaseMask | FocusChangeMask | KeymapStateMask | EnterWindowMask | LeaveWindowMask;

// A new keymap (xkbcomp, setxkbmap, a layout that loads its own keycodes)
// comes as a new keyboard; a change of the names alone as a names event.
constexpr unsigned keyboardChanges = XkbNewKeyboardNotifyMask | XkbNamesNotifyMask;

using Clock = std::chrono::steady_clock;

// How long a key's first press-and-release pair waits for a second one,
// which a key held since before comes with after the repeat interval
// (40 ms by default).
constexpr auto pairedPressWait = std::chrono::milliseconds(100);

bool pending(const KeyEvents& events, std::size_t keycode) {
    return events.pendingSince[keycode] != Clock::time_point{};
}

void countPress(KeyEvents& events, std::size_t keycode) {
    if (const int code = events.keys.setOneCode[keycode]; code != 0) notePress(events.presses, code, false);
}

void countRelease(KeyEvents& events, std::size_t keycode) {
    if (const int code = events.keys.setOneCode[keycode]; code != 0) noteRelease(events.presses, code);
}

// A press that came as a release and a press at the same time. A key that
// is down repeats and stays as it was. Of a key that is up, a first pair
// is a press only if no second pair follows it within the wait.
void notePair(KeyEvents& events, std::size_t keycode) {
    const bool wasDown = events.down[keycode];
    events.down[keycode] = true;
    if (pending(events, keycode)) {
        events.pendingSince[keycode] = {};
        events.downBefore[keycode] = true;
    } else if (!wasDown) {
        events.pendingSince[keycode] = Clock::now();
    }
}

void noteKey(KeyEvents& events, const XKeyEvent& key, bool pressed) {
    const std::size_t keycode = key.keycode & 0xFFU;
    const bool repeated = events.downBefore[keycode];
    events.down[keycode] = pressed;
    if (pressed) {
        if (!repeated) countPress(events, keycode);
        return;
    }
    events.downBefore[keycode] = false;
    if (pending(events, keycode)) {
        // Let go within the wait: a tap, which reads held for one sample.
        events.pendingSince[keycode] = {};
        countPress(events, keycode);
        events.tapped[keycode] = true;
        return;
    }
    countRelease(events, keycode);
}

// Every key is forgotten when the window becomes active or inactive and
// when the key names are read again.
void forgetKeys(KeyEvents& events) {
    noteActivationChange(events.presses);
    events.pendingSince.fill({});
    events.tapped.fill(false);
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
// and a key down now counts once it is pressed again. The same names read
// again (the server switching between two keyboards with one keymap)
// change nothing.
void readKeyNamesAgain(KeyEvents& events) {
    const PhysicalKeys keys = readPhysicalKeys(events.display);
    if (keys.setOneCode == events.keys.setOneCode) return;
    events.keys = keys;
    events.downBefore = events.down;
    forgetKeys(events);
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

void noteEvent(KeyEvents& events, const XEvent& event, bool paired) {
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
            forgetKeys(events);
        }
        if (paired)
            notePair(events, event.xkey.keycode & 0xFFU);
        else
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
    if (receivesKeys(events) != wasActive) forgetKeys(events);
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

// Without detectable autorepeat, the server sends each press of the
// window's keys to a client other than the window's own as a release and
// a press with the same time, one right after the other: autorepeats and
// first presses alike.
bool startsPair(const KeyEvents& events, const XEvent& event) {
    if (!events.repeatsInPairs || event.type != KeyRelease || XEventsQueued(events.display, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(events.display, &next);
    return next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time &&
           next.xkey.send_event == event.xkey.send_event;
}

// A tap has been sampled once by now; a first pair that no second pair
// followed within the wait was a press.
void settlePairs(KeyEvents& events, bool sampled) {
    const Clock::time_point now = Clock::now();
    for (std::size_t keycode = 0; keycode < events.down.size(); ++keycode) {
        if (sampled && events.tapped[keycode]) {
            events.tapped[keycode] = false;
            countRelease(events, keycode);
        }
        if (!sampled && pending(events, keycode) && now - events.pendingSince[keycode] >= pairedPressWait) {
            events.pendingSince[keycode] = {};
            countPress(events, keycode);
        }
    }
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
    // A held key then repeats as presses alone. A client the server does
    // not trust has no keyboard extension and keeps the pairs: see
    // startsPair.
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
    if (events.repeatsInPairs) settlePairs(events, true);
    while (XPending(events.display) > 0) {
        XEvent event;
        XNextEvent(events.display, &event);
        if (startsPair(events, event)) {
            XNextEvent(events.display, &event);
            noteEvent(events, event, true);
        } else if (!focusStaysWithTheWindow(events.display, event)) {
            noteEvent(events, event, false);
        }
    }
    if (events.repeatsInPairs) settlePairs(events, false);
}

bool receivesKeys(const KeyEvents& events) { return (events.focused || events.pointerFocus) && !events.grabbed; }

void stopFollowingKeyEvents(KeyEvents& events) {
    if (events.display != nullptr) XCloseDisplay(events.display);
    events.display = nullptr;
}
