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
#include <bit>
#include <cstdint>
#include <cstring>

inline constexpr int paintedWordsPerColumn = (canvasHeight + 63) / 64;

struct PaintedCells {
    // Column by column, a column's rows in paintedWordsPerColumn words, a
    // cache line; one word more at the end, always 0, so that a read of two
    // neighbouring words never leaves the array.
    alignas(64) std::array<std::uint64_t, canvasWidth * paintedWordsPerColumn + 1> bits{};
    bool wholeField = false; // every cell holds it
    // The columns that hold a set bit: a held Space forgets the cells of
    // one stamp in every frame, a few columns' words.
    int firstColumn = canvasWidth;
    int lastColumn = -1;
};

// The bits of at least 57 of a column's rows from row on, the first of them
// lowest, for a row on the canvas: one unaligned load from the byte that
// holds row's bit. Bits beyond the column's last row come from the next
// column's words (or the spare one) and are the caller's to mask off.
inline std::uint64_t paintedRows(const PaintedCells& painted, int column, int row) {
    static_assert(std::endian::native == std::endian::little, "a word's first byte holds its lowest bits");
    const auto* bytes = reinterpret_cast<const unsigned char*>(painted.bits.data()) +
                        static_cast<std::ptrdiff_t>(column) * paintedWordsPerColumn * sizeof(std::uint64_t) +
                        (row >> 3);
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    return bits >> (row & 7);
}

// Whether the cell is known to hold its colour: one bit, for the one-cell
// brush.
inline bool holdsCell(const PaintedCells& painted, int column, int row) {
    const std::uint64_t word = painted.bits[static_cast<std::size_t>(column) * paintedWordsPerColumn + (row >> 6)];
    return ((word >> (row & 63)) & 1) != 0 || painted.wholeField;
}

// Whether every cell from firstColumn to lastColumn and firstRow to lastRow
// (on the canvas) is known to hold its colour. Inline: a free swing's
// footprint mostly moves onto cells it has plotted before.
inline bool holdsCells(const PaintedCells& painted, int firstColumn, int lastColumn, int firstRow, int lastRow) {
    if (painted.wholeField) return true;
    const int count = lastRow - firstRow + 1;
    if (count > 32) return false;
    const std::uint64_t rows = (std::uint64_t{1} << count) - 1;
    for (int column = firstColumn; column <= lastColumn; ++column)
        if ((rows & ~paintedRows(painted, column, firstRow)) != 0) return false;
    return true;
}

// After a clear nothing is known.
void forgetPaintedCells(PaintedCells& painted);

// Plots the field over the cells from firstColumn to lastColumn and
// firstRow to lastRow (all on the canvas, not the whole field painted),
// column by column and down each column, leaving out the cells known to
// hold their colour, and marks the ones it plots.
void plotUnpaintedCells(PaintedCells& painted, int firstColumn, int lastColumn, int firstRow, int lastRow,
                        ColourOffsets offsets);
