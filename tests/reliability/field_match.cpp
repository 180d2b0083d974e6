/*
 * Works on whole pictures pixel by pixel: searches for offsets that reproduce one, and counts
 * where two differ.
 */
#include "field_match.h"

#include <cstdio>

namespace reliability {

std::optional<ColourOffsets> matchingOffsets(const Picture& picture) {
    if (picture.size() != static_cast<std::size_t>(canvasWidth) * canvasHeight) return std::nullopt;
    // Blue is read straight from the low byte of the top-left pixel, which leaves 256 x 256 =
    // 65,536 red and green pairs to try.
    const std::int32_t blue = static_cast<std::int32_t>(picture[0] & 0xFF);
    // Rounding ties let two offsets give the same colour at one pixel, so
    // every offset pair that fits the corner is tried on the whole picture.
    for (std::int32_t red = 0; red <= 255; ++red)
        for (std::int32_t green = 0; green <= 255; ++green) {
            const ColourOffsets offsets{red, green, blue};
            // One corner pixel rules out a pair before the whole-picture scan, which itself stops
            // at the first mismatch.
            if (shownFieldColour(0, 0, offsets) != picture[0]) continue;
            bool all = true;
            for (int row = 0; row < canvasHeight && all; ++row)
                for (int column = 0; column < canvasWidth && all; ++column)
                    all = shownFieldColour(column, row, offsets) ==
                          picture[static_cast<std::size_t>(row) * canvasWidth + column];
            if (all) return offsets;
        }
    return std::nullopt;
}

Difference compare(const Picture& shown, const Picture& expected) {
    Difference result;
    // Pixels past the end of the shorter picture are not counted.
    for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i) {
        if (shown[i] == expected[i]) continue;
        // Only the first mismatch finds the count at 0 and is described; at width 640, index 1283
        // reads as (3, 2).
        if (result.count++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "(%zu, %zu) shows %06X, expected %06X", i % canvasWidth, i / canvasWidth,
                          shown[i], expected[i]);
            result.first = text;
        }
    }
    return result;
}

long nonBlackPixels(const Picture& picture) {
    long count = 0;
    for (const std::uint32_t pixel : picture) count += pixel != 0;
    return count;
}

} // namespace reliability
