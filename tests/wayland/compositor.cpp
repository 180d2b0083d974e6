/*
 * Starts headless sway and weston in runtime folders of their own and questions them through
 * command-line tools, whose output is parsed into windows, placements and pictures. startSway or
 * startWeston has to come first, since it fills in the socket names that clientEnvironment hands
 * to the tools. Both poll for the sockets and treat a compositor that exits meanwhile as a
 * failure. Keys take another path: a helper process on a socket pair answers each command line,
 * and setKey waits for that answer. Screenshots end as 0x00RRGGBB pixels, whether they came as PPM
 * or as PNG.
 */
#include "compositor.h"

#include "x_session_shared.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace wsession {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Has to stay equal to the uid and gid passed to setpriv in startSway: mkdtemp makes the folder
// private to its owner, so a sway under another uid could not use it.
constexpr uid_t nobody = 65534;
// Limits each reply of the virtual keyboard as well as the compositors' start.
constexpr Milliseconds startPatience{10000};

} // namespace

// Takes the first executable match in PATH order. startSway passes such full paths on, so the
// short PATH it gives sway does not decide which sway is run.
std::string toolPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    throw std::runtime_error(name + " is not installed (scripts/setup test installs it)");
}

namespace {

// An unreadable file gives the same empty string as an empty one.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The name of the first file in folder that starts with prefix and does
// not end with suffixToSkip; empty if there is none yet.
std::string entryStarting(const std::string& folder, const std::string& prefix, const std::string& suffixToSkip) {
    // With the error code, a folder that cannot be opened counts as having no entries instead of
    // throwing, so a polling caller just looks again.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with(suffixToSkip)) return name;
    }
    return {};
}

} // namespace

// Asks ready() first, then looks for an early exit, then at the deadline, so sockets that are
// already up win over both failures. ready() runs once a round and may store what it finds, as
// startSway's does.
void waitForSockets(Process& compositor, const std::string& what, const std::function<bool()>& ready) {
    const auto deadline = xsession::deadlineIn(startPatience);
    while (!ready()) {
        if (xsession::waitForExit(compositor, 0ms))
            throw std::runtime_error(what + " ended with status " + std::to_string(*compositor.status) +
                                     " before its socket was up:\n" + xsession::capturedStderr(compositor));
        if (xsession::expired(deadline))
            throw std::runtime_error(what + "'s socket was not up within " + std::to_string(startPatience.count()) +
                                     " ms:\n" + xsession::capturedStderr(compositor));
        std::this_thread::sleep_for(xsession::pollInterval);
    }
}

// Reads one byte at a time so that nothing after the newline is taken from fd; the next call
// starts at the next line. A timeout, an error and the end of the stream all give an empty string,
// and a line begun but not finished is dropped.
std::string readLine(int fd, Milliseconds timeout) {
    const auto deadline = xsession::deadlineIn(timeout);
    std::string line;
    while (!xsession::expired(deadline)) {
        pollfd waiting{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline.end - std::chrono::steady_clock::now());
        // Clamped to 0 because poll takes a negative timeout as no limit, and the deadline can
        // pass between the loop's test and this call. A poll that times out or is interrupted goes
        // back to that test.
        if (poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

namespace {

std::string keyboardProgram() { return fs::path(WAYLAND_TEST_TOOLS) / "wayland_virtual_keyboard"; }

} // namespace

RuntimeFolder::RuntimeFolder(Owner owner) {
    // mkdtemp writes the final name over the X's, so the string has to be modifiable.
    std::string pattern = (fs::temp_directory_path() / "ombrelquazit-wayland-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a runtime folder");
    path = pattern;
    if (owner == Owner::nobody && chown(path.c_str(), nobody, nobody) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

RuntimeFolder::~RuntimeFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Sends stdout to a temporary file instead of a pipe: the tool can write any amount without
// blocking while this function only waits for its exit. A non-zero status is returned, not thrown,
// so callers have to check it.
ToolResult runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   Milliseconds timeout) {
    std::string outputPath = (fs::temp_directory_path() / "ombrelquazit-tool-XXXXXX").string();
    const int outputFd = mkstemp(outputPath.data());
    if (outputFd < 0) throw std::runtime_error("cannot make a file for " + arguments[0] + "'s output");
    std::vector<std::string> resolved = arguments;
    // Only a bare name is looked up on PATH; one with a slash is run as given.
    if (resolved[0].find('/') == std::string::npos) resolved[0] = toolPath(resolved[0]);
    Process tool = xsession::spawn(resolved, environment, outputFd, STDOUT_FILENO);
    close(outputFd);
    ToolResult result;
    result.status = xsession::waitForExit(tool, timeout);
    // Read only after the wait. If the deadline passed, status is nullopt and this is just what
    // the tool had written so far.
    result.output = readFile(outputPath);
    result.errors = xsession::capturedStderr(tool);
    fs::remove(outputPath);
    return result;
}

// Runs before the members are destroyed, so our end of the socket is closed before the keyboard's
// record goes.
Sway::~Sway() {
    if (keyboardFd >= 0) close(keyboardFd);
}

void startSway(Sway& sway, SwayOptions options) {
    // Sway's output is sized in pixels: scale 2 needs twice as many for the
    // same 1024 x 768 in the compositor's units.
    const std::string config = sway.folder.path + "/config";
    // The stream is a temporary, closed at the end of this statement, so the whole configuration
    // is on disk before sway is started to read it.
    std::ofstream(config) << "xwayland disable\n"
                          << "output HEADLESS-1 resolution " << 1024 * options.scale << "x" << 768 * options.scale
                          << " scale " << options.scale << "\n"
                          << "mode \"resize\" {\n  bindsym Escape mode \"default\"\n}\n";
    // setpriv changes the user before env and sway run, and env -i drops all inherited variables,
    // so sway sees only those listed here.
    sway.compositor = xsession::spawn(
        {toolPath("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups", toolPath("env"), "-i",
         "PATH=/usr/bin:/bin", "HOME=/nonexistent", "XDG_RUNTIME_DIR=" + sway.folder.path, "WLR_BACKENDS=headless",
         "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", toolPath("sway"), "-c", config},
        {});
    // Both sockets are needed before going on. The Wayland one is kept as a bare name, which
    // clients look up in XDG_RUNTIME_DIR, while SWAYSOCK takes a full path. The .lock files beside
    // them are skipped.
    waitForSockets(sway.compositor, "sway", [&sway] {
        sway.socket = entryStarting(sway.folder.path, "wayland-", ".lock");
        const std::string ipc = entryStarting(sway.folder.path, "sway-ipc.", ".lock");
        sway.ipc = ipc.empty() ? std::string() : sway.folder.path + "/" + ipc;
        return !sway.socket.empty() && !sway.ipc.empty();
    });

    int ends[2];
    // Close-on-exec keeps these ends from leaking into other programs started later, which could
    // hold the connection open.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot make the keyboard's socket");
    sway.keyboardFd = ends[0];
    // Started only now because clientEnvironment needs the socket names found above.
    sway.keyboard = xsession::spawn({keyboardProgram()}, clientEnvironment(sway), ends[1], 3);
    // With our copy closed, a keyboard program that dies ends the stream, and readLine returns at
    // once instead of waiting for its deadline.
    close(ends[1]);
    if (readLine(sway.keyboardFd, startPatience) != "ready")
        throw std::runtime_error("the virtual keyboard did not start:\n" + xsession::capturedStderr(sway.keyboard));
}

std::vector<std::string> clientEnvironment(const Sway& sway) {
    return xsession::environmentWithDisplay(
        std::nullopt,
        {{"WAYLAND_DISPLAY", sway.socket}, {"XDG_RUNTIME_DIR", sway.folder.path}, {"SWAYSOCK", sway.ipc}});
}

ToolResult swaymsg(const Sway& sway, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"swaymsg"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Only a missed deadline throws below; a command sway rejects comes back with its status and
    // errors for the caller to judge.
    auto result = runTool(command, clientEnvironment(sway));
    if (!result.status) throw std::runtime_error("swaymsg did not answer in time");
    return result;
}

// Code 30 pressed is sent as "down 30" and a newline. Each command takes exactly one "ok" off the
// socket, which keeps replies and commands in step.
void setKey(Sway& sway, unsigned code, bool down) {
    const std::string command = (down ? "down " : "up ") + std::to_string(code) + "\n";
    if (write(sway.keyboardFd, command.data(), command.size()) != static_cast<ssize_t>(command.size()) ||
        readLine(sway.keyboardFd, startPatience) != "ok")
        throw std::runtime_error("the virtual keyboard did not send key " + std::to_string(code) + ":\n" +
                                 xsession::capturedStderr(sway.keyboard));
}

void tapKey(Sway& sway, unsigned code, Milliseconds hold) {
    setKey(sway, code, true);
    // Counted from the reply to the press, so the time taken to send it does not shorten the hold.
    std::this_thread::sleep_for(hold);
    setKey(sway, code, false);
}

std::vector<SwayWindow> swayWindows(const Sway& sway) {
    const auto tree = swaymsg(sway, {"-t", "get_tree", "-r"});
    if (tree.status != 0) throw std::runtime_error("swaymsg -t get_tree failed: " + tree.errors);
    // runTool feeds no stdin, so jq gets the tree as a file.
    std::string treePath = (fs::temp_directory_path() / "ombrelquazit-tree-XXXXXX").string();
    const int treeFd = mkstemp(treePath.data());
    if (treeFd < 0 || write(treeFd, tree.output.data(), tree.output.size()) != static_cast<ssize_t>(tree.output.size()))
        throw std::runtime_error("cannot save sway's tree");
    close(treeFd);
    // One line a toplevel: the fields of SwayWindow in order, tab-separated.
    // A floating window's rect is its content with the border, its caption
    // bar (deco_rect) above it.
    const auto table =
        runTool({"jq", "-r",
                 ".. | objects | select(.pid? != null) | [.id, .name, (.app_id // \"\"), .pid, .focused, "
                 "(.type == \"floating_con\"), .rect.x + .window_rect.x, .rect.y + .window_rect.y, "
                 ".window_rect.width, .window_rect.height, .deco_rect.height] | @tsv",
                 treePath},
                {});
    fs::remove(treePath);
    if (table.status != 0) throw std::runtime_error("jq could not read sway's tree: " + table.errors);
    std::vector<SwayWindow> windows;
    std::istringstream lines(table.output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        // Guards the indexes below. A tab or newline inside a title cannot upset the count,
        // because @tsv writes it as an escape.
        if (fields.size() != 11) throw std::runtime_error("unexpected line in sway's tree: " + line);
        const auto number = [&fields](int i) { return std::stoi(fields[i]); };
        // The order follows the jq filter's list and SwayWindow's members; change all three
        // together.
        windows.push_back({std::stol(fields[0]), fields[1], fields[2], number(3), fields[4] == "true",
                           fields[5] == "true", number(6), number(7), number(8), number(9), number(10)});
    }
    return windows;
}

// Looks before testing the deadline, so even a zero timeout gets one look. A failing swaymsg or jq
// throws from swayWindows and is not retried.
std::optional<SwayWindow> waitForWindowOf(const Sway& sway, int pid, Milliseconds timeout) {
    const auto deadline = xsession::deadlineIn(timeout);
    while (true) {
        for (const auto& window : swayWindows(sway))
            if (window.pid == pid) return window;
        if (xsession::expired(deadline)) return std::nullopt;
        std::this_thread::sleep_for(xsession::pollInterval);
    }
}

std::optional<Picture> parsePpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        return std::nullopt;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would
    // swallow pixel bytes that happen to look like blanks.
    in.get();
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Truncated data is refused here, so the loop stays inside bytes; extra data after the pixels
    // is ignored.
    if (bytes.size() < start + count * 3) return std::nullopt;
    Picture picture{width, height, std::vector<std::uint32_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        const auto channel = [&](int c) {
            // Goes through unsigned char because a signed char of 0xFF would widen to 0xFFFFFFFF
            // and spill into the other channels.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[start + i * 3 + c]));
        };
        picture.pixels[i] = channel(0) << 16 | channel(1) << 8 | channel(2);
    }
    return picture;
}

std::optional<Picture> swayPicture(const Sway& sway, int x, int y, int width, int height) {
    // For x 10, y 20, width 300 and height 200 this gives "10,20 300x200", the form grim's -g
    // expects.
    const std::string region =
        std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
    const auto shot = runTool({"grim", "-t", "ppm", "-g", region, "-"}, clientEnvironment(sway));
    if (shot.status != 0) return std::nullopt;
    return parsePpm(shot.output);
}

void startWeston(Weston& weston, int scale) {
    // A fixed name does not clash between instances, since each has a runtime folder of its own.
    weston.socket = "ombrelquazit-weston";
    weston.compositor =
        xsession::spawn({toolPath("weston"), "--backend=headless-backend.so", "--use-pixman",
                         "--width=" + std::to_string(1024 * scale), "--height=" + std::to_string(768 * scale),
                         "--scale=" + std::to_string(scale), "--socket=" + weston.socket, "--debug"},
                        xsession::environmentWithDisplay(std::nullopt, {{"XDG_RUNTIME_DIR", weston.folder.path}}));
    waitForSockets(weston.compositor, "weston",
                   [&weston] { return fs::exists(weston.folder.path + "/" + weston.socket); });
}

std::vector<std::string> clientEnvironment(const Weston& weston) {
    return xsession::environmentWithDisplay(
        std::nullopt, {{"WAYLAND_DISPLAY", weston.socket}, {"XDG_RUNTIME_DIR", weston.folder.path}});
}

std::optional<Picture> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    // Set between the two read calls: libpng converts to this format whatever the file holds, and
    // PNG_IMAGE_SIZE is computed from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return std::nullopt;
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint32_t>(static_cast<std::size_t>(image.width) * image.height)};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    return picture;
}

std::optional<Picture> westonPicture(const Weston& weston) {
    // The screenshooter saves into its working folder, under a name of its own.
    const std::string shots = weston.folder.path + "/shots";
    // Emptied first, so that an earlier screenshot cannot be mistaken for the new one.
    fs::remove_all(shots);
    fs::create_directories(shots);
    // The folder reaches the shell as $0, not as script text, so its characters need no escaping.
    // exec puts the tool in the shell's place, so the deadline acts on the tool itself.
    const auto shot = runTool({"sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots}, clientEnvironment(weston));
    const std::string name = entryStarting(shots, "", ".tmp");
    if (shot.status != 0 || name.empty()) return std::nullopt;
    return readPng(shots + "/" + name);
}

// Scans the scene graph line by line for the view of that pid. The comma after the pid in the
// search text keeps 12 from matching 123.
std::optional<Placement> westonToplevel(const Weston& weston, int pid) {
    const auto graph = runTool({"weston-debug", "scene-graph"}, clientEnvironment(weston));
    if (graph.status != 0) return std::nullopt;
    // "View 0 (role xdg_toplevel, PID 123, ...):" then "position: (x, y) -> (x2, y2)".
    const std::string view = "(role xdg_toplevel, PID " + std::to_string(pid) + ",";
    std::istringstream lines(graph.output);
    bool inView = false;
    for (std::string line; std::getline(lines, line);) {
        // Each view's heading switches this on or off, so a position line counts only under the
        // matching view.
        if (line.find("View ") != std::string::npos) inView = line.find(view) != std::string::npos;
        int x = 0, y = 0, right = 0, bottom = 0;
        // The line gives two corners: (100, 50) -> (740, 530) becomes 640 x 480 at 100, 50. The
        // format's leading blank accepts any indentation.
        if (inView && std::sscanf(line.c_str(), " position: (%d, %d) -> (%d, %d)", &x, &y, &right, &bottom) == 4)
            return Placement{x, y, right - x, bottom - y};
    }
    return std::nullopt;
}

} // namespace wsession
