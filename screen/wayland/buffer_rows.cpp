/*
 * Tracks, for each window buffer, the canvas rows it has yet to receive, and turns those flags
 * into bands. Changed rows are flagged in every buffer; a commit clears only the committed
 * buffer's flags, so the other's add up until its turn.
 */
#include "buffer_rows.h"

#include <algorithm>

namespace {

// Marked rows 3, 4 and 7 give {3, 2} and {7, 1}.
RowBands bandsOf(const std::array<bool, canvasHeight>& marked) {
    RowBands result;
    for (int row = 0; row < canvasHeight; ++row) {
        if (!marked[row]) continue;
        if (result.count > 0 && result.bands[result.count - 1].firstRow + result.bands[result.count - 1].rowCount == row)
            ++result.bands[result.count - 1].rowCount;
        else
            result.bands[result.count++] = {row, 1};
    }
    return result;
}

} // namespace

void startBufferRows(BufferRows& rows) {
    for (auto& lacking : rows.lacking) lacking.fill(true);
    rows.held.fill(false);
    rows.shown = -1;
}

void noteChangedRows(BufferRows& rows, const RowBands& changed) {
    for (int band = 0; band < changed.count; ++band) {
        const RowBand& b = changed.bands[band];
        // The shown buffer is flagged too: its flags are what the window is behind by.
        for (auto& lacking : rows.lacking)
            std::fill_n(lacking.begin() + b.firstRow, b.rowCount, true);
    }
}

bool windowLacksRows(const BufferRows& rows) {
    if (rows.shown < 0) return true;
    const auto& lacking = rows.lacking[rows.shown];
    return std::find(lacking.begin(), lacking.end(), true) != lacking.end();
}

int releasedBuffer(const BufferRows& rows) {
    for (int buffer = 0; buffer < windowBufferCount; ++buffer)
        if (!rows.held[buffer]) return buffer;
    return -1;
}

RowBands lackingBands(const BufferRows& rows, int buffer) { return bandsOf(rows.lacking[buffer]); }

// Call before noteCommitted, which makes the new buffer the shown one with no flags left, so no
// damage would be found.
RowBands rowsToDamage(const BufferRows& rows) {
    if (rows.shown < 0) return {.bands = {RowBand{0, canvasHeight}}, .count = 1};
    return bandsOf(rows.lacking[rows.shown]);
}

void noteCommitted(BufferRows& rows, int buffer) {
    rows.lacking[buffer].fill(false);
    rows.held[buffer] = true;
    rows.shown = buffer;
}

// shown stays, since releasing a buffer does not change which was committed last.
void noteReleased(BufferRows& rows, int buffer) { rows.held[buffer] = false; }
