// The compositor's globals the window binds, and the scale it follows: that
// of the outputs the window is on, or, where the compositor offers
// fractional scales and viewports, the scale the compositor prefers.
#pragma once

#include <string>

struct WaylandWindow;

// Binds the globals as the registry announces them, and follows outputs
// that come and go.
void listenToRegistry(WaylandWindow& window);

// The first global the window cannot do without that the compositor lacks,
// or empty.
std::string missingGlobal(const WaylandWindow& window);

// Follows the outputs the window's surface enters and leaves, and the scale
// the compositor prefers for it where it offers one.
void followSurfaceScale(WaylandWindow& window);
