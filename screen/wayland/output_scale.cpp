#include "output_scale.h"

#include "canvas_size.h"

#include <algorithm>

namespace {

// The byte XRGB8888 leaves unused is set all the same: a compositor may
// carry it through as alpha, as weston does into its screenshots, where a
// zero would read as a transparent, black window.
constexpr std::uint32_t opaque = 0xFF000000u;

} // namespace

int chosenScale(const OutputRecords& outputs, int current) {
    int largest = 0;
    for (const OutputRecord& output : outputs)
        if (output.name != 0 && output.holdsWindow) largest = std::max(largest, output.scale);
    return largest > 0 ? largest : current;
}

void copyScaledRow(const std::uint32_t* cells, std::uint32_t* pixels, int pitchPixels, int scale) {
    std::uint32_t* first = pixels;
    for (int column = 0; column < canvasWidth; ++column) first = std::fill_n(first, scale, cells[column] | opaque);
    for (int copy = 1; copy < scale; ++copy)
        std::copy_n(pixels, canvasWidth * scale, pixels + static_cast<std::ptrdiff_t>(copy) * pitchPixels);
}
