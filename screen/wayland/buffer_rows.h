// Which canvas rows each of the window's buffers still lacks.
//
// A pass copies the changed canvas rows into the program's own copy of the
// canvas; each buffer then lacks them until it is next drawn. A buffer the
// compositor has released is brought up to date with every row it lacks,
// whichever passes changed them, and the compositor is told of the rows in
// which it differs from the buffer shown before: those the shown one
// lacked. A buffer is never written while the compositor holds it, and no
// pass waits for one: while every buffer is held, rows simply stay lacking.
#pragma once

#include "canvas.h"

#include <array>

inline constexpr int windowBufferCount = 2;

struct BufferRows {
    std::array<std::array<bool, canvasHeight>, windowBufferCount> lacking{};
    std::array<bool, windowBufferCount> held{}; // by the compositor, until it releases it
    int shown = -1;                             // the buffer last committed, -1 before the first
};

// Buffers just made: every one lacks every row, none is held or shown.
void startBufferRows(BufferRows& rows);

// Every buffer lacks the rows a pass changed.
void noteChangedRows(BufferRows& rows, const RowBands& changed);

// Whether the window shows something else than the canvas copy: nothing
// yet, or a buffer that lacks rows.
bool windowLacksRows(const BufferRows& rows);

// A buffer the compositor does not hold, or -1.
int releasedBuffer(const BufferRows& rows);

// The rows a buffer lacks, as bands.
RowBands lackingBands(const BufferRows& rows, int buffer);

// The rows the next commit changes on screen: those the shown buffer lacks,
// or all of them before the first commit.
RowBands rowsToDamage(const BufferRows& rows);

// After the buffer, now up to date, was committed: the compositor holds it.
void noteCommitted(BufferRows& rows, int buffer);

void noteReleased(BufferRows& rows, int buffer);
