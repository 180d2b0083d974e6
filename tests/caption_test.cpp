/*
 * Checks that cutCaption keeps at most 127 characters, counting a multi-byte UTF-8 character as
 * one and never splitting it.
 */
#include "caption.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct CaptionCase {
    std::string text;
    std::string stored;
    const char* why;
};

void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.why; }

class Caption : public testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, KeepsAtMost127Characters) {
    const CaptionCase c = GetParam();
    EXPECT_EQ(cutCaption(c.text), c.stored) << c.why;
}

// One character in three UTF-8 bytes, which tells counting characters from counting bytes.
const std::string oneEuro = "\xE2\x82\xAC";

std::string times(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// In the last case the 127th character fills bytes 127 to 129. A cut at 127 bytes would keep just
// its first byte; the expected text keeps all three and drops the b.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Caption,
    testing::Values(CaptionCase{"Morvek Sablethorn \"Ombrelquazit\"", "Morvek Sablethorn \"Ombrelquazit\"",
                                "the program's own caption, quotes kept"},
                    CaptionCase{"", "", "empty"}, CaptionCase{times("a", 127), times("a", 127), "exactly 127"},
                    CaptionCase{times("a", 200), times("a", 127), "longer text is cut"},
                    CaptionCase{times(oneEuro, 130), times(oneEuro, 127), "counted in characters, not bytes"},
                    CaptionCase{times("a", 126) + oneEuro + "b", times("a", 126) + oneEuro,
                                "a multi-byte 127th character is kept whole"}));

} // namespace
