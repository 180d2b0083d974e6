// Comparing window pictures pixel by pixel.
#pragma once

#include "x_session.h"

#include <cstdint>
#include <optional>
#include <string>

namespace xsession {

struct Mismatch {
    int x = 0, y = 0;
    std::uint32_t got = 0, expected = 0;
};

// The first differing pixel in row order; a size difference counts as a
// mismatch at (0, 0) with both values 0.
std::optional<Mismatch> firstMismatch(const Picture& actual, const Picture& expected);

// "(x, y): got 0xRRGGBB, expected 0xRRGGBB"
std::string describe(const Mismatch& mismatch);

// Pixels that are not black.
long litCount(const Picture& picture);

// Writes picture as path.ppm and, where ImageMagick is installed, path.png
// beside it. Returns the file names written.
std::string savePicture(const Picture& picture, const std::string& path);

} // namespace xsession
