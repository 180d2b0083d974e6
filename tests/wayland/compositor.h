// Headless compositors for the real-window tests: sway, run as nobody since
// it will not run as root, with a keyboard of the tests' own, and weston.
// Their tools (swaymsg, grim, weston-screenshooter, weston-debug) run to
// their end with a deadline. Every wait here times out and reports why;
// every process started here is killed when its record goes.
#pragma once

#include "x_session.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wsession {

using xsession::Milliseconds;
using xsession::Picture;
using xsession::Process;

// The program's app_id, which a dock matches to its desktop entry.
inline constexpr char programAppId[] = "org.ombrelquazit.Ombrelquazit";

// A folder for a compositor's sockets, owned by nobody (uid 65534), for
// sway, which refuses root, or by root; removed with everything in it when
// the record goes.
struct RuntimeFolder {
    enum class Owner { nobody, root };
    std::string path;

    explicit RuntimeFolder(Owner owner = Owner::nobody); // throws if it cannot be made
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    RuntimeFolder(RuntimeFolder&&) = delete;
    RuntimeFolder& operator=(RuntimeFolder&&) = delete;
    ~RuntimeFolder();
};

// A tool's exit status (nullopt: still running at its deadline, and
// killed) and what it wrote to stdout.
struct ToolResult {
    std::optional<int> status;
    std::string output;
    std::string errors;
};
ToolResult runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   Milliseconds timeout = Milliseconds(10000));

// The tool's full path on PATH; throws, naming the package, if it is not there.
std::string toolPath(const std::string& name);

// Waits until ready() while the compositor runs; throws, with its messages,
// if it ends first or is not ready within 10 s.
void waitForSockets(Process& compositor, const std::string& what, const std::function<bool()>& ready);

// One line from fd, waiting at most timeout; empty if none came.
std::string readLine(int fd, Milliseconds timeout);

// A PNG file as a picture, or nullopt if it cannot be read.
std::optional<Picture> readPng(const std::string& path);

struct SwayOptions {
    int scale = 1;
};

// Members go in reverse: the keyboard and the compositor before the folder.
struct Sway {
    RuntimeFolder folder;
    Process compositor;
    std::string socket; // the WAYLAND_DISPLAY name, inside folder
    std::string ipc;    // the socket swaymsg talks to
    Process keyboard;   // wayland_virtual_keyboard
    int keyboardFd = -1;

    Sway() = default;
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;
    Sway(Sway&&) = delete;
    Sway& operator=(Sway&&) = delete;
    ~Sway();
};

// Starts sway on a 1024 x 768 headless output without XWayland, and its
// keyboard. Its configuration has a mode "resize" left with Escape. Throws
// std::runtime_error, with sway's own messages, if either is not up in time.
void startSway(Sway& sway, SwayOptions options = {});

// The environment of a client of sway's: ours, without DISPLAY.
std::vector<std::string> clientEnvironment(const Sway& sway);

// swaymsg with the arguments given; throws if it does not end in time.
ToolResult swaymsg(const Sway& sway, const std::vector<std::string>& arguments);

// Presses (down) or releases the key with that input code, and returns once
// sway has handled it; throws if the keyboard client does not answer.
void setKey(Sway& sway, unsigned code, bool down);
// Down, long enough for a 10 ms sampler to see it, up.
void tapKey(Sway& sway, unsigned code, Milliseconds hold = Milliseconds(80));

// A toplevel in sway's tree.
struct SwayWindow {
    long id = 0;
    std::string title;
    std::string appId;
    int pid = 0;
    bool focused = false;
    bool floating = false;
    int x = 0, y = 0, width = 0, height = 0; // its content, on the output
    int captionHeight = 0;                   // of sway's caption bar, 0 without one
};
std::vector<SwayWindow> swayWindows(const Sway& sway);
// The first window of that pid to appear (the tree lists it before its
// first frame); nullopt once the timeout is over.
std::optional<SwayWindow> waitForWindowOf(const Sway& sway, int pid, Milliseconds timeout);

// What sway shows in that rectangle (output units), at the output's own
// resolution; nullopt if grim fails.
std::optional<Picture> swayPicture(const Sway& sway, int x, int y, int width, int height);

// A PPM (P6, 8-bit) as a picture, or nullopt if it is not one.
std::optional<Picture> parsePpm(const std::string& bytes);

struct Weston {
    RuntimeFolder folder;
    Process compositor;
    std::string socket;

    Weston() = default;
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;
    Weston(Weston&&) = delete;
    Weston& operator=(Weston&&) = delete;
    ~Weston() = default;
};

// Headless weston, 1024 x 768 at the scale given, with the pixman renderer
// and its debugging protocol (for screenshots and its scene graph). Throws
// if its socket is not up in time.
void startWeston(Weston& weston, int scale = 1);
std::vector<std::string> clientEnvironment(const Weston& weston);

// The whole output as weston-screenshooter saves it; nullopt if it fails.
std::optional<Picture> westonPicture(const Weston& weston);

// Where weston shows the surface of a client's toplevel of that pid, in
// output pixels, from its scene graph; nullopt until it has one.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};
std::optional<Placement> westonToplevel(const Weston& weston, int pid);

} // namespace wsession
