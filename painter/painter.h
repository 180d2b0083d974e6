// The painter program: start-up, the frame loop and its two canvas-wide
// operations. The host's loop can run it frame by frame with startPainter
// and runFrame; runPainter is the whole program.
#pragma once

#include "painter_state.h"

#include <string_view>

inline constexpr std::string_view windowCaption = "Morvek Sablethorn \"Ombrelquazit\"";

inline constexpr int escScancode = 1;
inline constexpr int enterScancode = 28;
inline constexpr int spaceScancode = 57;

// Sets the caption, opens the window, seeds the random source and marks a
// restart as pending.
void startPainter(PainterState& state);

// One frame: pending restart, brush, then the Space, Enter and Esc checks.
// Returns false once Esc was held, after the frame has run to its end.
bool runFrame(PainterState& state);

// startPainter, frames until Esc, then endProgram(0).
[[noreturn]] void runPainter();

// Clears the canvas, sends the brush back to the corner (its velocity is
// kept) and draws new offsets and a new brush size.
void restartPattern(PainterState& state);

// Plots the colour field over the whole canvas, column by column.
void paintWholeField(ColourOffsets offsets);
