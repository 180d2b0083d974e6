// The window, canvas and keyboard in a web page.
//
// In the build with threads the painter runs on a worker thread (the
// program's main is proxied to one), since its frame loop never yields and
// the page's main thread must stay free for the page. Only the main thread
// can touch the document, so opening and closing the "window" are calls the
// painter's thread makes there and waits for (screen_page.js); the passes
// run there on a timer (page_threads.cpp). In the single-thread build the
// painter runs on the page's thread itself, and the loop gives it back to
// the page at every pass (page_single.cpp); the same calls are then plain
// ones.
#include "page_screen.h"
#include "platform.h"

#include <cstdlib>

// Defined in screen_page.js; each runs on the page's main thread while the
// calling thread waits.
extern "C" {
// Shows the caption, blackens the canvas and starts the passes; non-zero if
// the page could not, having said why.
int openPage(const char* title);
// Stops the passes and takes the canvas off the page.
void closePage();
// Puts the line for a screen that cannot be opened on the page.
void failPage(const char* cause);
}

PageScreen pageScreen;

namespace {

bool opened = false;

[[noreturn]] void failToOpen(const char* cause) {
    failPage(cause);
    std::exit(1);
}

} // namespace

void setWindowTitle(std::string_view text) { storeCaption(pageScreen.title, text); }

void openScreen(int width, int height, int bitsPerPixel) {
    if (width != canvasWidth || height != canvasHeight || bitsPerPixel != 32)
        failToOpen("only a 640 x 480 canvas of 32 bits is supported");
    if (opened) return;
    if (openPage(pageScreen.title.data()) != 0) std::exit(1);
    opened = true;
}

void clearScreen() { clearCanvas(pageScreen.canvas); }

void plotPixel(int column, int row, std::uint32_t packed) { plotCell(pageScreen.canvas, column, row, packed); }

void endProgram(int status) {
    if (opened) closePage();
    // The runtime ends, and the page hears the status (page.js).
    std::exit(status);
}
