// The one state record of the painter, alive for the whole process.
#pragma once

#include "colour_field.h"

#include <cstdint>

// Canvas cells from first to last on one axis; empty when first > last.
struct Extent {
    int first = 1;
    int last = 0;
};

// The cells the latest stamp plotted. Until the next clear, which also
// brings new offsets, they keep their field colour: everything else the
// painter plots is the same field for the same offsets. A stamp over them
// would change nothing, so the brush plots only the cells it newly covers.
struct StampedCells {
    Extent columns;
    Extent rows;
};

struct PainterState {
    double positionX = 0; // brush's top-left corner, canvas pixels
    double positionY = 0;
    double velocityX = 0; // pixels per frame; never reset
    double velocityY = 0;
    std::int32_t restartPending = 0; // 0 or 1, consumed at the top of a frame
    ColourOffsets offsets;
    std::int32_t brushSize = 0; // 0-5: the brush covers size + 1 pixels a side
    StampedCells stamped;       // emptied by every clear
};
