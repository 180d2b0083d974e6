#include "keyboard_map.h"

namespace {

std::array<SetOneKey, setOneCodeCount> buildSetOneKeys() {
    std::array<SetOneKey, setOneCodeCount> keys{};
    auto set = [&keys](int code, SDL_Scancode key) { keys[code].main = key; };

    set(0x01, SDL_SCANCODE_ESCAPE);
    // Top row 1-9, 0.
    for (int digit = 0; digit < 9; ++digit) set(0x02 + digit, static_cast<SDL_Scancode>(SDL_SCANCODE_1 + digit));
    set(0x0B, SDL_SCANCODE_0);
    set(0x0C, SDL_SCANCODE_MINUS);
    set(0x0D, SDL_SCANCODE_EQUALS);
    set(0x0E, SDL_SCANCODE_BACKSPACE);
    set(0x0F, SDL_SCANCODE_TAB);
    const SDL_Scancode qwertyuiop[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
                                       SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P};
    for (int i = 0; i < 10; ++i) set(0x10 + i, qwertyuiop[i]);
    set(0x1A, SDL_SCANCODE_LEFTBRACKET);
    set(0x1B, SDL_SCANCODE_RIGHTBRACKET);
    set(0x1C, SDL_SCANCODE_RETURN);
    keys[0x1C].alias = SDL_SCANCODE_KP_ENTER;
    set(0x1D, SDL_SCANCODE_LCTRL);
    const SDL_Scancode asdfghjkl[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
                                      SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
    for (int i = 0; i < 9; ++i) set(0x1E + i, asdfghjkl[i]);
    set(0x27, SDL_SCANCODE_SEMICOLON);
    set(0x28, SDL_SCANCODE_APOSTROPHE);
    set(0x29, SDL_SCANCODE_GRAVE);
    set(0x2A, SDL_SCANCODE_LSHIFT);
    set(0x2B, SDL_SCANCODE_BACKSLASH);
    const SDL_Scancode zxcvbnm[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                    SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M};
    for (int i = 0; i < 7; ++i) set(0x2C + i, zxcvbnm[i]);
    set(0x33, SDL_SCANCODE_COMMA);
    set(0x34, SDL_SCANCODE_PERIOD);
    set(0x35, SDL_SCANCODE_SLASH);
    set(0x36, SDL_SCANCODE_RSHIFT);
    set(0x37, SDL_SCANCODE_KP_MULTIPLY);
    set(0x38, SDL_SCANCODE_LALT);
    set(0x39, SDL_SCANCODE_SPACE);
    set(0x3A, SDL_SCANCODE_CAPSLOCK);
    for (int i = 0; i < 10; ++i) set(0x3B + i, static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i));
    set(0x45, SDL_SCANCODE_NUMLOCKCLEAR);
    set(0x46, SDL_SCANCODE_SCROLLLOCK);
    // The keypad, in the order of its set-1 codes.
    const SDL_Scancode keypad[] = {SDL_SCANCODE_KP_7,     SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_MINUS,
                                   SDL_SCANCODE_KP_4,     SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_PLUS,
                                   SDL_SCANCODE_KP_1,     SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0,
                                   SDL_SCANCODE_KP_PERIOD};
    for (int i = 0; i < 13; ++i) set(0x47 + i, keypad[i]);
    set(0x56, SDL_SCANCODE_NONUSBACKSLASH);
    set(0x57, SDL_SCANCODE_F11);
    set(0x58, SDL_SCANCODE_F12);
    return keys;
}

} // namespace

const std::array<SetOneKey, setOneCodeCount>& setOneKeys() {
    static const auto keys = buildSetOneKeys();
    return keys;
}
