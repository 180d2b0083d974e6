#include "buffer_geometry.h"

#include "output_scale.h"

namespace {

// The buffer pixel at index shows the canvas pixel that holds its centre,
// (index + 1/2) * canvasSize / size, rounded down.
int nearestCell(int index, int canvasSize, int size) { return (2 * index + 1) * canvasSize / (2 * size); }

// The first buffer row whose centre lies in canvas row row:
// (2y + 1) * canvasHeight >= 2 * height * row.
int firstRowOf(int row, int height) {
    const int numerator = 2 * height * row - canvasHeight;
    if (numerator <= 0) return 0;
    return (numerator + 2 * canvasHeight - 1) / (2 * canvasHeight);
}

} // namespace

BufferGeometry geometryAt(int scale) {
    BufferGeometry geometry;
    geometry.scale = scale;
    geometry.width = (canvasWidth * scale + wholeScale / 2) / wholeScale;
    geometry.height = (canvasHeight * scale + wholeScale / 2) / wholeScale;
    geometry.viewport = scale % wholeScale != 0;
    geometry.bufferScale = geometry.viewport ? 1 : scale / wholeScale;
    for (int row = 0; row <= canvasHeight; ++row) geometry.rowStart[row] = firstRowOf(row, geometry.height);
    if (geometry.viewport) {
        geometry.columnOf.resize(geometry.width);
        for (int x = 0; x < geometry.width; ++x)
            geometry.columnOf[x] = static_cast<std::uint16_t>(nearestCell(x, canvasWidth, geometry.width));
    }
    return geometry;
}

void mapRow(const BufferGeometry& geometry, const std::uint32_t* cells, std::uint32_t* row) {
    const std::uint16_t* columnOf = geometry.columnOf.data();
    for (int x = 0; x < geometry.width; ++x) row[x] = cells[columnOf[x]] | opaquePixel;
}
