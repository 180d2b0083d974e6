// The window's visual. The canvas needs 8 bits per channel; SDL takes the
// screen's default depth and prefers a DirectColor visual there, which
// fails in two ways: at depth 30 SDL knows no pixel format for the default
// visual at all, and at depth 16 it fills the DirectColor colormap one step
// too high (black shows as #080008). A TrueColor visual shows pixel values
// as they are, and servers of depth 30 also offer 24- and 32-bit ones.
#pragma once

#include <optional>
#include <span>
#include <string>

struct _XDisplay;

struct VisualOffer {
    unsigned long id = 0;
    bool trueColor = false;
    int depth = 0;
    unsigned long redMask = 0, greenMask = 0, blueMask = 0;
};

// A TrueColor visual of the default depth with 8 bits per channel, or with
// the 5 and 6 bits SDL can convert to at depths 15 and 16; else a 24-bit,
// else a 32-bit TrueColor visual with 8 bits per channel; else none. Of
// equally good ones the first offered.
std::optional<unsigned long> chooseVisual(std::span<const VisualOffer> offers, int defaultDepth);

struct VisualChoice {
    unsigned long id = 0;
    std::string failure; // for the user, if the screen has no usable visual
};

VisualChoice chooseVisualOn(_XDisplay* display, int screen);
