// Ways the program ends that it did not choose: its window destroyed by
// another client, and a display or a message with nowhere to go because the
// process was started without its standard streams. Each ends it with
// status 1 and, where it has a standard error, one line saying why; never
// by a signal or an abort, and never with a library's report.
#include "desktop_session.h"
#include "x_session_shared.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <thread>

using namespace xsession;

namespace {

constexpr char windowClosedLine[] = "ombrelquazit: the window was closed by another program\n";

// How the window stands when another client destroys it. All but the
// active one have the whole field painted first, so that no pass has rows
// to send to the window and only the destruction itself can tell.
struct DestroyedCase {
    const char* name;
    bool windowManager;
    enum { active, inactive, minimised, unmapped } state;
};

void PrintTo(const DestroyedCase& c, std::ostream* out) { *out << c.name; }

class DestroyedWindow : public testing::TestWithParam<DestroyedCase> {};

TEST_P(DestroyedWindow, EndsWithOneLineAndStatusOne) {
    const DestroyedCase& c = GetParam();
    ProgramSession session;
    DesktopSetup setup;
    setup.server.windowManager = c.windowManager;
    ASSERT_NO_FATAL_FAILURE(startDesktopSession(session, setup));
    Display* display = session.x.display;
    if (c.state != DestroyedCase::active) {
        ASSERT_TRUE(giveProgramFocus(session));
        ASSERT_TRUE(revealField(session));
    }
    if (c.state == DestroyedCase::inactive) {
        const Window other = createFocusWindow(display);
        if (c.windowManager) requestActivation(display, other);
        ASSERT_TRUE(c.windowManager ? waitForFocus(display, other, patience) : giveFocus(display, other));
    }
    if (c.state == DestroyedCase::minimised || c.state == DestroyedCase::unmapped) {
        // Unmapped by another client, with no window manager to map it again.
        if (c.state == DestroyedCase::minimised)
            minimise(display, session.window);
        else
            XUnmapWindow(display, session.window);
        const Deadline deadline = deadlineIn(patience);
        while (isViewable(display, session.window) && !expired(deadline)) std::this_thread::sleep_for(pollInterval);
        ASSERT_FALSE(isViewable(display, session.window)) << "the window is still shown";
        // The passes that see it hidden go by first.
        std::this_thread::sleep_for(Milliseconds(200));
    }
    // What `xdotool windowclose` does.
    XDestroyWindow(display, session.window);
    XSync(display, False);
    const auto status = waitForExit(session.program, patience);
    ASSERT_TRUE(status) << "still running " << patience.count() << " ms after its window was destroyed";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(capturedStderr(session.program), windowClosedLine);
}

INSTANTIATE_TEST_SUITE_P(Endings, DestroyedWindow,
                         testing::Values(DestroyedCase{"Active", false, DestroyedCase::active},
                                         DestroyedCase{"Inactive", false, DestroyedCase::inactive},
                                         DestroyedCase{"Unmapped", false, DestroyedCase::unmapped},
                                         DestroyedCase{"ActiveUnderAWindowManager", true, DestroyedCase::active},
                                         DestroyedCase{"InactiveUnderAWindowManager", true, DestroyedCase::inactive},
                                         DestroyedCase{"MinimisedUnderAWindowManager", true, DestroyedCase::minimised}),
                         [](const auto& info) { return std::string(info.param.name); });

void ignoreBrokenPipe(int) {}

// A child inherits an ignored SIGPIPE through exec, and would then never
// show what a broken pipe does to it; a caught one is reset to the default.
class ClosedStreams : public testing::Test {
protected:
    void SetUp() override {
        struct sigaction caught {};
        caught.sa_handler = ignoreBrokenPipe;
        sigaction(SIGPIPE, &caught, &before);
    }
    void TearDown() override { sigaction(SIGPIPE, &before, nullptr); }

    struct sigaction before {};
};

std::string descriptorTarget(pid_t pid, int fd) {
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return error ? "(closed)" : target.string();
}

TEST_F(ClosedStreams, AllThreeClosedThenTheDisplayLost) {
    XServer server = startXServer();
    Process program = spawn({"/bin/sh", "-c", "exec \"$0\" <&- >&- 2>&-", OMBRELQUAZIT_PROGRAM},
                            environmentWithDisplay(server.display));
    {
        const Connection client = connect(server.display);
        const auto window = findWindow(client.display, programCaption, patience);
        ASSERT_TRUE(window) << "no window appeared";
        ASSERT_TRUE(waitUntilViewable(client.display, *window, patience));
    }
    // So that no connection and no message can take their place.
    for (const int fd : {0, 1, 2}) EXPECT_EQ(descriptorTarget(program.pid, fd), "/dev/null") << "descriptor " << fd;
    kill(server.server.pid, SIGKILL);
    ASSERT_TRUE(waitForExit(server.server, patience)) << "Xvfb outlived SIGKILL";
    const auto status = waitForExit(program, patience);
    ASSERT_TRUE(status) << "still running " << patience.count() << " ms after its display died";
    EXPECT_EQ(*status, 1) << "128 + 13 is SIGPIPE";
}

TEST_F(ClosedStreams, NoDisplayAndAStandardErrorNobodyReads) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    Process program = spawn({"/bin/sh", "-c", "exec \"$0\" 2>&3 3>&-", OMBRELQUAZIT_PROGRAM},
                            environmentWithDisplay(std::nullopt), fds[1], 3);
    close(fds[1]);
    const auto status = waitForExit(program, patience);
    ASSERT_TRUE(status) << "still running " << patience.count() << " ms after start";
    EXPECT_EQ(*status, 1) << "128 + 13 is SIGPIPE";
}

} // namespace
