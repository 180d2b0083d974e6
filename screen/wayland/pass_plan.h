// What one pass draws into the window's buffers, and what it then sends.
//
// A pass takes the changed canvas rows straight into a buffer the
// compositor has released, then copies into it the rows it still lacks
// from the buffer shown now, which is always whole: each commit makes the
// committed buffer whole the same way. The compositor is told only of the
// rows taken, the ones in which the new buffer differs from the one shown.
// A buffer the compositor holds is never drawn into, and no pass waits for
// one: while every buffer is held, the changed rows stay marked in the
// canvas for a later pass.
#pragma once

#include "buffer_geometry.h"
#include "buffer_rows.h"
#include "canvas.h"

#include <array>
#include <cstdint>

struct BufferMemory {
    std::array<std::uint32_t*, windowBufferCount> pixels{}; // each geometry.width x geometry.height
    // Where a fractional scale takes the changed canvas rows before mapping
    // them into a buffer; canvasWidth x canvasHeight.
    std::uint32_t* staging = nullptr;
};

struct PassPlan {
    int buffer = -1;   // drawn into, to be attached and committed; -1 when nothing is to be sent
    RowBands taken;    // canvas rows taken from the canvas: the ones to damage
    RowBands caughtUp; // canvas rows copied from the shown buffer
};

// Draws a pass into a released buffer. With nothing changed, or every
// buffer held, the plan sends nothing.
PassPlan drawPass(BufferRows& rows, Canvas& canvas, const BufferGeometry& geometry, const BufferMemory& memory);
