/*
 * Runs child processes and speaks to an X server as an ordinary client, so that a test can drive a
 * program from outside. startXServer and startProgram build an environment and hand it to spawn;
 * the Process they yield owns the child and its stderr file, and its destructor ends both. connect
 * installs a process-wide error handler that counts X errors, and the window functions compare
 * that count before and after their requests to turn a vanished window into an empty or false
 * result. It must therefore run before them. Waits are loops that check a condition, then a
 * Deadline, then sleep.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace xsession {

using namespace std::chrono_literals;

Deadline deadlineIn(Milliseconds timeout) { return {std::chrono::steady_clock::now() + timeout}; }

bool expired(Deadline deadline) { return std::chrono::steady_clock::now() >= deadline.end; }

namespace {

constexpr Milliseconds pollInterval{5};

// Shared by every connection and thread in the process, because Xlib has a single error handler.
// An error on another connection between taking the count and comparing it also makes the
// comparison fail.
std::atomic<int> xErrorCount{0};

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// test go on. Xlib ignores the returned value. Losing the connection itself goes through a
// different handler, which this does not replace.
int countXError(Display*, XErrorEvent*) {
    xErrorCount.fetch_add(1);
    return 0;
}

// Whether the requests sent since `before` was taken all succeeded.
bool noErrorsSince(Display* display, int before) {
    // Errors arrive asynchronously, so the count means nothing until the server has worked through
    // the requests. XSync waits for that and delivers pending errors to the handler first.
    XSync(display, False);
    return xErrorCount.load() == before;
}

// Gives nullopt both while the child still runs, when WNOHANG makes waitpid return 0, and when
// waitpid fails. An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137. With
// options 0 it blocks until the child ends.
std::optional<int> reap(pid_t pid, int options) {
    int raw = 0;
    if (waitpid(pid, &raw, options) != pid) return std::nullopt;
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    return 128 + WTERMSIG(raw);
}

// The process id keeps test processes running side by side apart, and the atomic serial does so
// for calls within one: process 4711 gets xsession-4711-0.stderr, then xsession-4711-1.stderr.
std::string newStderrPath() {
    static std::atomic<int> serial{0};
    const auto name = "xsession-" + std::to_string(getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".stderr";
    return (std::filesystem::temp_directory_path() / name).string();
}

// Starts arguments[0] with environment, stderr into a new file, stdout
// discarded; extraFd, if not -1, is handed on as descriptor extraFdNumber.
Process spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int extraFd = -1,
              int extraFdNumber = -1) {
    Process process;
    process.stderrPath = newStderrPath();
    const int errFd = open(process.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (errFd < 0 || nullFd < 0) throw std::runtime_error("cannot open files for a child process");

    // Both pointer arrays are built before the fork, since allocating memory in the child could
    // deadlock if another thread held the allocator's lock. They point into the caller's strings,
    // which outlive the fork; execve does not write to them.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, no death signal would ever come, so a changed
        // parent id ends the child here. The kernel counts the thread that forked as the parent: a
        // child started from a short-lived thread gets SIGTERM when that thread ends.
        if (getppid() != parent) _exit(127);
        dup2(nullFd, STDIN_FILENO);
        dup2(nullFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // Comes after the other dup2 calls because errFd or nullFd may itself have the number
        // extraFdNumber, and would be overwritten before it had been copied.
        if (extraFd >= 0) dup2(extraFd, extraFdNumber); // dup2 clears close-on-exec
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve fails. The parent gets no exception for that; it sees a child that
        // exited with status 127. _exit skips the exit handlers and stream buffers copied from the
        // parent.
        _exit(127);
    }
    close(errFd);
    close(nullFd);
    if (pid < 0) throw std::runtime_error("cannot fork for " + arguments[0]);
    process.pid = pid;
    return process;
}

// Our own environment with DISPLAY set to display, or removed for nullopt,
// and the extra entries set over it.
std::vector<std::string> environmentWithDisplay(const std::optional<std::string>& display,
                                                const EnvironmentEntries& extra = {}) {
    // The '=' check after the name stops a shorter name from matching a longer one: an extra entry
    // FOO replaces FOO=1 but leaves FOOBAR=1 alone. WAYLAND_DISPLAY is dropped even without a
    // replacement, so a toolkit that prefers Wayland cannot open its window on the desktop running
    // the tests.
    const auto replaced = [&extra](std::string_view text) {
        if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=")) return true;
        for (const auto& [name, value] : extra)
            if (text.starts_with(name) && text.substr(name.size()).starts_with('=')) return true;
        return false;
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!replaced(*entry)) result.emplace_back(*entry);
    if (display) result.push_back("DISPLAY=" + *display);
    for (const auto& [name, value] : extra) result.push_back(std::string(name).append("=").append(value));
    return result;
}

std::string readDisplayNumber(int fd, Deadline deadline) {
    std::string number;
    while (!expired(deadline)) {
        pollfd entry{fd, POLLIN, 0};
        // Short polls bring the loop back to the deadline check, so a silent server delays the
        // failure by at most about 50 ms past the deadline.
        if (poll(&entry, 1, 50) <= 0) continue;
        char c = 0;
        // Reading one byte at a time needs no buffer and stops exactly at the newline. End of file
        // shows up here only once every copy of the pipe's write end is closed, which is why
        // startXServer closes its own copy before calling this.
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
    // A property that exists but has another type or no items can still return allocated memory,
    // so the item count is checked as well as the pointer.
    const bool found = data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

// Searches depth first, testing each child before its descendants; parent itself is not tested.
// The descent is needed because a window manager usually puts a client window inside a frame of
// its own. A window that disappears during the walk makes XQueryTree fail, and the search goes on
// with its siblings.
std::optional<Window> findBelow(Display* display, Window parent, std::string_view caption) {
    Window root = 0, ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &ignored, &children, &count) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (textProperty(display, children[i], "WM_NAME") == caption)
            found = children[i];
        else
            found = findBelow(display, children[i], caption);
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // For a zero mask countr_zero returns the full width of the type, and shifting by that much is
    // undefined. Otherwise the mask's lowest bit moves to bit 0: pixel 0x123456 with mask 0xFF00
    // gives 0x3400, then 0x34.
    if (mask == 0) return 0;
    return static_cast<std::uint32_t>((pixel & mask) >> std::countr_zero(mask)) & 0xFF;
}

} // namespace

// The source is left with pid -1 and an empty path, so its destructor neither kills the child nor
// removes the file that now belong to this record.
Process::Process(Process&& other) noexcept
    : pid(std::exchange(other.pid, -1)), status(std::exchange(other.status, std::nullopt)),
      stderrPath(std::exchange(other.stderrPath, {})) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended before its pid is overwritten; otherwise nothing would be
        // left to stop or reap it.
        killProcess(*this);
        if (!stderrPath.empty()) std::filesystem::remove(stderrPath);
        pid = std::exchange(other.pid, -1);
        status = std::exchange(other.status, std::nullopt);
        stderrPath = std::exchange(other.stderrPath, {});
    }
    return *this;
}

Process::~Process() {
    killProcess(*this);
    if (!stderrPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(stderrPath, ignored);
    }
}

std::optional<int> waitForExit(Process& process, Milliseconds timeout) {
    // A reaped pid may already belong to some other process, so a stored status is returned
    // without asking the kernel again. A record without a child gives nullopt at once.
    if (process.pid <= 0 || process.status) return process.status;
    const Deadline deadline = deadlineIn(timeout);
    while (true) {
        process.status = reap(process.pid, WNOHANG);
        // Testing for the exit before the deadline means a timeout of 0 still makes one check, and
        // an exit during the last sleep still counts.
        if (process.status || expired(deadline)) return process.status;
        std::this_thread::sleep_for(pollInterval);
    }
}

// SIGTERM first, so that Xvfb removes its lock file and socket; SIGKILL if
// that has not ended it within two seconds.
void killProcess(Process& process) {
    // This guard matters beyond saving time: kill with pid -1 signals every process the user may
    // signal, and a pid that has been reaped may have been reused.
    if (process.pid <= 0 || process.status) return;
    kill(process.pid, SIGTERM);
    if (waitForExit(process, 2000ms)) return;
    kill(process.pid, SIGKILL);
    // Blocking is acceptable here, as SIGKILL cannot be caught or ignored. The stored status then
    // makes later calls, including the destructor's, return early.
    process.status = reap(process.pid, 0);
}

// Can be called while the child runs and then gives what it has written so far. A file that cannot
// be opened gives empty text. The record must still exist, because its destructor removes the
// file.
std::string capturedStderr(const Process& process) {
    std::ifstream file(process.stderrPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

XServer startXServer(XServerOptions options) {
    // One deadline covers both the server and the window manager, so time spent on the first is
    // taken from the second.
    const Deadline deadline = deadlineIn(10s);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe for Xvfb");
    constexpr int childFd = 3;
    XServer result;
    try {
        std::vector<std::string> arguments{"/usr/bin/Xvfb", "-displayfd", std::to_string(childFd),
                                           "-screen",       "0",          "1024x768x" + std::to_string(options.depth),
                                           "-nolisten",     "tcp"};
        if (!options.authFile.empty()) {
            arguments.emplace_back("-auth");
            arguments.emplace_back(options.authFile);
        }
        result.server = spawn(arguments, environmentWithDisplay(std::nullopt), fds[1], childFd);
        // The server now holds the sole write end, so its death ends the pipe and
        // readDisplayNumber fails at once instead of waiting out the deadline. The -1 keeps the
        // handler below from closing the descriptor again.
        close(fds[1]);
        fds[1] = -1;
        result.display = ":" + readDisplayNumber(fds[0], deadline);
        close(fds[0]);
    } catch (const std::exception& failure) {
        for (const int fd : fds)
            if (fd >= 0) close(fd);
        // The stderr text is copied into the message while result still exists; unwinding then
        // destroys result and removes the file.
        throw std::runtime_error(std::string(failure.what()) + "; Xvfb said: " + capturedStderr(result.server));
    }
    if (options.windowManager) {
        result.windowManager = spawn({"/usr/bin/openbox", "--sm-disable"}, environmentWithDisplay(result.display));
        const Connection connection = connect(result.display);
        while (!windowManagerRuns(connection.display)) {
            // A timeout of 0 asks, without waiting, whether openbox has already ended, so a failed
            // start is reported early. Throwing destroys result, whose members go in reverse
            // order: the window manager is stopped before the server it is connected to.
            if (expired(deadline) || waitForExit(result.windowManager, 0ms))
                throw std::runtime_error("openbox did not take over the display: " +
                                         capturedStderr(result.windowManager));
            std::this_thread::sleep_for(pollInterval);
        }
    }
    return result;
}

std::string unusedDisplay() {
    // Well above the numbers servers pick for themselves; only checked, never
    // taken, so nothing here will start listening on it.
    for (int number = 6400; number < 6600; ++number) {
        const std::string n = std::to_string(number);
        // Either trace alone counts as in use: for 6400 these are /tmp/.X6400-lock and
        // /tmp/.X11-unix/X6400.
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return ":" + n;
    }
    throw std::runtime_error("every display number from 6400 to 6599 is in use");
}

CookieFile::CookieFile() {
    std::string name = (std::filesystem::temp_directory_path() / "xsession-cookie-XXXXXX").string();
    // mkostemp replaces the X's in name in place and creates the file readable by its owner alone.
    // Reopening it by path below keeps those permissions.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot create a cookie file");
    close(fd);
    path = name;
    std::ofstream file(path, std::ios::binary);
    const auto field = [&file](const std::string& bytes) {
        // Each field is a two-byte length, high byte first, followed by the bytes. The 18
        // characters of MIT-MAGIC-COOKIE-1 are preceded by 00 12, the 16-byte cookie by 00 10.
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
    // Stream errors stick, so this one test after the flush also catches a failure in any write
    // above.
    if (!file.flush()) throw std::runtime_error("cannot write the cookie file " + path);
}

CookieFile::~CookieFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

Process startProgram(const std::string& path, const std::optional<std::string>& display,
                     const EnvironmentEntries& extra) {
    // Checked in the parent because a failed execve would show up merely as exit status 127. The
    // path is used as given, without a search through PATH.
    if (access(path.c_str(), X_OK) != 0) throw std::runtime_error("no program to run at " + path);
    return spawn({path}, environmentWithDisplay(display, extra));
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

Connection::Connection(Connection&& other) noexcept : display(std::exchange(other.display, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (display != nullptr) XCloseDisplay(display);
        display = std::exchange(other.display, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    if (display != nullptr) XCloseDisplay(display);
}

Connection connect(const std::string& display) {
    XSetErrorHandler(countXError);
    Connection connection;
    connection.display = XOpenDisplay(display.c_str());
    if (connection.display == nullptr) throw std::runtime_error("cannot connect to X display " + display);
    int event = 0, error = 0, major = 0, minor = 0;
    // setKey depends on this extension, so its absence is reported here and not at the first key
    // press. The display is already owned by connection, whose destructor closes it when this
    // throws.
    if (!XTestQueryExtension(connection.display, &event, &error, &major, &minor))
        throw std::runtime_error("X display " + display + " has no XTEST extension");
    return connection;
}

std::optional<Window> findWindow(Display* display, std::string_view caption, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (true) {
        // Each pass walks the whole tree again, so a window created or named after the last pass
        // is still found. A timeout of 0 gives exactly one search.
        if (auto found = findBelow(display, DefaultRootWindow(display), caption)) return found;
        if (expired(deadline)) return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
}

std::optional<Geometry> clientGeometry(Display* display, Window window) {
    const int before = xErrorCount.load();
    XWindowAttributes attributes{};
    Window child = 0;
    Geometry geometry;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    // The position in attributes is relative to the parent, which may be a window manager's frame.
    // Translating the window's own origin to the root gives the screen position: a client at (1,
    // 20) in a borderless frame at (100, 80) comes out as (101, 100).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &geometry.x, &geometry.y, &child);
    if (!noErrorsSince(display, before)) return std::nullopt;
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

bool isViewable(Display* display, Window window) {
    const int before = xErrorCount.load();
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    // IsViewable requires the window and all its ancestors to be mapped, so a client inside an
    // unmapped frame counts as not viewable. A window that is gone gives false too, which makes
    // waitUntilViewable run to its timeout.
    return noErrorsSince(display, before) && known && attributes.map_state == IsViewable;
}

bool waitUntilViewable(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!isViewable(display, window)) {
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

std::optional<std::string> textProperty(Display* display, Window window, const char* name) {
    const int before = xErrorCount.load();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so at most 4096 bytes are read and a longer value is cut
    // there.
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    std::optional<std::string> text;
    // An absent property has type None and gives nullopt, while a present but empty one gives an
    // empty string. With format 8, count is a number of bytes.
    if (noErrorsSince(display, before) && data != nullptr && type != None && format == 8)
        text.emplace(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return text;
}

std::optional<SizeHints> normalHints(Display* display, Window window) {
    const int before = xErrorCount.load();
    XSizeHints hints{};
    long supplied = 0;
    const bool present = XGetWMNormalHints(display, window, &hints, &supplied) != 0;
    if (!noErrorsSince(display, before) || !present) return std::nullopt;
    SizeHints result;
    // Without the flag the fields hold no hint, and copying them would report a size of 0 as if
    // the program had asked for it.
    if (hints.flags & PMinSize) {
        result.minWidth = hints.min_width;
        result.minHeight = hints.min_height;
    }
    if (hints.flags & PMaxSize) {
        result.maxWidth = hints.max_width;
        result.maxHeight = hints.max_height;
    }
    return result;
}

std::optional<Picture> readPicture(Display* display, Window window) {
    const auto geometry = clientGeometry(display, window);
    // XGetImage fails with an error for an unmapped window, hence the check. The window can still
    // change before the request, or lie partly off the screen; the error count catches those cases
    // and gives nullopt as well.
    if (!geometry || !isViewable(display, window)) return std::nullopt;
    const int before = xErrorCount.load();
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(geometry->width),
                              static_cast<unsigned>(geometry->height), AllPlanes, ZPixmap);
    if (!noErrorsSince(display, before) || image == nullptr) {
        if (image != nullptr) XDestroyImage(image);
        return std::nullopt;
    }
    Picture picture{geometry->width, geometry->height, {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    // When pixels already lie in memory as 0xRRGGBB words on a little-endian host, whole rows can
    // be copied instead of calling XGetPixel for each pixel.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < picture.height; ++y) {
        std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        if (plain) {
            // Copied row by row because bytes_per_line may include padding that picture.pixels
            // does not have. The mask afterwards clears the unused top byte, whose content is not
            // defined, so that pixels compare equal by colour.
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        sizeof(std::uint32_t) * picture.width);
            for (int x = 0; x < picture.width; ++x) row[x] &= 0xFFFFFF;
            continue;
        }
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                     channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return picture;
}

void setKey(Display* display, unsigned long keysym, bool down) {
    // The keysym is turned into the key that carries it, and no modifier is pressed: a keysym
    // found on a key's shifted level still sends the bare key.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) throw std::runtime_error("no key on this keyboard sends keysym " + std::to_string(keysym));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // Waits until the server has processed the event, so the hold in tapKey is timed from a key
    // that is really down.
    XSync(display, False);
}

void tapKey(Display* display, unsigned long keysym, Milliseconds hold) {
    setKey(display, keysym, true);
    std::this_thread::sleep_for(hold);
    setKey(display, keysym, false);
}

void sendCloseRequest(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, so this works without a window manager. It does not wait for the program to react.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void minimise(Display* display, Window window) {
    // This merely sends a request to the root window, so nothing happens without a window manager,
    // and the window may still be viewable on return.
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
}

void requestActivation(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root under these masks, the message reaches the window manager, which selects
    // for them there. The result comes later; activate polls for it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

bool hasFocus(Display* display, Window window) {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    // Compares exact ids, so focus on a child of window or on its frame counts as not focused.
    return focused == window;
}

bool waitForFocus(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!hasFocus(display, window)) {
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

bool activate(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (!hasFocus(display, window) || !isViewable(display, window)) {
        if (expired(deadline)) return false;
        // Repeated on each pass because a request sent before the window manager manages the
        // window may have no effect. The longer sleep gives it time to act before it is asked
        // again.
        requestActivation(display, window);
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

Window createFocusWindow(Display* display) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 120, 100, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "focus thief");
    // Selected before mapping, as otherwise the MapNotify awaited below could be generated before
    // anyone listens for it and the loop would run to its deadline.
    XSelectInput(display, window, StructureNotifyMask);
    XMapRaised(display, window);
    const Deadline deadline = deadlineIn(5000ms);
    XEvent event{};
    while (!XCheckTypedWindowEvent(display, window, MapNotify, &event)) {
        if (expired(deadline)) throw std::runtime_error("the focus window was not mapped within 5 s");
        std::this_thread::sleep_for(pollInterval);
    }
    return window;
}

bool giveFocus(Display* display, Window window, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (true) {
        // Taken afresh for each attempt: setting the focus on a window that is not yet viewable is
        // an error, and with a count taken before the loop one such failure would spoil all later
        // attempts.
        const int before = xErrorCount.load();
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        if (noErrorsSince(display, before) && focused == window) return true;
        if (expired(deadline)) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

} // namespace xsession
