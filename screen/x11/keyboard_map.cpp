#include "keyboard_map.h"

#include <algorithm>
#include <utility>

namespace {

// The main block, function keys and keypad of a PC keyboard, by the names
// the X keyboard extension's keycode sets give them. Keys that send an E0
// prefix in set 1 (arrows, the right-hand Ctrl and Alt, ...) have no code
// of their own below 128, except the keypad's Enter, which counts as Enter.
constexpr std::pair<std::string_view, int> namedKeys[] = {
    {"ESC", 0x01},  {"AE01", 0x02}, {"AE02", 0x03}, {"AE03", 0x04}, {"AE04", 0x05}, {"AE05", 0x06}, {"AE06", 0x07},
    {"AE07", 0x08}, {"AE08", 0x09}, {"AE09", 0x0A}, {"AE10", 0x0B}, {"AE11", 0x0C}, {"AE12", 0x0D}, {"BKSP", 0x0E},
    {"TAB", 0x0F},  {"AD01", 0x10}, {"AD02", 0x11}, {"AD03", 0x12}, {"AD04", 0x13}, {"AD05", 0x14}, {"AD06", 0x15},
    {"AD07", 0x16}, {"AD08", 0x17}, {"AD09", 0x18}, {"AD10", 0x19}, {"AD11", 0x1A}, {"AD12", 0x1B}, {"RTRN", 0x1C},
    {"KPEN", 0x1C}, {"LCTL", 0x1D}, {"AC01", 0x1E}, {"AC02", 0x1F}, {"AC03", 0x20}, {"AC04", 0x21}, {"AC05", 0x22},
    {"AC06", 0x23}, {"AC07", 0x24}, {"AC08", 0x25}, {"AC09", 0x26}, {"AC10", 0x27}, {"AC11", 0x28}, {"TLDE", 0x29},
    {"LFSH", 0x2A}, {"BKSL", 0x2B}, {"AC12", 0x2B}, {"AB01", 0x2C}, {"AB02", 0x2D}, {"AB03", 0x2E}, {"AB04", 0x2F},
    {"AB05", 0x30}, {"AB06", 0x31}, {"AB07", 0x32}, {"AB08", 0x33}, {"AB09", 0x34}, {"AB10", 0x35}, {"RTSH", 0x36},
    {"KPMU", 0x37}, {"LALT", 0x38}, {"SPCE", 0x39}, {"CAPS", 0x3A}, {"FK01", 0x3B}, {"FK02", 0x3C}, {"FK03", 0x3D},
    {"FK04", 0x3E}, {"FK05", 0x3F}, {"FK06", 0x40}, {"FK07", 0x41}, {"FK08", 0x42}, {"FK09", 0x43}, {"FK10", 0x44},
    {"NMLK", 0x45}, {"SCLK", 0x46}, {"KP7", 0x47},  {"KP8", 0x48},  {"KP9", 0x49},  {"KPSU", 0x4A}, {"KP4", 0x4B},
    {"KP5", 0x4C},  {"KP6", 0x4D},  {"KPAD", 0x4E}, {"KP1", 0x4F},  {"KP2", 0x50},  {"KP3", 0x51},  {"KP0", 0x52},
    {"KPDL", 0x53}, {"LSGT", 0x56}, {"FK11", 0x57}, {"FK12", 0x58},
};

// The kernel's key code of the keypad's Enter key.
constexpr int evdevKeypadEnter = 96;

} // namespace

int setOneCodeOfKeyName(std::string_view name) {
    const auto* found =
        std::find_if(std::begin(namedKeys), std::end(namedKeys), [name](const auto& key) { return key.first == name; });
    return found == std::end(namedKeys) ? 0 : found->second;
}

int setOneCodeOfEvdevKeycode(int keycode) {
    const int evdev = keycode - 8;
    if (evdev == evdevKeypadEnter) return 0x1C;
    const bool named = std::any_of(std::begin(namedKeys), std::end(namedKeys),
                                   [evdev](const auto& key) { return key.second == evdev; });
    return named ? evdev : 0;
}
