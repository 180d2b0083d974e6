// The scale of the window's buffers: the largest scale of the outputs the
// window is on, so that each canvas cell is an exact block of scale x
// scale pixels where the window is shown, rather than one the compositor
// stretches (bilinearly, on some) to fit.
#pragma once

#include <array>
#include <cstdint>

struct OutputRecord {
    std::uint32_t name = 0; // the registry's, 0 for a free record
    void* output = nullptr; // its wl_output
    int scale = 1;          // as last announced
    bool holdsWindow = false;
};

// More outputs than a desk holds; any beyond these are not followed.
using OutputRecords = std::array<OutputRecord, 16>;

// The largest scale among the outputs that hold the window; current while
// none does (before the window is shown, or while it is hidden).
int chosenScale(const OutputRecords& outputs, int current);

// A canvas row as the rows of a buffer of the given scale: each cell
// becomes scale pixels in each of scale rows, pitchPixels apart.
void copyScaledRow(const std::uint32_t* cells, std::uint32_t* pixels, int pitchPixels, int scale);
