// A scripted, recording stand-in for the host: the painter's tests link it
// instead of the SDL screen.
#pragma once

#include "colour_field.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct Platform {
    // Every call but plotPixel, in order, by name and arguments.
    std::vector<std::string> calls;
    bool recordCalls = true;
    std::string title;
    std::vector<std::uint32_t> canvas = std::vector<std::uint32_t>(canvasWidth * canvasHeight, 0xDEADBEEF);
    std::vector<int> plotColumns; // column and row of every plot, on or off the canvas
    std::vector<int> plotRows;
    bool recordPlots = true; // off for long runs
    long plotCount = 0;
    std::set<int> heldKeys;
    std::vector<double> draws; // what randomUnit returns, in order
    std::size_t nextDraw = 0;
    int randomCalls = 0;
};

// The fake's state; reset() before each test.
Platform& platform();
void reset();

std::uint32_t cell(int column, int row);

// Thrown by the fake endProgram so a test can see the end of runPainter.
struct ProgramEnded {
    int status;
};

} // namespace fake
