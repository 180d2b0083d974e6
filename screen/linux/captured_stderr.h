// Standard error held back for a while: Xlib prints a refusing display's
// reason on it by itself, and the program's one line on failure should
// carry that reason instead of following it.
#pragma once

#include <cstdio>
#include <string>

struct CapturedStderr {
    int saved = -1;            // the real standard error, while captured
    std::FILE* held = nullptr; // what was written meanwhile
};

// Sends standard error to a scratch file. If that cannot be made, nothing
// is captured and everything goes on as before.
CapturedStderr captureStderr();

// Puts standard error back and returns what was written meanwhile.
std::string releaseStderr(CapturedStderr& captured);

// Where a line that ends the program goes: the real standard error, also
// while it is captured, since a fault can end the process in the middle of a
// capture (a display that dies while a connection is being opened).
int endingStderr();

// What a library printed, as a parenthesis on one line, to follow the
// program's own line; empty if it printed nothing.
std::string asParenthesis(const std::string& printed);
