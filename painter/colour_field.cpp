#include "colour_field.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Rounds to the nearest integer, ties to even (the default rounding mode),
// and saturates to the 32-bit range so far-off positions stay defined.
std::int32_t roundToInt32(long double value) {
    const long double rounded = std::rint(value);
    if (std::isnan(rounded)) return 0;
    if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::uint32_t pack(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           static_cast<std::uint32_t>(blue);
}

// The part of each channel that does not depend on the offsets:
// red = round((redOffset + scaledRed) / 2), green likewise.
struct ScaledTerms {
    long double red;
    long double green;
};

ScaledTerms scaledTerms(int column, int row) {
    const long double t = std::tan(static_cast<long double>(column) / 640.0L);
    const long double rowAngle = static_cast<long double>(row) / 480.0L;
    return {(t + std::cos(rowAngle)) * 255.0L, (std::sin(rowAngle) + t) * 255.0L};
}

// floor by way of the current rounding mode: the library's floor switches
// the x87 control word twice per call, which made building the tables slow.
long double wholePart(long double value) {
    const long double nearest = std::rint(value);
    return nearest > value ? nearest - 1.0L : nearest;
}

// For an integer offset o and a scaled term s = n + f (n whole, 0 <= f < 1),
// round((o + s) / 2) is integer work once f is known to be either exactly 0
// or safely inside (0, 1):
//  - f == 0: o + s is the whole number o + n, and halving it ties to even;
//  - f inside (0, 1): (o + s) / 2 lies strictly between two neighbours of
//    (o + n) / 2 and rounds to (o + n + 1) >> 1.
// "Safely" leaves room for the one rounding of the sum o + s: its last bit
// weighs at most 2^-53 for sums below 1024, far under the margin. Terms
// closer to a whole number than the margin are rare and take the formula.
enum TermKind : std::uint8_t { inside = 0, onWhole = 1, nearWhole = 2 };

TermKind kindOf(long double scaled, long double whole) {
    constexpr long double margin = 0x1p-40L;
    const long double fraction = scaled - whole;
    if (fraction == 0.0L) return onWhole;
    if (fraction < margin || fraction > 1.0L - margin) return nearWhole;
    return inside;
}

// Without branches, as this runs for every pixel of a whole-field paint.
std::int32_t halfRounded(std::int32_t offset, std::int32_t whole, std::int32_t kind) {
    const std::int32_t sum = offset + whole;
    const std::int32_t tie = kind & onWhole;
    return ((sum + 1 - tie) >> 1) + (tie & (sum >> 1) & sum);
}

// A scaled term's whole part is close to the sum of the whole parts of its
// column part (255 t) and its row part (255 cos or 255 sin): it differs by
// a small correction. So each pixel keeps, per channel, only that
// correction and the kind of its fraction, four bits:
//   bits 0-1 the kind, bits 2-3 the correction + 1 (-1 to 2).
// A term whose correction does not fit is stored as near whole.
//
// One 32-bit word per pixel (each channel's whole part and kind) would be
// simpler and about a quarter faster per pixel, but it holds 1.2 MiB where
// this holds 0.3 MiB: the program's whole margin over a minimal SDL window
// under its 1.2 times resident-size bound is about 0.1 MiB.
//
// The row parts and the cells run blockSide - 1 entries past the canvas,
// always 0: a block's column reads blockSide rows from any row on it.
struct FieldTable {
    std::array<std::int16_t, canvasWidth> columnWhole{};
    std::array<std::int16_t, canvasHeight + blockSide - 1> redRowWhole{};
    std::array<std::int16_t, canvasHeight + blockSide - 1> greenRowWhole{};
    std::array<std::uint8_t, canvasWidth * canvasHeight + blockSide - 1> cells{}; // red low, green high; column-major
    // The rows of each column from the first cell the column pass leaves to
    // its fix-ups (a term on or near a whole number in either channel) to
    // the last; fixUpsEnd is 0 in a column without any.
    std::array<std::int16_t, canvasWidth> fixUpsBegin{};
    std::array<std::int16_t, canvasWidth> fixUpsEnd{};

    FieldTable() {
        std::array<long double, canvasHeight> cosines{};
        std::array<long double, canvasHeight> sines{};
        for (int row = 0; row < canvasHeight; ++row) {
            const long double angle = static_cast<long double>(row) / 480.0L;
            cosines[row] = std::cos(angle);
            sines[row] = std::sin(angle);
            redRowWhole[row] = static_cast<std::int16_t>(wholePart(cosines[row] * 255.0L));
            greenRowWhole[row] = static_cast<std::int16_t>(wholePart(sines[row] * 255.0L));
        }
        for (int column = 0; column < canvasWidth; ++column) {
            // The same operations as scaledTerms, with the functions hoisted.
            const long double t = std::tan(static_cast<long double>(column) / 640.0L);
            columnWhole[column] = static_cast<std::int16_t>(wholePart(t * 255.0L));
            for (int row = 0; row < canvasHeight; ++row) {
                const std::uint8_t red = nibble((t + cosines[row]) * 255.0L, columnWhole[column] + redRowWhole[row]);
                const std::uint8_t green = nibble((sines[row] + t) * 255.0L, columnWhole[column] + greenRowWhole[row]);
                const std::uint8_t cell = static_cast<std::uint8_t>(red | (green << 4));
                cells[index(column, row)] = cell;
                if (!needsFixUp(cell)) continue;
                if (fixUpsEnd[column] == 0) fixUpsBegin[column] = static_cast<std::int16_t>(row);
                fixUpsEnd[column] = static_cast<std::int16_t>(row + 1);
            }
        }
    }

    static std::uint8_t nibble(long double scaled, int partsWhole) {
        const long double whole = wholePart(scaled);
        const long double correction = whole - partsWhole;
        const TermKind kind = kindOf(scaled, whole);
        if (kind == nearWhole || correction < -1 || correction > 2) return nearWhole;
        return static_cast<std::uint8_t>(kind | (static_cast<int>(correction) + 1) << 2);
    }

    static bool isNearWhole(std::uint8_t cell) { return (cell & (nearWhole | nearWhole << 4)) != 0; }
    static bool needsFixUp(std::uint8_t cell) { return (cell & (3 | 3 << 4)) != 0; }

    static int index(int column, int row) { return column * canvasHeight + row; }

    std::uint32_t colour(int column, int row, ColourOffsets offsets) const {
        const int cell = cells[index(column, row)];
        const int red = cell & 15;
        const int green = cell >> 4;
        const std::int32_t redWhole = columnWhole[column] + redRowWhole[row] + (red >> 2) - 1;
        const std::int32_t greenWhole = columnWhole[column] + greenRowWhole[row] + (green >> 2) - 1;
        return pack(halfRounded(offsets.redOffset, redWhole, red), halfRounded(offsets.greenOffset, greenWhole, green),
                    offsets.blueValue);
    }
};

const FieldTable& fieldTable() {
    static const FieldTable table;
    return table;
}

// A cell's colour from the tables, one channel's term at a time: the
// formula where a term lies too near a whole number. The vector passes
// leave the cells whose terms are not inside (0, 1) of one to this.
std::uint32_t tableColour(const FieldTable& table, int column, int row, const ColourOffsets& offsets) {
    return FieldTable::isNearWhole(table.cells[FieldTable::index(column, row)])
               ? fieldColourByFormula(column, row, offsets)
               : table.colour(column, row, offsets);
}

// The colours of rows firstRow on of a column (on the canvas) whose terms
// lie inside (0, 1) of a whole number: there round((o + n + f) / 2) is
// (o + n + 1) >> 1, with n the column's whole part, the row's and the
// correction (stored + 1) together. Branch-free, so that the compiler
// vectorises it over a whole column; the other cells are the caller's to
// fix up.
void insideColours(const FieldTable& table, int column, int firstRow, int rows, const ColourOffsets& offsets,
                   std::uint32_t* colours) {
    const std::int32_t redBase = offsets.redOffset + table.columnWhole[column];
    const std::int32_t greenBase = offsets.greenOffset + table.columnWhole[column];
    const std::uint8_t* cells = table.cells.data() + FieldTable::index(column, firstRow);
    const std::int16_t* redRows = table.redRowWhole.data() + firstRow;
    const std::int16_t* greenRows = table.greenRowWhole.data() + firstRow;
    const auto blue = static_cast<std::uint32_t>(offsets.blueValue);
    for (int i = 0; i < rows; ++i) {
        const std::int32_t red = (redBase + redRows[i] + ((cells[i] >> 2) & 3)) >> 1;
        const std::int32_t green = (greenBase + greenRows[i] + (cells[i] >> 6)) >> 1;
        colours[i] = (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) | blue;
    }
}

// The rare cells of a block's column that its pass leaves to fix-ups: terms
// on a whole number take the tie rule, terms near one the formula. One load
// tells whether the column has any; the cells past the block's rows only
// send it down the slow loop.
void fixUpBlockColumn(const FieldTable& table, int column, int firstRow, int rows, const ColourOffsets& offsets,
                      std::array<std::uint32_t, blockSide>& out) {
    const std::uint8_t* cells = table.cells.data() + FieldTable::index(column, firstRow);
    std::uint64_t kinds = 0;
    std::memcpy(&kinds, cells, sizeof kinds);
    constexpr std::uint64_t kindBits = 0x3333333333333333u;
    if ((kinds & kindBits) == 0) [[likely]]
        return;
    for (int i = 0; i < rows; ++i)
        if (FieldTable::needsFixUp(cells[i])) out[i] = tableColour(table, column, firstRow + i, offsets);
}

} // namespace

bool tablesCover(ColourOffsets offsets) {
    return (static_cast<std::uint32_t>(offsets.redOffset) | static_cast<std::uint32_t>(offsets.greenOffset)) <= 255;
}

std::uint32_t fieldColourByFormula(int column, int row, ColourOffsets offsets) {
    const ScaledTerms terms = scaledTerms(column, row);
    const std::int32_t red = roundToInt32((offsets.redOffset + terms.red) / 2.0L);
    const std::int32_t green = roundToInt32((offsets.greenOffset + terms.green) / 2.0L);
    return pack(red, green, offsets.blueValue);
}

// The tables cover the canvas and offsets of 0-255; anything else, and the
// rare term too close to a whole number, takes the formula.
std::uint32_t fieldColour(int column, int row, ColourOffsets offsets) {
    if (!isOnCanvas(column, row) || !tablesCover(offsets)) return fieldColourByFormula(column, row, offsets);
    return fieldColourOnCanvas(column, row, offsets);
}

std::uint32_t fieldColourOnCanvas(int column, int row, const ColourOffsets& offsets) {
    return tableColour(fieldTable(), column, row, offsets);
}

void fieldColumn(int column, int firstRow, const ColourOffsets& offsets, const std::span<std::uint32_t>& colours) {
    const int rows = static_cast<int>(colours.size());
    const bool onCanvas = isOnCanvas(column, firstRow) && rows <= canvasHeight - firstRow;
    if (!onCanvas || !tablesCover(offsets)) {
        for (int i = 0; i < rows; ++i) colours[i] = fieldColour(column, firstRow + i, offsets);
        return;
    }
    const FieldTable& table = fieldTable();
    // The vectorised pass, then the rare fix-ups over the rows from the
    // column's first to its last.
    insideColours(table, column, firstRow, rows, offsets, colours.data());
    const std::uint8_t* cells = table.cells.data() + FieldTable::index(column, firstRow);
    const int fixUpsEnd = std::min<int>(table.fixUpsEnd[column] - firstRow, rows);
    for (int i = std::max(table.fixUpsBegin[column] - firstRow, 0); i < fixUpsEnd; ++i) {
        if (!FieldTable::needsFixUp(cells[i])) continue;
        colours[i] = tableColour(table, column, firstRow + i, offsets);
    }
}

void fieldBlock(int firstColumn, int columns, int firstRow, int rows, const ColourOffsets& offsets,
                FieldBlock& colours) {
    const bool onCanvas =
        isOnCanvas(firstColumn, firstRow) && columns <= canvasWidth - firstColumn && rows <= canvasHeight - firstRow;
    if (!onCanvas || !tablesCover(offsets)) [[unlikely]] {
        for (int c = 0; c < columns; ++c)
            for (int i = 0; i < rows; ++i) colours[c][i] = fieldColour(firstColumn + c, firstRow + i, offsets);
        return;
    }
    const FieldTable& table = fieldTable();
#if defined(__wasm__) && !defined(__wasm_simd128__)
    // WebAssembly without SIMD has no vector unit: the vector types below
    // become one value a lane, masked to 16 bits after every operation, all
    // eight rows computed whatever the block's count, and each colour stored
    // as two 16-bit halves that the plots then load whole, a load that waits
    // for both stores. So here a column takes fieldColumn's pass in 32-bit
    // ints, over the block's rows only.
    for (int c = 0; c < columns; ++c) {
        insideColours(table, firstColumn + c, firstRow, rows, offsets, colours[c].data());
        fixUpBlockColumn(table, firstColumn + c, firstRow, rows, offsets, colours[c]);
    }
#else
    // A column's rows in one vector of 16-bit lanes (GCC's and clang's
    // vector types: SSE2 natively, WebAssembly's SIMD in the browser build
    // with threads): no term is negative and no sum reaches 2^16. All
    // blockSide rows are computed, and the caller takes the first rows of
    // them. As in fieldColumn, these are the terms inside (0, 1) of a whole
    // number; the rare others are fixed up below.
    using Bytes = std::uint8_t __attribute__((vector_size(blockSide)));
    using Lanes = std::uint16_t __attribute__((vector_size(blockSide * sizeof(std::uint16_t))));
    using Colours = std::uint32_t __attribute__((vector_size(blockSide / 2 * sizeof(std::uint32_t))));
    static_assert(blockSide == 8, "the shuffles below spell out eight lanes");
    static_assert(std::endian::native == std::endian::little, "a low lane then a high lane make one colour");
    Lanes redRows;
    Lanes greenRows;
    std::memcpy(&redRows, table.redRowWhole.data() + firstRow, sizeof redRows);
    std::memcpy(&greenRows, table.greenRowWhole.data() + firstRow, sizeof greenRows);
    redRows += static_cast<std::uint16_t>(offsets.redOffset);
    greenRows += static_cast<std::uint16_t>(offsets.greenOffset);
    const auto blue = static_cast<std::uint16_t>(offsets.blueValue);
    const Bytes zero{};
    for (int c = 0; c < columns; ++c) {
        const int column = firstColumn + c;
        const std::uint8_t* cells = table.cells.data() + FieldTable::index(column, firstRow);
        const auto whole = static_cast<std::uint16_t>(table.columnWhole[column]);
        Bytes bytes;
        std::memcpy(&bytes, cells, sizeof bytes);
        // Each byte widened to its lane: interleaved with zeros.
        const auto stored = reinterpret_cast<Lanes>(
            __builtin_shufflevector(bytes, zero, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
        const Lanes red = (whole + redRows + ((stored >> 2) & 3)) >> 1;
        const Lanes green = (whole + greenRows + (stored >> 6)) >> 1;
        // red << 16 | green << 8 | blue as the lanes' low and high halves,
        // green's bits above the eighth ORed onto red's.
        const Lanes low = (green << 8) | blue;
        const Lanes high = red | (green >> 8);
        const auto top = reinterpret_cast<Colours>(__builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11));
        const auto bottom = reinterpret_cast<Colours>(__builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15));
        std::array<std::uint32_t, blockSide>& out = colours[c];
        std::memcpy(out.data(), &top, sizeof top);
        std::memcpy(out.data() + blockSide / 2, &bottom, sizeof bottom);
        fixUpBlockColumn(table, column, firstRow, rows, offsets, out);
    }
#endif
}
