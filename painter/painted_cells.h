// What the painter knows the canvas holds: one bit for every cell it has
// plotted since the last clear, and whether it has painted the whole field
// since.
//
// Such a cell holds its field colour until the next clear: the offsets
// change only at a restart, which clears, so everything the painter plots
// between two clears is the same field. A stamp leaves
// out the cells marked here without computing their colour or touching the
// canvas, and a whole-field paint over a canvas that holds all of it is
// left out: either would change nothing on screen. The bits take 40 KiB,
// which stays in the core's own cache where the canvas (1.2 MiB) does not.
#pragma once

#include "canvas_size.h"
#include "colour_field.h"

#include <array>
#include <cstdint>

inline constexpr int paintedWordsPerColumn = (canvasHeight + 63) / 64;

struct PaintedCells {
    // Column by column, a column's rows in paintedWordsPerColumn words; one
    // word more at the end, always 0, so that a read of two neighbouring
    // words never leaves the array.
    std::array<std::uint64_t, canvasWidth * paintedWordsPerColumn + 1> bits{};
    bool wholeField = false; // every cell holds it
    // The columns and the words within them that hold a set bit: a held
    // Space forgets the cells of one stamp in every frame, a few words.
    int firstColumn = canvasWidth;
    int lastColumn = -1;
    int firstWord = paintedWordsPerColumn;
    int lastWord = -1;
};

// After a clear nothing is known.
void forgetPaintedCells(PaintedCells& painted);

// Plots the field over the cells from firstColumn to lastColumn and
// firstRow to lastRow (all on the canvas), column by column and down each
// column, leaving out the cells known to hold their colour, and marks the
// ones it plots.
void plotUnpaintedCells(PaintedCells& painted, int firstColumn, int lastColumn, int firstRow, int lastRow,
                        ColourOffsets offsets);
