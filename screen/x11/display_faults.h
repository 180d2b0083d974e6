// How the process ends when the display fails under the running program:
// the connection lost, the window destroyed by another client, or a
// request the server refuses. Xlib's own handlers print a report of several
// lines and call exit() on the pass thread, whose std::thread exit() then
// destroys while it still runs, which aborts the process. These print the
// program's one line and end the process at once, with status 1, whatever
// the painter is doing.
#pragma once

struct _XDisplay;

// Installs the handlers for every connection. Called before SDL starts: SDL
// keeps the error handler it finds and passes each error on to it.
void watchDisplayFaults();

// The window whose loss ends the program as closed by another program.
void watchWindow(unsigned long window);

// Called once a pass: ends the program if another client has destroyed the
// window, which otherwise shows only when a request on it fails, and a
// hidden window that has nothing to repaint may not make one.
void endIfWindowDestroyed(_XDisplay* display);
