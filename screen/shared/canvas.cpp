#include "canvas.h"

#include "held_keys.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// The canvas this thread holds as its painter, if any: offerCanvas hands it
// to a pass that asked, and a pass on this same thread reads it directly.
// A thread holds at most one canvas at a time.
thread_local Canvas* heldHere = nullptr;

// After the painter's thread has let the canvas go: the pass clears the
// marks, so the next plot in each row tests the holder and marks its row.
void forgetHolding(Canvas& canvas) {
    canvas.held = false;
    for (int row = firstRow(canvas.used); row < canvas.used.rowsEnd; ++row) canvas.rowMarked[row] = 0;
    heldHere = nullptr;
}

// Hands a canvas the painter's thread holds to the asking pass. A compare
// and swap, since the pass may have given up its request meanwhile.
bool handOver(Canvas& canvas) {
    CanvasHolder asked = CanvasHolder::asked;
    if (!canvas.holder.compare_exchange_strong(asked, CanvasHolder::pass, std::memory_order_release,
                                               std::memory_order_relaxed))
        return false;
    forgetHolding(canvas);
    return true;
}

// A thread that plotted into another canvas before lets that one go: to
// the pass asking for it, if one is, or free.
void letGo(Canvas& canvas) {
    CanvasHolder held = CanvasHolder::painter;
    if (!canvas.holder.compare_exchange_strong(held, CanvasHolder::free, std::memory_order_release,
                                               std::memory_order_relaxed))
        handOver(canvas);
    else
        forgetHolding(canvas);
}

// Waits for the holder to become free. Held by a pass for at most the copy
// of every row, so a waiter yields rather than sleeps.
void awaitFree(Canvas& canvas) {
    while (canvas.holder.load(std::memory_order_relaxed) != CanvasHolder::free) std::this_thread::yield();
}

// Sets or clears the request in the keys this pass thread samples; only
// this thread writes them.
void markKeys(std::uint8_t asked) {
    HeldKeys* keys = keysSampledHere;
    if (keys == nullptr) return;
    std::atomic<std::uint8_t>& key = (*keys)[askingScancode];
    key.store(static_cast<std::uint8_t>((key.load(std::memory_order_relaxed) & keyDown) | asked),
              std::memory_order_relaxed);
}

// Takes a canvas for a pass on another thread than its painter's: at once
// if it is free, else by asking the painter's thread and waiting up to
// passWait for its answer.
bool enterAsPass(Canvas& canvas) {
    const auto deadline = std::chrono::steady_clock::now() + passWait;
    CanvasHolder seen = canvas.holder.load(std::memory_order_relaxed);
    for (;;) {
        if (seen == CanvasHolder::free) {
            if (canvas.holder.compare_exchange_weak(seen, CanvasHolder::pass, std::memory_order_acquire,
                                                    std::memory_order_relaxed))
                return true;
        } else if (seen == CanvasHolder::painter) {
            if (canvas.holder.compare_exchange_weak(seen, CanvasHolder::asked, std::memory_order_relaxed)) break;
        } else {
            // Another pass is in: only tests run two on one canvas.
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
            seen = canvas.holder.load(std::memory_order_relaxed);
        }
    }
    markKeys(canvasAsked);
    bool granted = false;
    for (;;) {
        if (canvas.holder.load(std::memory_order_acquire) == CanvasHolder::pass) {
            granted = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Taken back unless the painter's thread answered just now.
            CanvasHolder asked = CanvasHolder::asked;
            granted = !canvas.holder.compare_exchange_strong(asked, CanvasHolder::painter, std::memory_order_acquire);
            break;
        }
        std::this_thread::yield();
    }
    markKeys(0);
    return granted;
}

// Black from the box's first row to its last in every column of the box.
// The column flags are cleared here rather than by a fill of their own.
//
// A box of a few rows, as a held Space clears in every frame, is blackened
// shortRows cells a column, from its first row or fewer before the end of
// the canvas: a fill of a fixed size is a pair of stores, where a call of
// memset for each column costs more than the cells. The cells beyond the
// box that it blackens too are black already or inside the box.
constexpr int shortRows = 8;

void blackenBox(Canvas& canvas, const UsedBox& used) {
    const int rows = used.rowsEnd - firstRow(used);
    if (rows <= shortRows) {
        for (int column = firstColumn(used); column < used.columnsEnd; ++column) {
            const std::size_t first = std::min(cellIndex(column, firstRow(used)), canvas.cells.size() - shortRows);
            std::fill_n(canvas.cells.begin() + static_cast<std::ptrdiff_t>(first), shortRows, 0u);
            canvas.columnPlotted[column] = 0;
        }
        return;
    }
    for (int column = firstColumn(used); column < used.columnsEnd; ++column) {
        std::memset(&canvas.cells[cellIndex(column, firstRow(used))], 0, sizeof(std::uint32_t) * rows);
        canvas.columnPlotted[column] = 0;
    }
}

} // namespace

Canvas::~Canvas() {
    if (heldHere == this) heldHere = nullptr;
}

[[gnu::cold]] [[gnu::noinline]] void takeCanvas(Canvas& canvas) {
    for (;;) {
        CanvasHolder seen = canvas.holder.load(std::memory_order_relaxed);
        if (seen == CanvasHolder::painter) {
            canvas.held = true;
            return;
        }
        if (seen == CanvasHolder::asked) {
            handOver(canvas);
        } else if (seen == CanvasHolder::pass) {
            awaitFree(canvas);
        } else if (canvas.holder.compare_exchange_weak(seen, CanvasHolder::painter, std::memory_order_acquire,
                                                       std::memory_order_relaxed)) {
            if (heldHere != nullptr && heldHere != &canvas) letGo(*heldHere);
            heldHere = &canvas;
            canvas.held = true;
            return;
        }
    }
}

[[gnu::cold]] [[gnu::noinline]] void plotTakingCanvas(Canvas& canvas, int column, int row, std::uint32_t packed) {
    holdCanvas(canvas);
    plotCell(canvas, column, row, packed);
}

// Out of line and cold: on the frame's path it would make the compiler keep
// the swing's state in memory rather than registers.
[[gnu::cold]] [[gnu::noinline]] void offerCanvas() {
    if (heldHere != nullptr) handOver(*heldHere);
}

[[gnu::cold]] [[gnu::noinline]] bool readAskingKey(std::uint8_t state) {
    if ((state & canvasAsked) != 0) offerCanvas();
    return (state & keyDown) != 0;
}

// Never inlined: in the frame loop, where the restart calls it, its code
// left the browser's compiler too few registers for the swing, whose frames
// then took a tenth longer.
[[gnu::noinline]] void clearCanvas(Canvas& canvas) {
    holdCanvas(canvas);
    const UsedBox used = canvas.used;
    if (isEmpty(used)) return; // all black already
    blackenBox(canvas, used);
    for (int row = firstRow(used); row < used.rowsEnd; ++row) {
        canvas.rowChanged[row] = 1;
        canvas.rowMarked[row] = 0;
    }
    canvas.used = {};
}

void markAllRowsChanged(Canvas& canvas) { canvas.allRowsChanged.store(true, std::memory_order_relaxed); }

RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels) {
    RowBands result;
    const bool painterHere = heldHere == &canvas;
    if (!painterHere && !enterAsPass(canvas)) {
        result.missed = true;
        return result;
    }
    const bool all = canvas.allRowsChanged.load(std::memory_order_relaxed) &&
                     canvas.allRowsChanged.exchange(false, std::memory_order_relaxed);
    int bandEnd = -1;
    for (int row = 0; row < canvasHeight; ++row) {
        if (canvas.rowChanged[row] == 0 && !all) continue;
        canvas.rowChanged[row] = 0;
        std::uint32_t* target = pixels + static_cast<std::ptrdiff_t>(row) * pitchPixels;
        // One load a cell: vectorised, the compiler gathers the column-major
        // cells four at a time, and the copy took twice as long. A relaxed
        // load is a plain one everywhere, the browser included.
        for (int column = 0; column < canvasWidth; ++column)
            target[column] = __atomic_load_n(&canvas.cells[cellIndex(column, row)], __ATOMIC_RELAXED) & 0x00FFFFFFu;
        if (row == bandEnd)
            ++result.bands[result.count - 1].rowCount;
        else
            result.bands[result.count++] = {row, 1};
        bandEnd = row + 1;
    }
    if (painterHere)
        canvas.rowMarked = {}; // the marks are gone: the next plot in each row sets its own
    else
        canvas.holder.store(CanvasHolder::free, std::memory_order_release);
    return result;
}
