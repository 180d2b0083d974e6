#include "painter.h"

#include "platform.h"

#include <array>
#include <utility>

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
    while (runFrames(state)) {
    }
    endProgram(0);
}

// Never inlined: inlined into its one caller, the loop would be one call
// that never returns again.
[[gnu::noinline]] bool runFrames(PainterState& state) {
    // A local that no call is given the address of stays in registers,
    // where the caller's state would be kept in memory.
    PainterState frames = std::move(state);
    bool going = true;
    for (int frame = 0; frame < framesPerCall && going; ++frame) going = runFrame(frames);
    state = std::move(frames);
    return going;
}

// Out of line, so that its loops do not crowd the frame loop's registers in
// the browser's build (inlined into runFrames, its one caller, they took a
// tenth off a free swing's frame there), and with everything it calls built
// in, the plot of each cell included, which the browser's build otherwise
// left a call per cell: the paint took twice as long.
[[gnu::noinline]] [[gnu::flatten]] void paintWholeField(ColourOffsets offsets) {
    std::array<std::uint32_t, canvasHeight> colours{};
    for (int column = 0; column < canvasWidth; ++column) {
        fieldColumn(column, 0, offsets, colours);
        // Unrolled, the loop's count and branch come once in eight plots:
        // 7 instructions a cell where there were 10.
#pragma GCC unroll 8
        for (int row = 0; row < canvasHeight; ++row) plotPixel(column, row, colours[row]);
    }
}
