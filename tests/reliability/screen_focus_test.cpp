// The real screen on a private Xvfb, with the test's thread as the painter:
// what isKeyHeld reads while the window's focus changes under a held key.
// Every key drops to false in the pass where the window becomes active or
// inactive, and only the painter's own queries can see that: the window
// looks the same either way.
// Before Xlib, whose macros (None, Bool, True) clash with it.
#include <gtest/gtest.h>

#include "painter.h"
#include "platform.h"
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace xsession;
using Clock = std::chrono::steady_clock;

const std::string title = "reliability screen focus " + std::to_string(getpid());

// The display must outlive the window, which endProgram closes at the end
// of main, so both live for the whole process.
XServer& server() {
    static XServer instance = startXServer();
    return instance;
}

// Polls isKeyHeld from the painter's side until it reads wanted.
bool waitUntilRead(int code, bool wanted, Milliseconds timeout) {
    const Deadline deadline = deadlineIn(timeout);
    while (isKeyHeld(code) != wanted)
        if (expired(deadline)) return false;
    return true;
}

class FocusChange : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("DISPLAY", server().display.c_str(), 1);
        setWindowTitle(title);
        openScreen(canvasWidth, canvasHeight, 32);
    }

    void SetUp() override {
        client = connect(server().display);
        const auto found = findWindow(client.display, title, patience);
        ASSERT_TRUE(found) << "the window titled '" << title << "' did not appear";
        window = *found;
        ASSERT_TRUE(waitUntilViewable(client.display, window, patience));
        other = createFocusWindow(client.display);
        ASSERT_TRUE(giveFocus(client.display, window)) << "the window did not take the focus";
    }

    void TearDown() override {
        setKey(client.display, XK_space, false);
        XDestroyWindow(client.display, other);
        XSync(client.display, False);
    }

    Connection client;
    Window window = 0;
    Window other = 0;
};

TEST_F(FocusChange, AKeyHeldWhileTheWindowLeavesAndComesBackReadsReleasedInBetween) {
    setKey(client.display, XK_space, true);
    ASSERT_TRUE(waitUntilRead(spaceScancode, true, patience)) << "Space held on the active window never read held";

    // Away and back in one batch of requests: the server sends the window
    // its focus-out and focus-in together, so a single pass handles both and
    // the window is active again before and after it. Only the drop in that
    // pass makes the held key read released at all.
    XSetInputFocus(client.display, other, RevertToParent, CurrentTime);
    XSetInputFocus(client.display, window, RevertToParent, CurrentTime);
    XSync(client.display, False);
    ASSERT_TRUE(hasFocus(client.display, window));
    // Passes are 10 ms apart; a second is a hundred of them.
    EXPECT_TRUE(waitUntilRead(spaceScancode, false, Milliseconds(1000)))
        << "Space, held while the window became inactive and active again, never read released";
    EXPECT_TRUE(waitUntilRead(spaceScancode, true, patience))
        << "Space, still held on the active window, never read held again";
}

TEST_F(FocusChange, KeysReadReleasedWhileAnotherWindowHasTheFocus) {
    setKey(client.display, XK_space, true);
    ASSERT_TRUE(waitUntilRead(spaceScancode, true, patience));
    ASSERT_TRUE(giveFocus(client.display, other));
    EXPECT_TRUE(waitUntilRead(spaceScancode, false, patience)) << "Space read held while the window was inactive";
    // Many passes with the window inactive and the key still down.
    const Deadline inactive = deadlineIn(Milliseconds(200));
    while (!expired(inactive)) ASSERT_FALSE(isKeyHeld(spaceScancode)) << "Space read held on an inactive window";
    ASSERT_TRUE(giveFocus(client.display, window));
    EXPECT_TRUE(waitUntilRead(spaceScancode, true, patience))
        << "Space, held while the window became active, never read held";
}

} // namespace

// endProgram joins the pass thread and closes the window, then ends the
// process with the tests' result.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    endProgram(result);
}
