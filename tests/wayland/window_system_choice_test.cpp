// Which window system the program opens, with both an X server and
// possibly a Wayland compositor about: Wayland when WAYLAND_DISPLAY names a
// compositor that answers, X11 as before otherwise.
#include "program_on_sway.h"

#include <ostream>

using namespace wsession;

namespace {

// Runs one test body over three settings of WAYLAND_DISPLAY, with an X server up in each. The
// setting decides which environment entries the program gets and whether sway is started;
// expectWayland decides whether its window is sought in sway's tree or on the X display. In each
// case the program must still be running at the end, with nothing on stderr.
enum class WaylandDisplay : std::uint8_t { unset, nobodyListens, sway };

struct Choice {
    const char* name;
    WaylandDisplay waylandDisplay;
    bool expectWayland;
};

// googletest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const Choice& choice, std::ostream* out) { *out << choice.name; }

class WindowSystemChoice : public testing::TestWithParam<Choice> {};

TEST_P(WindowSystemChoice, OpensTheWindowOnTheExpectedOne) {
    const Choice choice = GetParam();
    xsession::XServer server;
    Sway sway;
    // Declared before program, as the servers are, so the folder outlives it.
    RuntimeFolder emptyFolder;
    xsession::EnvironmentEntries wayland;
    try {
        server = xsession::startXServer();
        if (choice.waylandDisplay == WaylandDisplay::sway) {
            startSway(sway);
            wayland = {{"WAYLAND_DISPLAY", sway.socket}, {"XDG_RUNTIME_DIR", sway.folder.path}};
        } else if (choice.waylandDisplay == WaylandDisplay::nobodyListens) {
            // The folder is fresh and no compositor is started in it, so connecting to wayland-1
            // fails and X11 must be used.
            wayland = {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", emptyFolder.path}};
        }
    } catch (const std::exception& failure) {
        // Returns from the test, so nothing below runs against a server that did not start.
        FAIL() << failure.what();
    }
    const xsession::Connection x = xsession::connect(server.display);
    Process program = xsession::startProgram(xsession::programPath(), server.display, wayland);
    if (choice.expectWayland) {
        EXPECT_TRUE(waitForWindowOf(sway, program.pid, xsession::patience))
            << "no window in sway's tree; the program's stderr: " << xsession::capturedStderr(program);
        // Searched only after the wait for sway's window, so the half second is not spent on a
        // program still starting up.
        EXPECT_FALSE(xsession::findWindow(x.display, xsession::programCaption, Milliseconds(500)))
            << "the program opened an X window although a compositor answered";
    } else {
        const auto window = xsession::findWindow(x.display, xsession::programCaption, xsession::patience);
        ASSERT_TRUE(window) << "no X window; the program's stderr: " << xsession::capturedStderr(program);
        // An X window can be found before it is mapped; this also requires it to be shown.
        EXPECT_TRUE(xsession::waitUntilViewable(x.display, *window, xsession::patience));
    }
    // A zero timeout only polls: no status means the program still runs.
    EXPECT_FALSE(xsession::waitForExit(program, Milliseconds(0))) << xsession::capturedStderr(program);
    EXPECT_EQ(xsession::capturedStderr(program), "");
}

// The lambda's name ends the test's name, as in
// OpensTheWindowOnTheExpectedOne/WaylandDisplayOfSway, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Displays, WindowSystemChoice,
                         testing::Values(Choice{"WaylandDisplayUnset", WaylandDisplay::unset, false},
                                         Choice{"WaylandDisplayWithoutCompositor", WaylandDisplay::nobodyListens,
                                                false},
                                         Choice{"WaylandDisplayOfSway", WaylandDisplay::sway, true}),
                         [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

} // namespace
