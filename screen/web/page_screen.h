// The screen of the web page, shared by the painter's thread, which plots,
// clears and reads the held keys, and the page's main thread, whose passes
// put the changed rows on the page's canvas and sample the keys.
#pragma once

#include "canvas.h"
#include "caption.h"
#include "held_keys.h"
#include "key_presses.h"

#include <array>
#include <cstdint>

struct PageScreen {
    StoredCaption title{};
    Canvas canvas;
    HeldKeys keyHeld{};
    // The page's main thread only: its key events and its passes.
    KeyPresses presses;
    RowBands bands;
    // The changed rows of the last pass as the page's canvas takes them: the
    // bytes red, green, blue and alpha of each pixel, row by row.
    std::array<std::uint32_t, canvasWidth * canvasHeight> pixels{};
};

extern PageScreen pageScreen;
