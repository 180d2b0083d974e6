// What the page's main thread calls: the pass, every 10 ms, and the key
// events it notes in between (screen_page.js).
#include "page_keys.h"
#include "page_screen.h"

#include <emscripten/emscripten.h>

#include <cstddef>

namespace {

// A cell holds 0x00RRGGBB; the page's canvas takes the bytes red, green,
// blue, alpha, which a little-endian word holds as 0xAABBGGRR.
std::uint32_t pagePixel(std::uint32_t cell) {
    return 0xFF000000u | (cell & 0xFFu) << 16 | (cell & 0xFF00u) | (cell >> 16 & 0xFFu);
}

} // namespace

extern "C" {

// Samples the keys: none reads as held unless the page is active.
EMSCRIPTEN_KEEPALIVE void samplePageKeys(int pageActive) {
    sampleKeys(pageScreen.presses, pageActive != 0, pageScreen.keyHeld);
}

// Takes the rows changed since the last pass into the page's pixels and
// returns how many bands of rows they make (pageBands).
EMSCRIPTEN_KEEPALIVE int takePageRows() {
    PageScreen& screen = pageScreen;
    screen.bands = takeChangedRows(screen.canvas, screen.pixels.data(), canvasWidth);
    for (int band = 0; band < screen.bands.count; ++band) {
        const RowBand rows = screen.bands.bands[band];
        const auto first = static_cast<std::size_t>(rows.firstRow) * canvasWidth;
        const auto end = first + static_cast<std::size_t>(rows.rowCount) * canvasWidth;
        for (std::size_t pixel = first; pixel < end; ++pixel) screen.pixels[pixel] = pagePixel(screen.pixels[pixel]);
    }
    return screen.bands.count;
}

// The whole pass as the threaded page's timer runs it: the keys, then the
// rows. (The single-thread build takes the rows before the page's turn and
// samples the keys after it.)
EMSCRIPTEN_KEEPALIVE int runPagePass(int pageActive) {
    samplePageKeys(pageActive);
    return takePageRows();
}

// The bands of the last pass: first row and row count, two 32-bit words each.
EMSCRIPTEN_KEEPALIVE const RowBand* pageBands() { return pageScreen.bands.bands.data(); }

EMSCRIPTEN_KEEPALIVE const std::uint32_t* pagePixels() { return pageScreen.pixels.data(); }

// A key event's code (its physical key); repeated says the event is an
// autorepeat.
EMSCRIPTEN_KEEPALIVE void notePageKeyDown(const char* code, int repeated) {
    notePress(pageScreen.presses, setOneCodeOfKeyCode(code), repeated != 0);
}

EMSCRIPTEN_KEEPALIVE void notePageKeyUp(const char* code) {
    noteRelease(pageScreen.presses, setOneCodeOfKeyCode(code));
}

// The page gained or lost the focus, or was hidden or shown again.
EMSCRIPTEN_KEEPALIVE void notePageActivationChange() { noteActivationChange(pageScreen.presses); }
}
