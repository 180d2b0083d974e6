// The painter's keys are physical keys: whatever keymap is in effect when
// the program starts, the key in Esc's place ends it, Caps Lock does not,
// and Return, the keypad's Enter and Space keep their meaning. Keys are
// pressed by X keycode (evdev: Esc 9, Caps Lock 66, Return 36, keypad
// Enter 104, Space 65), as a keyboard sends them.
#include "desktop_session.h"

#include "picture_compare.h"

#include <thread>

using namespace xsession;

namespace {

constexpr unsigned escKey = 9, capsLockKey = 66, returnKey = 36, keypadEnterKey = 104, spaceKey = 65;

struct Keymap {
    const char* name;
    std::vector<ClientCommand> setup;
};

void PrintTo(const Keymap& k, std::ostream* out) { *out << k.name; }

class Keymaps : public testing::TestWithParam<Keymap> {};

// Space held clears the canvas in every frame: the field goes.
bool spaceClearsTheField(ProgramSession& session) {
    setKeycode(session.x.display, spaceKey, true);
    bool cleared = false;
    for (const Deadline deadline = deadlineIn(patience); !cleared && !expired(deadline);) {
        if (const auto picture = readPicture(session.x.display, session.window))
            cleared = litCount(*picture) < 640L * 480L / 10;
        if (!cleared) std::this_thread::sleep_for(Milliseconds(5));
    }
    setKeycode(session.x.display, spaceKey, false);
    return cleared;
}

TEST_P(Keymaps, PhysicalKeysKeepTheirMeaning) {
    ProgramSession session;
    DesktopSetup setup;
    // Without -noreset the server drops the keymap when a client leaves
    // and no other is connected.
    setup.server.noReset = true;
    setup.before = GetParam().setup;
    ASSERT_NO_FATAL_FAILURE(startDesktopSession(session, setup));

    setKeycode(session.x.display, capsLockKey, true);
    EXPECT_FALSE(waitForExit(session.program, Milliseconds(300))) << "the Caps Lock key ended the program";
    setKeycode(session.x.display, capsLockKey, false);

    EXPECT_TRUE(fieldForKeycode(session, returnKey)) << "Return held showed no field";
    EXPECT_TRUE(spaceClearsTheField(session)) << "Space held did not clear the canvas";
    EXPECT_TRUE(fieldForKeycode(session, keypadEnterKey)) << "the keypad's Enter held showed no field";

    setKeycode(session.x.display, escKey, true);
    const auto status = waitForExit(session.program, patience);
    setKeycode(session.x.display, escKey, false);
    ASSERT_TRUE(status) << "the Esc key did not end the program";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(capturedStderr(session.program), "");
}

const std::string xkb = "/usr/bin/setxkbmap";
const std::string xmodmap = "/usr/bin/xmodmap";

INSTANTIATE_TEST_SUITE_P(
    Desktop, Keymaps,
    testing::Values(Keymap{"CapsLockAndEscSwappedByXkb", {{xkb, "-option", "caps:swapescape"}}},
                    Keymap{"CapsLockAndEscSwappedByXmodmap",
                           {{xmodmap, "-e", "remove Lock = Caps_Lock", "-e", "keycode 9 = Caps_Lock", "-e",
                             "keycode 66 = Escape", "-e", "add Lock = Caps_Lock"}}},
                    Keymap{"Dvorak", {{xkb, "-layout", "us", "-variant", "dvorak"}}},
                    Keymap{"French", {{xkb, "-layout", "fr"}}},
                    Keymap{"GermanWithSwap", {{xkb, "-layout", "de", "-option", "caps:swapescape"}}}),
    [](const testing::TestParamInfo<Keymap>& info) { return std::string(info.param.name); });

} // namespace
