// The real screen on a private Xvfb, with the test's thread as the painter:
// what isKeyHeld reads while the window stops and starts receiving the
// keyboard under a held key, or the keys are renamed under it. Every key
// drops to false in the pass where that happens, and a key already down
// then reads as released until it is released and pressed again, autorepeat
// or not. Only the painter's own queries can see that: the window looks the
// same either way.
// Before Xlib, whose macros (None, Bool, True) clash with it.
#include <gtest/gtest.h>

#include "painter.h"
#include "platform.h"
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace xsession;
using Clock = std::chrono::steady_clock;

const std::string title = "reliability screen focus " + std::to_string(getpid());

// Longer than the server's autorepeat delay (660 ms), so that a key held
// through it sends the window its repeated presses.
constexpr Milliseconds pastAutorepeat{1200};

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

// True if isKeyHeld never read true for any of codes over the whole time.
bool readReleasedThroughout(std::initializer_list<int> codes, Milliseconds time) {
    const Deadline deadline = deadlineIn(time);
    while (!expired(deadline))
        for (const int code : codes)
            if (isKeyHeld(code)) return false;
    return true;
}

bool readReleasedThroughout(int code, Milliseconds time) { return readReleasedThroughout({code}, time); }

constexpr unsigned returnKeycode = 36, spaceKeycode = 65;

std::string fileText(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
}

// The server's keymap with the names of the Return and Space keys swapped,
// as xkbcomp loads it: the key names, and the symbols with them, move to
// the other keycode. The keymap the server had is loaded back at the end.
struct RenamedKeys {
    std::string display;
    std::string original;
    std::string swapped;

    explicit RenamedKeys(std::string on)
        : display(std::move(on)), original(scratchPath("original")), swapped(scratchPath("swapped")) {
        if (runClient(display, {"/usr/bin/xkbcomp", "-w", "0", "-xkb", display, original}) != 0) return;
        std::string keymap = fileText(original);
        replaceOnce(keymap, "<RTRN> = 36;", "<RTRN> = 65;");
        replaceOnce(keymap, "<SPCE> = 65;", "<SPCE> = 36;");
        std::ofstream(swapped) << keymap;
    }
    RenamedKeys(const RenamedKeys&) = delete;
    RenamedKeys& operator=(const RenamedKeys&) = delete;
    RenamedKeys(RenamedKeys&&) = delete;
    RenamedKeys& operator=(RenamedKeys&&) = delete;
    ~RenamedKeys() {
        runClient(display, {"/usr/bin/xkbcomp", "-w", "0", original, display});
        std::error_code ignored;
        std::filesystem::remove(original, ignored);
        std::filesystem::remove(swapped, ignored);
    }

    // False if the keymap could not be read, changed or loaded.
    bool load() const {
        return fileText(swapped).find("<RTRN> = 65;") != std::string::npos &&
               runClient(display, {"/usr/bin/xkbcomp", "-w", "0", swapped, display}) == 0;
    }

    // The keymap the server had, loaded again as it is.
    bool loadOriginal() const {
        return !fileText(original).empty() &&
               runClient(display, {"/usr/bin/xkbcomp", "-w", "0", original, display}) == 0;
    }

    static std::string scratchPath(const char* what) {
        return (std::filesystem::temp_directory_path() /
                ("screen-focus-keymap-" + std::to_string(getpid()) + "-" + what + ".xkb"))
            .string();
    }
};

// How the window stops receiving the keyboard, and gets it back.
struct KeyboardLoss {
    const char* name;
    enum { focusAwayAndBackAtOnce, focusElsewhere, anotherClientsGrab, pointerLeaves } kind;
};

void PrintTo(const KeyboardLoss& k, std::ostream* out) { *out << k.name; }

// The one window, shared by every test of the process.
class FocusSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("DISPLAY", server().display.c_str(), 1);
        setWindowTitle(title);
        openScreen(canvasWidth, canvasHeight, 32);
    }

    void SetUp() override {
        client = connect(server().display);
        grabber = connect(server().display);
        const auto found = findWindow(client.display, title, patience);
        ASSERT_TRUE(found) << "the window titled '" << title << "' did not appear";
        window = *found;
        ASSERT_TRUE(waitUntilViewable(client.display, window, patience));
        other = createFocusWindow(client.display);
        ASSERT_TRUE(giveFocus(client.display, window)) << "the window did not take the focus";
    }

    void TearDown() override {
        setKey(client.display, XK_space, false);
        for (const unsigned keycode : {returnKeycode, spaceKeycode}) setKeycode(client.display, keycode, false);
        XUngrabKeyboard(grabber.display, CurrentTime);
        XSync(grabber.display, False);
        XDestroyWindow(client.display, other);
        XSync(client.display, False);
    }

    void movePointer(int x, int y) {
        XTestFakeMotionEvent(client.display, DefaultScreen(client.display), x, y, CurrentTime);
        XSync(client.display, False);
    }

    // Inside the window, or just outside its top-left corner.
    void movePointerInside(bool inside) {
        const auto place = clientGeometry(client.display, window);
        ASSERT_TRUE(place);
        if (inside)
            movePointer(place->x + 100, place->y + 100);
        else
            movePointer(place->x - 5, place->y - 5);
    }

    // With no window manager, keys may follow the pointer: the focus on
    // PointerRoot sends them to the window the pointer is in.
    void focusFollowingThePointer() {
        ASSERT_NO_FATAL_FAILURE(movePointerInside(true));
        XSetInputFocus(client.display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(client.display, False);
    }

    Connection client;
    Connection grabber;
    Window window = 0;
    Window other = 0;
};

// The window keeps the keyboard when it takes the focus for itself from a
// focus that followed the pointer into it, as the program does where no
// window manager gives it the focus.
TEST_F(FocusSession, TakingTheFocusFromThePointerKeepsAHeldKey) {
    ASSERT_NO_FATAL_FAILURE(focusFollowingThePointer());
    setKey(client.display, XK_space, true);
    ASSERT_TRUE(waitUntilRead(spaceScancode, true, patience)) << "Space held under the pointer never read held";
    ASSERT_TRUE(giveFocus(client.display, window));
    // Space read before the focus event arrived proves nothing, so past
    // a whole pass after it, and past the autorepeat delay.
    const Deadline deadline = deadlineIn(pastAutorepeat);
    while (!expired(deadline)) ASSERT_TRUE(isKeyHeld(spaceScancode)) << "Space read released";
}

// A grab that ends while the pointer is elsewhere sends the window no
// focus event at all; the keys that reach it when the pointer comes back
// are its own.
TEST_F(FocusSession, KeysCountWhenTheyArriveAfterAGrabThatEndedElsewhere) {
    ASSERT_NO_FATAL_FAILURE(focusFollowingThePointer());
    ASSERT_EQ(XGrabKeyboard(grabber.display, other, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(grabber.display, False);
    ASSERT_NO_FATAL_FAILURE(movePointerInside(false));
    XUngrabKeyboard(grabber.display, CurrentTime);
    XSync(grabber.display, False);
    ASSERT_NO_FATAL_FAILURE(movePointerInside(true));
    setKey(client.display, XK_space, true);
    EXPECT_TRUE(waitUntilRead(spaceScancode, true, patience)) << "Space pressed on the window never read held";
}

// New key names while a key is down: Return held as a keymap that swaps
// the names of the Return and Space keys is loaded, then let go. Its
// release now names Space; Enter must not stay held, nor may the key's
// autorepeat, under its new name, count as a press of Space.
TEST_F(FocusSession, EveryKeyDropsWhenTheKeysAreRenamed) {
    const RenamedKeys keymap(server().display);
    setKeycode(client.display, returnKeycode, true);
    ASSERT_TRUE(waitUntilRead(enterScancode, true, patience)) << "Return held on the active window never read held";
    ASSERT_TRUE(keymap.load()) << "the keymap with the keys renamed could not be loaded";

    EXPECT_TRUE(waitUntilRead(enterScancode, false, Milliseconds(1000)))
        << "Enter still read held a second after the keys were renamed";
    EXPECT_TRUE(readReleasedThroughout({enterScancode, spaceScancode}, pastAutorepeat))
        << "the key held since before the renaming read held";
    setKeycode(client.display, returnKeycode, false);
    EXPECT_TRUE(readReleasedThroughout(enterScancode, Milliseconds(200))) << "Enter read held once its key went up";

    setKeycode(client.display, spaceKeycode, true);
    EXPECT_TRUE(waitUntilRead(enterScancode, true, patience)) << "the key now named Return never read as Enter";
}

// The same names read again change nothing: a new keyboard with the same
// keymap (as when the server switches between two keyboards).
TEST_F(FocusSession, AHeldKeyStaysHeldWhenTheSameKeymapIsLoadedAgain) {
    const RenamedKeys keymap(server().display);
    setKeycode(client.display, returnKeycode, true);
    ASSERT_TRUE(waitUntilRead(enterScancode, true, patience)) << "Return held on the active window never read held";
    ASSERT_TRUE(keymap.loadOriginal()) << "the keymap could not be loaded again";
    // Passes are 10 ms apart: this is dozens of them after the keymap's events.
    const Deadline deadline = deadlineIn(Milliseconds(500));
    while (!expired(deadline)) ASSERT_TRUE(isKeyHeld(enterScancode)) << "Enter read released";
}

class KeyboardChange : public FocusSession, public testing::WithParamInterface<KeyboardLoss> {
protected:
    void prepare() {
        if (GetParam().kind == KeyboardLoss::pointerLeaves) focusFollowingThePointer();
    }

    // Returns whether the window lost the keyboard as the case says.
    bool takeKeyboard() {
        switch (GetParam().kind) {
        case KeyboardLoss::pointerLeaves:
            movePointerInside(false);
            return true;
        case KeyboardLoss::focusAwayAndBackAtOnce:
            // One batch of requests: the server sends the window its
            // focus-out and focus-in together, so a single pass handles both
            // and the window receives the keys before and after it. Only the
            // drop in that pass makes the held key read released at all.
            XSetInputFocus(client.display, other, RevertToParent, CurrentTime);
            XSetInputFocus(client.display, window, RevertToParent, CurrentTime);
            XSync(client.display, False);
            return hasFocus(client.display, window);
        case KeyboardLoss::focusElsewhere:
            return giveFocus(client.display, other);
        case KeyboardLoss::anotherClientsGrab:
            // As a screen locker or a launcher does: the keys go to the
            // grabbing client, whichever window has the focus.
            return XGrabKeyboard(grabber.display, other, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                   GrabSuccess;
        }
        return false;
    }

    bool giveKeyboardBack() {
        switch (GetParam().kind) {
        case KeyboardLoss::anotherClientsGrab:
            XUngrabKeyboard(grabber.display, CurrentTime);
            XSync(grabber.display, False);
            return hasFocus(client.display, window);
        case KeyboardLoss::pointerLeaves:
            movePointerInside(true);
            return true;
        default:
            return giveFocus(client.display, window);
        }
    }
};

TEST_P(KeyboardChange, AKeyHeldThroughItCountsOnlyOncePressedAgain) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    setKey(client.display, XK_space, true);
    ASSERT_TRUE(waitUntilRead(spaceScancode, true, patience)) << "Space held on the active window never read held";

    ASSERT_TRUE(takeKeyboard()) << "the window's keyboard could not be taken";
    // Passes are 10 ms apart; a second is a hundred of them.
    EXPECT_TRUE(waitUntilRead(spaceScancode, false, Milliseconds(1000)))
        << "Space never read released when the window lost the keyboard";
    if (GetParam().kind != KeyboardLoss::focusAwayAndBackAtOnce) {
        EXPECT_TRUE(readReleasedThroughout(spaceScancode, Milliseconds(200)))
            << "Space read held while the window did not receive the keyboard";
        ASSERT_TRUE(giveKeyboardBack()) << "the window did not get the keyboard back";
    }
    EXPECT_TRUE(readReleasedThroughout(spaceScancode, pastAutorepeat))
        << "Space, down since before the window got the keyboard back, read held";

    setKey(client.display, XK_space, false);
    setKey(client.display, XK_space, true);
    EXPECT_TRUE(waitUntilRead(spaceScancode, true, patience)) << "Space, pressed again, never read held";
}

INSTANTIATE_TEST_SUITE_P(
    Screen, KeyboardChange,
    testing::Values(KeyboardLoss{"FocusAwayAndBackInOneBatch", KeyboardLoss::focusAwayAndBackAtOnce},
                    KeyboardLoss{"FocusOnAnotherWindow", KeyboardLoss::focusElsewhere},
                    KeyboardLoss{"AnotherClientsKeyboardGrab", KeyboardLoss::anotherClientsGrab},
                    KeyboardLoss{"PointerLeavesUnderPointerRootFocus", KeyboardLoss::pointerLeaves}),
    [](const testing::TestParamInfo<KeyboardLoss>& info) { return std::string(info.param.name); });

} // namespace

// endProgram joins the pass thread and closes the window, then ends the
// process with the tests' result.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    endProgram(result);
}
