// The table-driven field against the formula in extended precision, for
// every visible pixel and every red and every green offset, through
// fieldColour, fieldColumn and fieldBlock. Blue is passed through and needs no sweep.
// The trigonometric terms of a pixel do not depend on the offsets, so they
// are computed once per pixel here.
#include "colour_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

struct ScaledColumn {
    std::array<long double, canvasHeight> red;
    std::array<long double, canvasHeight> green;
};

ScaledColumn scaledColumn(int column) {
    const long double t = std::tan(static_cast<long double>(column) / 640.0L);
    ScaledColumn scaled{};
    for (int row = 0; row < canvasHeight; ++row) {
        const long double angle = static_cast<long double>(row) / 480.0L;
        scaled.red[row] = (t + std::cos(angle)) * 255.0L;
        scaled.green[row] = (std::sin(angle) + t) * 255.0L;
    }
    return scaled;
}

struct Sweep {
    ColourOffsets offsets;
    std::array<std::uint32_t, canvasHeight> expected;
};

// The red sweep holds green at 0; the green sweep holds red at 0, blue at 255.
std::array<Sweep, 2> sweeps(const ScaledColumn& scaled, int offset) {
    std::array<Sweep, 2> both{Sweep{{offset, 0, 0}, {}}, Sweep{{0, offset, 255}, {}}};
    for (int row = 0; row < canvasHeight; ++row) {
        const std::int32_t red = formulaChannel(offset, scaled.red[row]);
        const std::int32_t green = formulaChannel(offset, scaled.green[row]);
        both[0].expected[row] = packed(red, formulaChannel(0, scaled.green[row]), 0);
        both[1].expected[row] = packed(formulaChannel(0, scaled.red[row]), green, 255);
    }
    return both;
}

TEST(FieldColourExhaustive, EqualsTheFormulaForEveryPixelAndOffset) {
    long mismatches = 0;
    std::array<std::uint32_t, canvasHeight> column{};
    FieldBlock block{};
    static_assert(canvasHeight % blockSide == 0, "the blocks tile each column");
    std::array<std::uint32_t, canvasHeight> blocks{}; // the column, block by block
    for (int x = 0; x < canvasWidth; ++x) {
        const ScaledColumn scaled = scaledColumn(x);
        for (int offset = 0; offset < 256; ++offset) {
            for (const Sweep& sweep : sweeps(scaled, offset)) {
                fieldColumn(x, 0, sweep.offsets, column);
                for (int firstRow = 0; firstRow < canvasHeight; firstRow += blockSide) {
                    fieldBlock(x, 1, firstRow, blockSide, sweep.offsets, block);
                    std::copy(block[0].begin(), block[0].end(), blocks.begin() + firstRow);
                }
                for (int row = 0; row < canvasHeight; ++row) {
                    const std::uint32_t pixel = fieldColour(x, row, sweep.offsets);
                    const std::uint32_t blocked = blocks[row];
                    const std::uint32_t expected = sweep.expected[row];
                    if (pixel == expected && column[row] == expected && blocked == expected) continue;
                    if (++mismatches <= 10)
                        ADD_FAILURE() << "at (" << x << ", " << row << ") offsets " << sweep.offsets.redOffset << ", "
                                      << sweep.offsets.greenOffset << std::hex << ": fieldColour 0x" << pixel
                                      << ", fieldColumn 0x" << column[row] << ", fieldBlock 0x" << blocked
                                      << ", formula 0x" << expected;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
