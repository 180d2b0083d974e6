#include "painted_cells.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

namespace {

// A column is handled in runs of at most this many rows, whose bits fit a
// word wherever they start; a stamp's column is one run.
constexpr int runRows = 32;

std::uint64_t* columnBits(PaintedCells& painted, int column) {
    return painted.bits.data() + static_cast<std::ptrdiff_t>(column) * paintedWordsPerColumn;
}

// Marks count rows from firstRow in a column's bits.
void markRun(PaintedCells& painted, int column, int firstRow, int count) {
    const std::uint64_t rows = (std::uint64_t{1} << count) - 1;
    std::uint64_t* bits = columnBits(painted, column);
    const int word = firstRow >> 6;
    const int shift = firstRow & 63;
    bits[word] |= rows << shift;
    if (shift + count > 64) bits[word + 1] |= rows >> (64 - shift);
}

// Plots and marks the cells not marked yet of a run of count rows from row.
void plotRun(PaintedCells& painted, int column, int row, int count, ColourOffsets offsets) {
    const std::uint64_t rows = (std::uint64_t{1} << count) - 1;
    const std::uint64_t missing = rows & ~paintedRows(painted, column, row);
    if (missing == 0) return;
    if (missing == rows) {
        // Nothing of the run is plotted yet, as in every stamp after a
        // restart: the run's colours computed together, then a plain walk
        // down the rows, with no chain through the bits.
        std::array<std::uint32_t, runRows> colours;
        fieldColumn(column, row, offsets, std::span<std::uint32_t>(colours.data(), static_cast<std::size_t>(count)));
        for (int i = 0; i < count; ++i) plotPixel(column, row + i, colours[i]);
    } else {
        for (std::uint64_t left = missing; left != 0; left &= left - 1) {
            const int i = std::countr_zero(left);
            plotPixel(column, row + i, fieldColourOnCanvas(column, row + i, offsets));
        }
    }
    markRun(painted, column, row, count);
}

// Plots and marks a block's cells, with the plot of each cell built in: the
// browser's build otherwise left a call per cell, and in WebAssembly no
// value stays in a register across a call, so each reloaded the loop's
// values from the stack; those calls held two thirds of a held Space's
// stamp there.
[[gnu::flatten]] void plotBlock(PaintedCells& painted, int firstColumn, int columns, int firstRow, int rows,
                                const FieldBlock& colours) {
    for (int c = 0; c < columns; ++c) {
        for (int i = 0; i < rows; ++i) plotPixel(firstColumn + c, firstRow + i, colours[c][i]);
        markRun(painted, firstColumn + c, firstRow, rows);
    }
}

// A block no column of which holds a mark, as every stamp after a restart
// is: all its cells plotted, their colours computed in one call. Out of
// line, so that the plots built into it leave plotRun's loop, which a free
// swing runs, as it was: inlined, they took a tenth off the single-thread
// browser build's swing at sizes 1 to 5.
[[gnu::noinline]] void plotFreshBlock(PaintedCells& painted, int firstColumn, int columns, int firstRow, int rows,
                                      const ColourOffsets& offsets) {
    FieldBlock colours;
    fieldBlock(firstColumn, columns, firstRow, rows, offsets, colours);
    plotBlock(painted, firstColumn, columns, firstRow, rows, colours);
}

// Offsets the field's tables do not cover never come from a restart's
// draws; every cell is plotted, and none is marked.
[[gnu::cold]] [[gnu::noinline]] void plotEveryCell(int firstColumn, int lastColumn, int firstRow, int lastRow,
                                                   ColourOffsets offsets) {
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row) plotPixel(column, row, fieldColour(column, row, offsets));
}

} // namespace

void forgetPaintedCells(PaintedCells& painted) {
    for (int column = painted.firstColumn; column <= painted.lastColumn; ++column)
        std::fill_n(columnBits(painted, column), paintedWordsPerColumn, 0);
    painted.wholeField = false;
    painted.firstColumn = canvasWidth;
    painted.lastColumn = -1;
}

void plotUnpaintedCells(PaintedCells& painted, int firstColumn, int lastColumn, int firstRow, int lastRow,
                        ColourOffsets offsets) {
    if (!tablesCover(offsets)) {
        plotEveryCell(firstColumn, lastColumn, firstRow, lastRow, offsets);
        return;
    }
    const int columns = lastColumn - firstColumn + 1;
    const int rows = lastRow - firstRow + 1;
    const bool fresh = painted.lastColumn < firstColumn || painted.firstColumn > lastColumn;
    if (fresh && columns <= blockSide && rows <= blockSide)
        plotFreshBlock(painted, firstColumn, columns, firstRow, rows, offsets);
    else
        for (int column = firstColumn; column <= lastColumn; ++column)
            for (int row = firstRow; row <= lastRow; row += runRows)
                plotRun(painted, column, row, std::min(runRows, lastRow - row + 1), offsets);
    painted.firstColumn = std::min(painted.firstColumn, firstColumn);
    painted.lastColumn = std::max(painted.lastColumn, lastColumn);
}
