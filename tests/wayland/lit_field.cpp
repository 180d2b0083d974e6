#include "lit_field.h"

#include "picture_compare.h"

#include <utility>
#include <vector>

namespace wsession {

std::optional<ColourOffsets> offsetsOfLitPixels(const xsession::Picture& canvas, long minimumLit) {
    if (canvas.width != canvasWidth || canvas.height != canvasHeight) return std::nullopt;
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.at(x, y) != 0) lit.emplace_back(x, y);
    if (static_cast<long>(lit.size()) < minimumLit) return std::nullopt;
    // A spread of the lit pixels to search with; the whole picture decides.
    std::vector<std::pair<int, int>> samples;
    for (std::size_t i = 0; i < lit.size(); i += lit.size() / 64 + 1) samples.push_back(lit[i]);
    const auto fits = [&](ColourOffsets offsets, std::uint32_t mask) {
        for (const auto& [x, y] : samples)
            if (((xsession::shownColour(fieldColour(x, y, offsets)) ^ canvas.at(x, y)) & mask) != 0) return false;
        return true;
    };
    // Blue passes through unchanged; green's shown byte depends on the
    // green offset alone, red's on both.
    const int blue = static_cast<int>(canvas.at(lit.front().first, lit.front().second) & 0xFF);
    for (int green = 0; green <= 255; ++green) {
        if (!fits({0, green, blue}, 0x00FFFF)) continue;
        for (int red = 0; red <= 255; ++red) {
            const ColourOffsets offsets{red, green, blue};
            if (fits(offsets, 0xFFFFFF) &&
                !xsession::firstMismatch(canvas, xsession::litPixelsAsField(canvas, offsets)))
                return offsets;
        }
    }
    return std::nullopt;
}

} // namespace wsession
