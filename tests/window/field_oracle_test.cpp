// The window tests trust these: offsets read back from a field picture must
// be the ones that painted it, and anything short of the whole field must
// be refused.
#include "field_oracle.h"

#include "picture_compare.h"

#include <gtest/gtest.h>

using namespace xsession;

namespace {

class OffsetsFromPicture : public testing::TestWithParam<ColourOffsets> {};

TEST_P(OffsetsFromPicture, ReadsBackTheOffsetsOfAWholeField) {
    const ColourOffsets painted = GetParam();
    const Picture field = fieldPicture(painted);
    const auto found = offsetsFromPicture(field);
    ASSERT_TRUE(found);
    // Offsets that differ but paint the same picture would do as well.
    EXPECT_FALSE(firstMismatch(fieldPicture(*found), field));
    EXPECT_EQ(found->blueValue, painted.blueValue);
}

TEST_P(OffsetsFromPicture, RefusesAFieldWithOneWrongPixel) {
    Picture field = fieldPicture(GetParam());
    field.pixels[static_cast<std::size_t>(333) * 640 + 517] ^= 0x000100;
    EXPECT_FALSE(offsetsFromPicture(field));
}

TEST_P(OffsetsFromPicture, RefusesAPartlyPaintedField) {
    Picture field = fieldPicture(GetParam());
    for (int y = 400; y < 480; ++y)
        for (int x = 0; x < 640; ++x) field.pixels[static_cast<std::size_t>(y) * 640 + x] = 0;
    EXPECT_FALSE(offsetsFromPicture(field));
}

// The ends of each range, the tie cases at (0, 0) and a few in between.
INSTANTIATE_TEST_SUITE_P(Offsets, OffsetsFromPicture,
                         testing::Values(ColourOffsets{0, 0, 0}, ColourOffsets{255, 255, 255}, ColourOffsets{2, 1, 0},
                                         ColourOffsets{128, 128, 128}, ColourOffsets{0, 255, 17},
                                         ColourOffsets{255, 0, 200}, ColourOffsets{77, 154, 3}),
                         [](const testing::TestParamInfo<ColourOffsets>& info) {
                             return "r" + std::to_string(info.param.redOffset) + "g" +
                                    std::to_string(info.param.greenOffset) + "b" + std::to_string(info.param.blueValue);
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
