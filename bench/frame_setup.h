// The brush as every frame benchmark runs it: at rest on the canvas with
// fixed offsets and no restart pending, so each frame stamps the same
// (size + 1) x (size + 1) visible footprint and plots every pixel of it.
#pragma once

#include "colour_field.h"
#include "painter_state.h"

inline constexpr ColourOffsets benchOffsets{37, 201, 90};
inline constexpr int visiblePixels = canvasWidth * canvasHeight;

// The footprint's top-left pixel; the rest position is a quarter pixel
// off it, away from the half-pixel marks, so the footprint is exactly
// size + 1 a side.
inline constexpr int stampColumn = 300;
inline constexpr int stampRow = 200;
inline constexpr double restColumn = stampColumn + 0.25;
inline constexpr double restRow = stampRow + 0.25;

inline PainterState stampingState(int brushSize) {
    PainterState state;
    state.positionX = restColumn;
    state.positionY = restRow;
    state.offsets = benchOffsets;
    state.brushSize = brushSize;
    return state;
}

// Steering gives the brush speed in every frame; putting it back keeps the
// stamp in view instead of letting it swing off the canvas over millions
// of frames. Four stores, the same in every host.
inline void holdInPlace(PainterState& state) {
    state.positionX = restColumn;
    state.positionY = restRow;
    state.velocityX = 0;
    state.velocityY = 0;
}

// The fast field builds its tables at its first use; a benchmark that runs
// first in its process would otherwise time that.
inline void buildFieldTables() { (void)fieldColour(0, 0, benchOffsets); }
