#include "canvas.h"

void clearCanvas(Canvas& canvas) {
    const std::lock_guard lock(canvas.clearing);
    for (auto& cell : canvas.cells) cell.store(0, std::memory_order_relaxed);
    markAllRowsChanged(canvas);
}

void markAllRowsChanged(Canvas& canvas) {
    for (auto& mark : canvas.rowChanged) mark.store(1, std::memory_order_release);
}

RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels) {
    RowBands result;
    const std::lock_guard lock(canvas.clearing);
    int bandEnd = -1;
    for (int row = 0; row < screenHeight; ++row) {
        // Reading the mark first keeps a pass over unchanged rows free of
        // read-modify-write instructions; a mark set just after the read is
        // simply taken by the next pass.
        if (canvas.rowChanged[row].load(std::memory_order_relaxed) == 0 ||
            canvas.rowChanged[row].exchange(0, std::memory_order_acquire) == 0)
            continue;
        std::uint32_t* target = pixels + static_cast<std::ptrdiff_t>(row) * pitchPixels;
        for (int column = 0; column < screenWidth; ++column)
            target[column] = canvas.cells[cellIndex(column, row)].load(std::memory_order_relaxed) & 0x00FFFFFFu;
        if (row == bandEnd)
            ++result.bands[result.count - 1].rowCount;
        else
            result.bands[result.count++] = {row, 1};
        bandEnd = row + 1;
    }
    return result;
}
