/*
 * Computes the picture the window should show for given offsets, and goes the other way by search:
 * a few sample pixels narrow down the offsets, then a comparison of whole pictures confirms them.
 * Computed colours are cut to the screen's channel widths before they are compared.
 */
#include "field_oracle.h"

#include "picture_compare.h"

#include <utility>
#include <vector>

namespace xsession {

namespace {

std::uint32_t shown(int column, int row, ColourOffsets offsets, ScreenChannels channels = {}) {
    return shownColour(fieldColour(column, row, offsets), channels);
}

// A 6 x 5 grid over the canvas, corners included: enough variety in
// tangent, sine and cosine to tell every pair of offsets apart.
std::vector<std::pair<int, int>> samplePositions() {
    // Multiplying before dividing makes the last step land on the edge: with 640 x 480 the columns
    // are 0, 127, 255, 383, 511 and 639.
    std::vector<std::pair<int, int>> positions;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) positions.emplace_back(i * (canvasWidth - 1) / 5, j * (canvasHeight - 1) / 4);
    return positions;
}

// Lists green and red in ascending order. A picture of another size is turned away before its
// pixels are read.
std::vector<ColourOffsets> candidates(const Picture& picture, ScreenChannels channels) {
    std::vector<ColourOffsets> found;
    if (picture.width != canvasWidth || picture.height != canvasHeight) return found;
    const auto positions = samplePositions();
    const auto fits = [&](ColourOffsets offsets, std::uint32_t mask) {
        for (const auto& [x, y] : positions)
            if (((shown(x, y, offsets, channels) ^ picture.at(x, y)) & mask) != 0) return false;
        return true;
    };
    // Bits the screen cut off come back as zero: a 5-bit 0x0A gives 0x50, which cuts to 0x0A
    // again.
    const int blue = static_cast<int>(picture.at(0, 0) & 0xFF) << (8 - channels.blue);
    // Green's shown byte depends on the green offset alone; red's on both.
    for (int green = 0; green <= 255; ++green) {
        // Red is not known yet, so the mask leaves it out. Red is searched only for greens that
        // pass, which spares trying all 65,536 pairs.
        if (!fits({0, green, blue}, 0x00FFFF)) continue;
        for (int red = 0; red <= 255; ++red)
            if (fits({red, green, blue}, 0xFFFFFF)) found.push_back({red, green, blue});
    }
    return found;
}

} // namespace

ScreenChannels channelsAtDepth(int depth) { return depth == 16 ? sixteenBitChannels : ScreenChannels{}; }

// Each channel stays in its own byte, moved down and not scaled up: 0x80 kept to 5 bits is 0x10.
std::uint32_t shownColour(std::uint32_t packed, ScreenChannels channels) {
    const auto cut = [packed](int shift, int bits) { return (packed >> shift & 0xFF) >> (8 - bits); };
    return cut(16, channels.red) << 16 | cut(8, channels.green) << 8 | cut(0, channels.blue);
}

Picture fieldPicture(ColourOffsets offsets, ScreenChannels channels) {
    Picture picture{canvasWidth, canvasHeight, std::vector<std::uint32_t>(canvasWidth * canvasHeight)};
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x)
            picture.pixels[static_cast<std::size_t>(y) * canvasWidth + x] = shown(x, y, offsets, channels);
    return picture;
}

// Lit pixels outside the canvas become black, so they show up as mismatches too. The field is
// computed with full 8-bit channels.
Picture litPixelsAsField(const Picture& actual, ColourOffsets offsets) {
    Picture expected = actual;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            std::uint32_t& pixel = expected.pixels[static_cast<std::size_t>(y) * actual.width + x];
            if (pixel != 0) pixel = isOnCanvas(x, y) ? shown(x, y, offsets) : 0;
        }
    return expected;
}

std::optional<ColourOffsets> offsetsFittingSamples(const Picture& picture, ScreenChannels channels) {
    const auto found = candidates(picture, channels);
    if (found.empty()) return std::nullopt;
    return found.front();
}

// Several candidates can pass the samples, so each is checked against the whole picture until one
// fits.
std::optional<ColourOffsets> offsetsFromPicture(const Picture& picture, ScreenChannels channels) {
    for (const ColourOffsets offsets : candidates(picture, channels))
        if (!firstMismatch(picture, fieldPicture(offsets, channels))) return offsets;
    return std::nullopt;
}

} // namespace xsession
