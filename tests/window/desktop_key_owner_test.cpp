// Keys count only when they reach the program's own window from the
// keyboard. Keys typed into another client's keyboard grab or a window
// manager's own modes go elsewhere and must not be seen, nor may key events
// that another client makes up and sends to the window; the Esc that closed a dialog over the
// window, still down when the focus comes back, must not end the program;
// and a window that receives key events, through a focus that follows the
// pointer or on a connection the server does not trust, obeys them.
#include "desktop_session.h"
#include "picture_compare.h"
#include "program_session.h"
#include "x_session_shared.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>
#include <utility>

using namespace xsession;

namespace {

using namespace std::chrono_literals;

// Longer than the server's autorepeat delay (660 ms), so that a key held
// through it repeats.
constexpr Milliseconds pastAutorepeat{1200};

// A file removed when the record goes.
struct TemporaryFile {
    std::string path;
    explicit TemporaryFile(std::string name) : path(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

bool stillRunning(ProgramSession& session) { return !waitForExit(session.program, 300ms); }

// A key held down after the focus came back, through its autorepeat.
void holdKey(Display* display, unsigned long keysym) {
    setKey(display, keysym, true);
    std::this_thread::sleep_for(pastAutorepeat);
    setKey(display, keysym, false);
}

struct DialogCase {
    const char* name;
    const char* windowManager;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class DialogClosedWithEsc : public testing::TestWithParam<DialogCase> {};

// A dialog over the program's window that closes as Esc goes down on it,
// as dialogs do; the window manager then hands the focus back while Esc is
// still held.
TEST_P(DialogClosedWithEsc, TheEscStillDownDoesNotEndTheProgram) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(
        startProgramSession(session, {.windowManager = true, .windowManagerName = GetParam().windowManager}));
    Display* x = session.x.display;
    ASSERT_TRUE(giveProgramFocus(session));

    const int screen = DefaultScreen(x);
    const Window dialog =
        XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, 200, 100, 0, BlackPixel(x, screen), WhitePixel(x, screen));
    XSetTransientForHint(x, dialog, session.window);
    XStoreName(x, dialog, "dialog");
    XSelectInput(x, dialog, KeyPressMask);
    XMapRaised(x, dialog);
    ASSERT_TRUE(activate(x, dialog)) << "the dialog did not get the focus";

    setKey(x, XK_Escape, true);
    XEvent event{};
    for (const Deadline deadline = deadlineIn(patience); !XCheckTypedWindowEvent(x, dialog, KeyPress, &event);) {
        ASSERT_FALSE(expired(deadline)) << "the dialog never received Esc";
        std::this_thread::sleep_for(pollInterval);
    }
    XDestroyWindow(x, dialog);
    XSync(x, False);
    const bool focusBack = waitForFocus(x, session.window, Milliseconds(5000));
    std::this_thread::sleep_for(pastAutorepeat);
    setKey(x, XK_Escape, false);
    ASSERT_TRUE(focusBack) << "the window manager did not hand the focus back while Esc was held";
    EXPECT_TRUE(stillRunning(session)) << "the Esc that closed the dialog ended the program";

    EXPECT_EQ(endWithEscape(session), 0) << "a new Esc did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Desktop, DialogClosedWithEsc,
                         testing::Values(DialogCase{"Openbox", "openbox"}, DialogCase{"Fluxbox", "fluxbox"}),
                         [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST(AnotherClientsGrab, KeysTypedIntoItAreNotSeen) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    Display* x = session.x.display;
    ASSERT_TRUE(giveProgramFocus(session));
    // A screen locker or a launcher: a window of its own, and every key.
    const Window locker = createFocusWindow(x);
    ASSERT_EQ(XGrabKeyboard(x, locker, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    ASSERT_TRUE(hasFocus(x, session.window)) << "the grab moved the focus itself";
    for (const unsigned long key : {XK_space, XK_Return, XK_Escape}) tapKey(x, key, 200ms);
    holdKey(x, XK_Escape);
    EXPECT_TRUE(stillRunning(session)) << "Esc typed into another client's grab ended the program";
    XUngrabKeyboard(x, CurrentTime);
    XSync(x, False);
    EXPECT_EQ(endWithEscape(session), 0) << "Esc did not end the program once the grab was over";
}

// What openbox's default bindings do, each left with Esc.
struct ModeCase {
    const char* name;
    unsigned long key; // pressed with Alt
    bool altHeldThrough;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class WindowManagerMode : public testing::TestWithParam<ModeCase> {};

TEST_P(WindowManagerMode, TheEscThatLeavesItIsNotSeen) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session, {.windowManager = true}));
    Display* x = session.x.display;
    const Window other = createFocusWindow(x); // something to switch to
    ASSERT_TRUE(giveProgramFocus(session));

    setKey(x, XK_Alt_L, true);
    tapKey(x, GetParam().key, 100ms);
    if (!GetParam().altHeldThrough) setKey(x, XK_Alt_L, false);
    std::this_thread::sleep_for(300ms);
    tapKey(x, XK_Escape, 100ms);
    if (GetParam().altHeldThrough) setKey(x, XK_Alt_L, false);
    EXPECT_TRUE(stillRunning(session)) << "the Esc that left the window manager's mode ended the program";

    XDestroyWindow(x, other);
    ASSERT_TRUE(giveProgramFocus(session));
    EXPECT_EQ(endWithEscape(session), 0) << "Esc did not end the program afterwards";
}

INSTANTIATE_TEST_SUITE_P(Openbox, WindowManagerMode,
                         testing::Values(ModeCase{"AltTabCancelled", XK_Tab, true},
                                         ModeCase{"WindowMenuClosed", XK_space, false}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

void movePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

// With no window manager and the focus on PointerRoot, the keys go to the
// window under the pointer.
TEST(FocusFollowsThePointer, KeysReachTheWindowUnderThePointerOnly) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    Display* x = session.x.display;
    // The program gives its window the focus itself once it is shown;
    // PointerRoot must come after that.
    ASSERT_TRUE(waitForFocus(x, session.window, patience));
    const auto place = clientGeometry(x, session.window);
    ASSERT_TRUE(place);
    movePointer(x, place->x + 100, place->y + 100);
    XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    EXPECT_TRUE(revealField(session)) << "Enter held with the pointer in the window showed no field";

    movePointer(x, place->x - 5, place->y - 5);
    holdKey(x, XK_Escape);
    EXPECT_TRUE(stillRunning(session)) << "Esc typed with the pointer outside the window ended the program";

    movePointer(x, place->x + 100, place->y + 100);
    EXPECT_EQ(endWithEscape(session), 0) << "Esc with the pointer back in the window did not end the program";
}

// A key event as another client makes it up and sends it (XSendEvent),
// which the server marks as sent.
void sendMadeUpKey(Display* display, Window window, unsigned long keysym, bool press) {
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.x = event.xkey.y = 100;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, keysym);
    XSendEvent(display, window, False, press ? KeyPressMask : KeyReleaseMask, &event);
    XSync(display, False);
}

// Each made-up key is pressed and never let go, as a key held would be:
// Space would clear the field, Enter would paint it over the dark canvas,
// Esc would end the program.
TEST(MadeUpKeyEvents, SentByAnotherClientTheyDoNothing) {
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(startProgramSession(session));
    Display* x = session.x.display;
    const auto offsets = revealField(session);
    ASSERT_TRUE(offsets);
    const Picture field = fieldPicture(*offsets);

    sendMadeUpKey(x, session.window, XK_space, true);
    EXPECT_TRUE(everyPicture(session, 1000ms, [&field](const Picture& p) { return !firstMismatch(p, field); }))
        << "a made-up Space cleared the field";
    sendMadeUpKey(x, session.window, XK_space, false);

    constexpr unsigned spaceKey = 65;
    ASSERT_TRUE(sendTheBrushAway(session, spaceKey));
    sendMadeUpKey(x, session.window, XK_Return, true);
    EXPECT_TRUE(everyPicture(session, 1000ms, [](const Picture& p) { return litCount(p) < 640L * 480L / 10; }))
        << "a made-up Enter painted the field";
    sendMadeUpKey(x, session.window, XK_Return, false);

    sendMadeUpKey(x, session.window, XK_Escape, true);
    EXPECT_TRUE(stillRunning(session)) << "a made-up Esc ended the program";
    sendMadeUpKey(x, session.window, XK_Escape, false);

    EXPECT_EQ(endWithEscape(session), 0) << "Esc from the keyboard did not end the program";
}

// What ssh -X gives where X11 forwarding is not trusted: the server hides
// the keyboard's global state and its extension from such a client, but
// delivers its own window's key events. Without the extension the server
// repeats a held key as a release and a press at the same time.
class UntrustedConnection : public testing::Test {
protected:
    void SetUp() override {
        session.server = startXServer({.authFile = trusted.path});
        setenv("XAUTHORITY", trusted.path.c_str(), 1);
        // Connected first: a server that resets when its last client leaves
        // forgets the cookies it generated.
        session.x = connect(session.server.display);
        std::filesystem::copy_file(trusted.path, untrusted.path);
        Process xauth =
            spawn({"/usr/bin/xauth", "-f", untrusted.path, "generate", session.server.display, ".", "untrusted"},
                  environmentWithDisplay(session.server.display));
        const auto generated = waitForExit(xauth, patience);
        ASSERT_EQ(generated, 0) << "xauth could not make an untrusted cookie: " << capturedStderr(xauth);

        session.program = startProgram(programPath(), session.server.display, {{"XAUTHORITY", untrusted.path}});
        const auto window = findWindow(session.x.display, programCaption, patience);
        ASSERT_TRUE(window) << "no window appeared; the program's stderr: " << capturedStderr(session.program);
        session.window = *window;
        ASSERT_TRUE(waitUntilViewable(session.x.display, session.window, patience));
        // The server ignores an untrusted client's request for the focus.
        ASSERT_TRUE(giveFocus(session.x.display, session.window));
    }

    CookieFile trusted;
    TemporaryFile untrusted{trusted.path + "-untrusted"};
    ProgramSession session;
};

TEST_F(UntrustedConnection, KeysWorkAndEscEndsTheProgram) {
    constexpr unsigned spaceKey = 65, returnKey = 36;
    ASSERT_TRUE(sendTheBrushAway(session, spaceKey));
    EXPECT_TRUE(fieldSoonForKeycode(session, returnKey, 1000ms))
        << "Enter held on the untrusted program's window showed no field within a second";
    EXPECT_EQ(endWithEscape(session), 0) << "Esc did not end the untrusted program";
    EXPECT_EQ(capturedStderr(session.program), "");
}

// The window gets the keyboard back from a grab with Esc down, and its
// autorepeat, not a press, reaches the window.
TEST_F(UntrustedConnection, EscHeldThroughAnotherClientsGrabDoesNotEndTheProgram) {
    Display* x = session.x.display;
    const Window locker = createFocusWindow(x);
    ASSERT_EQ(XGrabKeyboard(x, locker, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    setKey(x, XK_Escape, true);
    XUngrabKeyboard(x, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(pastAutorepeat);
    setKey(x, XK_Escape, false);
    EXPECT_TRUE(stillRunning(session)) << "Esc held through the end of another client's grab ended the program";
    // Not in the same millisecond as the release, which would make the two
    // an autorepeat.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(endWithEscape(session), 0) << "a new Esc did not end the program";
}

// A first press is told from a key held since before by the autorepeat
// that does not follow it; a tap over before that is still a press.
TEST_F(UntrustedConnection, ATapOfEscEndsTheProgram) {
    // The painter reads the keys between its frames; once the brush shows,
    // it is past its start and runs them back to back.
    for (const Deadline deadline = deadlineIn(patience); litCount(currentPicture(session)) == 0;) {
        ASSERT_FALSE(expired(deadline)) << "the brush never showed";
        std::this_thread::sleep_for(pollInterval);
    }
    tapKey(session.x.display, XK_Escape, 40ms);
    EXPECT_EQ(waitForExit(session.program, patience), 0) << "a tap of Esc did not end the untrusted program";
}

} // namespace
