// The baseline the frame figures are held to: the same program written as
// one tight loop over plain memory. Its canvas is a plain array with plain
// row marks, and one bit per cell plotted since the last clear lets a stamp
// leave out the cells known to hold their colour and a paint leave out a
// field already painted. No atomics, no platform calls: nothing another
// thread could see, so it shows what the work costs with nothing around it.
#pragma once

#include "canvas_size.h"
#include "colour_field.h"

#include <array>
#include <cstdint>

namespace bitrecord {

inline constexpr int wordsPerColumn = (canvasHeight + 63) / 64;

struct Canvas {
    std::array<std::uint32_t, canvasWidth * canvasHeight> cells{}; // column by column
    std::array<std::uint8_t, canvasHeight> rowChanged{};
    std::array<std::uint64_t, canvasWidth * wordsPerColumn + 1> plotted{};
    bool wholeField = false;
    // The box of the cells plotted since the last clear.
    int firstColumn = canvasWidth;
    int lastColumn = -1;
    int firstRow = canvasHeight;
    int lastRow = -1;
};

// The frame's state, a local of the loop that runs it.
struct Frame {
    double positionX = 0;
    double positionY = 0;
    double velocityX = 0;
    double velocityY = 0;
    bool restartPending = false;
    ColourOffsets offsets;
    int brushSize = 0;
    std::uint64_t generator = 1;
};

// Keys held in every frame of a run.
struct Keys {
    bool space = false;
    bool enter = false;
};

// Runs frames from frame, with the keys held throughout: a free swing
// without keys, a restart in every frame with Space. Returns the state
// after the last one.
Frame runFrames(Canvas& canvas, Frame frame, long frames, Keys keys);

void clear(Canvas& canvas);

// The whole field, left out if the canvas holds it already.
void paint(Canvas& canvas, ColourOffsets offsets);

inline std::uint32_t cell(const Canvas& canvas, int column, int row) {
    return canvas.cells[static_cast<std::size_t>(column) * canvasHeight + row];
}

} // namespace bitrecord
