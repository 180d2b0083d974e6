// One program instance on a private X server, and the checks the window
// tests share: comparing pictures with saved artefacts on failure, and
// learning a pattern's offsets by holding Enter.
#pragma once

#include "field_oracle.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

namespace xsession {

// The program the window tests start: the one this build made, unless
// OMBRELQUAZIT_WINDOW_PROGRAM names another command, such as a wrapper that
// runs the Windows build under Wine.
std::string programPath();

// Members are torn down in reverse: the program is killed before the
// connection closes and the server goes.
struct ProgramSession {
    XServer server;
    Connection x;
    Process program;
    Window window = 0;
    ScreenChannels channels; // what the server's screen keeps of a colour
};

// Starts a server, the program on it, and waits for its window to be
// shown. Fails the current test (fatal) if any of that does not happen
// within patience. OMBRELQUAZIT_WINDOW_MANAGER=openbox in the environment
// runs every session under openbox.
void startProgramSession(ProgramSession& session, XServerOptions options = {});

// Passes when actual equals expected; otherwise names the first bad pixel
// and saves both pictures under the build tree, under the current test's name.
testing::AssertionResult picturesMatch(const Picture& actual, const Picture& expected, const std::string& what);

// Polls the window until it shows a picture, or fails the test.
Picture currentPicture(ProgramSession& session);

// True if every picture the window shows over the time passes check.
template <typename Check>
bool everyPicture(ProgramSession& session, Milliseconds time, Check check) {
    for (const Deadline deadline = deadlineIn(time); !expired(deadline);) {
        if (!check(currentPicture(session))) return false;
        std::this_thread::sleep_for(Milliseconds(10));
    }
    return true;
}

// Holds enterKey until the window shows a complete field (as the session's
// screen shows it), releases it and returns the field's offsets; on timeout records a failure (with the last
// picture saved) and returns nullopt.
std::optional<ColourOffsets> revealField(ProgramSession& session, unsigned long enterKey = XK_Return);

// Makes the program's window the active one again, as a user would: with
// a window manager, by asking it (as a taskbar does), since a window
// manager's clients take activation from it alone; without one, by setting
// the input focus. False if the window has not got the focus in time.
bool giveProgramFocus(ProgramSession& session);

// Holds Esc until the program ends (or timeout) and returns its status.
std::optional<int> endWithEscape(ProgramSession& session, Milliseconds timeout = patience);

} // namespace xsession
