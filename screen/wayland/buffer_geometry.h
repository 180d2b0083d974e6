// The size of the window's buffers at a scale, and where each canvas pixel
// lands in them.
//
// At a whole scale N a buffer is 640N x 480N pixels, shown at buffer scale
// N, and each canvas pixel is an N x N block. At a fractional scale s
// (where the compositor says which it prefers, and can map a buffer onto
// the window's 640 x 480 with a viewport) a buffer is round(640 s) x
// round(480 s) pixels, one for each pixel of the screen under the window,
// and each of its pixels shows the canvas pixel nearest its centre, so a
// canvas pixel is a block of whole pixels: at 1.5 the blocks are one and two
// pixels wide by turns. The compositor then shows the buffer as it is
// instead of resampling one of the next whole scale, which blends colours.
#pragma once

#include "canvas_size.h"

#include <array>
#include <cstdint>
#include <vector>

// Scales are counted in 120ths, as the compositor gives a fractional one.
inline constexpr int wholeScale = 120;

struct BufferGeometry {
    int scale = 0; // in 120ths; 0 before any buffer is made
    int width = 0;
    int height = 0;
    int bufferScale = 1;   // as set on the surface
    bool viewport = false; // a fractional scale: mapped onto 640 x 480 by a viewport
    // The first buffer row of each canvas row's block; the last entry is
    // the height.
    std::array<int, canvasHeight + 1> rowStart{};
    // The canvas column each buffer column shows, at a fractional scale.
    std::vector<std::uint16_t> columnOf;
};

// The geometry at scale (in 120ths, at least 120).
BufferGeometry geometryAt(int scale);

// A buffer row at a fractional scale from a canvas row as the canvas copies
// it (XRGB, top byte zero), with the unused top byte set to 0xFF.
void mapRow(const BufferGeometry& geometry, const std::uint32_t* cells, std::uint32_t* row);
