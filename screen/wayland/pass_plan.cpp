/*
 * Draws the changed canvas rows into a released buffer and completes that buffer from the one on
 * show. drawPass picks the buffer, takes the rows by one of two routes, depending on
 * geometry.viewport, and then copies what the buffer still lacks. The plan it returns tells the
 * caller which buffer to attach and which rows to damage.
 */
#include "pass_plan.h"

#include "output_scale.h"

#include <algorithm>

namespace {

std::uint32_t* bufferRow(const BufferGeometry& geometry, std::uint32_t* pixels, int bufferRowIndex) {
    return pixels + static_cast<std::ptrdiff_t>(bufferRowIndex) * geometry.width;
}

// Each canvas row lands at the start of its block of scale rows, and is
// widened there.
RowBands takeAtWholeScale(Canvas& canvas, const BufferGeometry& geometry, std::uint32_t* pixels) {
    const int scale = geometry.bufferScale;
    const RowBands taken = takeChangedRows(canvas, pixels, geometry.width * scale);
    for (int band = 0; band < taken.count; ++band)
        for (int row = taken.bands[band].firstRow; row < taken.bands[band].firstRow + taken.bands[band].rowCount; ++row)
            scaleRowInPlace(bufferRow(geometry, pixels, row * scale), geometry.width, scale);
    return taken;
}

// Blocks are one or more rows high by turns, so the rows go through the
// staging area and are mapped into the first row of their block, which the
// rest of the block copies.
RowBands takeAtFractionalScale(Canvas& canvas, const BufferGeometry& geometry, const BufferMemory& memory,
                               std::uint32_t* pixels) {
    const RowBands taken = takeChangedRows(canvas, memory.staging, canvasWidth);
    for (int band = 0; band < taken.count; ++band)
        for (int row = taken.bands[band].firstRow; row < taken.bands[band].firstRow + taken.bands[band].rowCount;
             ++row) {
            std::uint32_t* first = bufferRow(geometry, pixels, geometry.rowStart[row]);
            mapRow(geometry, memory.staging + static_cast<std::ptrdiff_t>(row) * canvasWidth, first);
            // rowStart[row + 1] is where the next block begins: with starts 4 and 6, row 4 is
            // mapped and row 5 copied, while with 4 and 5 the loop does nothing.
            for (int copy = geometry.rowStart[row] + 1; copy < geometry.rowStart[row + 1]; ++copy)
                std::copy_n(first, geometry.width, bufferRow(geometry, pixels, copy));
        }
    return taken;
}

} // namespace

PassPlan drawPass(BufferRows& rows, Canvas& canvas, const BufferGeometry& geometry, const BufferMemory& memory) {
    PassPlan plan;
    // The buffer is sought before the canvas is touched: rows taken with nowhere to put them would
    // be lost to later passes.
    const int chosen = releasedBuffer(rows);
    if (chosen < 0) return plan;
    std::uint32_t* pixels = memory.pixels[chosen];
    plan.taken = geometry.viewport ? takeAtFractionalScale(canvas, geometry, memory, pixels)
                                   : takeAtWholeScale(canvas, geometry, pixels);
    if (plan.taken.count == 0) return plan;
    plan.buffer = chosen;
    // Noted before the catch-up is worked out, so that the rows just taken are not overwritten
    // from the shown buffer, which holds their old picture.
    noteRowsTaken(rows, chosen, plan.taken);
    plan.caughtUp = rowsToCatchUp(rows, chosen);
    for (int band = 0; band < plan.caughtUp.count; ++band) {
        const RowBand& behind = plan.caughtUp.bands[band];
        // rowStart turns canvas rows into buffer rows: a band of 3 rows from row 2 copies buffer
        // rows rowStart[2] up to, not including, rowStart[5], in one run.
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(geometry.rowStart[behind.firstRow]) * geometry.width;
        const std::ptrdiff_t end =
            static_cast<std::ptrdiff_t>(geometry.rowStart[behind.firstRow + behind.rowCount]) * geometry.width;
        std::copy(memory.pixels[rows.shown] + first, memory.pixels[rows.shown] + end, pixels + first);
    }
    return plan;
}
