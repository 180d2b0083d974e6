// Showing the window without waiting for it. SDL's own show waits for the
// window to be mapped, for ever: a window manager that is still starting can
// drop the request, and the program then hangs with no window at all. So
// the window is created hidden, mapped here, and asked for again until the
// window system shows it.
#pragma once

#include "window_place.h"

struct _XDisplay;

struct WindowShowing {
    unsigned long window = 0; // the X window
    WindowPlace place;        // where its client area goes
    bool shown = false;       // mapped at least once; later unmaps are the user's
    int passesSinceRequest = 0;
};

// Asks for the window to be mapped and raised; returns at once.
void requestShowing(_XDisplay* display, WindowShowing& showing);

// Called once a pass until the window has been shown: repeats the request
// now and then, and returns true in the pass where the window is found
// mapped, after giving it the input focus where no window manager would
// and moving it into place where a window manager put it elsewhere.
bool checkShowing(_XDisplay* display, WindowShowing& showing);
