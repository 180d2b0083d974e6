// What the window should show, computed with the painter's own colour
// field, and the offsets of a pattern read back from a picture of its field.
#pragma once

#include "colour_field.h"
#include "x_session.h"

#include <optional>

namespace xsession {

// How many bits of each channel a screen keeps, as readPicture gives them
// back: a 16-bit screen keeps the top 5, 6 and 5 bits of red, green and blue.
struct ScreenChannels {
    int red = 8;
    int green = 8;
    int blue = 8;
};
inline constexpr ScreenChannels sixteenBitChannels{5, 6, 5};

// What a screen of the given depth (24, or 16) keeps.
ScreenChannels channelsAtDepth(int depth);

// A packed colour as such a screen shows it (its low 24 bits, cut).
std::uint32_t shownColour(std::uint32_t packed, ScreenChannels channels = {});

// The whole field as the window shows it: 640 x 480.
Picture fieldPicture(ColourOffsets offsets, ScreenChannels channels = {});

// actual with every lit pixel replaced by the field's colour there: equal
// to actual exactly when everything lit shows the field.
Picture litPixelsAsField(const Picture& actual, ColourOffsets offsets);

// Offsets whose field matches the picture at a spread of sample pixels, or
// nullopt if none do. Blue is the low byte of any pixel; red and green are
// searched. Whether the whole picture matches is left to the caller. Where
// the screen cuts the channels, several offsets show the same field; any
// of them is as good as another.
std::optional<ColourOffsets> offsetsFittingSamples(const Picture& picture, ScreenChannels channels = {});

// Offsets whose field equals the whole picture, or nullopt.
std::optional<ColourOffsets> offsetsFromPicture(const Picture& picture, ScreenChannels channels = {});

} // namespace xsession
