/*
 * Stands in for the platform functions with versions that work in memory, logging calls and plots
 * and taking keys and random draws from values a test sets beforehand. Everything lives in one
 * Platform object, so a test resets it before setting its inputs.
 */
#include "fake_platform.h"

#include "platform.h"

#include <algorithm>

namespace fake {

Platform& platform() {
    static Platform state;
    return state;
}

// Assigns over the same object, so references from platform() stay valid but see fresh values.
void reset() { platform() = Platform{}; }

namespace {

// Column by column, as the real canvas keeps its cells.
std::size_t cellIndex(int column, int row) { return static_cast<std::size_t>(column) * canvasHeight + row; }

} // namespace

std::uint32_t cell(int column, int row) { return platform().canvas[cellIndex(column, row)]; }

} // namespace fake

namespace {

using fake::platform;

void record(std::string call) {
    if (platform().recordCalls) platform().calls.push_back(std::move(call));
}

} // namespace

void setWindowTitle(std::string_view text) {
    record("setWindowTitle");
    platform().title = std::string(text.substr(0, 127));
}

void openScreen(int width, int height, int bitsPerPixel) {
    record("openScreen " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bitsPerPixel));
    std::fill(platform().canvas.begin(), platform().canvas.end(), 0);
}

void clearScreen() {
    record("clearScreen");
    std::fill(platform().canvas.begin(), platform().canvas.end(), 0);
}

void plotPixel(int column, int row, std::uint32_t packed) {
    auto& p = platform();
    // Counted and logged before the canvas check, so a test can see plots that miss the canvas.
    ++p.plotCount;
    if (p.recordPlots) {
        p.plotColumns.push_back(column);
        p.plotRows.push_back(row);
    }
    if (isOnCanvas(column, row)) p.canvas[fake::cellIndex(column, row)] = packed;
}

bool isKeyHeld(int scancode) {
    record("isKeyHeld " + std::to_string(scancode));
    return platform().heldKeys.contains(scancode);
}

void endProgram(int status) {
    record("endProgram " + std::to_string(status));
    // Throwing keeps the caller from running on; the call is logged first.
    throw fake::ProgramEnded{status};
}

double randomUnit() {
    auto& p = platform();
    ++p.randomCalls;
    record("randomUnit");
    // Draws are used in order, then 0.0 is returned for good.
    return p.nextDraw < p.draws.size() ? p.draws[p.nextDraw++] : 0.0;
}

void seedRandom() { record("seedRandom"); }
