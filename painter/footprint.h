// The brush's footprint on the canvas: which columns and rows a stamp at a
// given position covers. Inline, as every frame works it out.
#pragma once

#include "canvas_size.h"
#include "painter_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Rounds to the nearest whole number, ties to even, for |value| < 2^51:
// adding 1.5 * 2^52 leaves no bits below the units, so the addition rounds
// in the default mode, and taking it away again is exact. Larger values
// come out within 2 of themselves, which is as far off the canvas.
inline double nearestWhole(double value) {
    constexpr double shift = 0x1.8p52;
    return (value + shift) - shift;
}

// The footprint on one axis, clipped to the canvas: round(position) to
// round(position + size), the sum taken as exact (in extended precision it
// is, for every position that can reach the canvas).
//
// In double the sum is not always exact (0.5 - 2^-54 plus 1 rounds to 1.5,
// which rounds to 2, where the exact sum rounds to 1), so the last end comes
// from the first: position - first is exact, and the last end is first +
// size, except when the position lies exactly halfway and the size is odd,
// where ties to even round the two ends one further apart or one closer.
//
// Clipping happens on the rounded floating-point ends, before any
// conversion to int, so a brush that has swung arbitrarily far away costs
// nothing and stays defined (NaN and infinities give an empty extent).
// A whole number from 0 to 2^31 - 1 as an int, from the low bits of its sum
// with 2^52, which is exact. In WebAssembly a conversion of a double to an
// int must trap or saturate out of range, and the browser checks each one
// with two conversions and a compare; the ends here are on the canvas already.
inline int wholeToInt(double whole) {
    return static_cast<int>(static_cast<std::uint32_t>(__builtin_bit_cast(std::uint64_t, whole + 0x1p52)));
}

inline Extent clippedExtent(double position, std::int32_t size, int length) {
    const double first = nearestWhole(position);
    double last = first + size;
    // A branch rather than a choice of values: the size stays the same for a
    // whole pattern, so the test is always foreseen, and an even size skips it.
    if ((size & 1) != 0) {
        const double halfway = 2 * (position - first);
        if (std::abs(halfway) == 1.0) last += halfway;
    }
    if (!(first <= length - 1 && last >= 0)) return {}; // also catches NaN
    return {wholeToInt(std::max(first, 0.0)), wholeToInt(std::min(last, length - 1.0))};
}

inline bool isEmpty(Extent extent) { return extent.first > extent.last; }

inline bool sameExtent(Extent a, Extent b) { return a.first == b.first && a.last == b.last; }

// The cells a stamp at the brush's position covers on the canvas.
inline StampedCells footprint(const PainterState& state) {
    return {clippedExtent(state.positionX, state.brushSize, canvasWidth),
            clippedExtent(state.positionY, state.brushSize, canvasHeight)};
}
