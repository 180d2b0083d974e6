// The set-1 codes of the window's key messages, which the pass thread
// follows into the shared key presses. Free of Windows headers, so that it
// is tested on any machine.
#pragma once

#include "key_presses.h"

#include <cstdint>

inline constexpr int notASetOneKey = -1;

// The code of the physical key a key message is about, read from the
// message's scancode bits rather than its virtual key, so that layouts and
// remappings of the virtual keys do not move Esc, Enter or Space.
// virtualKey and lParam are the wParam and lParam of WM_KEYDOWN, WM_KEYUP,
// WM_SYSKEYDOWN or WM_SYSKEYUP. Bits 16-23 of lParam hold the scancode and
// bit 24 says it came with the E0 prefix. Of the E0 keys only the keypad's
// Enter (E0 1C) counts, as Enter; the others (arrows, right Ctrl and Alt,
// the grey editing keys) have no code of their own here.
constexpr int setOneCodeOfKeyMessage(std::uint32_t virtualKey, std::uint32_t lParam) {
    constexpr std::uint32_t pauseKey = 0x13;   // VK_PAUSE
    constexpr std::uint32_t numLockKey = 0x90; // VK_NUMLOCK
    const auto code = static_cast<int>((lParam >> 16) & 0xFF);
    const bool extended = ((lParam >> 24) & 1) != 0;
    // Pause reaches the window as 45 without E0 and Num Lock as 45 with it,
    // the other way round from what the keyboard sends.
    if (virtualKey == numLockKey) return 0x45;
    if (virtualKey == pauseKey) return notASetOneKey;
    if (extended) return code == 0x1C ? 0x1C : notASetOneKey;
    // 0 is what keys injected by virtual key alone carry.
    return code > 0 && code < setOneCodeCount ? code : notASetOneKey;
}

// WM_KEYDOWN and WM_SYSKEYDOWN carry the key's previous state in bit 30 of
// lParam: set, the message is an autorepeat.
inline void noteKeyMessage(KeyPresses& keys, std::uint32_t virtualKey, std::uint32_t lParam, bool down) {
    const int code = setOneCodeOfKeyMessage(virtualKey, lParam);
    if (!down) {
        noteRelease(keys, code);
        return;
    }
    notePress(keys, code, ((lParam >> 30) & 1) != 0);
}
