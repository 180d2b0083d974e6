/*
 * Checks the per-pixel colour function in two steps. Hand-worked values first pin fieldColour and
 * fieldColourByFormula to the same literals, and sweeps of extreme positions and offsets then hold
 * fieldColour to the formula. The column and block fills are compared cell by cell with
 * fieldColour, so their correctness rests on the first step. The cases crowd the edges: rounding
 * ties, the canvas border, the tangent's pole and offsets outside 0-255.
 */
#include "colour_field.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <vector>

namespace {

struct FieldCase {
    int column;
    int row;
    ColourOffsets offsets;
    // Red starts at bit 16, green at bit 8 and blue at bit 0, ORed together unmasked, so a channel
    // above 255 spills into its neighbour.
    std::uint32_t packed;
    const char* why;
};

// Test names show the case's reason rather than its bytes.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.why; }

class FieldValues : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldValues, MatchTheWorkedValue) {
    const FieldCase c = GetParam();
    // Both functions face the same literal, so an error common to the two still fails.
    EXPECT_EQ(fieldColour(c.column, c.row, c.offsets), c.packed) << c.why;
    EXPECT_EQ(fieldColourByFormula(c.column, c.row, c.offsets), c.packed) << c.why;
}

// At (639, 479) red is 267 (0x10B) and green 305 (0x131). Green's bit 8 lands on red's bit 0,
// which is already set, so OR keeps 0x010B where adding would give 0x010C. At saturation INT32_MAX
// shifted by 16 and by 8 leaves 0xFFFFFF00, while INT32_MIN shifts out entirely and only blue
// remains.
INSTANTIATE_TEST_SUITE_P(
    Worked, FieldValues,
    testing::Values(FieldCase{0, 0, {0, 0, 0}, 0x00800000, "127.5 rounds to even 128"},
                    FieldCase{0, 0, {2, 1, 0}, 0x00800000, "128.5 to 128 and 0.5 to 0: ties to even"},
                    FieldCase{0, 0, {255, 255, 255}, 0x00FF80FF, "green 127.5 rounds to 128"},
                    FieldCase{639, 0, {0, 0, 0}, 0x0145C600, "red 325 spills into bit 24"},
                    FieldCase{0, 479, {0, 0, 0}, 0x00456B00, "bottom-left"},
                    FieldCase{639, 479, {0, 0, 0}, 0x010B3100, "green 305 ORs its bit 8 onto red's bit 0"},
                    FieldCase{320, 240, {128, 128, 128}, 0x00F6C380, "centre"},
                    FieldCase{5, 7, {0, 0, 77}, fieldColourByFormula(5, 7, {0, 0, 0}) | 77, "blue passes through"},
                    // Off the canvas, where the brush can ask but nothing is shown.
                    FieldCase{1005, 0, {0, 0, 0}, 0x05E56400, "before the pole: red 263652, green 263524"},
                    FieldCase{-2006514619, 0, {0, 0, 7}, 0xFFFFFF07, "tangent +9.7e7: both saturate at INT32_MAX"},
                    FieldCase{-2074881707, 0, {0, 0, 7}, 0x00000007, "tangent -2.9e8: both saturate at INT32_MIN"}));

// Off the canvas nothing is shown, but the brush can ask for any position;
// the answer must be defined (UBSan checks the conversions).
TEST(FieldColour, IsDefinedFarOffTheCanvas) {
    const ColourOffsets offsets{255, 255, 255};
    // The tangent's pole lies at 640 * pi / 2, about 1005.3, so 1005 and 1006 straddle it and the
    // tangent changes sign between them.
    const int columns[] = {-1, 640, 1004, 1005, 1006, 1'000'000'000, -1'000'000'000, INT32_MIN, INT32_MAX};
    const int rows[] = {-1, 0, 480, 1'000'000'000, -1'000'000'000, INT32_MIN, INT32_MAX};
    for (int column : columns)
        for (int row : rows) EXPECT_EQ(fieldColour(column, row, offsets), fieldColourByFormula(column, row, offsets));
}

TEST(FieldColour, TakesTheFormulaForOffsetsOutsideTheirRange) {
    // The pixel is on the canvas, so the offsets alone are out of range; -1 and 256 are the
    // nearest values outside it.
    for (const ColourOffsets offsets :
         {ColourOffsets{-1, 0, 0}, ColourOffsets{0, 256, 0}, ColourOffsets{INT32_MAX, INT32_MIN, 0}})
        EXPECT_EQ(fieldColour(639, 479, offsets), fieldColourByFormula(639, 479, offsets));
}

} // namespace

namespace {

struct ColumnCase {
    int column;
    int firstRow;
    int rows;
    ColourOffsets offsets;
    const char* why;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// ColumnCase.
void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.why; }

class FieldColumn : public testing::TestWithParam<ColumnCase> {};

TEST_P(FieldColumn, EqualsFieldColourRowByRow) {
    const ColumnCase c = GetParam();
    // The filler exposes a cell left unwritten, and the vector's size is what tells fieldColumn
    // how many rows to fill.
    std::vector<std::uint32_t> colours(c.rows, 0xDEADBEEF);
    fieldColumn(c.column, c.firstRow, c.offsets, colours);
    for (int i = 0; i < c.rows; ++i)
        ASSERT_EQ(colours[i], fieldColour(c.column, c.firstRow + i, c.offsets)) << c.why << ", row " << c.firstRow + i;
}

// The run from 477 covers rows 477 to 482, three on the canvas and three below it. With no rows
// the comparison loop is empty and only the call itself is exercised.
INSTANTIATE_TEST_SUITE_P(Spans, FieldColumn,
                         testing::Values(ColumnCase{0, 0, 480, {0, 0, 0}, "a whole column"},
                                         ColumnCase{639, 0, 480, {255, 255, 255}, "the last column"},
                                         ColumnCase{17, 200, 6, {2, 1, 9}, "a brush-sized run"},
                                         ColumnCase{300, 474, 6, {99, 3, 0}, "a run ending on the last row"},
                                         ColumnCase{300, 477, 6, {99, 3, 0}, "a run past the last row"},
                                         ColumnCase{5, -3, 6, {10, 20, 30}, "a run above the canvas"},
                                         ColumnCase{-1, 0, 6, {10, 20, 30}, "a column left of the canvas"},
                                         ColumnCase{1005, 10, 6, {10, 20, 30}, "a column near the tangent's pole"},
                                         ColumnCase{7, 7, 6, {-5, 300, 0}, "offsets outside 0-255"},
                                         ColumnCase{7, 7, 0, {1, 2, 3}, "no rows"}));

} // namespace

namespace {

struct BlockCase {
    int firstColumn;
    int columns;
    int firstRow;
    int rows;
    ColourOffsets offsets;
    const char* why;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.why; }

class FieldBlockCells : public testing::TestWithParam<BlockCase> {};

TEST_P(FieldBlockCells, EqualFieldColourCellByCell) {
    const BlockCase c = GetParam();
    FieldBlock colours;
    // A FieldBlock has a fixed size, so a smaller stamp leaves cells outside columns by rows;
    // those are not compared.
    for (auto& column : colours) column.fill(0xDEADBEEF);
    fieldBlock(c.firstColumn, c.columns, c.firstRow, c.rows, c.offsets, colours);
    // Indices are relative to the stamp's first cell, column before row.
    for (int column = 0; column < c.columns; ++column)
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(colours[column][i], fieldColour(c.firstColumn + column, c.firstRow + i, c.offsets))
                << c.why << ", at (" << c.firstColumn + column << ", " << c.firstRow + i << ")";
}

// The corner stamp ends exactly at column 639 and row 479 (633 + 7 = 640, 473 + 7 = 480). Rows 62
// to 64 cross a multiple of 64.
INSTANTIATE_TEST_SUITE_P(
    Stamps, FieldBlockCells,
    testing::Values(BlockCase{0, 6, 0, 6, {0, 0, 0}, "the corner, whose first cell is a tie"},
                    BlockCase{300, 8, 200, 8, {37, 201, 90}, "the largest block"},
                    BlockCase{633, 7, 473, 7, {255, 255, 255}, "the bottom-right corner, at the tables' ends"},
                    BlockCase{17, 1, 61, 1, {2, 1, 9}, "one cell"},
                    BlockCase{5, 4, 62, 3, {10, 20, 30}, "rows across a word of the table's rows"},
                    BlockCase{638, 3, 10, 3, {10, 20, 30}, "past the last column"},
                    BlockCase{5, 3, 478, 3, {10, 20, 30}, "past the last row"},
                    BlockCase{-1, 3, -2, 3, {10, 20, 30}, "above and left of the canvas"},
                    BlockCase{7, 3, 7, 3, {-5, 300, 0}, "offsets outside 0-255"}));

} // namespace
