/*
 * Both the brush stamp and the whole-field paint go cell by cell through plot, which takes the
 * host's mutex, writes the colour and marks the row. Clears and key reads take the same mutex for
 * themselves. It is not recursive, so a caller must not already hold it.
 */
#include "straightforward.h"

#include "colour_field.h"

#include <cmath>

namespace straightforward {

namespace {

constexpr int escCode = 1;
constexpr int enterCode = 28;
constexpr int spaceCode = 57;

bool keyHeld(Host& host, int code) {
    const std::lock_guard guard(host.lock);
    return host.keyHeld[code];
}

void clear(Host& host) {
    const std::lock_guard guard(host.lock);
    host.cells.fill(0);
    host.rowChanged.fill(true);
}

// The unit is at most 32767 / 32768, so a scale of 5 gives up to about 4.9998, which rounds to 5:
// both 0 and scale can come out.
std::int32_t drawScaled(Host& host, int scale) {
    const double unit = static_cast<double>(host.generator() >> 17) / 32768.0;
    return static_cast<std::int32_t>(std::rint(static_cast<long double>(unit) * scale));
}

// Velocity is kept, so the brush leaves the corner at the speed it had. The braces draw the three
// offsets left to right, before the size.
void restart(Host& host, PainterState& state) {
    clear(host);
    state.restartPending = 0;
    state.positionX = 0;
    state.positionY = 0;
    state.offsets = {drawScaled(host, 255), drawScaled(host, 255), drawScaled(host, 255)};
    state.brushSize = drawScaled(host, 5);
}

// Each edge is rounded by itself, halves to even: position 300.25 with size 5 covers columns 300
// to 305, but 0.5 with size 1 covers 0 to 2. Cells off the canvas are dropped by plot.
void stamp(Host& host, const PainterState& state) {
    const auto firstColumn = static_cast<long long>(std::rint(static_cast<long double>(state.positionX)));
    const auto lastColumn =
        static_cast<long long>(std::rint(static_cast<long double>(state.positionX) + state.brushSize));
    const auto firstRow = static_cast<long long>(std::rint(static_cast<long double>(state.positionY)));
    const auto lastRow = static_cast<long long>(std::rint(static_cast<long double>(state.positionY) + state.brushSize));
    for (long long column = firstColumn; column <= lastColumn; ++column)
        for (long long row = firstRow; row <= lastRow; ++row)
            plot(host, static_cast<int>(column), static_cast<int>(row),
                 fieldColourByFormula(static_cast<int>(column), static_cast<int>(row), state.offsets));
}

void steer(PainterState& state) {
    state.velocityX += state.positionX >= 320 ? -0.001 : 0.001;
    state.velocityY += state.positionY >= 240 ? -0.001 : 0.001;
}

} // namespace

void plot(Host& host, int column, int row, std::uint32_t packed) {
    const std::lock_guard guard(host.lock);
    if (!isOnCanvas(column, row)) return;
    host.cells[column * canvasHeight + row] = packed;
    host.rowChanged[row] = true;
}

void paintWholeField(Host& host, ColourOffsets offsets) {
    for (int column = 0; column < canvasWidth; ++column)
        for (int row = 0; row < canvasHeight; ++row)
            plot(host, column, row, fieldColourByFormula(column, row, offsets));
}

// Space only sets the flag, so Enter held with it still paints with the old offsets before the
// next frame restarts.
bool runFrame(Host& host, PainterState& state) {
    if (state.restartPending == 1) restart(host, state);
    state.positionX += state.velocityX;
    state.positionY += state.velocityY;
    stamp(host, state);
    steer(state);
    if (keyHeld(host, spaceCode)) state.restartPending = 1;
    if (keyHeld(host, enterCode)) paintWholeField(host, state.offsets);
    return !keyHeld(host, escCode);
}

} // namespace straightforward
