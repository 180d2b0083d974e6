#include "brush.h"

#include "colour_field.h"
#include "platform.h"

#include <algorithm>

namespace {

// Plots the field down one column from firstRow to lastRow: a few cells,
// for which the field's scalar path is quicker than its column path.
void plotColumnCells(int column, int firstRow, int lastRow, ColourOffsets offsets) {
    for (int row = firstRow; row <= lastRow; ++row) plotPixel(column, row, fieldColour(column, row, offsets));
}

} // namespace

// Column by column as the whole footprint would be, leaving out the cells
// of the previous stamp; mostly that is all of them, or a strip one pixel
// wide.
void plotUncoveredCells(StampedCells now, StampedCells before, ColourOffsets offsets) {
    for (int column = now.columns.first; column <= now.columns.last; ++column) {
        if (column < before.columns.first || column > before.columns.last) {
            plotColumnCells(column, now.rows.first, now.rows.last, offsets);
            continue;
        }
        plotColumnCells(column, now.rows.first, std::min(now.rows.last, before.rows.first - 1), offsets);
        plotColumnCells(column, std::max(now.rows.first, before.rows.last + 1), now.rows.last, offsets);
    }
}
