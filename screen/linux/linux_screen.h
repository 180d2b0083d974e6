// What the two Linux backends share with the painter's thread: the caption,
// the canvas, the held keys and the word to stop. The painter's calls reach
// these directly, whichever window system the program opened.
#pragma once

#include "canvas.h"
#include "caption.h"
#include "held_keys.h"

#include <atomic>

struct LinuxScreen {
    StoredCaption title{}; // UTF-8
    Canvas canvas;
    HeldKeys keyHeld{};
    std::atomic<bool> stopping{false};
};

extern LinuxScreen linuxScreen;
