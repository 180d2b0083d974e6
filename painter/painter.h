// The painter program: start-up, the frame loop and its two canvas-wide
// operations. The host's loop can run it frame by frame with startPainter
// and runFrame; runPainter is the whole program.
#pragma once

#include "brush.h"
#include "painter_state.h"
#include "platform.h"

#include <cstdint>
#include <string_view>

inline constexpr std::string_view windowCaption = "Morvek Sablethorn \"Ombrelquazit\"";

inline constexpr int escScancode = 1;
inline constexpr int enterScancode = 28;
inline constexpr int spaceScancode = 57;

// Sets the caption, opens the window, seeds the random source and marks a
// restart as pending.
void startPainter(PainterState& state);

// startPainter, frames until Esc, then endProgram(0).
[[noreturn]] void runPainter();

// Plots the colour field over the whole canvas, column by column.
void paintWholeField(ColourOffsets offsets);

// A held Enter's paint: left out while the canvas is known to hold the
// whole field, as it would change nothing on screen.
inline void paintFieldUnlessPainted(PaintedCells& painted, ColourOffsets offsets) {
    if (painted.wholeField) return;
    paintWholeField(offsets);
    painted.wholeField = true;
}

// The frame and the restart are inline, like the brush's steps: nothing
// then takes the state's address, and the swing's position and velocity
// stay in registers from one frame to the next.

// A random draw in [0, 1) scaled and rounded to the nearest integer, ties to
// even: the end values come up half as often as the others.
//
// A draw is k / 32768 with k below 2^15 and a scale is below 2^8, so the
// product is exact in double and extended precision adds nothing; the
// footprint's rounding serves, without the x87 control-word switches that
// a long double conversion costs: a held Space restarts in every frame.
inline std::int32_t drawScaled(int scale) { return static_cast<std::int32_t>(nearestWhole(randomUnit() * scale)); }

// Clears the canvas, sends the brush back to the corner (its velocity is
// kept) and draws new offsets and a new brush size.
[[gnu::always_inline]] inline void restartPattern(PainterState& state) {
    clearScreen();
    forgetPaintedCells(*state.painted);
    state.restartPending = 0;
    state.positionX = 0;
    state.positionY = 0;
    state.stamped = {};
    state.offsets.redOffset = drawScaled(255);
    state.offsets.greenOffset = drawScaled(255);
    state.offsets.blueValue = drawScaled(255);
    state.brushSize = drawScaled(5);
}

// One frame: pending restart, brush, then the Space, Enter and Esc checks.
// Returns false once Esc was held, after the frame has run to its end.
// Always inlined, so a benchmark's loop of frames keeps the state in
// registers as the program's own loop does.
[[gnu::always_inline]] inline bool runFrame(PainterState& state) {
    if (state.restartPending == 1) restartPattern(state);
    advanceBrush(state);
    stampBrush(state);
    steerBrush(state);
    if (isKeyHeld(spaceScancode)) state.restartPending = 1;
    if (isKeyHeld(enterScancode)) paintFieldUnlessPainted(*state.painted, copyOf(state.offsets));
    return !isKeyHeld(escScancode);
}

// The frames of runFrames' one call.
inline constexpr int framesPerCall = 1 << 16;

// Runs framesPerCall frames, or fewer when Esc ends them, and returns
// whether Esc did not. The program's frame loop calls it again and again: a
// WebAssembly engine first runs a function as quickly compiled code and
// swaps in its optimised code only at a later call, so a loop that never
// returned would run the quick code for ever.
bool runFrames(PainterState& state);
