// The canvas shared by the painter's thread, which plots and clears, and the
// pass thread, which copies changed rows to the window.
//
// Each plot is atomic with respect to a pass without taking a lock: the cell
// is stored first, then its row is marked with release order, and a pass
// takes a row's mark with acquire order before it reads the row. A pass
// therefore either copies the new value or leaves the row marked for the
// next pass; it can never take the mark and miss the value. A clear can
// touch every cell, so it and the copying part of a pass share a lock
// instead: a flag taken by exchange and given back by a plain store, as a
// held Space clears in every frame and a mutex's two read-modify-writes
// cost more than the clear of a small box. A waiting pass is let in first
// so that presentation and keyboard sampling keep their pace meanwhile.
#pragma once

#include "canvas_size.h"

#include <array>
#include <atomic>
#include <cstdint>

// The cells plotted since the last clear lie inside this box; everything
// outside it is black. A clear then needs to blacken, and mark changed, only
// the box: the rows outside it hold black in the canvas and, once any marks
// still pending are taken, on screen too.
//
// Each side is kept as a distance from the opposite edge of the canvas, so
// that an empty box is all zeros: a canvas that starts all zero is placed in
// zero-filled memory, where pages cost nothing until they are written.
struct UsedBox {
    int columnsFromRight = 0; // canvasWidth - first column
    int columnsEnd = 0;       // last column + 1
    int rowsFromBottom = 0;   // canvasHeight - first row
    int rowsEnd = 0;          // last row + 1
};

inline bool isEmpty(const UsedBox& box) { return box.columnsEnd == 0; }
inline int firstColumn(const UsedBox& box) { return canvasWidth - box.columnsFromRight; }
inline int firstRow(const UsedBox& box) { return canvasHeight - box.rowsFromBottom; }

// Cells are stored column by column, the order in which the painter plots
// its whole-field paints and its brush stamps; a pass reads them row by row,
// but only for the rows that changed. (Row by row, a column's 480 cells lie
// 2560 bytes apart and fall into a handful of cache sets: a whole-field
// paint took 0.80 ms instead of 0.29 ms on a plain array.)
struct Canvas {
    std::array<std::atomic<std::uint32_t>, canvasWidth * canvasHeight> cells{};
    // A mark is 32 bits where one byte would do: every plot stores one after
    // its cell, and with byte marks a whole-field paint after a clear took a
    // third longer on the development machine (AMD EPYC); 1.4 KiB more.
    std::array<std::atomic<std::uint32_t>, canvasHeight> rowChanged{};
    // Used by the painter's thread only, which does all plots and clears.
    UsedBox used;
    // 1 for the columns and the rows that hold a cell plotted since the last
    // clear, all inside the box: a plot tests two flags where four bounds
    // cost a paint a quarter of its instructions. All 0 after a clear, like
    // the box.
    std::array<std::uint8_t, canvasWidth> columnPlotted{};
    std::array<std::uint8_t, canvasHeight> rowPlotted{};
    std::atomic<bool> clearing{false}; // the lock of clears and copies
    std::atomic<bool> passWaiting{false};
};

// A run of consecutive changed rows.
struct RowBand {
    int firstRow;
    int rowCount;
};

// At most every other row can start a band.
struct RowBands {
    std::array<RowBand, canvasHeight / 2 + 1> bands;
    int count = 0;
};

// The memory orders of a plot and a pass, and whether a plot stores a row's
// mark that is set already.
//
// Natively a plot stores its cell, then its row's mark with release order;
// on x86 both are plain stores. A plot that read the mark first and left a
// set one alone could miss a pass: the read may be done before the cell's
// store is seen, so a pass could take the mark and copy the old cell.
//
// In WebAssembly every atomic access is sequentially consistent, whatever
// order C++ asks for, and a browser on x86 makes each atomic store a locked
// exchange while a load stays a plain move. There the plot's cell store,
// its read of the mark, the pass's exchange of the mark and its reads of the
// cells are all sequentially consistent, so the one order of all four says:
// a plot that reads the mark set read it before any pass took it, and that
// pass's reads of the row come after the cell's store. So the browser's
// build stores a mark only when it is not set, which leaves most plots of a
// paint one locked exchange instead of two; asking for sequential
// consistency here costs it nothing. OMBRELQUAZIT_SEQUENTIAL_PLOTS makes the
// same choice in a native build, so that the race tests can run it.
#if defined(__EMSCRIPTEN__) || defined(OMBRELQUAZIT_SEQUENTIAL_PLOTS)
inline constexpr bool plotsSkipSetMarks = true;
inline constexpr std::memory_order cellStoreOrder = std::memory_order_seq_cst;
inline constexpr std::memory_order markTakeOrder = std::memory_order_seq_cst;
inline constexpr std::memory_order cellCopyOrder = std::memory_order_seq_cst;
#else
inline constexpr bool plotsSkipSetMarks = false;
inline constexpr std::memory_order cellStoreOrder = std::memory_order_relaxed;
inline constexpr std::memory_order markTakeOrder = std::memory_order_acquire;
inline constexpr std::memory_order cellCopyOrder = std::memory_order_relaxed;
#endif

inline void markRowChanged(std::atomic<std::uint32_t>& mark) {
    if constexpr (plotsSkipSetMarks)
        if (mark.load(std::memory_order_seq_cst) != 0) return;
    mark.store(1, std::memory_order_release);
}

inline std::size_t cellIndex(int column, int row) { return static_cast<std::size_t>(column) * canvasHeight + row; }

// Takes (column, row) into the box, and flags its column and its row as
// plotted. A cell whose column and row are both flagged lies in the box
// already, so a paint after a clear grows it once per row, in its first
// column, and then once per column.
inline void growUsedBox(Canvas& canvas, int column, int row) {
    UsedBox& used = canvas.used;
    if (canvasWidth - column > used.columnsFromRight) used.columnsFromRight = canvasWidth - column;
    if (column + 1 > used.columnsEnd) used.columnsEnd = column + 1;
    if (canvasHeight - row > used.rowsFromBottom) used.rowsFromBottom = canvasHeight - row;
    if (row + 1 > used.rowsEnd) used.rowsEnd = row + 1;
    canvas.columnPlotted[column] = 1;
    canvas.rowPlotted[row] = 1;
}

// A value the cell already holds is not stored again: it would change
// nothing on screen, yet make the next pass copy and send its row. A held
// Enter repaints an unchanged field in every frame.
inline void plotCell(Canvas& canvas, int column, int row, std::uint32_t packed) {
    if (static_cast<unsigned>(column) >= canvasWidth || static_cast<unsigned>(row) >= canvasHeight) return;
    std::atomic<std::uint32_t>& cell = canvas.cells[cellIndex(column, row)];
    if (cell.load(std::memory_order_relaxed) == packed) return;
    cell.store(packed, cellStoreOrder);
    // The box is stored only when it grows, which is rare: an unconditional
    // store here makes every plot wait on the one before it.
    if ((canvas.columnPlotted[column] & canvas.rowPlotted[row]) == 0) growUsedBox(canvas, column, row);
    markRowChanged(canvas.rowChanged[row]);
}

// Sets every cell to 0 and marks every row whose cells it changed; called
// from the painter's thread only.
void clearCanvas(Canvas& canvas);

// Marks every row changed, so the next pass repaints the whole window.
void markAllRowsChanged(Canvas& canvas);

// Copies the low 24 bits of every changed row into pixels (32-bit cells,
// pitchPixels apart), clears the marks and returns the changed rows as bands.
RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels);
