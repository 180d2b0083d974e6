// Compares window pictures with the colour field, whose offsets the
// program draws at random and so must be read back from the picture.
#pragma once

#include "colour_field.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

using Picture = std::vector<std::uint32_t>; // 640 x 480, 0x00RRGGBB, row by row

inline std::uint32_t shownFieldColour(int column, int row, ColourOffsets offsets) {
    return fieldColour(column, row, offsets) & 0x00FFFFFFu;
}

// Offsets for which every pixel of the picture is the shown field colour.
std::optional<ColourOffsets> matchingOffsets(const Picture& picture);

// How many pixels differ, and where and how the first of them does.
struct Difference {
    long count = 0;
    std::string first;
};
Difference compare(const Picture& shown, const Picture& expected);

long nonBlackPixels(const Picture& picture);

} // namespace reliability
