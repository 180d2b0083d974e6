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

// The byte XRGB8888 leaves unused is set all the same: a compositor may
// carry it through as alpha, as weston does into its screenshots, where a
// zero would read as a transparent, black window.
inline constexpr std::uint32_t opaquePixel = 0xFF000000u;

// The scale of the window's first buffers: chosenScale's once the window is
// on an output, before that the largest scale of all, since the window will
// most likely be shown on one of them (on the only one, often), and the
// buffers are then right from the start; current when there is no output.
int firstScale(const OutputRecords& outputs, int current);

// A canvas row as the canvas copies it (XRGB, top byte zero) at the start
// of its first buffer row, made the scale rows of a buffer of that scale,
// pitchPixels apart, in place: each cell becomes a scale x scale block, with
// the unused top byte set to 0xFF.
void scaleRowInPlace(std::uint32_t* pixels, int pitchPixels, int scale);
