// The painter's host for the web benchmark: the screen's shared canvas,
// plotted and cleared as every backend does, with no window and no passes,
// and the keys read as the backends read them, none held unless a figure
// holds some. The same
// source runs natively and in a browser's worker, so the two differ only by
// their compilers and machines.
#include "bench_keys.h"
#include "canvas.h"
#include "held_keys.h"
#include "platform.h"
#include "running_clock.h"

#include <chrono>
#include <cstdlib>

namespace {

Canvas canvas;
HeldKeys keys;

} // namespace

void setWindowTitle(std::string_view) {}

void openScreen(int, int, int) {}

void clearScreen() { clearCanvas(canvas); }

void plotPixel(int column, int row, std::uint32_t packed) { plotCell(canvas, column, row, packed); }

bool isKeyHeld(int scancode) { return readHeldKey(keys, scancode); }

void holdBenchKey(int scancode, bool held) {
    keys[static_cast<std::size_t>(scancode)].store(held ? keyDown : 0, std::memory_order_relaxed);
}

void endProgram(int status) { std::exit(status); }

double runningSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
