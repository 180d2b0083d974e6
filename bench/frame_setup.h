// The brush as the frame benchmarks run it: fixed offsets, and put back in
// place after every frame so that millions of frames stamp the same spot.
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

struct Spot {
    double x;
    double y;
};
inline constexpr Spot onCanvas{stampColumn + 0.25, stampRow + 0.25};
// Where the brush stamps nothing: the frame's fixed cost.
inline constexpr Spot farOff{-5000.25, -5000.25};

inline PainterState stampingState(int brushSize, Spot spot = onCanvas) {
    PainterState state;
    state.positionX = spot.x;
    state.positionY = spot.y;
    state.offsets = benchOffsets;
    state.brushSize = brushSize;
    return state;
}

// Steering gives the brush speed in every frame; putting it back keeps it
// where it was instead of letting it swing away over millions of frames.
// Four stores, the same in every host.
inline void holdInPlace(PainterState& state, Spot spot = onCanvas) {
    state.positionX = spot.x;
    state.positionY = spot.y;
    state.velocityX = 0;
    state.velocityY = 0;
}

// A held Space: every frame restarts, draws new offsets and a new size, and
// stamps near the corner at the speed a short hold has built up.
inline void holdSpace(PainterState& state) {
    state.restartPending = 1;
    state.velocityX = 0.6;
    state.velocityY = 0.4;
}

// The fast field builds its tables at its first use; a benchmark that runs
// first in its process would otherwise time that.
inline void buildFieldTables() { (void)fieldColour(0, 0, benchOffsets); }
