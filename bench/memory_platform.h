// A host that keeps the canvas in a plain array and reads keys from a
// script: the painter's own cost with nothing of a window around it.
#pragma once

#include "colour_field.h"

#include <array>
#include <cstdint>

namespace memory {

// Cells column by column, the order the painter plots in, so that the
// comparison with the window's canvas is about its marks and atomics only.
struct Host {
    std::array<std::uint32_t, canvasWidth * canvasHeight> cells{};
    std::array<bool, 128> keyHeld{};
};

Host& host();

inline std::uint32_t cell(int column, int row) { return host().cells[column * canvasHeight + row]; }

} // namespace memory
