// The pattern's offsets read from a canvas the brush has only partly
// revealed, for a compositor without a keyboard to hold Enter on.
#pragma once

#include "field_oracle.h"

#include <optional>

namespace wsession {

// Offsets whose field every lit pixel of the 640 x 480 picture shows, with
// every other pixel black; nullopt if none fit or fewer than minimumLit
// pixels are lit.
std::optional<ColourOffsets> offsetsOfLitPixels(const xsession::Picture& canvas, long minimumLit = 100);

} // namespace wsession
