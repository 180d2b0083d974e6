// The keys are found by the names the keyboard extension gives them, not
// by keycode arithmetic: under the old XFree86 keycode set the keypad's
// Enter is keycode 108 (104 on the usual Linux set, where keycode - 8 is
// the kernel's key code), and it must still paint the field.
#include "desktop_session.h"

using namespace xsession;

namespace {

constexpr unsigned escKey = 9, returnKey = 36, xfree86KeypadEnterKey = 108;

TEST(KeycodeSets, XFree86KeycodesKeepEveryKey) {
    ProgramSession session;
    DesktopSetup setup;
    // Without -noreset the server drops the keymap when a client leaves
    // and no other is connected.
    setup.server.noReset = true;
    setup.before = {{"/usr/bin/setxkbmap", "-keycodes", "xfree86"}};
    ASSERT_NO_FATAL_FAILURE(startDesktopSession(session, setup));

    EXPECT_TRUE(fieldForKeycode(session, xfree86KeypadEnterKey)) << "the keypad's Enter (keycode 108) showed no field";
    EXPECT_TRUE(fieldForKeycode(session, returnKey)) << "Return held showed no field";

    setKeycode(session.x.display, escKey, true);
    const auto status = waitForExit(session.program, patience);
    setKeycode(session.x.display, escKey, false);
    ASSERT_TRUE(status) << "the Esc key did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
