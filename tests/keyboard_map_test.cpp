#include "keyboard_map.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(KeyboardMap, ThePaintersKeys) {
    const auto& keys = setOneKeys();
    EXPECT_EQ(keys[1].main, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(keys[28].main, SDL_SCANCODE_RETURN);
    EXPECT_EQ(keys[28].alias, SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(keys[57].main, SDL_SCANCODE_SPACE);
}

TEST(KeyboardMap, SpotChecksAcrossTheBoard) {
    const auto& keys = setOneKeys();
    const std::pair<int, SDL_Scancode> known[] = {
        {0x02, SDL_SCANCODE_1},    {0x0B, SDL_SCANCODE_0},         {0x10, SDL_SCANCODE_Q},  {0x1E, SDL_SCANCODE_A},
        {0x2C, SDL_SCANCODE_Z},    {0x32, SDL_SCANCODE_M},         {0x3B, SDL_SCANCODE_F1}, {0x44, SDL_SCANCODE_F10},
        {0x47, SDL_SCANCODE_KP_7}, {0x53, SDL_SCANCODE_KP_PERIOD}, {0x58, SDL_SCANCODE_F12}};
    for (const auto& [code, scancode] : known) EXPECT_EQ(keys[code].main, scancode) << "code " << code;
    EXPECT_EQ(keys[0].main, SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(keys[0x7F].main, SDL_SCANCODE_UNKNOWN);
}

TEST(KeyboardMap, NoTwoCodesShareAKey) {
    std::set<SDL_Scancode> used;
    for (const SetOneKey& key : setOneKeys()) {
        for (const SDL_Scancode scancode : {key.main, key.alias}) {
            if (scancode != SDL_SCANCODE_UNKNOWN) {
                EXPECT_TRUE(used.insert(scancode).second) << scancode;
            }
        }
    }
}

} // namespace
