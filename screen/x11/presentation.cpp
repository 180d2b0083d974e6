#include "presentation.h"

#include <SDL2/SDL_pixels.h>

#include <array>

int presentChangedRows(Canvas& canvas, SDL_Window* window, SDL_Surface* surface, std::uint32_t* staging) {
    if (surface == nullptr) return 0;
    const bool native = surface->format->format == SDL_PIXELFORMAT_RGB888;
    std::uint32_t* target = native ? static_cast<std::uint32_t*>(surface->pixels) : staging;
    const int pitchPixels = native ? surface->pitch / 4 : canvasWidth;
    // The canvas lock is held only while copying; the window system is
    // talked to after it is released.
    const RowBands changed = takeChangedRows(canvas, target, pitchPixels);
    if (changed.count == 0) return 0;

    std::array<SDL_Rect, std::tuple_size_v<decltype(changed.bands)>> rects;
    for (int i = 0; i < changed.count; ++i) {
        const RowBand band = changed.bands[i];
        rects[i] = {0, band.firstRow, canvasWidth, band.rowCount};
        if (!native)
            SDL_ConvertPixels(canvasWidth, band.rowCount, SDL_PIXELFORMAT_RGB888,
                              staging + static_cast<std::ptrdiff_t>(band.firstRow) * canvasWidth, canvasWidth * 4,
                              surface->format->format,
                              static_cast<std::uint8_t*>(surface->pixels) + band.firstRow * surface->pitch,
                              surface->pitch);
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), changed.count);
    return changed.count;
}
