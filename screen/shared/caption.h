// The window caption as stored: at most 127 characters of the given text.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

inline constexpr int maxCaptionCharacters = 127;

// The longest prefix of text with at most 127 characters, never cut inside
// a UTF-8 sequence (a character is counted at its first byte).
constexpr std::string_view cutCaption(std::string_view text) {
    int characters = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        const bool startsCharacter = (static_cast<unsigned char>(text[length]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > maxCaptionCharacters) return text.substr(0, length);
    }
    return text;
}

// A caption as the window system takes it: up to 127 characters of up to
// four UTF-8 bytes each, and a terminating zero.
using StoredCaption = std::array<char, maxCaptionCharacters * 4 + 1>;

inline void storeCaption(StoredCaption& stored, std::string_view text) {
    const std::string_view caption = cutCaption(text);
    const std::size_t length = std::min(caption.size(), stored.size() - 1);
    std::copy_n(caption.data(), length, stored.data());
    stored[length] = '\0';
}
