// A private Xvfb (and a window manager on it, if asked), display numbers nobody uses,
// and cookie files for servers that check who connects.
#include "x_session_shared.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace xsession {

using namespace std::chrono_literals;

namespace {

std::string readDisplayNumber(int fd, Deadline deadline) {
    std::string number;
    while (!expired(deadline)) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break; // the server ended before it was ready
        if (c == '\n') return number;
        number += c;
    }
    throw std::runtime_error("Xvfb did not report a display number within 10 s");
}

bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    const bool found = data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

// A window manager sets its check property before it has finished starting,
// and openbox drops a map request that arrives in between: the client then
// waits for its window to be shown, for ever. The manager is ready once it
// frames a window of ours; the request is repeated until it does.
bool windowManagerFrames(Display* display, Deadline deadline) {
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    bool framed = false;
    for (int poll = 0; !framed && !expired(deadline); ++poll) {
        if (poll % 25 == 0) {
            XMapWindow(display, probe);
            XFlush(display);
        }
        std::this_thread::sleep_for(pollInterval);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, probe, &root, &parent, &children, &count) != 0) framed = parent != root;
        if (children != nullptr) XFree(children);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

} // namespace

XServer startXServer(XServerOptions options) {
    const Deadline deadline = deadlineIn(10s);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe for Xvfb");
    constexpr int childFd = 3;
    XServer result;
    try {
        const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height) + "x";
        std::vector<std::string> arguments{"/usr/bin/Xvfb", "-displayfd", std::to_string(childFd),
                                           "-screen",       "0",          size + std::to_string(options.depth),
                                           "-nolisten",     "tcp"};
        if (options.secondScreen) arguments.insert(arguments.end(), {"-screen", "1", "800x600x24"});
        if (options.noReset) arguments.emplace_back("-noreset");
        if (!options.randr) arguments.insert(arguments.end(), {"-extension", "RANDR"});
        if (options.maxClients != 0)
            arguments.insert(arguments.end(), {"-maxclients", std::to_string(options.maxClients)});
        if (!options.authFile.empty()) {
            arguments.emplace_back("-auth");
            arguments.emplace_back(options.authFile);
        }
        result.server = spawn(arguments, environmentWithDisplay(std::nullopt), fds[1], childFd);
        close(fds[1]);
        fds[1] = -1;
        result.display = ":" + readDisplayNumber(fds[0], deadline);
        close(fds[0]);
    } catch (const std::exception& failure) {
        for (const int fd : fds)
            if (fd >= 0) close(fd);
        throw std::runtime_error(std::string(failure.what()) + "; Xvfb said: " + capturedStderr(result.server));
    }
    if (options.windowManager) {
        std::vector<std::string> manager{"/usr/bin/" + std::string(options.windowManagerName)};
        if (options.windowManagerName == "openbox") manager.emplace_back("--sm-disable");
        // fluxbox sets its wallpaper through helper programs and, when none
        // works, says so in a message window that may cover the program's;
        // with no search path it finds none and stays quiet.
        const EnvironmentEntries helpers{{"PATH", "/nonexistent"}};
        result.windowManager = spawn(manager, environmentWithDisplay(result.display, helpers));
        const Connection connection = connect(result.display);
        while (!windowManagerRuns(connection.display)) {
            if (expired(deadline) || waitForExit(result.windowManager, 0ms))
                throw std::runtime_error(manager[0] +
                                         " did not take over the display: " + capturedStderr(result.windowManager));
            std::this_thread::sleep_for(pollInterval);
        }
        if (!windowManagerFrames(connection.display, deadline))
            throw std::runtime_error(manager[0] + " did not frame a window within 10 s");
    }
    return result;
}

int runClient(const std::string& display, const std::vector<std::string>& arguments) {
    Process client = spawn(arguments, environmentWithDisplay(display));
    const auto status = waitForExit(client, 10s);
    if (!status) throw std::runtime_error(arguments[0] + " did not end within 10 s");
    return *status;
}

std::string unusedDisplay() {
    // Well above the numbers servers pick for themselves; only checked, never
    // taken, so nothing here will start listening on it.
    for (int number = 6400; number < 6600; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return ":" + n;
    }
    throw std::runtime_error("every display number from 6400 to 6599 is in use");
}

CookieFile::CookieFile() {
    std::string name = (std::filesystem::temp_directory_path() / "xsession-cookie-XXXXXX").string();
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot create a cookie file");
    close(fd);
    path = name;
    std::ofstream file(path, std::ios::binary);
    const auto field = [&file](const std::string& bytes) {
        file.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xFF)) << bytes;
    };
    file.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFF)); // any address family
    field("");                                                      // any address
    field("");                                                      // any display number
    field("MIT-MAGIC-COOKIE-1");
    std::random_device random;
    std::string cookie(16, '\0');
    for (char& c : cookie) c = static_cast<char>(random());
    field(cookie);
    if (!file.flush()) throw std::runtime_error("cannot write the cookie file " + path);
}

CookieFile::~CookieFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace xsession
