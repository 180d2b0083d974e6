// The window's buffers as the passes use them. The passes themselves,
// presentChangedRows and handleWaylandEventsUntil, are in wayland_window.h.
#pragma once

#include <string>

struct WaylandWindow;

// New buffers at scale (in 120ths), each lacking every row: the next pass
// takes them all. Empty on success, else why not.
std::string makeWindowBuffers(WaylandWindow& window, int scale);
