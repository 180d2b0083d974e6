// The held-key states a backend's keyboard sample leaves for the painter,
// one for each PC set-1 scancode, written by the pass thread and read by
// the painter's.
//
// Esc's state also carries a pass's request for the canvas. The painter
// asks for Esc at the end of every frame, whatever else the frame does, so
// a painter that plots nothing (a brush far off the canvas, a field painted
// whole) still sees the request, in a load and a test its frame makes
// anyway: a check of its own in every frame cost the free swing a tenth of
// its time.
#pragma once

#include "canvas_offer.h"

#include <array>
#include <atomic>
#include <cstdint>

inline constexpr int setOneCodeCount = 128;
inline constexpr int askingScancode = 1; // Esc

inline constexpr std::uint8_t keyDown = 1;
inline constexpr std::uint8_t canvasAsked = 2; // in askingScancode's state only

struct HeldKeys;

// The keys the pass on this thread sampled last: where its requests for the
// canvas go.
inline thread_local HeldKeys* keysSampledHere = nullptr;

struct HeldKeys {
    std::array<std::atomic<std::uint8_t>, setOneCodeCount> states{};

    constexpr HeldKeys() = default;
    // Keys that die on the thread that sampled them are forgotten there.
    ~HeldKeys() {
        if (keysSampledHere == this) keysSampledHere = nullptr;
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
    HeldKeys(HeldKeys&&) = delete;
    HeldKeys& operator=(HeldKeys&&) = delete;

    std::atomic<std::uint8_t>& operator[](std::size_t code) { return states[code]; }
    const std::atomic<std::uint8_t>& operator[](std::size_t code) const { return states[code]; }
    constexpr std::size_t size() const { return states.size(); }
};

// askingScancode's state when it is not 0: hands the canvas over if a pass
// asked for it, and says whether the key is down. Out of line, so that the
// frame's query stays a load and a test.
bool readAskingKey(std::uint8_t state);

// Codes outside 0-127 read false.
inline bool readHeldKey(const HeldKeys& keys, int scancode) {
    if (scancode < 0 || scancode >= setOneCodeCount) return false;
    const std::uint8_t state = keys[static_cast<std::size_t>(scancode)].load(std::memory_order_relaxed);
    if (state == 0) return false;
    if (scancode != askingScancode) return true;
    return readAskingKey(state);
}
