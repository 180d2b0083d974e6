#include "buffer_rows.h"

#include <algorithm>

void startBufferRows(BufferRows& rows) {
    for (auto& lacking : rows.lacking) lacking.fill(true);
    rows.held.fill(false);
    rows.shown = -1;
}

int releasedBuffer(const BufferRows& rows) {
    for (int buffer = 0; buffer < windowBufferCount; ++buffer)
        if (!rows.held[buffer]) return buffer;
    return -1;
}

void noteRowsTaken(BufferRows& rows, int chosen, const RowBands& taken) {
    for (int band = 0; band < taken.count; ++band) {
        const RowBand& b = taken.bands[band];
        for (int buffer = 0; buffer < windowBufferCount; ++buffer)
            std::fill_n(rows.lacking[buffer].begin() + b.firstRow, b.rowCount, buffer != chosen);
    }
}

RowBands rowsToCatchUp(const BufferRows& rows, int chosen) {
    RowBands result;
    const auto& lacking = rows.lacking[chosen];
    for (int row = 0; row < canvasHeight; ++row) {
        if (!lacking[row]) continue;
        RowBand* last = result.count > 0 ? &result.bands[result.count - 1] : nullptr;
        if (last != nullptr && last->firstRow + last->rowCount == row)
            ++last->rowCount;
        else
            result.bands[result.count++] = {row, 1};
    }
    return result;
}

void noteCommitted(BufferRows& rows, int buffer) {
    rows.lacking[buffer].fill(false);
    rows.held[buffer] = true;
    rows.shown = buffer;
}

void noteReleased(BufferRows& rows, int buffer) { rows.held[buffer] = false; }
