// Esc ends the program, and a close request does not. Keys typed while
// another window is active are checked with the inactive window's faults
// (tests/reliability/fault_test.cpp).
#include "program_session.h"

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

} // namespace
