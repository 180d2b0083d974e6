// The window's toplevel: our own where the compositor draws the caption bar
// (xdg-decoration), libdecor's where it leaves that to the program.
#pragma once

#include <string>

struct WaylandWindow;

// An xdg-shell toplevel with server-side decorations; needs
// window.decorations.
void openOwnToplevel(WaylandWindow& window, const char* title);

// libdecor's toplevel with its caption bar. Empty on success, else why not.
std::string openDecoratedToplevel(WaylandWindow& window, const char* title);
