// One presentation: the canvas rows changed since the previous one, copied
// to the window's surface and sent to the window system as bands.
#pragma once

#include "canvas.h"

#include <SDL2/SDL_video.h>

#include <cstdint>

// staging holds canvasWidth * canvasHeight cells; it is used only when the
// surface is not in XRGB8888, to convert from. Returns the number of bands
// sent: 0 when nothing changed, and then nothing reaches the window system.
int presentChangedRows(Canvas& canvas, SDL_Window* window, SDL_Surface* surface, std::uint32_t* staging);
