// The colour field: a fixed packed colour for every canvas position, given
// the three offsets of the current pattern.
#pragma once

#include "canvas_size.h"

#include <array>
#include <cstdint>
#include <span>

struct ColourOffsets {
    std::int32_t redOffset = 0;   // 0-255
    std::int32_t greenOffset = 0; // 0-255
    std::int32_t blueValue = 0;   // 0-255, passed through unchanged
};

// Packed colour: red in bits 16-23, green in bits 8-15, blue in bits 0-7.
// Red and green are not masked before they are combined, so a channel
// above 255 spills into the bits above it.
//
// Exactly equal to fieldColourByFormula everywhere; positions on the canvas
// come from tables built once, so no trigonometry is done per pixel.
std::uint32_t fieldColour(int column, int row, ColourOffsets offsets);

// Whether the tables cover these offsets: red and green of 0-255.
bool tablesCover(ColourOffsets offsets);

// fieldColour for a position on the canvas and offsets the tables cover,
// without checking either: a stamp checks them once for all its cells.
// The offsets by reference: in WebAssembly a record passed by value is
// copied for every call, and a stamp calls this for every cell.
std::uint32_t fieldColourOnCanvas(int column, int row, const ColourOffsets& offsets);

// The field down part of one column: colours[i] = fieldColour(column,
// firstRow + i, offsets), computed much faster than by separate calls.
// The offsets and the span by reference, like fieldColourOnCanvas's
// offsets: a stamp calls it for every column.
void fieldColumn(int column, int firstRow, const ColourOffsets& offsets, const std::span<std::uint32_t>& colours);

// A stamp's cells at most this many columns and rows a side: the brush
// covers 1 to 6 a side, 7 where its position lies halfway.
inline constexpr int blockSide = 8;

// Colours of a block of cells, column by column: colours[c][i] is the
// colour of column firstColumn + c, row firstRow + i.
using FieldBlock = std::array<std::array<std::uint32_t, blockSide>, blockSide>;

// The field over columns from firstColumn and rows from firstRow, both 1
// to blockSide: the same colours as fieldColour, for a stamp after a
// restart, which finds none of its cells plotted. One call for the whole
// stamp, each column's rows computed together whatever their count: for so
// few cells the set-up of a pass per column costs more than the cells.
void fieldBlock(int firstColumn, int columns, int firstRow, int rows, const ColourOffsets& offsets,
                FieldBlock& colours);

// The field computed straight from its formula in extended precision, for
// any position. Off the canvas the channels can leave the 32-bit range;
// they are then saturated to it, so every input has a defined result.
std::uint32_t fieldColourByFormula(int column, int row, ColourOffsets offsets);
