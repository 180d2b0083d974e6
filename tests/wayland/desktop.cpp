#include "desktop.h"

#include "x_session_shared.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace wsession {

namespace fs = std::filesystem;

namespace {

// The shell takes seconds to start on a loaded machine, and longer before
// its bus names answer.
constexpr Milliseconds desktopPatience{30000};

std::string toolsFolder() { return WAYLAND_TEST_TOOLS; }

// A bus of our own that starts no services: what the desktops would start
// on a session's bus (accessibility, portals) is not theirs to test, and a
// service started that way would outlive the bus.
std::string writeBusConfig(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name + ".conf";
    std::ofstream(path) << "<busconfig>\n"
                        << "  <type>session</type>\n"
                        << "  <listen>unix:path=" << folder << "/" << name << "</listen>\n"
                        << "  <auth>EXTERNAL</auth>\n"
                        << "  <policy context=\"default\">\n"
                        << "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                        << "    <allow eavesdrop=\"true\"/>\n"
                        << "    <allow own=\"*\"/>\n"
                        << "  </policy>\n"
                        << "</busconfig>\n";
    return path;
}

// Starts a bus and returns its address once it listens.
std::string startBus(Process& bus, const std::string& folder, const std::string& name) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot make a socket for the bus's address");
    bus = xsession::spawn(
        {toolPath("dbus-daemon"), "--config-file=" + writeBusConfig(folder, name), "--nofork", "--print-address=3"}, {},
        ends[1], 3);
    close(ends[1]);
    std::string address = readLine(ends[0], desktopPatience);
    close(ends[0]);
    if (address.empty()) throw std::runtime_error("the private bus did not start:\n" + xsession::capturedStderr(bus));
    return address;
}

// Starts a line-command helper with the socket's other end as descriptor 3
// and waits for its "ready".
void startHelper(Helper& helper, const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const std::string& what) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot make the socket of " + what);
    helper.fd = ends[0];
    helper.process = xsession::spawn(arguments, environment, ends[1], 3);
    close(ends[1]);
    if (readLine(helper.fd, desktopPatience) != "ready")
        throw std::runtime_error(what + " did not start:\n" + xsession::capturedStderr(helper.process));
}

// Sends one command and returns the first line of the answer.
std::string ask(Helper& helper, const std::string& command, const std::string& what) {
    const std::string line = command + "\n";
    if (write(helper.fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error(what + " is gone:\n" + xsession::capturedStderr(helper.process));
    std::string answer = readLine(helper.fd, desktopPatience);
    if (answer.empty())
        throw std::runtime_error(what + " did not answer \"" + command + "\":\n" +
                                 xsession::capturedStderr(helper.process));
    return answer;
}

void askOk(Helper& helper, const std::string& command, const std::string& what) {
    const std::string answer = ask(helper, command, what);
    if (answer != "ok") throw std::runtime_error(what + " could not do \"" + command + "\": " + answer);
}

std::vector<std::string> environmentOf(const Desktop& desktop, const xsession::EnvironmentEntries& extra) {
    xsession::EnvironmentEntries entries{{"XDG_RUNTIME_DIR", desktop.folder.path},
                                         {"HOME", desktop.folder.path + "/home"},
                                         {"DBUS_SESSION_BUS_ADDRESS", desktop.busAddress}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return xsession::environmentWithDisplay(std::nullopt, entries);
}

// The shell's settings, from a file in the private home: no animations,
// so that a window is in its place, at its size, once it is listed; no
// banners, which would cover the caption bar; and no hot corner, where the
// pointer passes on its way to a place (desktop_driver.py).
void writeGnomeSettings(const Desktop& desktop) {
    const std::string folder = desktop.folder.path + "/home/.config/glib-2.0/settings";
    fs::create_directories(folder);
    std::ofstream(folder + "/keyfile")
        << "[org/gnome/desktop/interface]\nenable-animations=false\nenable-hot-corners=false\n"
        << "[org/gnome/desktop/notifications]\nshow-banners=false\n"
        << "[org/gnome/desktop/screensaver]\nlock-enabled=false\n";
}

void startGnome(Desktop& desktop) {
    writeGnomeSettings(desktop);
    const std::string systemBus = startBus(desktop.systemBus, desktop.folder.path, "system-bus");
    desktop.socket = "ombrelquazit-gnome";
    std::vector<std::string> shell{toolPath("gnome-shell"), "--wayland",   "--headless",
                                   "--virtual-monitor",     "1024x768",    "--no-x11",
                                   "--wayland-display",     desktop.socket};
    // The shell looks for logind where /run/systemd exists; in a mount
    // namespace of its own an empty folder hides it. (A machine without the
    // folder needs no namespace, and a container may allow none.)
    if (fs::exists("/run/systemd"))
        shell.insert(shell.begin(), {toolPath("unshare"), "-m", toolPath("sh"), "-c",
                                     "mount -t tmpfs none /run/systemd && exec \"$0\" \"$@\""});
    desktop.compositor = xsession::spawn(
        shell, environmentOf(desktop, {{"DBUS_SYSTEM_BUS_ADDRESS", systemBus}, {"GSETTINGS_BACKEND", "keyfile"}}));
    waitForSockets(desktop.compositor, "gnome-shell",
                   [&desktop] { return fs::exists(desktop.folder.path + "/" + desktop.socket); });
    startHelper(desktop.driver, {"/usr/bin/python3", toolsFolder() + "/desktop_driver.py", "gnome", desktop.busAddress},
                environmentOf(desktop, {}), "the GNOME driver");
}

// The installed kwin_wayland carries file capabilities that a container
// may refuse to exec; a plain copy runs. It finds its platform plugin by
// its own name, so the copy keeps it.
std::string plainKwin(const Desktop& desktop) {
    const std::string folder = desktop.folder.path + "/bin";
    fs::create_directories(folder);
    fs::copy_file(toolPath("kwin_wayland"), folder + "/kwin_wayland");
    return folder + "/kwin_wayland";
}

std::string kwinLog(const Desktop& desktop) { return desktop.compositor.stderrPath; }

void startKwin(Desktop& desktop) {
    desktop.socket = "ombrelquazit-kwin";
    std::vector<std::string> arguments{plainKwin(desktop), "--virtual", "--socket", desktop.socket,
                                       "--width",          "1024",      "--height", "768"};
    if (desktop.options.scale != 1) {
        std::ostringstream scale;
        scale << desktop.options.scale;
        arguments.insert(arguments.end(), {"--scale", scale.str()});
    }
    // Its fake input and screenshots are for clients it trusts; these let
    // the tests' own. Its scripts' print() goes to its log, for the window list.
    desktop.compositor =
        xsession::spawn(arguments, environmentOf(desktop, {{"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
                                                           {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"},
                                                           {"QT_LOGGING_RULES", "kwin_scripting.debug=true"}}));
    waitForSockets(desktop.compositor, "kwin_wayland",
                   [&desktop] { return fs::exists(desktop.folder.path + "/" + desktop.socket); });
    startHelper(
        desktop.driver,
        {"/usr/bin/python3", toolsFolder() + "/desktop_driver.py", "kwin", desktop.busAddress, kwinLog(desktop)},
        environmentOf(desktop, {}), "the KWin driver");
    startHelper(desktop.keys, {toolsFolder() + "/wayland_fake_input"}, clientEnvironment(desktop), "KWin's fake input");
}

Helper& keyHelper(Desktop& desktop) {
    return desktop.options.kind == DesktopKind::kwin ? desktop.keys : desktop.driver;
}

} // namespace

std::string desktopName(DesktopKind kind) { return kind == DesktopKind::gnome ? "GNOME" : "KWin"; }

Helper::~Helper() {
    if (fd >= 0) close(fd);
}

Desktop::~Desktop() {
    xsession::killProcess(keys.process);
    xsession::killProcess(driver.process);
    xsession::killProcess(compositor);
    if (busAddress.empty()) return;
    // What the compositor started in sessions of its own carries the bus's
    // address in its environment, and is ours to end.
    for (const pid_t stray : processesOnBus(busAddress)) kill(stray, SIGKILL);
}

void startDesktop(Desktop& desktop, DesktopOptions options) {
    desktop.options = options;
    fs::create_directories(desktop.folder.path + "/home");
    desktop.busAddress = startBus(desktop.bus, desktop.folder.path, "bus");
    if (options.kind == DesktopKind::gnome)
        startGnome(desktop);
    else
        startKwin(desktop);
}

std::vector<std::string> clientEnvironment(const Desktop& desktop) {
    return xsession::environmentWithDisplay(std::nullopt, {{"WAYLAND_DISPLAY", desktop.socket},
                                                           {"XDG_RUNTIME_DIR", desktop.folder.path},
                                                           {"DBUS_SESSION_BUS_ADDRESS", ""}});
}

void setKey(Desktop& desktop, unsigned code, bool down) {
    askOk(keyHelper(desktop), (down ? "down " : "up ") + std::to_string(code), "the key helper");
}

void clickAt(Desktop& desktop, int x, int y) {
    constexpr unsigned leftButton = 272; // BTN_LEFT
    askOk(desktop.driver, "pointer " + std::to_string(x) + " " + std::to_string(y), "the desktop driver");
    askOk(desktop.driver, "button " + std::to_string(leftButton) + " 1", "the desktop driver");
    std::this_thread::sleep_for(Milliseconds(50));
    askOk(desktop.driver, "button " + std::to_string(leftButton) + " 0", "the desktop driver");
}

std::optional<Picture> desktopPicture(Desktop& desktop, int x, int y, int width, int height) {
    const std::string path = desktop.folder.path + "/shot";
    fs::remove(path);
    const std::string answer = ask(desktop.driver,
                                   "shot " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                                       " " + std::to_string(height) + " " + path,
                                   "the desktop driver");
    if (answer != "ok") throw std::runtime_error("the desktop took no picture: " + answer);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str().starts_with("P6") ? parsePpm(bytes.str()) : readPng(path);
}

std::vector<DesktopWindow> desktopWindows(Desktop& desktop) {
    std::vector<DesktopWindow> windows;
    for (std::string line = ask(desktop.driver, "windows", "the desktop driver"); line != "end";
         line = readLine(desktop.driver.fd, desktopPatience)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() != 8 || fields[0] != "window")
            throw std::runtime_error("the desktop driver listed windows as: " + line);
        const auto number = [&fields](int i) { return std::stoi(fields[i]); };
        windows.push_back({fields[1], fields[2], fields[3] == "true", number(4), number(5), number(6), number(7)});
    }
    return windows;
}

std::vector<pid_t> processesOnBus(const std::string& busAddress) {
    const std::string entry = "DBUS_SESSION_BUS_ADDRESS=" + busAddress;
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (pid == getpid()) continue;
        std::ifstream environ(process.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(environ, variable, '\0');)
            if (variable == entry) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

} // namespace wsession
