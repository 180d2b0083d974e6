// Drives the real program from outside: a private Xvfb, the program as a
// child process, and Xlib/XTest to find its window, read its pixels and
// hold its keys. Everything here waits with a deadline; nothing blocks
// forever, and every process started here is killed when its record goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Xlib's own types, declared as it does, so that this header does not bring
// in Xlib's macros (None, Bool, Status, ...), which break other headers.
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

namespace xsession {

using Milliseconds = std::chrono::milliseconds;

// The caption the program gives its window, by which the tests find it.
inline constexpr char programCaption[] = "Morvek Sablethorn \"Ombrelquazit\"";

// How long a wait for the program or its window may take before it fails:
// generous enough for a loaded two-core machine and sanitizer builds.
inline constexpr Milliseconds patience{10000};

struct Deadline {
    std::chrono::steady_clock::time_point end;
};
Deadline deadlineIn(Milliseconds timeout);
bool expired(Deadline deadline);

// A child process. Killed (SIGKILL) and reaped when the record is destroyed,
// if it is still running; it also dies with the test process.
struct Process {
    pid_t pid = -1;
    std::optional<int> status; // exit status, or 128 + signal number, once reaped
    std::string stderrPath;    // where its stderr went

    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();
};

// The exit status once the process has ended, or nullopt if it still runs
// when the timeout is over.
std::optional<int> waitForExit(Process& process, Milliseconds timeout);
void killProcess(Process& process);
std::string capturedStderr(const Process& process);

struct XServerOptions {
    bool windowManager = false;  // also run openbox, for decorations and minimising
    int depth = 24;              // bits per pixel of the screen: 24, or 16 to test converting
    std::string_view authFile{}; // if set, only clients with a cookie from this file may connect

    // Desktops as people set them up.
    int width = 1024, height = 768; // of screen 0
    bool secondScreen = false;      // a second screen, 800 x 600 x 24, reached as display ":N.1"
    bool noReset = false;           // keep the keymap and monitors when the last client leaves
    bool randr = true;              // false: a server without the RANDR extension
    int maxClients = 0;             // 64, 128, 256 or 512 connections at most; 0: the server's default
    // The window manager run when windowManager is set: "openbox", or
    // "fluxbox", which grants size requests that ignore a window's size hints.
    std::string_view windowManagerName = "openbox";
};

struct XServer {
    Process server;        // Xvfb, on a number it picks itself
    Process windowManager; // pid -1 without one
    std::string display;   // ":N"
};

// Throws std::runtime_error if the server (or the window manager) does not
// come up within 10 s.
XServer startXServer(XServerOptions options = {});

// Runs an X client tool (setxkbmap, xmodmap, xrandr, ...) on display to its
// end and returns its exit status; throws if it does not end within 10 s.
int runClient(const std::string& display, const std::vector<std::string>& arguments);

// A display name on which no server listens (no socket, no lock file).
std::string unusedDisplay();

// A file in the format of ~/.Xauthority holding one random
// MIT-MAGIC-COOKIE-1 valid for any display; removed with the record.
struct CookieFile {
    std::string path;

    CookieFile(); // throws if the file cannot be written
    CookieFile(const CookieFile&) = delete;
    CookieFile& operator=(const CookieFile&) = delete;
    CookieFile(CookieFile&&) = delete;
    CookieFile& operator=(CookieFile&&) = delete;
    ~CookieFile();
};

// Extra NAME=value entries for a child's environment, set over ours.
using EnvironmentEntries = std::vector<std::pair<std::string, std::string>>;

// Starts the program at path with DISPLAY set to display, or unset for
// nullopt, and extra set on top; its stderr goes to a file of its own.
// Throws if it cannot start.
Process startProgram(const std::string& path, const std::optional<std::string>& display,
                     const EnvironmentEntries& extra = {});

// Resident memory of a running process (VmRSS), or -1 if it cannot be read.
long residentKiB(pid_t pid);

// A client connection with a forgiving error handler: a request on a window
// that has gone away makes the call report failure instead of ending the test.
struct Connection {
    Display* display = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();
};
Connection connect(const std::string& display); // throws if it cannot connect

// The first window below the root whose WM_NAME is exactly caption.
std::optional<Window> findWindow(Display* display, std::string_view caption, Milliseconds timeout);

struct Geometry {
    int x = 0, y = 0;          // client area's top-left corner on the screen
    int width = 0, height = 0; // client area
};
std::optional<Geometry> clientGeometry(Display* display, Window window);
bool isViewable(Display* display, Window window);
// Windows are often found by name before they are mapped.
bool waitUntilViewable(Display* display, Window window, Milliseconds timeout);

// WM_NAME, or a UTF-8 property such as _NET_WM_NAME; nullopt if absent.
std::optional<std::string> textProperty(Display* display, Window window, const char* name);

struct SizeHints {
    std::optional<int> minWidth, minHeight, maxWidth, maxHeight;
};
std::optional<SizeHints> normalHints(Display* display, Window window);

// A window's pixels as 0xRRGGBB, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// nullopt if the window is gone or not mapped.
std::optional<Picture> readPicture(Display* display, Window window);

// Real key events through XTest, as a keyboard would send them, to whatever
// window has the input focus. Keys are named by keysym (XK_Return, XK_space,
// XK_Escape, XK_KP_Enter, ...).
void setKey(Display* display, unsigned long keysym, bool down);
// The same by X keycode: the physical key, whatever the keymap makes it type.
void setKeycode(Display* display, unsigned keycode, bool down);
// Down, a hold long enough for a 10 ms keyboard sampler, up.
void tapKey(Display* display, unsigned long keysym, Milliseconds hold = Milliseconds(80));

// What a close box sends: a WM_DELETE_WINDOW client message.
void sendCloseRequest(Display* display, Window window);

// What a window manager's minimise button does: asks it to iconify window.
void minimise(Display* display, Window window);
// What a pager or taskbar sends the window manager to restore, raise and
// focus window (source 2, which it obeys without focus-stealing checks).
void requestActivation(Display* display, Window window);
bool hasFocus(Display* display, Window window);
bool waitForFocus(Display* display, Window window, Milliseconds timeout);
// Requests activation until window is viewable and has the input focus.
bool activate(Display* display, Window window, Milliseconds timeout = Milliseconds(5000));

// A small mapped window in the screen's top-left corner, clear of a centred
// 640 x 480 one, that can take the input focus.
Window createFocusWindow(Display* display);
// Gives window the input focus and waits until the server reports it.
bool giveFocus(Display* display, Window window, Milliseconds timeout = Milliseconds(5000));

} // namespace xsession
