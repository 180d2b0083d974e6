// The brush as the frame benchmarks run it: fixed offsets, and put back in
// place after every frame so that millions of frames stamp the same spot.
#pragma once

#include "colour_field.h"
#include "painter.h"
#include "painter_state.h"
#include "platform.h"

#include <cmath>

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
// Where a pattern starts: a free swing from here at rest is the program's
// own trajectory, whose footprint moves on most frames once it has speed.
inline constexpr Spot corner{0, 0};

// Where a free swing from rest stays far off the canvas on all but a frame
// or two of swingFrames: it crosses the canvas once, at about 1400 pixels a
// frame.
inline constexpr Spot farAway{-1e9, -1e9};

// Frames of one free swing; then the brush goes back to the corner at rest
// on a cleared canvas. Long enough for the swing to cover most of the canvas,
// so a clear per swing is a tiny share of the time.
inline constexpr long swingFrames = 1L << 22;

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

// One free swing: the brush from rest, in the corner as a pattern starts or
// far away, for swingFrames frames on a cleared canvas, run by frameStep
// (runFrame or a part of it) as the program runs it, its state a local of
// the loop; a benchmark runs it in batches of swingFrames. Returns where
// the brush ended, for the caller to keep. With the state in a record that
// outlived the loop and was reset after each swing, the compiler kept the
// position and velocity in memory across frames, which the program's loop
// never does, and a frame took up to twice as long.
inline double freeSwing(int brushSize, Spot start, bool (*frameStep)(PainterState&)) {
    clearScreen();
    PainterState painter = stampingState(brushSize, start);
    for (long frame = 0; frame < swingFrames && frameStep(painter); ++frame) {
    }
    return painter.positionX + painter.positionY;
}

// The share of a free swing's frames in which the footprint's top-left
// pixel moves, on either axis.
inline double movingShare(int brushSize) {
    PainterState state = stampingState(brushSize, corner);
    long moved = 0;
    double lastX = 0;
    double lastY = 0;
    for (long frame = 0; frame < swingFrames; ++frame) {
        state.positionX += state.velocityX;
        state.positionY += state.velocityY;
        const double x = std::rint(state.positionX);
        const double y = std::rint(state.positionY);
        moved += (x != lastX || y != lastY) ? 1 : 0;
        lastX = x;
        lastY = y;
        state.velocityX += state.positionX >= canvasWidth / 2.0 ? -0.001 : 0.001;
        state.velocityY += state.positionY >= canvasHeight / 2.0 ? -0.001 : 0.001;
    }
    return static_cast<double>(moved) / swingFrames;
}

// The swing's own dependency chain with nothing stamped: each axis's
// advance and steer as the brush does them, and the frame's three key
// reads. Every frame waits on it, however little it plots, so it is the
// floor the frame figures are measured against. The keys are never held
// while the benchmarks run; the reads only have to happen.
inline bool swingChainFrame(PainterState& state) {
    state.positionX += state.velocityX;
    state.positionY += state.velocityY;
    state.velocityX += state.positionX >= canvasWidth / 2.0 ? -0.001 : 0.001;
    state.velocityY += state.positionY >= canvasHeight / 2.0 ? -0.001 : 0.001;
    const bool space = isKeyHeld(spaceScancode);
    const bool enter = isKeyHeld(enterScancode);
    if (space || enter) state.restartPending = 1;
    return !isKeyHeld(escScancode);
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
