/*
 * Moves changed canvas rows to the window's surface and tells SDL which rectangles to send. Taking
 * a surface comes first: it decides whether rows are copied straight into the surface or pass
 * through staging and a pixel conversion, and it marks everything for repainting. Each
 * presentation then takes the changed bands, clips them to the surface and sends them.
 */
#include "presentation.h"

#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_surface.h>

#include <algorithm>

bool takeWindowSurface(Presentation& presentation, Canvas& canvas) {
    SDL_Surface* surface = SDL_GetWindowSurface(presentation.window);
    if (surface == nullptr) return false;
    takeSurface(presentation, canvas, surface);
    return true;
}

void takeSurface(Presentation& presentation, Canvas& canvas, SDL_Surface* surface) {
    presentation.surface = surface;
    // Rows are copied at full canvas width, so a surface smaller than the canvas must go through
    // staging even when its pixel format matches.
    presentation.direct =
        surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->w >= canvasWidth && surface->h >= canvasHeight;
    if (!presentation.direct) presentation.staging.resize(static_cast<std::size_t>(canvasWidth) * canvasHeight);
    // A new surface holds whatever SDL left in it; outside the canvas the
    // window would show it, or older pixels of the window system's.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    repaintWholeSurface(presentation, canvas);
}

void repaintWholeSurface(Presentation& presentation, Canvas& canvas) {
    // Marking the rows alone would resend only the canvas; this flag also gets the area outside it
    // sent.
    presentation.wholeSurfacePending = true;
    markAllRowsChanged(canvas);
}

SurfaceRects copyChangedRows(Canvas& canvas, Presentation& presentation) {
    SurfaceRects result;
    SDL_Surface* surface = presentation.surface;
    if (surface == nullptr) return result;
    std::uint32_t* target =
        presentation.direct ? static_cast<std::uint32_t*>(surface->pixels) : presentation.staging.data();
    // The pitch is in bytes and a cell takes four; it can exceed the width, so rows are stepped by
    // it.
    const int pitchPixels = presentation.direct ? surface->pitch / 4 : canvasWidth;
    // The canvas lock is held only while copying out of the canvas; the
    // conversion and the window system come after it is released.
    const RowBands changed = takeChangedRows(canvas, target, pitchPixels);
    const int width = std::min(surface->w, canvasWidth);
    for (int i = 0; i < changed.count; ++i) {
        const RowBand band = changed.bands[i];
        // With a surface 400 rows high, a band of 20 rows from row 390 is cut to 10, and one
        // starting at row 410 comes out negative and is skipped.
        const int rows = std::min(band.firstRow + band.rowCount, surface->h) - band.firstRow;
        if (rows <= 0) continue;
        if (!presentation.direct)
            SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGB888,
                              target + static_cast<std::ptrdiff_t>(band.firstRow) * canvasWidth, canvasWidth * 4,
                              surface->format->format,
                              static_cast<std::uint8_t*>(surface->pixels) +
                                  static_cast<std::ptrdiff_t>(band.firstRow) * surface->pitch,
                              surface->pitch);
        result.rects[result.count++] = {0, band.firstRow, width, rows};
    }
    // One rectangle for the whole surface replaces the bands, since it covers them and the black
    // margin. It is sent even if no band was left after clipping.
    if (presentation.wholeSurfacePending) {
        presentation.wholeSurfacePending = false;
        result.rects[0] = {0, 0, surface->w, surface->h};
        result.count = 1;
    }
    return result;
}

int presentChangedRows(Canvas& canvas, Presentation& presentation) {
    const SurfaceRects changed = copyChangedRows(canvas, presentation);
    if (changed.count > 0) SDL_UpdateWindowSurfaceRects(presentation.window, changed.rects.data(), changed.count);
    return changed.count;
}
