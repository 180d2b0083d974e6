// The window tests trust these: offsets read back from a field picture must
// be the ones that painted it, and anything short of the whole field must
// be refused.
#include "field_oracle.h"

#include "picture_compare.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace xsession;

namespace {

// Offsets painted, and the screen that shows them.
using OracleCase = std::tuple<ColourOffsets, ScreenChannels>;

class OffsetsFromPicture : public testing::TestWithParam<OracleCase> {
protected:
    ColourOffsets painted() const { return std::get<0>(GetParam()); }
    ScreenChannels channels() const { return std::get<1>(GetParam()); }
    Picture field() const { return fieldPicture(painted(), channels()); }
};

TEST_P(OffsetsFromPicture, ReadsBackTheOffsetsOfAWholeField) {
    const auto found = offsetsFromPicture(field(), channels());
    ASSERT_TRUE(found);
    // Offsets that differ but paint the same picture would do as well.
    EXPECT_FALSE(firstMismatch(fieldPicture(*found, channels()), field()));
    EXPECT_EQ(found->blueValue >> (8 - channels().blue), painted().blueValue >> (8 - channels().blue));
}

TEST_P(OffsetsFromPicture, RefusesAFieldWithOneWrongPixel) {
    Picture wrong = field();
    wrong.pixels[static_cast<std::size_t>(333) * 640 + 517] ^= 0x000100;
    EXPECT_FALSE(offsetsFromPicture(wrong, channels()));
}

TEST_P(OffsetsFromPicture, RefusesAPartlyPaintedField) {
    Picture partly = field();
    for (int y = 400; y < 480; ++y)
        for (int x = 0; x < 640; ++x) partly.pixels[static_cast<std::size_t>(y) * 640 + x] = 0;
    EXPECT_FALSE(offsetsFromPicture(partly, channels()));
}

TEST(ShownColour, CutsEachChannelToTheBitsTheScreenKeeps) {
    EXPECT_EQ(shownColour(0xFF123456), 0x123456u) << "the top byte is never shown";
    EXPECT_EQ(shownColour(0xFF123456, sixteenBitChannels), 0x020D0Au) << "0x12 >> 3, 0x34 >> 2, 0x56 >> 3";
    EXPECT_EQ(shownColour(0x00FFFFFF, sixteenBitChannels), 0x1F3F1Fu);
}

// The ends of each range, the tie cases at (0, 0) and a few in between, on
// a full-colour screen and on a 16-bit one.
INSTANTIATE_TEST_SUITE_P(Offsets, OffsetsFromPicture,
                         testing::Combine(testing::Values(ColourOffsets{0, 0, 0}, ColourOffsets{255, 255, 255},
                                                          ColourOffsets{2, 1, 0}, ColourOffsets{128, 128, 128},
                                                          ColourOffsets{0, 255, 17}, ColourOffsets{255, 0, 200},
                                                          ColourOffsets{77, 154, 3}),
                                          testing::Values(ScreenChannels{}, sixteenBitChannels)),
                         [](const testing::TestParamInfo<OracleCase>& info) {
                             const ColourOffsets offsets = std::get<0>(info.param);
                             return "r" + std::to_string(offsets.redOffset) + "g" +
                                    std::to_string(offsets.greenOffset) + "b" + std::to_string(offsets.blueValue) +
                                    (std::get<1>(info.param).green == 8 ? "" : "_16bit");
                         });

TEST(LitPixelsAsField, KeepsBlackAndReplacesLitPixelsWithTheField) {
    const ColourOffsets offsets{0, 0, 0};
    Picture picture{640, 480, std::vector<std::uint32_t>(640 * 480, 0)};
    picture.pixels[639] = 0x123456; // (639, 0), where the field shows 0x45C600
    const Picture expected = litPixelsAsField(picture, offsets);
    EXPECT_EQ(expected.at(639, 0), 0x45C600u);
    EXPECT_EQ(litCount(expected), 1);
    const auto mismatch = firstMismatch(picture, expected);
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(describe(*mismatch), "(639, 0): got 0x123456, expected 0x45C600");
}

} // namespace
