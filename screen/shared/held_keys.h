// The held-key states a backend's keyboard sample leaves for the painter,
// one for each PC set-1 scancode, written by the pass thread and read by
// the painter's.
#pragma once

#include <array>
#include <atomic>

inline constexpr int setOneCodeCount = 128;

using HeldKeys = std::array<std::atomic<bool>, setOneCodeCount>;

// Codes outside 0-127 read false.
inline bool readHeldKey(const HeldKeys& keys, int scancode) {
    if (scancode < 0 || scancode >= setOneCodeCount) return false;
    return keys[static_cast<std::size_t>(scancode)].load(std::memory_order_relaxed);
}
