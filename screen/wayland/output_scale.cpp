/*
 * Works out an integer buffer scale from the recorded outputs and widens canvas rows to it.
 * Records with name 0 are skipped, and when no scale is found current is returned.
 */
#include "output_scale.h"

#include "canvas_size.h"

#include <algorithm>

int chosenScale(const OutputRecords& outputs, int current) {
    int largest = 0;
    for (const OutputRecord& output : outputs)
        if (output.name != 0 && output.holdsWindow) largest = std::max(largest, output.scale);
    return largest > 0 ? largest : current;
}

int firstScale(const OutputRecords& outputs, int current) {
    int largest = 0;
    for (const OutputRecord& output : outputs) {
        if (output.name != 0 && output.holdsWindow) return chosenScale(outputs, current);
        if (output.name != 0) largest = std::max(largest, output.scale);
    }
    return largest > 0 ? largest : current;
}

void scaleRowInPlace(std::uint32_t* pixels, int pitchPixels, int scale) {
    if (scale == 1) {
        for (int column = 0; column < canvasWidth; ++column) pixels[column] |= opaquePixel;
        return;
    }
    // From the right, so that no cell is overwritten before it is read.
    for (int column = canvasWidth - 1; column >= 0; --column)
        std::fill_n(pixels + static_cast<std::ptrdiff_t>(column) * scale, scale, pixels[column] | opaquePixel);
    // The first buffer row is complete by now, so the rest of the block copies it: at scale 2,
    // cell 3 fills pixels 6 and 7 here and in the row pitchPixels further on.
    for (int copy = 1; copy < scale; ++copy)
        std::copy_n(pixels, canvasWidth * scale, pixels + static_cast<std::ptrdiff_t>(copy) * pitchPixels);
}
