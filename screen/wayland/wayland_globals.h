// The compositor's globals the window binds, and the outputs it follows for
// their scale: which ones the window is on, and what each announces.
#pragma once

#include <string>

struct WaylandWindow;

// Binds the globals as the registry announces them, and follows outputs
// that come and go.
void listenToRegistry(WaylandWindow& window);

// The first global the window cannot do without that the compositor lacks,
// or empty.
std::string missingGlobal(const WaylandWindow& window);

// Follows the outputs the window's surface enters and leaves.
void followSurfaceOutputs(WaylandWindow& window);
