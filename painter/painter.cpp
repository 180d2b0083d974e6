/*
 * Carries one state from start-up through the frame loop, and paints whole fields through a column
 * buffer.
 */
#include "painter.h"

#include "platform.h"

#include <array>

void startPainter(PainterState& state) {
    setWindowTitle(windowCaption);
    openScreen(canvasWidth, canvasHeight, 32);
    seedRandom();
    // The first frame then draws the offsets and brush size, so seeding must come before it.
    state.restartPending = 1;
}

void runPainter() {
    PainterState state;
    startPainter(state);
    while (runFrame(state)) {
    }
    endProgram(0);
}

void paintWholeField(ColourOffsets offsets) {
    std::array<std::uint32_t, canvasHeight> colours{};
    for (int column = 0; column < canvasWidth; ++column) {
        // Refills all canvasHeight entries, so one buffer serves every column.
        fieldColumn(column, 0, offsets, colours);
        for (int row = 0; row < canvasHeight; ++row) plotPixel(column, row, colours[row]);
    }
}
