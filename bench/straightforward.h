// The painter as it would be written plainly: every colour from the
// extended-precision formula and a mutex taken for every plot into a canvas
// with row-changed flags. It is the baseline the real painter is held to.
#pragma once

#include "painter_state.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

namespace straightforward {

struct Host {
    std::mutex lock;
    // Column by column, the order the painter plots in, so that this form
    // differs from the real one only in its colours and its lock.
    std::array<std::uint32_t, canvasWidth * canvasHeight> cells{};
    std::array<bool, canvasHeight> rowChanged{};
    std::array<bool, 128> keyHeld{};
    std::mt19937 generator;
};

void plot(Host& host, int column, int row, std::uint32_t packed);

inline std::uint32_t cell(Host& host, int column, int row) {
    const std::lock_guard guard(host.lock);
    return host.cells[column * canvasHeight + row];
}

void paintWholeField(Host& host, ColourOffsets offsets);

// Restart check, advance, stamp, steer, then the Space, Enter and Esc checks.
bool runFrame(Host& host, PainterState& state);

} // namespace straightforward
