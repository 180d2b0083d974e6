// Esc ends the program, and nothing else does: not a close request, and
// not keys typed while another window is active.
#include "program_session.h"

#include "picture_compare.h"

#include <thread>

using namespace xsession;

namespace {

constexpr long canvasPixels = 640L * 480L;

void pause(Milliseconds length) {
    const Deadline deadline = deadlineIn(length);
    while (!expired(deadline)) std::this_thread::sleep_for(Milliseconds(5));
}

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

// Holds Space until the stamp of a restarting frame sits at (minimum,
// minimum) or beyond: the brush then swings so far that it revisits the
// canvas only now and then, and a whole-field paint would stand out. Each
// restarting frame clears the whole canvas, so on a slow machine this takes
// many seconds.
bool speedUpBrush(ProgramSession& session, int minimum) {
    setKey(session.x.display, XK_space, true);
    const Deadline deadline = deadlineIn(3 * patience);
    bool fast = false;
    while (!fast && !expired(deadline)) {
        const Picture picture = currentPicture(session);
        const long lit = litCount(picture);
        fast = lit > 0 && lit < 200;
        for (int y = 0; fast && y < minimum; ++y)
            for (int x = 0; fast && x < picture.width; ++x) fast = picture.at(x, y) == 0;
        for (int y = 0; fast && y < picture.height; ++y)
            for (int x = 0; fast && x < minimum; ++x) fast = picture.at(x, y) == 0;
        if (!fast) std::this_thread::sleep_for(Milliseconds(5));
    }
    setKey(session.x.display, XK_space, false);
    return fast;
}

TEST(WindowKeys, KeysForAnotherWindowAreNotSeen) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    Display* display = session.x.display;
    ASSERT_TRUE(speedUpBrush(session, 4)) << "Space held did not restart the brush with growing speed";

    const Window other = createFocusWindow(display);
    ASSERT_TRUE(giveFocus(display, other));
    pause(Milliseconds(100)); // a few keyboard samples with the window inactive
    setKey(display, XK_Return, true);
    setKey(display, XK_Escape, true);
    long mostLit = 0;
    const Deadline hold = deadlineIn(Milliseconds(400));
    while (!expired(hold)) {
        if (const auto picture = readPicture(display, session.window)) mostLit = std::max(mostLit, litCount(*picture));
        std::this_thread::sleep_for(Milliseconds(5));
    }
    setKey(display, XK_Escape, false);
    setKey(display, XK_Return, false);
    RecordProperty("most_lit_while_inactive", static_cast<int>(mostLit));
    EXPECT_LT(mostLit, canvasPixels * 9 / 10) << "Enter held on another window painted the field";
    EXPECT_FALSE(waitForExit(session.program, Milliseconds(300))) << "Esc held on another window ended the program";

    ASSERT_TRUE(giveProgramFocus(session));
    EXPECT_EQ(endWithEscape(session), 0);
}

} // namespace
