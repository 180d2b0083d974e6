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
