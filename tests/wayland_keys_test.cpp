// The Wayland window's keyboard: input codes to set-1 codes, and what the
// painter reads after enter, leave and key events.
#include "wayland_keys.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    std::uint32_t inputCode;
    int setOneCode;
};

class InputCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(InputCodes, MapToTheirSetOneCode) { EXPECT_EQ(setOneCodeOf(GetParam().inputCode), GetParam().setOneCode); }

INSTANTIATE_TEST_SUITE_P(Keys, InputCodes,
                         testing::Values(CodeCase{1, 1},     // Esc
                                         CodeCase{28, 28},   // Enter
                                         CodeCase{57, 57},   // Space
                                         CodeCase{96, 28},   // the keypad's Enter
                                         CodeCase{88, 88},   // F12, the last code that is its own set-1 code
                                         CodeCase{0, -1},    // reserved
                                         CodeCase{89, -1},   // beyond the plain codes
                                         CodeCase{97, -1},   // right Ctrl, next to the keypad's Enter
                                         CodeCase{0x10000, -1}));

constexpr std::uint32_t released = 0, pressed = 1, repeated = 2;

class KeyboardTest : public testing::Test {
protected:
    WaylandKeyboard keyboard;
    HeldKeys held{};

    // The sample in which the window becomes active holds nothing.
    void enterAndSample() {
        noteKeyboardEnter(keyboard);
        sampleKeys(keyboard.presses, keyboard.active, held);
    }

    bool heldAfterSample(int code) {
        sampleKeys(keyboard.presses, keyboard.active, held);
        return readHeldKey(held, code);
    }
};

TEST_F(KeyboardTest, AKeyPressedWhileActiveIsHeldUntilReleased) {
    noteKeyboardEnter(keyboard);
    EXPECT_FALSE(heldAfterSample(57)) << "nothing is held in the sample of the enter";
    noteKey(keyboard, 57, pressed);
    EXPECT_TRUE(heldAfterSample(57));
    EXPECT_TRUE(heldAfterSample(57)) << "held across samples without repeats";
    noteKey(keyboard, 57, released);
    EXPECT_FALSE(heldAfterSample(57));
}

TEST_F(KeyboardTest, TheKeypadEnterReadsAsEnter) {
    enterAndSample();
    noteKey(keyboard, 96, pressed);
    EXPECT_TRUE(heldAfterSample(28));
    noteKey(keyboard, 96, released);
    EXPECT_FALSE(heldAfterSample(28));
}

TEST_F(KeyboardTest, KeysDropAtLeaveAndCountAfterAnEnterOnlyOncePressedAgain) {
    enterAndSample();
    noteKey(keyboard, 28, pressed);
    ASSERT_TRUE(heldAfterSample(28));
    noteKeyboardLeave(keyboard);
    EXPECT_FALSE(heldAfterSample(28));
    // A keymap change: leave and enter, with Enter still down, listed in
    // enter's array but never pressed again.
    noteKeyboardEnter(keyboard);
    EXPECT_FALSE(heldAfterSample(28));
    EXPECT_FALSE(heldAfterSample(28)) << "a key down before the enter counts only once pressed again";
    noteKey(keyboard, 28, released);
    noteKey(keyboard, 28, pressed);
    EXPECT_TRUE(heldAfterSample(28));
}

TEST_F(KeyboardTest, ALeaveAndEnterInOneSampleStillDropKeys) {
    enterAndSample();
    noteKey(keyboard, 1, pressed);
    ASSERT_TRUE(heldAfterSample(1));
    noteKeyboardLeave(keyboard);
    noteKeyboardEnter(keyboard);
    EXPECT_FALSE(heldAfterSample(1));
}

TEST_F(KeyboardTest, NothingIsHeldBeforeTheFirstEnterOrAfterALeave) {
    noteKey(keyboard, 57, pressed);
    EXPECT_FALSE(heldAfterSample(57)) << "no enter yet";
    noteKeyboardEnter(keyboard);
    noteKeyboardLeave(keyboard);
    noteKey(keyboard, 57, pressed);
    EXPECT_FALSE(heldAfterSample(57)) << "after a leave";
}

TEST_F(KeyboardTest, ARepeatCountsOnlyForAKeySeenGoingDown) {
    enterAndSample();
    noteKey(keyboard, 57, repeated);
    EXPECT_FALSE(heldAfterSample(57));
}

TEST_F(KeyboardTest, KeysWithoutASetOneCodeAreIgnored) {
    enterAndSample();
    noteKey(keyboard, 200, pressed);
    sampleKeys(keyboard.presses, keyboard.active, held);
    for (int code = 0; code < setOneCodeCount; ++code) EXPECT_FALSE(readHeldKey(held, code)) << code;
}

} // namespace
