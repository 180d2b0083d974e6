// Which window system the program tries, and the one line it prints when
// it can open neither.
#pragma once

#include <string>

// WAYLAND_DISPLAY as found in the environment (null when unset). An empty
// value names no compositor and is taken as unset. libwayland does not
// treat it so: it falls back on wayland-0 only when the variable is unset,
// and with an empty one tries the runtime folder itself as a socket, which
// refuses the connection.
inline bool namesCompositor(const char* waylandDisplay) { return waylandDisplay != nullptr && *waylandDisplay != 0; }

// Wayland is tried first, so its cause comes first.
inline std::string bothFailures(const std::string& wayland, const std::string& x11) { return wayland + "; " + x11; }
