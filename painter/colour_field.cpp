#include "colour_field.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Rounds to the nearest integer, ties to even (the default rounding mode),
// and saturates to the 32-bit range so far-off positions stay defined.
std::int32_t roundToInt32(long double value) {
    const long double rounded = std::rint(value);
    if (std::isnan(rounded)) return 0;
    if (rounded <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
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

// For an integer offset o and a scaled term s = n + f (n whole, 0 <= f < 1),
// round((o + s) / 2) is integer work once f is known to be either exactly 0
// or safely inside (0, 1):
//  - f == 0: o + s is the whole number o + n, and halving it ties to even;
//  - f inside (0, 1): (o + s) / 2 lies strictly between two neighbours of
//    (o + n) / 2 and rounds to (o + n + 1) >> 1.
// "Safely" leaves room for the one rounding of the sum o + s: its last bit
// weighs at most 2^-53 for sums below 1024, far under the margin. Terms
// closer to a whole number than the margin are rare and take the formula.
// A term is kept as its whole part times 4 plus its kind, in 16 bits.
enum TermKind : std::int16_t { inside = 0, whole = 1, nearWhole = 2 };
using Term = std::int16_t;

Term classify(long double scaled) {
    constexpr long double margin = 0x1p-40L;
    const long double wholePart = std::floor(scaled);
    const long double fraction = scaled - wholePart;
    TermKind kind = inside;
    if (fraction == 0.0L)
        kind = whole;
    else if (fraction < margin || fraction > 1.0L - margin)
        kind = nearWhole;
    return static_cast<Term>(static_cast<int>(wholePart) * 4 + kind);
}

// Without branches, as this runs for every pixel of a whole-field paint:
// inside a whole number, (sum + 1) >> 1; on one, sum / 2 with ties to even.
std::int32_t halfRounded(std::int32_t offset, Term term) {
    const std::int32_t sum = offset + (term >> 2);
    const std::int32_t onWhole = term & whole;
    return ((sum + 1 - onWhole) >> 1) + (onWhole & (sum >> 1) & sum);
}

// Column-major, as the painter walks the canvas column by column.
struct FieldTable {
    struct Cell {
        Term red;
        Term green;
    };
    std::array<Cell, canvasWidth * canvasHeight> cells;
    std::array<bool, canvasWidth> columnHasNearWhole{};

    FieldTable() {
        for (int column = 0; column < canvasWidth; ++column)
            for (int row = 0; row < canvasHeight; ++row) {
                const ScaledTerms terms = scaledTerms(column, row);
                const Cell cell{classify(terms.red), classify(terms.green)};
                cells[index(column, row)] = cell;
                if (((cell.red | cell.green) & nearWhole) != 0) columnHasNearWhole[column] = true;
            }
    }

    static int index(int column, int row) { return column * canvasHeight + row; }
};

const FieldTable& fieldTable() {
    static const FieldTable table;
    return table;
}

bool offsetsInRange(ColourOffsets offsets) {
    return (static_cast<std::uint32_t>(offsets.redOffset) | static_cast<std::uint32_t>(offsets.greenOffset)) <= 255;
}

std::uint32_t tableColour(FieldTable::Cell cell, ColourOffsets offsets) {
    return pack(halfRounded(offsets.redOffset, cell.red), halfRounded(offsets.greenOffset, cell.green),
                offsets.blueValue);
}

bool isNearWhole(FieldTable::Cell cell) { return ((cell.red | cell.green) & nearWhole) != 0; }

} // namespace

std::uint32_t fieldColourByFormula(int column, int row, ColourOffsets offsets) {
    const ScaledTerms terms = scaledTerms(column, row);
    const std::int32_t red = roundToInt32((offsets.redOffset + terms.red) / 2.0L);
    const std::int32_t green = roundToInt32((offsets.greenOffset + terms.green) / 2.0L);
    return pack(red, green, offsets.blueValue);
}

// The tables cover the canvas and offsets of 0-255; anything else, and the
// rare term too close to a whole number, takes the formula.
std::uint32_t fieldColour(int column, int row, ColourOffsets offsets) {
    if (!isOnCanvas(column, row) || !offsetsInRange(offsets)) return fieldColourByFormula(column, row, offsets);
    const FieldTable::Cell cell = fieldTable().cells[FieldTable::index(column, row)];
    if (isNearWhole(cell)) return fieldColourByFormula(column, row, offsets);
    return tableColour(cell, offsets);
}

void fieldColumn(int column, int firstRow, ColourOffsets offsets, std::span<std::uint32_t> colours) {
    const int rows = static_cast<int>(colours.size());
    const bool onCanvas = isOnCanvas(column, firstRow) && rows <= canvasHeight - firstRow;
    if (!onCanvas || !offsetsInRange(offsets)) {
        for (int i = 0; i < rows; ++i) colours[i] = fieldColour(column, firstRow + i, offsets);
        return;
    }
    const FieldTable& table = fieldTable();
    const FieldTable::Cell* cells = &table.cells[FieldTable::index(column, firstRow)];
    // One branch-free pass the compiler can vectorise, then the rare fix-ups.
    for (int i = 0; i < rows; ++i) colours[i] = tableColour(cells[i], offsets);
    if (!table.columnHasNearWhole[column]) return;
    for (int i = 0; i < rows; ++i)
        if (isNearWhole(cells[i])) colours[i] = fieldColourByFormula(column, firstRow + i, offsets);
}
