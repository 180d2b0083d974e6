#include "display_probe.h"

#include "captured_stderr.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Descriptors a run holds at once besides the standard three: both
// connections to the display, the Xauthority file while it is read, the
// held standard error and its copy, and SDL's wake-up pipe. A run with a
// limit of 9 works and one with 8 does not.
constexpr int descriptorsNeeded = 6;

} // namespace

std::string descriptorShortage() {
    std::array<int, descriptorsNeeded> opened{};
    opened.fill(-1);
    bool exhausted = false;
    for (int& fd : opened) {
        fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            exhausted = errno == EMFILE;
            break;
        }
    }
    for (const int fd : opened)
        if (fd >= 0) close(fd);
    if (!exhausted) return {};
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return "too few file descriptors may be opened (ulimit -n is " + std::to_string(limit.rlim_cur) + ")";
}

DisplayProbe probeDisplay() {
    DisplayProbe probe;
    // Checked first: short of descriptors, Xlib cannot even read the
    // cookie file and reports a refusal by the server instead.
    probe.failure = descriptorShortage();
    if (!probe.failure.empty()) return probe;
    const char* named = std::getenv("DISPLAY");
    if (named == nullptr || *named == '\0') {
        probe.failure = "DISPLAY is not set";
        return probe;
    }
    const std::string name = named;
    CapturedStderr captured = captureStderr();
    errno = 0;
    probe.connection = XOpenDisplay(name.c_str());
    const int error = errno;
    const std::string printed = releaseStderr(captured);
    if (probe.connection != nullptr) {
        std::fputs(printed.c_str(), stderr);
        return probe;
    }
    if (!printed.empty())
        probe.failure = "the display " + name + " refused the connection" + asParenthesis(printed);
    else if (error != 0 && error != EAGAIN)
        probe.failure = "cannot reach the display " + name + " (" + std::strerror(error) + ")";
    else
        probe.failure = "cannot reach the display " + name;
    return probe;
}

void closeProbe(DisplayProbe& probe) {
    if (probe.connection != nullptr) XCloseDisplay(probe.connection);
    probe.connection = nullptr;
}
