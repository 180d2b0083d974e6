// A headless sway of the benchmark's own, without XWayland, in a runtime
// folder of its own. Sway refuses to run as root, so root starts it as the
// user nobody, who then owns the folder.
#pragma once

#include <sys/types.h>

#include <string>

struct HeadlessSway {
    pid_t pid = -1;
    std::string runtimeDir;
    std::string socket; // WAYLAND_DISPLAY's value
    std::string failure;
};

// Starts sway and waits up to 5 s for its socket.
HeadlessSway startHeadlessSway();

void stopHeadlessSway(HeadlessSway& sway);
