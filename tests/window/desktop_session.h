// Sessions on desktops set up before the program starts: a keymap, RandR
// monitors, another screen. The program reads such settings once, at start.
#pragma once

#include "program_session.h"

#include <string>
#include <vector>

namespace xsession {

using ClientCommand = std::vector<std::string>;

struct DesktopSetup {
    XServerOptions server{};
    std::vector<ClientCommand> before{}; // X clients run to their end before the program starts
    std::string screen{};                // ".1" to start the program, and look for its window, there
};

// Fails the current test (fatal) if the set-up or the program's window does
// not come up.
void startDesktopSession(ProgramSession& session, const DesktopSetup& setup);

// Holds the key with this X keycode until the window shows a whole field,
// releases it and returns the field's offsets; nullopt if no field showed
// within patience.
std::optional<ColourOffsets> fieldForKeycode(ProgramSession& session, unsigned keycode);

// A long hold of Space, by X keycode: every restart sends the brush back
// to the corner but keeps its speed, which steering adds to in every frame,
// so after a second of restarts the brush swings mostly far off the
// cleared canvas, which then stays dark for seconds but for a stamp at each
// crossing. A field shown soon after comes from Enter, not from the brush's
// own sweep. False (with the last picture saved) if the canvas did not go
// dark within patience.
bool sendTheBrushAway(ProgramSession& session, unsigned spaceKeycode);

// Holds the key with this X keycode until the window shows a whole field
// or the time is over, releases it and returns the field's offsets.
std::optional<ColourOffsets> fieldSoonForKeycode(ProgramSession& session, unsigned keycode, Milliseconds within);

// The colour the screen shows for a pixel value of window, through the
// window's colormap, as 0xRRGGBB; nullopt if the window cannot be asked.
// Pixel values read back are not enough where a colormap sits between
// them and the screen (DirectColor visuals).
std::optional<std::uint32_t> shownColour(Display* display, Window window, unsigned long pixel);

} // namespace xsession
