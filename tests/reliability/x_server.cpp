/*
 * Starts Xvfb through startChild, reads the display number the server picked from a pipe, and on
 * request starts openbox on that display. The number must come first, since the window manager's
 * DISPLAY and the client that waits for it both use it. Failures detected here are thrown as
 * std::runtime_error.
 */
#include "x_server.h"

#include "x_client.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace reliability {

namespace {

constexpr int childDisplayFd = 100;

// Collects single bytes up to the newline, so "99\n" gives "99". End of file before the newline
// ends the wait early and throws too.
std::string readDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        // A timeout or an interrupted poll only leads back to the deadline check, at most about
        // 100 ms later.
        if (poll(&entry, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return number;
        number += c;
    }
    throw std::runtime_error("Xvfb did not report its display number within 10 s");
}

} // namespace

XServer startXServer(const XServerOptions& options) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe for Xvfb");
    ChildOptions xvfb;
    xvfb.arguments = {"/usr/bin/Xvfb", "-displayfd", std::to_string(childDisplayFd), "-screen", "0", "1024x768x24",
                      "-nolisten",     "tcp"};
    if (!options.authFile.empty()) {
        xvfb.arguments.push_back("-auth");
        xvfb.arguments.push_back(options.authFile);
    }
    xvfb.passFds = {{fds[1], childDisplayFd}};
    XServer result;
    try {
        result.server = startChild(xvfb);
        // With the parent's write end still open, a server that died would never show as end of
        // file, and the read would wait out its deadline.
        close(fds[1]);
        result.display = ":" + readDisplayNumber(fds[0]);
        close(fds[0]);
    } catch (...) {
        close(fds[0]);
        throw;
    }
    if (options.windowManager) {
        result.windowManager = startChild({{"/usr/bin/openbox", "--sm-disable"}, {{"DISPLAY", result.display}}, {}});
        XClient client = connectClient(result.display);
        if (!waitForWindowManager(client, std::chrono::seconds(10)))
            throw std::runtime_error("openbox did not take over the display within 10 s");
    }
    return result;
}

std::string unusedDisplay() {
    // Far above what servers pick for themselves, and checked for a lock and
    // a socket; nothing here starts a server on it.
    for (int number = 7300; number < 7400; ++number) {
        const std::string n = std::to_string(number);
        // Either file alone rules a number out: with only a lock for 7300, the search goes on to
        // 7301.
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return ":" + n;
    }
    throw std::runtime_error("no unused display number found");
}

} // namespace reliability
