// Esc ends the program, and a close request does not. Keys typed while
// another window is active are checked with the inactive window's faults
// (tests/reliability/fault_test.cpp); here, a key let go there.
#include "desktop_session.h"
#include "picture_compare.h"
#include "program_session.h"

#include <thread>

using namespace xsession;

namespace {

TEST(WindowKeys, EscapeEndsWithStatusZeroPromptly) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    const auto start = std::chrono::steady_clock::now();
    // Sanitizer builds on a loaded machine need more than a second to exit.
    const auto status = endWithEscape(session, Milliseconds(3000));
    ASSERT_TRUE(status) << "still running 3 s after Esc went down";
    EXPECT_EQ(*status, 0);
    RecordProperty(
        "escape_to_exit_ms",
        static_cast<int>(std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - start).count()));
    EXPECT_EQ(capturedStderr(session.program), "");
}

TEST(WindowKeys, CloseRequestIsIgnored) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    sendCloseRequest(session.x.display, session.window);
    sendCloseRequest(session.x.display, session.window);
    // The keys come after the close requests in the program's event stream:
    // once Enter has been seen, the requests have been handled.
    ASSERT_TRUE(revealField(session)) << "the program stopped answering after a close request";
    EXPECT_FALSE(waitForExit(session.program, Milliseconds(300))) << "ended on a close request";
    EXPECT_TRUE(isViewable(session.x.display, session.window)) << "the window was closed";
    EXPECT_EQ(endWithEscape(session), 0);
}

// A key let go while another window is active sends the program's window
// no release. Enter held, another window activated, Enter let go there:
// with the program's window active again, the field is painted no more,
// so a long Space leaves the canvas dark. Under a window manager: with none,
// Wine does not take the X focus moving to a window of another client as
// its window's deactivation, and lets the program go on as the active one.
TEST(WindowKeys, EnterLetGoInAnotherWindowPaintsNoMore) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, {.windowManager = true}));
    Display* x = session.x.display;
    constexpr unsigned returnKey = 36, spaceKey = 65;
    ASSERT_TRUE(sendTheBrushAway(session, spaceKey));
    setKeycode(x, returnKey, true);
    std::optional<ColourOffsets> offsets;
    for (const Deadline deadline = deadlineIn(patience); !offsets && !expired(deadline);)
        if (const auto picture = readPicture(x, session.window)) offsets = offsetsFromPicture(*picture);
    const Window other = createFocusWindow(x);
    const bool otherActive = activate(x, other);
    std::this_thread::sleep_for(Milliseconds(200));
    setKeycode(x, returnKey, false);
    ASSERT_TRUE(offsets) << "Enter held showed no field";
    ASSERT_TRUE(otherActive) << "the other window did not become active";
    ASSERT_TRUE(giveProgramFocus(session)) << "the program's window did not become active again";

    EXPECT_TRUE(sendTheBrushAway(session, spaceKey)) << "the field was painted over a long Space";
    EXPECT_TRUE(everyPicture(session, Milliseconds(1000), [](const Picture& p) {
        return litCount(p) < 640L * 480L / 10;
    })) << "Enter, let go in another window, still painted the field";
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
