// The brush: a small square pulled toward the canvas centre on each axis,
// stamping the colour field under it. It keeps its state in PainterState.
//
// The steps are inline: the swing's position and velocity then stay in
// registers from frame to frame, and a frame whose footprint has not moved
// or lies off the canvas makes no call at all.
#pragma once

#include "footprint.h"
#include "painter_state.h"

// Moves the brush by its velocity.
inline void advanceBrush(PainterState& state) {
    state.positionX += state.velocityX;
    state.positionY += state.velocityY;
}

// Plots the field under the footprint, columns and rows from round(position)
// to round(position + size), each end rounded on its own, ties to even.
// Cells known to hold their colour already are left out: all of them when
// the footprint has not moved since the last stamp, and otherwise those
// state.painted has marked. Always inlined: left to itself, the compiler
// made it a call in some builds, which keeps the swing's state in memory.
[[gnu::always_inline]] inline void stampBrush(PainterState& state) {
    const StampedCells now = footprint(state);
    if (isEmpty(now.columns) || isEmpty(now.rows)) return;
    if (sameExtent(now.columns, state.stamped.columns) && sameExtent(now.rows, state.stamped.rows)) return;
    const PaintedCells& painted = *state.painted;
    // The one-cell brush leaves its stamped cells empty, so that the test
    // above always fails, and asks its cell's bit alone, which says both
    // whether it stayed put and whether it moved onto a cell plotted
    // before. A free swing's footprint moves on three frames in five, in no
    // order a branch predictor follows: the test of whether it moved cost
    // the one-cell swing two fifths of its frame in mispredictions.
    if (state.brushSize == 0) {
        if (holdsCell(painted, now.columns.first, now.rows.first)) return;
    } else {
        state.stamped = now;
        if (holdsCells(painted, now.columns.first, now.columns.last, now.rows.first, now.rows.last)) return;
    }
    plotUnpaintedCells(*state.painted, now.columns.first, now.columns.last, now.rows.first, now.rows.last,
                       copyOf(state.offsets));
}

// Accelerates the brush by 0.001 pixels per frame toward each centre line;
// a position on the line counts as beyond it.
inline void steerBrush(PainterState& state) {
    constexpr double pull = 0.001;
    state.velocityX += state.positionX >= canvasWidth / 2.0 ? -pull : pull;
    state.velocityY += state.positionY >= canvasHeight / 2.0 ? -pull : pull;
}
