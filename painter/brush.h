// The brush: a small square pulled toward the canvas centre on each axis,
// stamping the colour field under it. It keeps its state in PainterState.
#pragma once

#include "painter_state.h"

// Moves the brush by its velocity.
void advanceBrush(PainterState& state);

// Plots the field under the footprint, columns and rows from round(position)
// to round(position + size), each end rounded on its own, ties to even.
// Cells that the previous stamp already gave their colour are left out;
// state.stamped remembers this stamp's cells for the next one.
void stampBrush(PainterState& state);

// Accelerates the brush by 0.001 pixels per frame toward each centre line;
// a position on the line counts as beyond it.
void steerBrush(PainterState& state);
