#include "brush.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

constexpr double pull = 0.001;

// The footprint's span on one axis, clipped to the canvas. Clipping happens
// on the rounded floating-point ends, before any conversion to int, so a
// brush that has swung arbitrarily far away costs nothing and stays defined.
struct Span {
    int first;
    int last; // first > last: nothing of the span is on the canvas
};

Span clippedSpan(double position, std::int32_t size, int length) {
    const long double first = std::rint(static_cast<long double>(position));
    const long double last = std::rint(static_cast<long double>(position) + size);
    if (!(first <= length - 1 && last >= 0)) return {1, 0}; // also catches NaN
    // The clipped ends are small whole numbers, exact in double; going by way
    // of double spares the x87 conversion its two control-word switches.
    return {static_cast<int>(static_cast<double>(std::max(first, 0.0L))),
            static_cast<int>(static_cast<double>(std::min(last, length - 1.0L)))};
}

} // namespace

void advanceBrush(PainterState& state) {
    state.positionX += state.velocityX;
    state.positionY += state.velocityY;
}

void stampBrush(const PainterState& state) {
    const Span columns = clippedSpan(state.positionX, state.brushSize, canvasWidth);
    const Span rows = clippedSpan(state.positionY, state.brushSize, canvasHeight);
    if (columns.first > columns.last || rows.first > rows.last) return;
    // A footprint is at most 7 rows high: 6, plus one where both ends of the
    // span round away from each other. Larger sizes are taken in slices.
    std::array<std::uint32_t, 8> colours{};
    for (int column = columns.first; column <= columns.last; ++column)
        for (int row = rows.first; row <= rows.last; row += static_cast<int>(colours.size())) {
            const int count = std::min(rows.last - row + 1, static_cast<int>(colours.size()));
            fieldColumn(column, row, state.offsets, std::span(colours).first(count));
            for (int i = 0; i < count; ++i) plotPixel(column, row + i, colours[i]);
        }
}

void steerBrush(PainterState& state) {
    state.velocityX += state.positionX >= canvasWidth / 2.0 ? -pull : pull;
    state.velocityY += state.positionY >= canvasHeight / 2.0 ? -pull : pull;
}
