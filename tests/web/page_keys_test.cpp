// The page's key codes against the X11 backend's key names: the same
// physical key must give the same set-1 code in the browser as on Linux.
#include "keyboard_map.h"
#include "page_keys.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Every key the X11 table names, by the code a page's key events give it.
constexpr std::pair<const char*, const char*> sameKeys[] = {
    {"ESC", "Escape"},
    {"AE01", "Digit1"},
    {"AE02", "Digit2"},
    {"AE03", "Digit3"},
    {"AE04", "Digit4"},
    {"AE05", "Digit5"},
    {"AE06", "Digit6"},
    {"AE07", "Digit7"},
    {"AE08", "Digit8"},
    {"AE09", "Digit9"},
    {"AE10", "Digit0"},
    {"AE11", "Minus"},
    {"AE12", "Equal"},
    {"BKSP", "Backspace"},
    {"TAB", "Tab"},
    {"AD01", "KeyQ"},
    {"AD02", "KeyW"},
    {"AD03", "KeyE"},
    {"AD04", "KeyR"},
    {"AD05", "KeyT"},
    {"AD06", "KeyY"},
    {"AD07", "KeyU"},
    {"AD08", "KeyI"},
    {"AD09", "KeyO"},
    {"AD10", "KeyP"},
    {"AD11", "BracketLeft"},
    {"AD12", "BracketRight"},
    {"RTRN", "Enter"},
    {"KPEN", "NumpadEnter"},
    {"LCTL", "ControlLeft"},
    {"AC01", "KeyA"},
    {"AC02", "KeyS"},
    {"AC03", "KeyD"},
    {"AC04", "KeyF"},
    {"AC05", "KeyG"},
    {"AC06", "KeyH"},
    {"AC07", "KeyJ"},
    {"AC08", "KeyK"},
    {"AC09", "KeyL"},
    {"AC10", "Semicolon"},
    {"AC11", "Quote"},
    {"TLDE", "Backquote"},
    {"LFSH", "ShiftLeft"},
    {"BKSL", "Backslash"},
    {"AB01", "KeyZ"},
    {"AB02", "KeyX"},
    {"AB03", "KeyC"},
    {"AB04", "KeyV"},
    {"AB05", "KeyB"},
    {"AB06", "KeyN"},
    {"AB07", "KeyM"},
    {"AB08", "Comma"},
    {"AB09", "Period"},
    {"AB10", "Slash"},
    {"RTSH", "ShiftRight"},
    {"KPMU", "NumpadMultiply"},
    {"LALT", "AltLeft"},
    {"SPCE", "Space"},
    {"CAPS", "CapsLock"},
    {"FK01", "F1"},
    {"FK02", "F2"},
    {"FK03", "F3"},
    {"FK04", "F4"},
    {"FK05", "F5"},
    {"FK06", "F6"},
    {"FK07", "F7"},
    {"FK08", "F8"},
    {"FK09", "F9"},
    {"FK10", "F10"},
    {"NMLK", "NumLock"},
    {"SCLK", "ScrollLock"},
    {"KP7", "Numpad7"},
    {"KP8", "Numpad8"},
    {"KP9", "Numpad9"},
    {"KPSU", "NumpadSubtract"},
    {"KP4", "Numpad4"},
    {"KP5", "Numpad5"},
    {"KP6", "Numpad6"},
    {"KPAD", "NumpadAdd"},
    {"KP1", "Numpad1"},
    {"KP2", "Numpad2"},
    {"KP3", "Numpad3"},
    {"KP0", "Numpad0"},
    {"KPDL", "NumpadDecimal"},
    {"LSGT", "IntlBackslash"},
    {"FK11", "F11"},
    {"FK12", "F12"},
};

TEST(PageKeys, EveryKeyHasItsLinuxCode) {
    for (const auto& [name, code] : sameKeys) {
        EXPECT_NE(setOneCodeOfKeyName(name), 0) << name;
        EXPECT_EQ(setOneCodeOfKeyCode(code), setOneCodeOfKeyName(name)) << code << " and " << name;
    }
}

TEST(PageKeys, TheProgramsKeys) {
    const std::pair<const char*, int> cases[] = {{"Escape", 1}, {"Enter", 28}, {"NumpadEnter", 28}, {"Space", 57}};
    for (const auto& [code, setOne] : cases) EXPECT_EQ(setOneCodeOfKeyCode(code), setOne) << code;
}

TEST(PageKeys, CodesWithoutASetOneCodeGiveZero) {
    // Keys with an E0 prefix, keys of other keyboards, what a page gives
    // for a key it cannot name, and near misses.
    for (const char* code : {"ControlRight", "AltRight", "ArrowUp", "Home", "MetaLeft", "NumpadEqual", "Unidentified",
                             "", "escape", "Escape ", "Esc", "F13", "Key", "Digit"})
        EXPECT_EQ(setOneCodeOfKeyCode(code), 0) << '"' << code << '"';
}

} // namespace
