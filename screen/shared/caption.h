// The window caption as stored: at most 127 characters of the given text.
#pragma once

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
