// The table-driven field against the formula in extended precision, for
// every visible pixel and every red and every green offset. Blue is passed
// through and needs no sweep. The trigonometric terms of a pixel do not
// depend on the offsets, so they are computed once per pixel here.
#include "colour_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

std::int32_t formulaChannel(int offset, long double scaled) {
    return static_cast<std::int32_t>(std::rint((offset + scaled) / 2.0L));
}

std::uint32_t packed(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           static_cast<std::uint32_t>(blue);
}

TEST(FieldColourExhaustive, EqualsTheFormulaForEveryPixelAndOffset) {
    long mismatches = 0;
    for (int column = 0; column < canvasWidth; ++column) {
        const long double t = std::tan(static_cast<long double>(column) / 640.0L);
        for (int row = 0; row < canvasHeight; ++row) {
            const long double angle = static_cast<long double>(row) / 480.0L;
            const long double scaledRed = (t + std::cos(angle)) * 255.0L;
            const long double scaledGreen = (std::sin(angle) + t) * 255.0L;
            const std::int32_t redAtZero = formulaChannel(0, scaledRed);
            const std::int32_t greenAtZero = formulaChannel(0, scaledGreen);
            for (int offset = 0; offset < 256; ++offset) {
                const std::uint32_t redSweep = packed(formulaChannel(offset, scaledRed), greenAtZero, 0);
                const std::uint32_t greenSweep = packed(redAtZero, formulaChannel(offset, scaledGreen), 255);
                const std::uint32_t redGot = fieldColour(column, row, {offset, 0, 0});
                const std::uint32_t greenGot = fieldColour(column, row, {0, offset, 255});
                if (redGot != redSweep || greenGot != greenSweep) {
                    if (++mismatches <= 10)
                        ADD_FAILURE() << "at (" << column << ", " << row << ") offset " << offset << std::hex
                                      << ": red sweep 0x" << redGot << " want 0x" << redSweep << ", green sweep 0x"
                                      << greenGot << " want 0x" << greenSweep;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
