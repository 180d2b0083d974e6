// The one state record of the painter, alive for the whole process.
#pragma once

#include "colour_field.h"

#include <cstdint>

struct PainterState {
    double positionX = 0; // brush's top-left corner, canvas pixels
    double positionY = 0;
    double velocityX = 0; // pixels per frame; never reset
    double velocityY = 0;
    std::int32_t restartPending = 0; // 0 or 1, consumed at the top of a frame
    ColourOffsets offsets;
    std::int32_t brushSize = 0; // 0-5: the brush covers size + 1 pixels a side
};
