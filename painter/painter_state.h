// The one state record of the painter, alive for the whole process.
#pragma once

#include "colour_field.h"
#include "painted_cells.h"

#include <cstdint>
#include <memory>

// Canvas cells from first to last on one axis; empty when first > last.
struct Extent {
    int first = 1;
    int last = 0;
};

// The cells of the latest stamp. Until the next clear they keep their field
// colour, so a frame whose footprint has not moved stamps nothing.
struct StampedCells {
    Extent columns;
    Extent rows;
};

// A new record of the same offsets, for a call that takes them. In
// WebAssembly a record argument is passed by its address: given the state's
// own offsets, the call would receive an address inside the state, which
// then lives in memory, and the swing's position and velocity with it.
inline ColourOffsets copyOf(const ColourOffsets& offsets) {
    return {offsets.redOffset, offsets.greenOffset, offsets.blueValue};
}

struct PainterState {
    double positionX = 0; // brush's top-left corner, canvas pixels
    double positionY = 0;
    double velocityX = 0; // pixels per frame; never reset
    double velocityY = 0;
    std::int32_t restartPending = 0; // 0 or 1, consumed at the top of a frame
    ColourOffsets offsets;
    std::int32_t brushSize = 0; // 0-5: the brush covers size + 1 pixels a side
    StampedCells stamped;       // emptied by every clear
    // Forgotten by every clear. Kept on the heap: its address is handed to
    // the stamp, and the state's own never is (nor its offsets' address, see
    // copyOf), so that the swing's position
    // and velocity stay in registers from frame to frame.
    std::unique_ptr<PaintedCells> painted = std::make_unique<PaintedCells>();
};
