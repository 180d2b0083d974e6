/*
 * Moves a brush over a Canvas and keeps three records of what it holds: a bit per stamped cell,
 * wholeField after a paint, and a box around both. runFrames clips each footprint and passes it to
 * stamp, which works through stampColumn; clear wipes just the box and resets all three. None of
 * the records stores the colour offsets, so new offsets need a clear first, as a restart in
 * runFrames does.
 */
#include "bit_record_loop.h"

#include "footprint.h"

#include <algorithm>
#include <span>

namespace bitrecord {

namespace {

std::size_t index(int column, int row) { return static_cast<std::size_t>(column) * canvasHeight + row; }

// The generator and the draws of a restart, as the program's random source.
double draw(std::uint64_t& generator) {
    // Unsigned overflow wraps modulo 2^64. The top 15 bits, 0 to 32767, become the result, so it
    // stays below 1.
    generator = generator * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(generator >> 49) / 32768.0;
}

int drawScaled(std::uint64_t& generator, int scale) { return static_cast<int>(nearestWhole(draw(generator) * scale)); }

// An empty box has its first edges past its last ones, so the first stamp sets all four.
void grow(Canvas& canvas, int firstColumn, int lastColumn, int firstRow, int lastRow) {
    canvas.firstColumn = std::min(canvas.firstColumn, firstColumn);
    canvas.lastColumn = std::max(canvas.lastColumn, lastColumn);
    canvas.firstRow = std::min(canvas.firstRow, firstRow);
    canvas.lastRow = std::max(canvas.lastRow, lastRow);
}

// A stamp's column: the bits of its rows, its colours computed together,
// then the unknown ones stored.
void stampColumn(Canvas& canvas, int column, int firstRow, int count, ColourOffsets offsets) {
    std::uint64_t* bits = canvas.plotted.data() + static_cast<std::size_t>(column) * wordsPerColumn;
    const int word = firstRow >> 6;
    const int shift = firstRow & 63;
    std::uint64_t known = bits[word] >> shift;
    // With firstRow 62 and count 6, shift is 62: two bits come from this word and four from the
    // next. A shift by 64 would be undefined, hence the test. In a column's last word the next one
    // belongs to another column or is the array's spare; the rows mask drops its bits.
    if (shift != 0) known |= bits[word + 1] << (64 - shift);
    const std::uint64_t rows = (std::uint64_t{1} << count) - 1;
    const std::uint64_t missing = rows & ~known;
    if (missing == 0) return;
    std::array<std::uint32_t, 8> colours{};
    fieldColumn(column, firstRow, offsets, std::span(colours.data(), static_cast<std::size_t>(count)));
    for (int i = 0; i < count; ++i)
        if (((missing >> i) & 1) != 0) {
            canvas.cells[index(column, firstRow + i)] = colours[i];
            canvas.rowChanged[firstRow + i] = 1;
        }
    // In the same example this sets bits 62 and 63, and the next word gets 63 >> 2 = 15, its bits
    // 0 to 3.
    bits[word] |= rows << shift;
    if (shift + count > 64) bits[word + 1] |= rows >> (64 - shift);
}

// Out of line, and given only values, so that the loop's state stays in
// registers.
[[gnu::noinline]] void stamp(Canvas& canvas, Extent columns, Extent rows, ColourOffsets offsets) {
    if (canvas.wholeField) return;
    for (int column = columns.first; column <= columns.last; ++column)
        stampColumn(canvas, column, rows.first, rows.last - rows.first + 1, offsets);
    grow(canvas, columns.first, columns.last, rows.first, rows.last);
}

} // namespace

void clear(Canvas& canvas) {
    if (canvas.lastColumn < 0) return;
    for (int column = canvas.firstColumn; column <= canvas.lastColumn; ++column) {
        std::fill(canvas.cells.begin() + static_cast<std::ptrdiff_t>(index(column, canvas.firstRow)),
                  canvas.cells.begin() + static_cast<std::ptrdiff_t>(index(column, canvas.lastRow)) + 1, 0);
        std::uint64_t* bits = canvas.plotted.data() + static_cast<std::size_t>(column) * wordsPerColumn;
        // Whole words can go because no cell outside the box has its bit set.
        std::fill(bits + (canvas.firstRow >> 6), bits + (canvas.lastRow >> 6) + 1, 0);
    }
    std::fill(canvas.rowChanged.begin() + canvas.firstRow, canvas.rowChanged.begin() + canvas.lastRow + 1, 1);
    canvas.wholeField = false;
    canvas.firstColumn = canvasWidth;
    canvas.lastColumn = -1;
    canvas.firstRow = canvasHeight;
    canvas.lastRow = -1;
}

void paint(Canvas& canvas, ColourOffsets offsets) {
    if (canvas.wholeField) return;
    for (int column = 0; column < canvasWidth; ++column)
        fieldColumn(column, 0, offsets, std::span(canvas.cells.data() + index(column, 0), canvasHeight));
    std::fill(canvas.rowChanged.begin(), canvas.rowChanged.end(), 1);
    canvas.wholeField = true;
    // A paint sets no bits; the full box is what makes the next clear wipe its cells.
    grow(canvas, 0, canvasWidth - 1, 0, canvasHeight - 1);
}

// The frame's fields are locals here, kept in registers across frames.
Frame runFrames(Canvas& canvas, Frame frame, long frames, Keys keys) {
    double x = frame.positionX;
    double y = frame.positionY;
    double vx = frame.velocityX;
    double vy = frame.velocityY;
    bool restartPending = frame.restartPending;
    ColourOffsets offsets = frame.offsets;
    int size = frame.brushSize;
    std::uint64_t generator = frame.generator;
    for (long i = 0; i < frames; ++i) {
        if (restartPending) {
            clear(canvas);
            restartPending = false;
            x = 0;
            y = 0;
            offsets.redOffset = drawScaled(generator, 255);
            offsets.greenOffset = drawScaled(generator, 255);
            offsets.blueValue = drawScaled(generator, 255);
            size = drawScaled(generator, 5);
        }
        x += vx;
        y += vy;
        const Extent columns = clippedExtent(x, size, canvasWidth);
        const Extent rows = clippedExtent(y, size, canvasHeight);
        // An empty extent must not reach stamp, where it could still widen the box.
        if (!isEmpty(columns) && !isEmpty(rows)) stamp(canvas, columns, rows, offsets);
        vx += x >= canvasWidth / 2.0 ? -0.001 : 0.001;
        vy += y >= canvasHeight / 2.0 ? -0.001 : 0.001;
        // Space acts in the next frame: with Enter held too, this frame paints and the next one
        // clears. From the last frame it carries over in the returned Frame.
        if (keys.space) restartPending = true;
        if (keys.enter) paint(canvas, offsets);
    }
    return {x, y, vx, vy, restartPending, offsets, size, generator};
}

} // namespace bitrecord
