// The canvas shared by the painter's thread, which plots and clears, and the
// pass, which copies changed rows to the window.
//
// The painter's thread holds the canvas across frames and plots into it as
// plain memory: cells and row marks are ordinary stores, with no atomic
// read-modify-write or fenced store per plot (in WebAssembly every atomic
// store is sequentially consistent, a locked exchange on x86). A pass that
// wants the rows asks for the canvas through one word, the holder, and
// through the Esc key's state (held_keys.h). The painter's thread reads the
// holder in each clear and in each plot that grows the box or marks a row,
// and Esc's state at the end of every frame, so also while it plots
// nothing; it hands the canvas over with a release. The pass takes it with
// an acquire, copies the changed rows, clears their marks and hands it back;
// the painter's next clear, or next plot in any row, takes it again with an
// acquire.
//
// A pass that runs on the painter's own thread, between two frames (the
// single-threaded web build), finds the canvas held by its thread and reads
// it at once. A pass whose painter does not answer within passWait (the
// painter has ended and waits for the pass thread to stop, or it is not
// scheduled) takes back its request and leaves the rows for the next pass.
#pragma once

#include "canvas_offer.h"
#include "canvas_size.h"

#include <array>
#include <atomic>
#include <chrono>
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

// Who may touch the cells, the row marks and the box. Free is 0, so that a
// new canvas is all zeros.
enum class CanvasHolder : int {
    free = 0,
    painter = 1, // the painter's thread
    asked = 2,   // the painter's thread, with a pass waiting for it
    pass = 3,
};

// How long a pass waits for the painter's thread to hand the canvas over: a
// painter that runs answers within one plot or one frame, microseconds.
inline constexpr std::chrono::microseconds passWait{2000};

// Cells are stored column by column, the order in which the painter plots
// its whole-field paints and its brush stamps; a pass reads them row by row,
// but only for the rows that changed. (Row by row, a column's 480 cells lie
// 2560 bytes apart and fall into a handful of cache sets: a whole-field
// paint took 0.80 ms instead of 0.29 ms on a plain array.)
struct Canvas {
    // Written by a pass a few times a pass, read in every plot.
    std::atomic<CanvasHolder> holder{CanvasHolder::free};
    // Set by markAllRowsChanged from any thread, taken by the next pass.
    std::atomic<bool> allRowsChanged{false};

    // The cells and the row marks belong to the canvas's holder.
    std::array<std::uint32_t, canvasWidth * canvasHeight> cells{};
    // A mark is 32 bits where one byte would do: every plot stores one after
    // its cell, and with byte marks a whole-field paint after a clear took a
    // third longer on the development machine (AMD EPYC); 1.4 KiB more.
    std::array<std::uint32_t, canvasHeight> rowChanged{};

    // The rest is the painter's thread's alone, held or not.
    UsedBox used;
    // 1 for the columns that hold a cell plotted since the last clear, all
    // inside the box, and for the rows inside the box whose mark the
    // painter's thread has set while it held the canvas, since it last let
    // a pass have it. A cell whose column and row are both flagged lies in
    // the box, in a row marked changed, on a canvas held here: its plot is
    // one store. Testing two flags costs less than four bounds, and less
    // than a compare with the cell and a second store. 32 bits each, like
    // the marks: with byte flags and the one store, the paint after a clear
    // took a tenth longer than with the compare and the mark. All 0 after a
    // clear.
    std::array<std::uint32_t, canvasWidth> columnPlotted{};
    std::array<std::uint32_t, canvasHeight> rowMarked{};
    // Whether the painter's thread holds the canvas.
    bool held = false;

    Canvas() = default;
    // Destroyed on the thread that plotted into it, which then forgets it.
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&&) = delete;
    Canvas& operator=(Canvas&&) = delete;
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
    // The painter's thread did not hand the canvas over within passWait:
    // nothing was copied, and the changed rows wait for the next pass.
    bool missed = false;
};

// The slow side of holdCanvas: hands the canvas to a waiting pass, waits for
// it to come back, and takes it.
void takeCanvas(Canvas& canvas);

// On the painter's thread, before it touches the canvas: takes it if it is
// not held, and hands it over first if a pass asks. Only the painter's
// thread sets painter, so reading it (a relaxed load) with held set means
// the canvas is held here.
inline void holdCanvas(Canvas& canvas) {
    if (!canvas.held || canvas.holder.load(std::memory_order_relaxed) != CanvasHolder::painter) [[unlikely]]
        takeCanvas(canvas);
}

inline std::size_t cellIndex(int column, int row) { return static_cast<std::size_t>(column) * canvasHeight + row; }

// Takes (column, row) into the box and flags its column.
inline void growUsedBox(Canvas& canvas, int column, int row) {
    UsedBox& used = canvas.used;
    if (canvasWidth - column > used.columnsFromRight) used.columnsFromRight = canvasWidth - column;
    if (column + 1 > used.columnsEnd) used.columnsEnd = column + 1;
    if (canvasHeight - row > used.rowsFromBottom) used.rowsFromBottom = canvasHeight - row;
    if (row + 1 > used.rowsEnd) used.rowsEnd = row + 1;
    canvas.columnPlotted[column] = 1;
}

// holdCanvas, then the plot: the call a plot leaves by, so that the plot
// keeps none of its arguments across it.
void plotTakingCanvas(Canvas& canvas, int column, int row, std::uint32_t packed);

// A plot outside the flagged columns and rows: it may grow the box and has
// to mark its row, and it is where the canvas is taken back, since handing
// it over clears the row flags.
//
// A value the cell already holds is not stored again: it would change
// nothing on screen, yet make the next pass copy and send its row. A held
// Enter repaints an unchanged field in every frame.
inline void plotUnflaggedCell(Canvas& canvas, int column, int row, std::uint32_t packed) {
    if (!canvas.held) [[unlikely]] {
        plotTakingCanvas(canvas, column, row, packed);
        return;
    }
    std::uint32_t& cell = canvas.cells[cellIndex(column, row)];
    if (cell == packed) return;
    cell = packed;
    growUsedBox(canvas, column, row);
    canvas.rowChanged[row] = 1;
    canvas.rowMarked[row] = 1;
}

// On the painter's thread. A cell whose column and row are both flagged
// lies in the box, its row is marked already and the canvas is held here
// (the flags are the painter's own, and handing the canvas over clears the
// row flags): a plain store, whatever the cell held, changes what the next
// pass sends in no way. So a paint after a clear stores each cell once and
// marks each row once per pass rather than once per cell. The box is stored
// only when it grows, which is rare: an unconditional store here makes
// every plot wait on the one before it.
inline void plotCell(Canvas& canvas, int column, int row, std::uint32_t packed) {
    if (static_cast<unsigned>(column) >= canvasWidth || static_cast<unsigned>(row) >= canvasHeight) return;
    if ((canvas.columnPlotted[column] & canvas.rowMarked[row]) == 0) [[unlikely]] {
        plotUnflaggedCell(canvas, column, row, packed);
        return;
    }
    canvas.cells[cellIndex(column, row)] = packed;
}

// Sets every cell to 0 and marks every row whose cells it changed. On the
// painter's thread.
void clearCanvas(Canvas& canvas);

// Marks every row changed, so the next pass repaints the whole window. From
// any thread.
void markAllRowsChanged(Canvas& canvas);

// A pass: copies the low 24 bits of every changed row into pixels (32-bit
// cells, pitchPixels apart), clears the marks and returns the changed rows
// as bands. From the pass thread, or from the painter's between frames.
RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels);
