// The keys are found by the names the keyboard extension gives them, not
// by keycode arithmetic: under the old XFree86 keycode set the keypad's
// Enter is keycode 108 (104 on the usual Linux set, where keycode - 8 is
// the kernel's key code), and it must still paint the field. The brush
// alone uncovers the whole field within a fraction of a second, so it is
// sent far off first, and the field must show soon after the key goes down.
#include "desktop_session.h"

using namespace xsession;

namespace {

constexpr unsigned escKey = 9, returnKey = 36, spaceKey = 65, xfree86KeypadEnterKey = 108;

// Long enough for a loaded machine's passes, well short of the seconds the
// brush, sent away, takes to come back and sweep the canvas.
constexpr Milliseconds soon{1000};

TEST(KeycodeSets, XFree86KeycodesKeepEveryKey) {
    ProgramSession session;
    DesktopSetup setup;
    // Without -noreset the server drops the keymap when a client leaves
    // and no other is connected.
    setup.server.noReset = true;
    setup.before = {{"/usr/bin/setxkbmap", "-keycodes", "xfree86"}};
    ASSERT_NO_FATAL_FAILURE(startDesktopSession(session, setup));

    for (const unsigned key : {xfree86KeypadEnterKey, returnKey}) {
        ASSERT_TRUE(sendTheBrushAway(session, spaceKey));
        EXPECT_TRUE(fieldSoonForKeycode(session, key, soon))
            << "keycode " << key << " held showed no field within " << soon.count() << " ms";
    }

    setKeycode(session.x.display, escKey, true);
    const auto status = waitForExit(session.program, patience);
    setKeycode(session.x.display, escKey, false);
    ASSERT_TRUE(status) << "the Esc key did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
