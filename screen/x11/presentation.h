// Presentation: the window's surface, the staging rows it may need, and the
// pass that copies the canvas rows changed since the previous pass to the
// surface and sends them to the window system as bands.
//
// The canvas sits at the surface's top-left corner. A window manager may
// force the window to another size; SDL then hands out a new surface,
// which is taken whole: what lies outside the canvas is painted black, and
// a surface smaller than the canvas shows the part of it that fits.
#pragma once

#include "canvas.h"

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_video.h>

#include <array>
#include <cstdint>
#include <vector>

struct Presentation {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    // Canvas rows are copied straight into an XRGB8888 surface that holds
    // the whole canvas; other surfaces get them through staging (the whole
    // canvas, XRGB8888), converted and clipped.
    bool direct = false;
    std::vector<std::uint32_t> staging;
    bool wholeSurfacePending = false; // the next pass sends all of it, not only changed bands
};

// Takes the surface SDL gives the window now: after opening and after every
// size change, since either hands out a new one. False if there is none.
bool takeWindowSurface(Presentation& presentation, Canvas& canvas);
// The same for a given surface.
void takeSurface(Presentation& presentation, Canvas& canvas, SDL_Surface* surface);

// After an expose or a restore the window system has not kept our pixels:
// the next pass sends the whole surface.
void repaintWholeSurface(Presentation& presentation, Canvas& canvas);

// The surface areas a pass changed and must send.
struct SurfaceRects {
    std::array<SDL_Rect, std::tuple_size_v<decltype(RowBands::bands)>> rects{};
    int count = 0;
};

// The surface side of a pass, without the window system.
SurfaceRects copyChangedRows(Canvas& canvas, Presentation& presentation);

// A whole pass. Returns the number of areas sent: 0 when nothing changed,
// and then nothing reaches the window system.
int presentChangedRows(Canvas& canvas, Presentation& presentation);
