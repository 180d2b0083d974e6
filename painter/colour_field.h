// The colour field: a fixed packed colour for every canvas position, given
// the three offsets of the current pattern.
#pragma once

#include "canvas_size.h"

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

// The field computed straight from its formula in extended precision, for
// any position. Off the canvas the channels can leave the 32-bit range;
// they are then saturated to it, so every input has a defined result.
std::uint32_t fieldColourByFormula(int column, int row, ColourOffsets offsets);
