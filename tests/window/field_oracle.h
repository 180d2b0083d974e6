// What the window should show, computed with the painter's own colour
// field, and the offsets of a pattern read back from a picture of its field.
#pragma once

#include "colour_field.h"
#include "x_session.h"

#include <optional>

namespace xsession {

// The whole field as the window shows it: 640 x 480, low 24 bits.
Picture fieldPicture(ColourOffsets offsets);

// actual with every lit pixel replaced by the field's colour there: equal
// to actual exactly when everything lit shows the field.
Picture litPixelsAsField(const Picture& actual, ColourOffsets offsets);

// Offsets whose field matches the picture at a spread of sample pixels, or
// nullopt if none do. Blue is the low byte of any pixel; red and green are
// searched. Whether the whole picture matches is left to the caller.
std::optional<ColourOffsets> offsetsFittingSamples(const Picture& picture);

// Offsets whose field equals the whole picture, or nullopt.
std::optional<ColourOffsets> offsetsFromPicture(const Picture& picture);

} // namespace xsession
