// The program's window under sway: its caption, size and place, a close
// request, and the compositor going away.
#include "program_on_sway.h"

#include <signal.h>

#include <thread>

using namespace wsession;

namespace {

constexpr int outputWidth = 1024, outputHeight = 768;

// Sway floats a window of fixed size and centres its content, as an X
// window is centred, with its caption bar above.
TEST(SwayWindow, HasTheCaptionTheAppIdAndTheCanvasSizeAndIsCentred) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    const SwayWindow& window = session.window;
    EXPECT_EQ(window.title, xsession::programCaption);
    EXPECT_EQ(window.appId, programAppId);
    EXPECT_TRUE(window.floating) << "a window of fixed size floats";
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    EXPECT_GT(window.captionHeight, 0) << "sway draws no caption bar: the window did not ask for one";
    EXPECT_EQ(window.x, (outputWidth - 640) / 2);
    EXPECT_EQ(window.y, (outputHeight - 480) / 2);
    EXPECT_EQ(endWithEscape(session), 0);
}

// What sway's kill does to a Wayland window: it asks it to close. The
// program stays, and still paints and reads its keys.
TEST(SwayWindow, IgnoresACloseRequest) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    const auto killed = swaymsg(session.sway, {"[con_id=" + std::to_string(session.window.id) + "]", "kill"});
    ASSERT_EQ(killed.status, 0) << killed.errors;
    EXPECT_FALSE(xsession::waitForExit(session.program, Milliseconds(500)))
        << "the program ended on a close request; its stderr: " << xsession::capturedStderr(session.program);
    EXPECT_TRUE(waitForWindowOf(session.sway, session.program.pid, Milliseconds(0))) << "the window went away";
    EXPECT_TRUE(revealField(session)) << "after the close request";
    EXPECT_EQ(endWithEscape(session), 0);
    EXPECT_EQ(xsession::capturedStderr(session.program), "");
}

TEST(SwayWindow, EndsWithOneLineAndStatusOneWhenTheCompositorGoes) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    kill(session.sway.compositor.pid, SIGKILL);
    const auto status = xsession::waitForExit(session.program, xsession::patience);
    ASSERT_TRUE(status) << "the program still runs " << xsession::patience.count() << " ms after sway was killed";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(xsession::capturedStderr(session.program), "ombrelquazit: lost the connection to the display\n");
}

} // namespace
