// The program's keys under sway, sent as input codes by the tests' own
// virtual keyboard: Enter and keypad Enter, Space, Esc, and which keys the
// program must not see: those typed into another window, one already held
// when its window gets the keyboard, and those sway keeps for its modes.
#include "program_on_sway.h"

#include "picture_compare.h"
#include "x_session_shared.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

using namespace wsession;

namespace {

using xsession::deadlineIn;
using xsession::expired;
using xsession::patience;

struct EnterKey {
    const char* name;
    unsigned code;
};

void PrintTo(const EnterKey& key, std::ostream* out) { *out << key.name; }

class HeldEnter : public testing::TestWithParam<EnterKey> {};

TEST_P(HeldEnter, ShowsTheWholeFieldWhichStaysAfterRelease) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    ASSERT_NO_FATAL_FAILURE(sendBrushAway(underTest(session)));
    EXPECT_NO_FATAL_FAILURE(checkHeldKeyShowsTheWholeFieldWhichStays(underTest(session), GetParam().code))
        << GetParam().name << " held";
    EXPECT_EQ(endWithEscape(session), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldEnter,
                         testing::Values(EnterKey{"Enter", keyEnter}, EnterKey{"KeypadEnter", keyKeypadEnter}),
                         [](const testing::TestParamInfo<EnterKey>& info) { return std::string(info.param.name); });

TEST(SwayKeys, SpaceClearsAndStartsANewPattern) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    ASSERT_NO_FATAL_FAILURE(checkSpaceClearsAndStartsANewPattern(underTest(session)));
    EXPECT_EQ(endWithEscape(session), 0);
}

TEST(SwayKeys, EscEndsWithStatusZeroAndNothingPrinted) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    EXPECT_EQ(endWithEscape(session), 0);
    EXPECT_EQ(xsession::capturedStderr(session.program), "");
}

// Another application's window, whose key log the test reads.
struct KeyWindow {
    Process process;
    SwayWindow window;
    std::string logPath; // inside sway's runtime folder, which goes with it
};

void startKeyWindow(const SwayProgram& session, KeyWindow& other) {
    other.logPath = session.sway.folder.path + "/key-window.log";
    const int log = open(other.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(log, 0);
    other.process = xsession::spawn({std::string(WAYLAND_TEST_TOOLS "/wayland_key_window"), "another window"},
                                    clientEnvironment(session.sway), log, STDOUT_FILENO);
    close(log);
    const auto window = waitForWindowOf(session.sway, other.process.pid, patience);
    ASSERT_TRUE(window) << "the other window did not appear: " << xsession::capturedStderr(other.process);
    other.window = *window;
}

// The program with the brush sent far off, and another application's window
// beside it.
void startBesideAnotherWindow(SwayProgram& session, KeyWindow& other) {
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    ASSERT_NO_FATAL_FAILURE(sendBrushAway(underTest(session)));
    ASSERT_NO_FATAL_FAILURE(startKeyWindow(session, other));
}

// Whether the key window has logged line, within patience.
bool keyWindowLogged(const KeyWindow& other, const std::string& line) {
    const auto deadline = deadlineIn(patience);
    do {
        std::ifstream log(other.logPath);
        for (std::string logged; std::getline(log, logged);)
            if (logged == line) return true;
        std::this_thread::sleep_for(xsession::pollInterval);
    } while (!expired(deadline));
    return false;
}

// Long enough held on the other window to have painted the field, or ended
// the program, many times over.
constexpr Milliseconds heldElsewhere{1000};

TEST(SwayKeys, EnterAndEscTypedIntoAnotherWindowAreNotSeen) {
    SwayProgram session;
    KeyWindow other;
    ASSERT_NO_FATAL_FAILURE(startBesideAnotherWindow(session, other));
    ASSERT_TRUE(focusWindow(session, other.window.id));

    setKey(session.sway, keyEnter, true);
    EXPECT_TRUE(keyWindowLogged(other, "key 28 1")) << "Enter did not reach the other window";
    EXPECT_TRUE(noWholeFieldFor(session, heldElsewhere)) << "while Enter was held on the other window";
    setKey(session.sway, keyEnter, false);

    setKey(session.sway, keyEsc, true);
    EXPECT_TRUE(keyWindowLogged(other, "key 1 1")) << "Esc did not reach the other window";
    EXPECT_FALSE(xsession::waitForExit(session.program, heldElsewhere)) << "Esc on the other window ended the program";
    setKey(session.sway, keyEsc, false);

    ASSERT_TRUE(focusWindow(session, session.window.id));
    EXPECT_TRUE(revealField(session)) << "Enter on the program's own window, after";
    EXPECT_EQ(endWithEscape(session), 0);
}

// The keyboard's enter lists the keys already down; they count only once
// released and pressed again.
TEST(SwayKeys, EnterHeldWhenTheWindowGetsTheKeyboardCountsOnlyWhenPressedAgain) {
    SwayProgram session;
    KeyWindow other;
    ASSERT_NO_FATAL_FAILURE(startBesideAnotherWindow(session, other));
    ASSERT_TRUE(focusWindow(session, other.window.id));
    setKey(session.sway, keyEnter, true);
    ASSERT_TRUE(focusWindow(session, session.window.id));
    EXPECT_TRUE(noWholeFieldFor(session, heldElsewhere)) << "Enter held since before the window had the keyboard";
    setKey(session.sway, keyEnter, false);
    EXPECT_TRUE(revealField(session)) << "Enter pressed again";
    EXPECT_EQ(endWithEscape(session), 0);
}

// Enter held on the program paints the field; when the keyboard leaves it
// drops, and coming back with it still down does not count. Space then
// clears the canvas, and with Enter no longer counted the field stays away.
TEST(SwayKeys, EnterHeldAcrossLeavingAndComingBackStopsCounting) {
    SwayProgram session;
    KeyWindow other;
    ASSERT_NO_FATAL_FAILURE(startBesideAnotherWindow(session, other));
    ASSERT_TRUE(focusWindow(session, session.window.id));
    setKey(session.sway, keyEnter, true);
    const auto deadline = deadlineIn(patience);
    std::optional<Picture> canvas;
    do canvas = canvasPicture(session);
    while (canvas && !xsession::offsetsFromPicture(*canvas) && !expired(deadline));
    ASSERT_TRUE(canvas && xsession::offsetsFromPicture(*canvas)) << "Enter held on the program painted no field";
    ASSERT_TRUE(focusWindow(session, other.window.id));
    ASSERT_TRUE(focusWindow(session, session.window.id));
    tapKey(session.sway, keySpace);
    EXPECT_TRUE(firstCanvasWithAtMostLit(underTest(session), 4 * stampPixels)) << "Space did not clear the field";
    EXPECT_TRUE(noWholeFieldFor(session, heldElsewhere)) << "Enter, held since before the window got the keyboard "
                                                            "back, still paints the field";
    setKey(session.sway, keyEnter, false);
    EXPECT_EQ(endWithEscape(session), 0);
}

// Sway keeps the keys bound in a mode: Escape there leaves the mode and
// never reaches the program.
TEST(SwayKeys, EscapeThatLeavesASwayModeDoesNotEndTheProgram) {
    SwayProgram session;
    ASSERT_NO_FATAL_FAILURE(startSwayProgram(session));
    ASSERT_EQ(swaymsg(session.sway, {"mode", "resize"}).status, 0);
    tapKey(session.sway, keyEsc, Milliseconds(200));
    const auto mode = swaymsg(session.sway, {"-t", "get_binding_state", "-r"});
    EXPECT_NE(mode.output.find("\"default\""), std::string::npos) << "Escape did not leave the mode: " << mode.output;
    EXPECT_FALSE(xsession::waitForExit(session.program, Milliseconds(500)))
        << "the Escape that left sway's mode ended the program";
    EXPECT_EQ(endWithEscape(session), 0) << "Esc after the mode";
}

} // namespace
