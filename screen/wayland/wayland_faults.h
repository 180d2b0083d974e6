// How the Wayland window ends when its connection fails: one line and
// status 1, whether the compositor went away or refused a request.
// libwayland's own messages are kept rather than printed, so that a
// refused request's line can name what the compositor said.
#pragma once

#include <string>

struct wl_display;

// Keeps libwayland's messages from standard error from now on.
void keepWaylandMessages();

// The last message libwayland gave, without its line end; empty if none.
std::string lastWaylandMessage();

// Why the connection failed, as a sentence for the user: a refused request,
// named as libwayland names it, or the lost connection.
std::string connectionFault(wl_display* display);

// Prints "ombrelquazit: " and connectionFault's sentence, and ends the
// process with status 1 at once: the painter's thread may be anywhere.
[[noreturn]] void endWithConnectionFault(wl_display* display);

// The same for a fault of the program's own making (libdecor's errors).
[[noreturn]] void endWith(const std::string& why);
