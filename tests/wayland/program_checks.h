// The checks the Wayland tests share, whatever the compositor: learning a
// pattern's offsets by holding Enter, watching that no whole field shows,
// clearing with Space, ending with Esc. Each compositor's layer says how to
// read the canvas back and how to press a key.
#pragma once

#include "field_oracle.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace wsession {

using xsession::Milliseconds;
using xsession::Picture;
using xsession::Process;

// Linux input codes of the keys the program reads.
inline constexpr unsigned keyEsc = 1, keyEnter = 28, keySpace = 57, keyKeypadEnter = 96;

// The program on some compositor, as the checks see it.
struct ProgramUnderTest {
    // The canvas as the screen shows it, one picture pixel per canvas pixel;
    // nullopt, with a failure recorded, if it cannot be read.
    std::function<std::optional<Picture>()> canvas;
    // Presses or releases a key by Linux input code, once the compositor has it.
    std::function<void(unsigned code, bool down)> key;
    Process& program;
};

// The canvas of width x height pixels from a picture of it at the screen's
// resolution, each canvas pixel the block of screen pixels whose centres
// fall in it (nearest-neighbour: at scale 2 exact 2 x 2 blocks, at 1.5
// blocks one and two pixels wide by turns). nullopt, with a failure naming
// the first block that is not one colour, if one is not.
std::optional<Picture> canvasFromBlocks(const Picture& screen, int width, int height);
// The same without a failure: fault says which block is not one colour.
std::optional<Picture> blocksOf(const Picture& screen, int width, int height, std::string& fault);

// One stamp of the largest brush covers 6 x 6 pixels; a halfway position
// can add a row and a column.
inline constexpr long stampPixels = 7L * 7L;

// Holds the key until the canvas shows a complete field, releases it and
// returns the field's offsets; on timeout records a failure (with the last
// picture saved) and returns nullopt.
std::optional<ColourOffsets> revealField(const ProgramUnderTest& program, unsigned code);

// Watches the canvas for the time given while nothing should change it
// into a whole field, and passes if none showed.
testing::AssertionResult noWholeFieldFor(const ProgramUnderTest& program, Milliseconds time);

// The first canvas with at most mostLit pixels lit, or nullopt (and a
// failure) if none comes within patience.
std::optional<Picture> firstCanvasWithAtMostLit(const ProgramUnderTest& program, long mostLit);

// A second of Space restarts every frame and builds up the brush's speed
// until it swings far beyond the canvas: the canvas then stays nearly black,
// and only Enter can show the whole field within a second. Fatal if Space
// did not clear the canvas.
void sendBrushAway(const ProgramUnderTest& program);

// Held, the key shows the whole field for the pattern's offsets, and it
// stays once the key is up: the brush goes on stamping the same colours.
void checkHeldKeyShowsTheWholeFieldWhichStays(const ProgramUnderTest& program, unsigned code);

// Space held clears the field shown (a picture can mix two passes, so up to
// four stamps may show), and the next field has new colours.
void checkSpaceClearsAndStartsANewPattern(const ProgramUnderTest& program);

// Holds Esc until the program ends (or timeout) and returns its status.
std::optional<int> endWithEscape(const ProgramUnderTest& program, Milliseconds timeout = xsession::patience);

// "R, G, B" of the offsets, for messages.
std::string offsetsText(ColourOffsets offsets);

} // namespace wsession
