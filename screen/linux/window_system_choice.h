// Which window system the program tries, and the one line it prints when
// it can open neither.
#pragma once

#include <string>

// WAYLAND_DISPLAY as found in the environment (null when unset). An empty
// value names nothing: libwayland would then try its default socket, a
// compositor the user did not choose.
inline bool namesCompositor(const char* waylandDisplay) { return waylandDisplay != nullptr && *waylandDisplay != 0; }

// Wayland is tried first, so its cause comes first.
inline std::string bothFailures(const std::string& wayland, const std::string& x11) { return wayland + "; " + x11; }
