// Which canvas rows each of the window's buffers still lacks, which ones
// the compositor holds, and which one it shows (how a pass uses them is in
// pass_plan.h).
#pragma once

#include "canvas.h"

#include <array>

inline constexpr int windowBufferCount = 2;

struct BufferRows {
    std::array<std::array<bool, canvasHeight>, windowBufferCount> lacking{};
    std::array<bool, windowBufferCount> held{}; // by the compositor, until it releases it
    int shown = -1;                             // the buffer last committed, -1 before the first
};

// Buffers just made: every one lacks every row, none is held or shown. The
// first pass must then take every row (markAllRowsChanged).
void startBufferRows(BufferRows& rows);

// A buffer the compositor does not hold, or -1.
int releasedBuffer(const BufferRows& rows);

// The pass took these rows into the chosen buffer: it has them, and every
// other buffer lacks them.
void noteRowsTaken(BufferRows& rows, int chosen, const RowBands& taken);

// The rows the chosen buffer still lacks, which it copies from the shown one.
RowBands rowsToCatchUp(const BufferRows& rows, int chosen);

// After the buffer, now whole, was committed: the compositor holds it.
void noteCommitted(BufferRows& rows, int buffer);

void noteReleased(BufferRows& rows, int buffer);
