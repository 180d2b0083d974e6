/*
 * One function-local static holds the canvas and keys that the platform calls read and write; the
 * window calls do nothing.
 */
#include "memory_platform.h"

#include "platform.h"

#include <cstdlib>
#include <random>

namespace memory {

Host& host() {
    static Host state;
    return state;
}

} // namespace memory

namespace {

std::mt19937 generator;

} // namespace

void setWindowTitle(std::string_view) {}

void openScreen(int, int, int) {}

void clearScreen() { memory::host().cells.fill(0); }

void plotPixel(int column, int row, std::uint32_t packed) {
    // Without this check, row canvasHeight of column 0 would land on row 0 of column 1.
    if (!isOnCanvas(column, row)) return;
    memory::host().cells[column * canvasHeight + row] = packed;
}

bool isKeyHeld(int scancode) {
    if (scancode < 0 || scancode >= 128) return false;
    return memory::host().keyHeld[scancode];
}

void endProgram(int status) { std::exit(status); }

// The shift keeps 15 of 32 bits, so results run from 0 to 32767 / 32768 and never reach 1.
double randomUnit() { return static_cast<double>(generator() >> 17) / 32768.0; }

void seedRandom() { generator.seed(1); }
