// The canvas shared by the painter's thread, which plots and clears, and the
// pass thread, which copies changed rows to the window.
//
// Each plot is atomic with respect to a pass without taking a lock: the cell
// is stored first, then its row is marked with release order, and a pass
// takes a row's mark with acquire order before it reads the row. A pass
// therefore either copies the new value or leaves the row marked for the
// next pass; it can never take the mark and miss the value. A clear touches
// every cell, so it and the copying part of a pass share a mutex instead.
// A held Space clears in every frame; a waiting pass is let in first so that
// presentation and keyboard sampling keep their pace meanwhile.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;

// Cells are stored column by column, the order in which the painter plots
// its whole-field paints and its brush stamps; a pass reads them row by row,
// but only for the rows that changed.
struct Canvas {
    std::array<std::atomic<std::uint32_t>, screenWidth * screenHeight> cells{};
    std::array<std::atomic<std::uint8_t>, screenHeight> rowChanged{};
    // Columns stored to since the last clear, so a clear skips the rest.
    // Used by the painter's thread only, which does all plots and clears.
    std::array<bool, screenWidth> columnUsed{};
    std::mutex clearing;
    std::atomic<bool> passWaiting{false};
};

// A run of consecutive changed rows.
struct RowBand {
    int firstRow;
    int rowCount;
};

// At most every other row can start a band.
struct RowBands {
    std::array<RowBand, screenHeight / 2 + 1> bands;
    int count = 0;
};

inline std::size_t cellIndex(int column, int row) { return static_cast<std::size_t>(column) * screenHeight + row; }

// A value the cell already holds is not stored again: it would change
// nothing on screen, yet make the next pass copy and send its row. A held
// Enter repaints an unchanged field in every frame.
inline void plotCell(Canvas& canvas, int column, int row, std::uint32_t packed) {
    if (static_cast<unsigned>(column) >= screenWidth || static_cast<unsigned>(row) >= screenHeight) return;
    std::atomic<std::uint32_t>& cell = canvas.cells[cellIndex(column, row)];
    if (cell.load(std::memory_order_relaxed) == packed) return;
    cell.store(packed, std::memory_order_relaxed);
    canvas.columnUsed[column] = true;
    canvas.rowChanged[row].store(1, std::memory_order_release);
}

// Sets every cell to 0 and marks every row changed; called from the
// painter's thread only.
void clearCanvas(Canvas& canvas);

// Marks every row changed, so the next pass repaints the whole window.
void markAllRowsChanged(Canvas& canvas);

// Copies the low 24 bits of every changed row into pixels (32-bit cells,
// pitchPixels apart), clears the marks and returns the changed rows as bands.
RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels);
