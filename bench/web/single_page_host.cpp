// The single-thread build's frames for the web benchmark: the same harness
// as the threaded one (frame_rates.cpp), on the real single-thread screen,
// so that its frames take the page's turns and passes as the program's do.
// The harness never opens the screen, so it is opened here before main.
#include "platform.h"

#include "bench_keys.h"
#include "canvas_size.h"
#include "page_screen.h"
#include "painter.h"

#include <cstddef>

namespace {

const bool opened = [] {
    setWindowTitle(windowCaption);
    openScreen(canvasWidth, canvasHeight, 32);
    return true;
}();

} // namespace

// The page's turns sample the page's own key events into the held states,
// so a key the harness holds goes in as the page's press as well; on a page
// without the focus the sample drops it, and the harness says so.
void holdBenchKey(int scancode, bool held) {
    if (held)
        notePress(pageScreen.presses, scancode, false);
    else
        noteRelease(pageScreen.presses, scancode);
    pageScreen.keyHeld[static_cast<std::size_t>(scancode)].store(held ? keyDown : 0, std::memory_order_relaxed);
}
