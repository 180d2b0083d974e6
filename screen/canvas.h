// The canvas shared by the painter's thread, which plots and clears, and the
// pass thread, which copies changed rows to the window.
//
// Each plot is atomic with respect to a pass without taking a lock: the cell
// is stored first, then its row is marked with release order, and a pass
// takes a row's mark with acquire order before it reads the row. A pass
// therefore either copies the new value or leaves the row marked for the
// next pass; it can never take the mark and miss the value. A clear touches
// every cell, so it and the copying part of a pass share a mutex instead.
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
    std::mutex clearing;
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

inline void plotCell(Canvas& canvas, int column, int row, std::uint32_t packed) {
    if (static_cast<unsigned>(column) >= screenWidth || static_cast<unsigned>(row) >= screenHeight) return;
    canvas.cells[cellIndex(column, row)].store(packed, std::memory_order_relaxed);
    canvas.rowChanged[row].store(1, std::memory_order_release);
}

void clearCanvas(Canvas& canvas);

// Marks every row changed, so the next pass repaints the whole window.
void markAllRowsChanged(Canvas& canvas);

// Copies the low 24 bits of every changed row into pixels (32-bit cells,
// pitchPixels apart), clears the marks and returns the changed rows as bands.
RowBands takeChangedRows(Canvas& canvas, std::uint32_t* pixels, int pitchPixels);
