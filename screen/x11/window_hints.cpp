#include "window_hints.h"

#include <SDL2/SDL_hints.h>

#include <string>

namespace {

// Overriding, so that settings in the environment cannot bring back the
// behaviour these hints exist to avoid.
void setHint(const char* name, const char* value) { SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE); }

} // namespace

void setWindowHints() {
    // Only the real desktop driver: SDL would otherwise fall back to an
    // offscreen driver with no display and run forever with no window.
    setHint(SDL_HINT_VIDEODRIVER, "x11");
    // The native framebuffer sends only the given rectangles; the default
    // texture path re-sends the whole frame through OpenGL.
    setHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A windowed program must not switch a compositor off.
    setHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Ctrl-C and SIGTERM keep their usual meaning; SDL would turn them into
    // quit events that this program ignores.
    setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would take its displays from RandR outputs, all screens' at once,
    // and create the window on the first screen whatever DISPLAY names;
    // without RandR it uses the screen DISPLAY names, and the program
    // places the window on a monitor itself.
    setHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

void setWindowVisual(unsigned long visualId) {
    setHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visualId).c_str());
}
