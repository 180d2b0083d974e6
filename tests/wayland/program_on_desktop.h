// The program as a client of a headless GNOME shell or KWin: started, its
// window found and its canvas read back, for the shared checks.
#pragma once

#include "desktop.h"
#include "program_checks.h"

#include <optional>
#include <utility>

namespace wsession {

// Members are torn down in reverse: the program goes before the desktop.
struct DesktopProgram {
    Desktop desktop;
    Process program;
    DesktopWindow window; // as the desktop lists it
    Placement canvas;     // on the screen, in the desktop's units
    // At a fractional scale: the canvas's corner, in screen pixels, in a
    // picture of it with a margin around it.
    std::pair<int, int> cornerInPicture;
};

// Starts the desktop and the program on it, and waits until its window is
// listed with the keyboard and shows its first stamp. Fails the current
// test (fatal) if any of that does not happen within patience.
void startDesktopProgram(DesktopProgram& session, DesktopOptions options);

// The canvas, one picture pixel per canvas pixel, from a picture at the
// output's resolution (canvasFromBlocks); nullopt with a failure if the
// picture cannot be taken or a block is not one colour.
std::optional<Picture> canvasPicture(DesktopProgram& session);

// The caption bar's height as each desktop draws it: libdecor's on GNOME,
// KWin's own frame.
int captionBarHeight(DesktopKind kind);

ProgramUnderTest underTest(DesktopProgram& session);

} // namespace wsession
