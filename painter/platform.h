// The operations the painter needs from its host: a window with a 32-bit
// canvas and keyboard state, a random source and a clock.
//
// They are plain free functions chosen at link time: the Linux program links
// screen/linux/ (which opens a Wayland or an X11 window at start), the
// Windows and web programs their own backends, the tests a scripted fake.
// None of them reports a failure to the painter.
#pragma once

#include <cstdint>
#include <string_view>

// Stores the caption of the window; at most 127 characters of it are kept.
// Called once, before openScreen.
void setWindowTitle(std::string_view text);

// Opens the window and its black canvas of width x height cells and returns
// once the window exists. From then on the host presents changed rows,
// samples the keyboard and handles window events on its own, every 10 ms.
void openScreen(int width, int height, int bitsPerPixel);

// Sets every cell to 0 and marks every row changed.
void clearScreen();

// Stores all 32 bits of packed at (column, row) and marks the row changed;
// positions outside the canvas are ignored. Only the low 24 bits are shown.
void plotPixel(int column, int row, std::uint32_t packed);

// Whether the key with this PC set-1 scancode was down at the last keyboard
// sample. Codes outside 0-127 read false.
bool isKeyHeld(int scancode);

// Closes the window and ends the process with status.
[[noreturn]] void endProgram(int status);

// The next 15-bit draw k of the generator, as k / 32768.
double randomUnit();

// Seeds the generator from the running clock's whole seconds, then discards
// one draw.
void seedRandom();
