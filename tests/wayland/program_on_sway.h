// The program as a client of a headless sway, and the checks the Wayland
// tests share: reading its canvas back from the screen, learning a
// pattern's offsets by holding Enter, ending it with Esc.
#pragma once

#include "compositor.h"
#include "field_oracle.h"
#include "program_checks.h"
#include "program_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wsession {

// Members are torn down in reverse: the program goes before sway.
struct SwayProgram {
    Sway sway;
    Process program;
    SwayWindow window;
    int scale = 1;
};

// Starts sway and the program on it, and waits until the program's window
// shows its first stamp and has the keyboard. Fails the current test (fatal)
// if any of that does not happen within patience.
void startSwayProgram(SwayProgram& session, SwayOptions options = {});

// Starts another instance of the program on the same sway and returns its
// window once it is shown; a fatal failure otherwise.
void startAnotherProgram(SwayProgram& session, Process& program, SwayWindow& window);

// The canvas as the screen shows it, one picture pixel per canvas pixel: at
// scale N every N x N block must be one colour, else this records a failure
// naming the first block that is not and returns nullopt.
std::optional<Picture> canvasPicture(const SwayProgram& session, const SwayWindow& window);
std::optional<Picture> canvasPicture(const SwayProgram& session);

// One canvas pixel per scale x scale block of picture, or nullopt (and a
// failure naming the block) if a block is not one colour.
std::optional<Picture> blocksToPixels(const Picture& picture, int scale);

// The program in that window, for the shared checks (program_checks.h).
ProgramUnderTest underTest(SwayProgram& session, const SwayWindow& window, Process& program);
ProgramUnderTest underTest(SwayProgram& session);

// The shared checks on the session's own program and window.
std::optional<ColourOffsets> revealField(SwayProgram& session, unsigned code = keyEnter);
testing::AssertionResult noWholeFieldFor(SwayProgram& session, Milliseconds time);
std::optional<int> endWithEscape(SwayProgram& session, Milliseconds timeout = xsession::patience);

// Sway's focus on the window with that id; true once the tree shows it.
bool focusWindow(const SwayProgram& session, long id);

} // namespace wsession
