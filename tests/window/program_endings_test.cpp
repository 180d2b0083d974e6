// Ways the program ends that it did not choose: its window destroyed by
// another client. It ends with status 1 and one line saying why; never by
// an abort, and never with a library's report.
#include "desktop_session.h"
#include "x_session_shared.h"

#include <X11/Xlib.h>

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
                         [](const testing::TestParamInfo<DestroyedCase>& info) { return std::string(info.param.name); });

} // namespace
