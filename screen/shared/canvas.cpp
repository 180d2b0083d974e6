#include "canvas.h"

#include <new>
#include <thread>

namespace {

// Held for microseconds by a clear, and for at most the copy of every row by
// a pass, so a waiter yields rather than sleeps.
struct CanvasLock {
    std::atomic<bool>& taken;
    explicit CanvasLock(std::atomic<bool>& flag) : taken(flag) {
        while (taken.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    }
    ~CanvasLock() { taken.store(false, std::memory_order_release); }
    CanvasLock(const CanvasLock&) = delete;
    CanvasLock& operator=(const CanvasLock&) = delete;
    CanvasLock(CanvasLock&&) = delete;
    CanvasLock& operator=(CanvasLock&&) = delete;
};

// A box this tall or taller is blackened by blackenTallBox. In the browser's
// build every box is (and in the native build of its orders, which the race
// tests run): there a relaxed store is a locked exchange where a plain one is
// a move, and a held Space clears a stamp's box in every frame.
#if defined(__EMSCRIPTEN__) || defined(OMBRELQUAZIT_SEQUENTIAL_PLOTS)
constexpr int tallBoxRows = 1;
#else
constexpr int tallBoxRows = 32;
#endif

// Blackens the box's cells as plain memory, a memset a column, which the
// compiler never makes of relaxed stores: before a whole-field paint that
// took the clear from a tenth of the two to almost nothing. No other thread
// touches a cell meanwhile: a pass reads cells only under the lock the clear
// holds, and the clear runs on the painter's thread. Out of line, so that the
// clear of a held Space's small box keeps its registers.
[[gnu::noinline]] void blackenTallBox(Canvas& canvas) {
    const UsedBox used = canvas.used;
    for (int column = firstColumn(used); column < used.columnsEnd; ++column) {
        // The same type in the same place: the new atomic is the array's
        // element from here on.
        for (int row = firstRow(used); row < used.rowsEnd; ++row)
            new (&canvas.cells[cellIndex(column, row)]) std::atomic<std::uint32_t>(0);
        canvas.columnPlotted[column] = 0;
    }
}

} // namespace

void clearCanvas(Canvas& canvas) {
    const UsedBox used = canvas.used;
    if (isEmpty(used)) return; // all black already
    // The painter would otherwise take the lock back before a waiting pass
    // wakes up: a mutex does not queue its waiters.
    while (canvas.passWaiting.load(std::memory_order_relaxed)) std::this_thread::yield();
    const CanvasLock lock(canvas.clearing);
    // The column flags are cleared in these loops rather than by a fill of
    // their own: a held Space clears a few cells in every frame, where a call
    // of memset costs more than the cells.
    if (used.rowsEnd - firstRow(used) >= tallBoxRows) {
        blackenTallBox(canvas);
    } else {
        for (int column = firstColumn(used); column < used.columnsEnd; ++column) {
            for (int row = firstRow(used); row < used.rowsEnd; ++row)
                canvas.cells[cellIndex(column, row)].store(0, std::memory_order_relaxed);
            canvas.columnPlotted[column] = 0;
        }
    }
    for (int row = firstRow(used); row < used.rowsEnd; ++row) {
        markRowChanged(canvas.rowChanged[row]);
        canvas.rowPlotted[row] = 0;
    }
    canvas.used = {};
}

void markAllRowsChanged(Canvas& canvas) {
    for (auto& mark : canvas.rowChanged) mark.store(1, std::memory_order_release);
}

RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels) {
    RowBands result;
    canvas.passWaiting.store(true, std::memory_order_relaxed);
    const CanvasLock lock(canvas.clearing);
    canvas.passWaiting.store(false, std::memory_order_relaxed);
    int bandEnd = -1;
    for (int row = 0; row < canvasHeight; ++row) {
        // Reading the mark first keeps a pass over unchanged rows free of
        // read-modify-write instructions; a mark set just after the read is
        // simply taken by the next pass.
        if (canvas.rowChanged[row].load(std::memory_order_relaxed) == 0 ||
            canvas.rowChanged[row].exchange(0, markTakeOrder) == 0)
            continue;
        std::uint32_t* target = pixels + static_cast<std::ptrdiff_t>(row) * pitchPixels;
        for (int column = 0; column < canvasWidth; ++column)
            target[column] = canvas.cells[cellIndex(column, row)].load(cellCopyOrder) & 0x00FFFFFFu;
        if (row == bandEnd)
            ++result.bands[result.count - 1].rowCount;
        else
            result.bands[result.count++] = {row, 1};
        bandEnd = row + 1;
    }
    return result;
}
