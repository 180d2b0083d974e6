// PC set-1 scancodes (the codes the painter asks about) mapped to SDL's
// scancodes. The keypad's Enter key counts as Enter.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <array>

inline constexpr int setOneCodeCount = 128;

struct SetOneKey {
    SDL_Scancode main = SDL_SCANCODE_UNKNOWN;
    SDL_Scancode alias = SDL_SCANCODE_UNKNOWN; // a second key that reads as the same code
};

// Codes with no key on a standard keyboard map to SDL_SCANCODE_UNKNOWN.
const std::array<SetOneKey, setOneCodeCount>& setOneKeys();
