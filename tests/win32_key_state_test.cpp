// The Windows backend's keyboard: which key messages name which set-1 code,
// and what a sample hands the painter around activation changes.
#include "key_state.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr std::uint32_t extendedBit = 1u << 24;
constexpr std::uint32_t altDownBit = 1u << 29;
constexpr std::uint32_t previousStateBit = 1u << 30;
constexpr std::uint32_t keyUpBits = 3u << 30; // previous state and transition

constexpr std::uint32_t lParamFor(std::uint32_t scancode, std::uint32_t flags = 0) {
    return scancode << 16 | flags | 1u; // a repeat count of 1
}

struct KeyMessageCase {
    const char* name;
    std::uint32_t virtualKey;
    std::uint32_t lParam;
    int expected;
};

void PrintTo(const KeyMessageCase& c, std::ostream* out) { *out << c.name; }

class KeyMessageCode : public testing::TestWithParam<KeyMessageCase> {};

TEST_P(KeyMessageCode, NamesThePhysicalKey) {
    EXPECT_EQ(setOneCodeOfKeyMessage(GetParam().virtualKey, GetParam().lParam), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMessageCode,
    testing::Values(KeyMessageCase{"Escape", 0x1B, lParamFor(0x01), 1},
                    KeyMessageCase{"EscapeReleased", 0x1B, lParamFor(0x01, keyUpBits), 1},
                    KeyMessageCase{"Enter", 0x0D, lParamFor(0x1C), 28},
                    KeyMessageCase{"KeypadEnter", 0x0D, lParamFor(0x1C, extendedBit), 28},
                    KeyMessageCase{"EnterWithAlt", 0x0D, lParamFor(0x1C, altDownBit), 28},
                    KeyMessageCase{"Space", 0x20, lParamFor(0x39), 57},
                    // A layout that moves the virtual key leaves the scancode.
                    KeyMessageCase{"SpaceWithAnotherVirtualKey", 0x41, lParamFor(0x39), 57},
                    KeyMessageCase{"LeftControl", 0x11, lParamFor(0x1D), 0x1D},
                    KeyMessageCase{"RightControl", 0x11, lParamFor(0x1D, extendedBit), notASetOneKey},
                    KeyMessageCase{"KeypadEightAsUp", 0x26, lParamFor(0x48), 0x48},
                    KeyMessageCase{"ArrowUp", 0x26, lParamFor(0x48, extendedBit), notASetOneKey},
                    KeyMessageCase{"NumLock", 0x90, lParamFor(0x45, extendedBit), 0x45},
                    KeyMessageCase{"Pause", 0x13, lParamFor(0x45), notASetOneKey},
                    KeyMessageCase{"InjectedWithoutScancode", 0x1B, lParamFor(0x00), notASetOneKey},
                    KeyMessageCase{"ScancodeAbove127", 0x00, lParamFor(0xF1), notASetOneKey}),
    [](const testing::TestParamInfo<KeyMessageCase>& info) { return std::string(info.param.name); });

struct Sampler {
    KeyPresses keys;
    HeldKeys held{};

    void press(std::uint32_t scancode, bool down = true) {
        noteKeyMessage(keys, 0, lParamFor(scancode, down ? 0 : keyUpBits), down);
    }
    void repeat(std::uint32_t scancode) { noteKeyMessage(keys, 0, lParamFor(scancode, previousStateBit), true); }
    bool sample(int code, bool active = true) {
        sampleKeys(keys, active, held);
        return held[static_cast<std::size_t>(code)].load();
    }
};

TEST(KeySample, AKeyReadsHeldFromItsDownToItsUpMessage) {
    Sampler s;
    EXPECT_FALSE(s.sample(57));
    s.press(0x39);
    EXPECT_TRUE(s.sample(57));
    EXPECT_TRUE(s.sample(57)) << "held over several samples";
    EXPECT_FALSE(s.sample(28)) << "another key";
    s.press(0x39, false);
    EXPECT_FALSE(s.sample(57));
}

TEST(KeySample, NothingReadsHeldWhileTheWindowIsInactive) {
    Sampler s;
    s.press(0x01);
    EXPECT_FALSE(s.sample(1, false));
    EXPECT_TRUE(s.sample(1, true));
}

TEST(KeySample, KeysAreDroppedWhenTheWindowBecomesActiveOrInactive) {
    Sampler s;
    s.press(0x1C);
    ASSERT_TRUE(s.sample(28));
    // Enter stays down while the focus moves away; its up message goes to
    // the other window.
    noteActivationChange(s.keys);
    EXPECT_FALSE(s.sample(28, true)) << "the pass of the change";
    EXPECT_FALSE(s.sample(28, true)) << "no up message came, but the key was forgotten";

    // A key down message in the very pass of a change still reads false in
    // it, and held from the next pass on.
    noteActivationChange(s.keys);
    s.press(0x1C);
    EXPECT_FALSE(s.sample(28, true));
    EXPECT_TRUE(s.sample(28, true));
}

TEST(KeySample, AKeyAlreadyDownWhenTheWindowBecomesActiveCountsOnlyOncePressedAgain) {
    Sampler s;
    // Esc closed a dialog over the window and is still held when the window
    // becomes active: its autorepeats arrive with no first press.
    noteActivationChange(s.keys);
    s.repeat(0x01);
    EXPECT_FALSE(s.sample(1));
    s.repeat(0x01);
    EXPECT_FALSE(s.sample(1)) << "autorepeats of a key not seen going down";
    s.press(0x01, false);
    s.press(0x01);
    EXPECT_TRUE(s.sample(1)) << "pressed again";
    s.repeat(0x01);
    EXPECT_TRUE(s.sample(1)) << "autorepeats of a key seen going down";
}

} // namespace
