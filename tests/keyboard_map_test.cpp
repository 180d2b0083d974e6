/*
 * Compares two lookups that end in the same set-one codes, one from key names and one from evdev
 * keycodes, with tables written out by hand. Zero stands for no code in both, so the search for
 * shared codes starts at 1.
 */
#include "keyboard_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(KeyboardMap, KeyNamesGiveTheirSetOneCodes) {
    const std::pair<const char*, int> cases[] = {
        {"ESC", 1},     {"RTRN", 28},   {"KPEN", 28},   {"SPCE", 57},   {"CAPS", 0x3A}, {"AE01", 0x02},
        {"AE10", 0x0B}, {"AD01", 0x10}, {"AC01", 0x1E}, {"AB01", 0x2C}, {"AB07", 0x32}, {"FK01", 0x3B},
        {"FK10", 0x44}, {"FK12", 0x58}, {"KP7", 0x47},  {"KPDL", 0x53}, {"LSGT", 0x56}, {"TLDE", 0x29},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(setOneCodeOfKeyName(name), code) << name;
}

TEST(KeyboardMap, NamesWithoutACodeGiveZero) {
    // Keys with an E0 prefix, names from other keyboards, and near misses.
    for (const char* name : {"RCTL", "RALT", "UP", "HOME", "LWIN", "", "esc", "ESC ", "AE13", "FK13"})
        EXPECT_EQ(setOneCodeOfKeyName(name), 0) << '"' << name << '"';
}

TEST(KeyboardMap, OnlyTheKeypadEnterSharesACode) {
    std::map<int, std::string> owner;
    int sharing = 0;
    for (int code = 1; code < setOneCodeCount; ++code) {
        for (int keycode = 8; keycode < 256; ++keycode) {
            if (setOneCodeOfEvdevKeycode(keycode) == code) {
                // emplace keeps the first keycode and reports false for a second. Keycode 36 takes
                // code 28, then 104 finds it taken, which is the one sharing allowed.
                if (!owner.emplace(code, std::to_string(keycode)).second) {
                    EXPECT_EQ(code, 28) << "keycodes " << owner[code] << " and " << keycode << " share code " << code;
                    ++sharing;
                }
            }
        }
    }
    EXPECT_EQ(sharing, 1) << "Return and the keypad's Enter are both Enter";
}

TEST(KeyboardMap, UsualLinuxKeycodes) {
    // Apart from 104, each keycode here that has a code is that code plus 8: 96 gives 88, or 0x58.
    // A bare subtraction would still fail, since 97 must give 0, not 89.
    const std::pair<int, int> cases[] = {{9, 1},  {36, 28},   {104, 28}, {65, 57}, {66, 0x3A}, {96, 0x58},
                                         {10, 2}, {94, 0x56}, {8, 0},    {0, 0},   {97, 0},    {255, 0}};
    for (const auto& [keycode, code] : cases) EXPECT_EQ(setOneCodeOfEvdevKeycode(keycode), code) << keycode;
}

} // namespace
