/*
 * Implements the platform calls by counting or by answering from the one shared Host, drawing
 * nothing.
 */
#include "counting_host.h"

#include "colour_field.h"
#include "platform.h"

namespace counting {

Host& host() {
    static Host instance;
    return instance;
}

} // namespace counting

using counting::host;

void setWindowTitle(std::string_view) {}
void openScreen(int, int, int) {}
void clearScreen() { ++host().clears; }

void plotPixel(int column, int row, std::uint32_t) {
    ++host().plots;
    if (!isOnCanvas(column, row)) ++host().plotsOffCanvas;
}

bool isKeyHeld(int scancode) { return host().heldKeys.contains(scancode); }
// Throwing keeps the call from returning while the test process lives on with the status.
void endProgram(int status) { throw counting::ProgramEnded{status}; }
double randomUnit() { return host().draw; }
void seedRandom() {}
