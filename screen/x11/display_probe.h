// The program's own first connection to the display, made before SDL's:
// SDL reports every refusal as "x11 not available", while a connection of
// our own tells the user what to act on (DISPLAY unset, no server there, a
// refused cookie, too few file descriptors), and lets the program choose
// the window's screen, place and visual before SDL creates it.
#pragma once

#include <string>

struct _XDisplay;

struct DisplayProbe {
    _XDisplay* connection = nullptr; // closed by closeProbe once SDL has its own
    std::string failure;             // why there is no connection, for the user
};

// Opens the display that DISPLAY names.
DisplayProbe probeDisplay();
void closeProbe(DisplayProbe& probe);

// If the process may open too few more file descriptors to reach the
// display and run: a sentence saying so, naming the limit; otherwise empty.
std::string descriptorShortage();
