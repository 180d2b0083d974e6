// Where the window goes: centred on the primary monitor. One X screen can
// span several monitors, and centring on the whole screen would put the
// window across a monitor edge. SDL does not see the monitors the X server
// lists (it knows only RandR outputs), so the program places the window itself.
#pragma once

#include <span>

struct _XDisplay;

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Monitor {
    Area area;
    bool primary = false;
};

struct WindowPlace {
    int x = 0, y = 0; // the client area's top-left corner on the screen
};

// Centred on the primary monitor; without one on the first; without any
// monitors on the screen.
WindowPlace centredPlace(std::span<const Monitor> monitors, Area screen, int width, int height);

// The same for the given screen of a live display, from its RandR monitors
// where the server has the extension.
WindowPlace centredPlaceOn(_XDisplay* display, int screen, int width, int height);

// Has a window manager that frames the window put its client area, not
// the frame, at the position it was created at (static gravity): the
// centred place is the client area's, and a frame placed there would shift
// the client area right and down by its border and title bar. Called before
// the window is first mapped, when a window manager reads the hints.
void keepClientAreaInPlace(_XDisplay* display, unsigned long window);

// Called once the window is first shown. Some window managers place the
// frame at the window's position whatever its gravity (i3 does); such a
// window is moved to place once more, now that it is framed, and they take
// the position of a move as the client area's.
void settleClientArea(_XDisplay* display, unsigned long window, WindowPlace place);
