// The keyboard as a backend follows it from its window's own key events,
// by PC set-1 code, and what it hands the painter at each sample.
//
// Only the window's own events count, so a key typed into another window,
// a window manager's menu or another client's grab is never seen. A window
// that is not active gets no release for a key let go elsewhere, so every
// key is forgotten when the window becomes active or inactive. And a key
// that went down before the window became active (the Esc that closed a
// dialog over it) sends the window autorepeat presses with no first press:
// it counts only once it has been released and pressed again.
#pragma once

#include "held_keys.h"

#include <array>
#include <cstddef>

struct KeyPresses {
    std::array<bool, setOneCodeCount> down{};
    bool activationChanged = false;
};

inline bool isSetOneCode(int code) { return code >= 0 && code < setOneCodeCount; }

// A press event. repeated says the event reports the key as already down
// (an autorepeat); such a press counts only for a key seen going down.
inline void notePress(KeyPresses& keys, int code, bool repeated) {
    if (isSetOneCode(code) && !repeated) keys.down[static_cast<std::size_t>(code)] = true;
}

inline void noteRelease(KeyPresses& keys, int code) {
    if (isSetOneCode(code)) keys.down[static_cast<std::size_t>(code)] = false;
}

inline void noteActivationChange(KeyPresses& keys) {
    keys.down.fill(false);
    keys.activationChanged = true;
}

// One keyboard sample: a key reads as held only while the window is the
// active one, and none does in the pass in which it became active or
// inactive.
inline void sampleKeys(KeyPresses& keys, bool windowActive, HeldKeys& held) {
    const bool active = windowActive && !keys.activationChanged;
    keys.activationChanged = false;
    for (std::size_t code = 0; code < held.size(); ++code)
        held[code].store(active && keys.down[code] ? keyDown : 0, std::memory_order_relaxed);
    keysSampledHere = &held;
}
