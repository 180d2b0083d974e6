// When the window cannot be opened, the one line on stderr says what the
// user can act on: that DISPLAY is not set, which display cannot be
// reached and why, that it refused the connection, or that too few file
// descriptors are allowed. The status is 1. A server that runs out of room
// for connections part way through the program's start is refused in one
// line too, with the server's reason, and nothing from Xlib.
#include "program_session.h"
#include "x_session_shared.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <ostream>
#include <thread>

using namespace xsession;

namespace {

struct Cause {
    const char* name;
    enum { displayUnset, waylandDisplayEmpty, noCompositor, noServer, wrongCookie, fewDescriptors } kind;
};

void PrintTo(const Cause& c, std::ostream* out) { *out << c.name; }

class OpeningFails : public testing::TestWithParam<Cause> {};

TEST_P(OpeningFails, TheLineNamesTheCause) {
    std::optional<XServer> server;
    std::optional<CookieFile> cookie, otherCookie;
    std::optional<std::string> display;
    std::vector<std::string> expected; // pieces the line must contain
    Process program;
    switch (GetParam().kind) {
    case Cause::displayUnset:
        program = startProgram(OMBRELQUAZIT_PROGRAM, std::nullopt);
        expected = {": WAYLAND_DISPLAY is not set; DISPLAY is not set\n"};
        break;
    case Cause::waylandDisplayEmpty: // names no compositor, so none is tried
        program =
            startProgram(OMBRELQUAZIT_PROGRAM, std::nullopt, {{"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", "/tmp"}});
        expected = {": WAYLAND_DISPLAY is not set; DISPLAY is not set\n"};
        break;
    case Cause::noCompositor: // the Wayland cause comes first
        program = startProgram(OMBRELQUAZIT_PROGRAM, std::nullopt,
                               {{"WAYLAND_DISPLAY", "ombrelquazit-no-compositor"}, {"XDG_RUNTIME_DIR", "/tmp"}});
        expected = {": cannot reach the compositor ombrelquazit-no-compositor (No such file or directory); "
                    "DISPLAY is not set\n"};
        break;
    case Cause::noServer:
        display = unusedDisplay();
        program = startProgram(OMBRELQUAZIT_PROGRAM, display);
        expected = {"cannot reach the display " + *display, "(Connection refused)"};
        break;
    case Cause::wrongCookie:
        cookie.emplace();
        otherCookie.emplace();
        server = startXServer({.authFile = cookie->path});
        program = startProgram(OMBRELQUAZIT_PROGRAM, server->display, {{"XAUTHORITY", otherCookie->path}});
        // Xlib's own reason follows in parentheses.
        expected = {"the display " + server->display + " refused the connection (", "COOKIE", ")\n"};
        break;
    case Cause::fewDescriptors:
        server.emplace(startXServer());
        program = spawn({"/bin/sh", "-c", "ulimit -n 6 && exec \"$0\"", OMBRELQUAZIT_PROGRAM},
                        environmentWithDisplay(server->display));
        expected = {"too few file descriptors", "ulimit -n is 6"};
        break;
    }
    const auto status = waitForExit(program, Milliseconds(5000));
    ASSERT_TRUE(status) << "still running 5 s after start";
    EXPECT_EQ(*status, 1);
    const std::string line = capturedStderr(program);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_TRUE(line.starts_with("ombrelquazit: cannot open the window: ")) << line;
    for (const std::string& piece : expected) EXPECT_NE(line.find(piece), std::string::npos) << line;
    EXPECT_EQ(line.find("x11 not available"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Display, OpeningFails,
                         testing::Values(Cause{"DisplayUnset", Cause::displayUnset},
                                         Cause{"WaylandDisplayEmptyAndDisplayUnset", Cause::waylandDisplayEmpty},
                                         Cause{"NoCompositorAndDisplayUnset", Cause::noCompositor},
                                         Cause{"NoServerOnTheDisplay", Cause::noServer},
                                         Cause{"CookieTheServerDoesNotKnow", Cause::wrongCookie},
                                         Cause{"TooFewFileDescriptors", Cause::fewDescriptors}),
                         [](const testing::TestParamInfo<Cause>& info) { return std::string(info.param.name); });

// A server with room for only `free` more connections: every other one is
// held by the test.
struct FullServer {
    XServer server;
    std::vector<Connection> held;

    explicit FullServer(int free) : server(startXServer({.maxClients = 64})) {
        while (true) {
            Connection connection;
            connection.display = XOpenDisplay(server.display.c_str());
            if (connection.display == nullptr) break;
            held.push_back(std::move(connection));
        }
        for (int i = 0; i < free && !held.empty(); ++i) held.pop_back();
        // The server frees a connection's slot once it has read its end.
        std::this_thread::sleep_for(Milliseconds(200));
    }
};

// Each number of free connections, from one until the program opens its
// window, stops the start at a later connection: ours, SDL's, the keyboard's.
TEST(ServerFull, EveryConnectionRefusedEndsWithOneLine) {
    bool keyboardRefused = false;
    bool opened = false;
    for (int free = 1; free <= 8 && !opened; ++free) {
        SCOPED_TRACE(std::to_string(free) + " connections free");
        const FullServer full(free);
        ASSERT_FALSE(full.held.empty()) << "the server took no connection at all";
        Process program = startProgram(OMBRELQUAZIT_PROGRAM, full.server.display);
        const auto status = waitForExit(program, Milliseconds(3000));
        if (!status) {
            opened = true;
            break;
        }
        EXPECT_EQ(*status, 1);
        const std::string line = capturedStderr(program);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_TRUE(line.starts_with("ombrelquazit: cannot open the window: ")) << line;
        EXPECT_NE(line.find("Maximum number of clients reached"), std::string::npos) << line;
        if (line.find("keyboard") != std::string::npos) keyboardRefused = true;
    }
    EXPECT_TRUE(opened) << "the program never opened its window with 8 connections free";
    EXPECT_TRUE(keyboardRefused) << "no number of free connections let the window open but not the keyboard's";
}

} // namespace
