// The single-thread build's frames for the web benchmark: the same harness
// as the threaded one (frame_rates.cpp), on the real single-thread screen,
// so that its frames take the page's turns and passes as the program's do.
// The harness never opens the screen, so it is opened here before main.
#include "platform.h"

#include "canvas_size.h"
#include "painter.h"

namespace {

const bool opened = [] {
    setWindowTitle(windowCaption);
    openScreen(canvasWidth, canvasHeight, 32);
    return true;
}();

} // namespace
