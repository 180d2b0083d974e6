#include "output_scale.h"

#include "canvas_size.h"

#include <algorithm>

int chosenScale(const OutputRecords& outputs, int current) {
    int largest = 0;
    for (const OutputRecord& output : outputs)
        if (output.name != 0 && output.holdsWindow) largest = std::max(largest, output.scale);
    return largest > 0 ? largest : current;
}

void copyScaledRow(const std::uint32_t* cells, std::uint32_t* pixels, int pitchPixels, int scale) {
    if (scale == 1) {
        std::copy_n(cells, canvasWidth, pixels);
        return;
    }
    std::uint32_t* first = pixels;
    for (int column = 0; column < canvasWidth; ++column) first = std::fill_n(first, scale, cells[column]);
    for (int copy = 1; copy < scale; ++copy)
        std::copy_n(pixels, canvasWidth * scale, pixels + static_cast<std::ptrdiff_t>(copy) * pitchPixels);
}
