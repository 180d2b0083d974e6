// A private Xvfb for one test, optionally with a window manager on it.
// The display number is chosen by the server itself, never fixed.
#pragma once

#include "child_process.h"

#include <string>

namespace reliability {

struct XServerOptions {
    std::string authFile; // if set, only clients with a cookie from this file may connect
    bool windowManager = false;
};

struct XServer {
    Child server;
    Child windowManager;
    std::string display; // ":N"
};

// Throws std::runtime_error if the server does not come up within 10 s.
XServer startXServer(const XServerOptions& options = {});

// A display name on which no server listens.
std::string unusedDisplay();

} // namespace reliability
