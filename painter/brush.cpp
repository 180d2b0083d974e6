#include "brush.h"

#include "platform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pull = 0.001;

// The footprint on one axis, clipped to the canvas. Clipping happens on the
// rounded floating-point ends, before any conversion to int, so a brush that
// has swung arbitrarily far away costs nothing and stays defined.
Extent clippedExtent(double position, std::int32_t size, int length) {
    const long double first = std::rint(static_cast<long double>(position));
    const long double last = std::rint(static_cast<long double>(position) + size);
    if (!(first <= length - 1 && last >= 0)) return {}; // also catches NaN
    // The clipped ends are small whole numbers, exact in double; going by way
    // of double spares the x87 conversion its two control-word switches.
    return {static_cast<int>(static_cast<double>(std::max(first, 0.0L))),
            static_cast<int>(static_cast<double>(std::min(last, length - 1.0L)))};
}

bool isEmpty(Extent extent) { return extent.first > extent.last; }

bool sameExtent(Extent a, Extent b) { return a.first == b.first && a.last == b.last; }

// Plots the field down one column from firstRow to lastRow: a few cells,
// for which the field's scalar path is quicker than its column path.
void plotColumnCells(int column, int firstRow, int lastRow, ColourOffsets offsets) {
    for (int row = firstRow; row <= lastRow; ++row) plotPixel(column, row, fieldColour(column, row, offsets));
}

} // namespace

void advanceBrush(PainterState& state) {
    state.positionX += state.velocityX;
    state.positionY += state.velocityY;
}

void stampBrush(PainterState& state) {
    const Extent columns = clippedExtent(state.positionX, state.brushSize, canvasWidth);
    const Extent rows = clippedExtent(state.positionY, state.brushSize, canvasHeight);
    if (isEmpty(columns) || isEmpty(rows)) return;
    const StampedCells stamped = state.stamped;
    if (sameExtent(columns, stamped.columns) && sameExtent(rows, stamped.rows)) return;
    // Column by column as the whole footprint would be, leaving out the
    // cells of the previous stamp; mostly that is all of them, or a strip
    // one pixel wide.
    for (int column = columns.first; column <= columns.last; ++column) {
        if (column < stamped.columns.first || column > stamped.columns.last) {
            plotColumnCells(column, rows.first, rows.last, state.offsets);
            continue;
        }
        plotColumnCells(column, rows.first, std::min(rows.last, stamped.rows.first - 1), state.offsets);
        plotColumnCells(column, std::max(rows.first, stamped.rows.last + 1), rows.last, state.offsets);
    }
    state.stamped = {columns, rows};
}

void steerBrush(PainterState& state) {
    state.velocityX += state.positionX >= canvasWidth / 2.0 ? -pull : pull;
    state.velocityY += state.positionY >= canvasHeight / 2.0 ? -pull : pull;
}
