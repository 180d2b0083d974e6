#include "painter.h"

#include "brush.h"
#include "platform.h"

#include <array>
#include <cmath>

namespace {

// A random draw in [0, 1) scaled and rounded to the nearest integer, ties to
// even: the end values come up half as often as the others.
//
// A draw is k / 32768 with k below 2^15 and a scale is below 2^8, so the
// product is exact in double and extended precision adds nothing. Adding
// and taking away 2^52 rounds it in the default mode, ties to even, without
// the x87 control-word switches that a long double conversion costs: a held
// Space restarts in every frame.
std::int32_t drawScaled(int scale) {
    constexpr double roundingShift = 0x1p52;
    const double scaled = randomUnit() * scale;
    return static_cast<std::int32_t>((scaled + roundingShift) - roundingShift);
}

} // namespace

void startPainter(PainterState& state) {
    setWindowTitle(windowCaption);
    openScreen(canvasWidth, canvasHeight, 32);
    seedRandom();
    state.restartPending = 1;
}

bool runFrame(PainterState& state) {
    if (state.restartPending == 1) restartPattern(state);
    advanceBrush(state);
    stampBrush(state);
    steerBrush(state);
    if (isKeyHeld(spaceScancode)) state.restartPending = 1;
    if (isKeyHeld(enterScancode)) paintWholeField(state.offsets);
    return !isKeyHeld(escScancode);
}

void runPainter() {
    PainterState state;
    startPainter(state);
    while (runFrame(state)) {
    }
    endProgram(0);
}

void restartPattern(PainterState& state) {
    clearScreen();
    state.restartPending = 0;
    state.positionX = 0;
    state.positionY = 0;
    state.stamped = {};
    state.offsets.redOffset = drawScaled(255);
    state.offsets.greenOffset = drawScaled(255);
    state.offsets.blueValue = drawScaled(255);
    state.brushSize = drawScaled(5);
}

void paintWholeField(ColourOffsets offsets) {
    std::array<std::uint32_t, canvasHeight> colours{};
    for (int column = 0; column < canvasWidth; ++column) {
        fieldColumn(column, 0, offsets, colours);
        for (int row = 0; row < canvasHeight; ++row) plotPixel(column, row, colours[row]);
    }
}
