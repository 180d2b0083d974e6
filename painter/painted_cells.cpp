#include "painted_cells.h"

#include "platform.h"

#include <algorithm>
#include <bit>
#include <span>

namespace {

// A column is handled in runs of at most this many rows, whose bits fit a
// word wherever they start; a stamp's column is one run.
constexpr int runRows = 32;

std::uint64_t* columnBits(PaintedCells& painted, int column) {
    return painted.bits.data() + static_cast<std::ptrdiff_t>(column) * paintedWordsPerColumn;
}

// The bits of the rows from row on, the first of them lowest. Bits beyond
// the column's last row come from the next column's words (or the spare
// one) and are masked off by the caller.
std::uint64_t rowBits(const std::uint64_t* column, int row) {
    const int word = row >> 6;
    const int shift = row & 63;
    std::uint64_t bits = column[word] >> shift;
    if (shift != 0) bits |= column[word + 1] << (64 - shift);
    return bits;
}

void markRows(PaintedCells& painted, int column, int row, int count, std::uint64_t rows) {
    std::uint64_t* bits = columnBits(painted, column);
    const int word = row >> 6;
    const int shift = row & 63;
    bits[word] |= rows << shift;
    if (shift + count > 64) bits[word + 1] |= rows >> (64 - shift);
    painted.firstColumn = std::min(painted.firstColumn, column);
    painted.lastColumn = std::max(painted.lastColumn, column);
    painted.firstWord = std::min(painted.firstWord, word);
    painted.lastWord = std::max(painted.lastWord, (row + count - 1) >> 6);
}

void plotRun(PaintedCells& painted, int column, int row, int count, ColourOffsets offsets) {
    const std::uint64_t rows = (std::uint64_t{1} << count) - 1;
    const std::uint64_t missing = rows & ~rowBits(columnBits(painted, column), row);
    if (missing == 0) return;
    if (missing == rows) {
        // A run the canvas has none of: its colours together, then the plots.
        std::array<std::uint32_t, runRows> colours; // NOLINT(cppcoreguidelines-pro-type-member-init): filled next
        fieldColumn(column, row, offsets, std::span(colours.data(), static_cast<std::size_t>(count)));
        for (int i = 0; i < count; ++i) plotPixel(column, row + i, colours[i]);
    } else {
        for (std::uint64_t left = missing; left != 0; left &= left - 1) {
            const int i = std::countr_zero(left);
            plotPixel(column, row + i, fieldColour(column, row + i, offsets));
        }
    }
    markRows(painted, column, row, count, rows);
}

} // namespace

void forgetPaintedCells(PaintedCells& painted) {
    for (int column = painted.firstColumn; column <= painted.lastColumn; ++column) {
        std::uint64_t* bits = columnBits(painted, column);
        std::fill(bits + painted.firstWord, bits + painted.lastWord + 1, 0);
    }
    painted.wholeField = false;
    painted.firstColumn = canvasWidth;
    painted.lastColumn = -1;
    painted.firstWord = paintedWordsPerColumn;
    painted.lastWord = -1;
}

void plotUnpaintedCells(PaintedCells& painted, int firstColumn, int lastColumn, int firstRow, int lastRow,
                        ColourOffsets offsets) {
    if (painted.wholeField) return;
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; row += runRows)
            plotRun(painted, column, row, std::min(runRows, lastRow - row + 1), offsets);
}
