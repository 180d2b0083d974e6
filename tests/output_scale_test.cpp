// The Wayland window's buffer scale, the buffers' geometry, and the exact
// blocks each canvas pixel becomes.
#include "buffer_geometry.h"
#include "output_scale.h"

#include "canvas_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct ScaleCase {
    const char* name;
    std::vector<OutputRecord> outputs;
    // The scale in use before the choice. It is also the answer when no listed output holds the
    // window: a current 2 stays 2 although the one output, elsewhere, has scale 1.
    int current;
    int expected;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ScaleChoice : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleChoice, IsTheLargestScaleOfTheOutputsHoldingTheWindow) {
    OutputRecords records{};
    // The list overwrites only the front of the set; the records after it keep their initial value
    // and must not affect the choice. The copy checks no bounds, so a case may not list more
    // outputs than the set holds.
    std::copy(GetParam().outputs.begin(), GetParam().outputs.end(), records.begin());
    EXPECT_EQ(chosenScale(records, GetParam().current), GetParam().expected);
}

// The current scale is no lower limit: back on an output of scale 1, it drops from 2 to 1. A
// record whose name is 0 counts as empty, even with scale 4 and its window flag still set.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ScaleChoice,
    testing::Values(ScaleCase{"NoOutput", {}, 1, 1},
                    ScaleCase{"OnNoneKeepsTheCurrent", {{.name = 3, .scale = 2, .holdsWindow = false}}, 1, 1},
                    ScaleCase{"OnNoneAfterScaleTwo", {{.name = 3, .scale = 1, .holdsWindow = false}}, 2, 2},
                    ScaleCase{"OnOneOfScaleTwo", {{.name = 3, .scale = 2, .holdsWindow = true}}, 1, 2},
                    ScaleCase{"BackOnScaleOne", {{.name = 3, .scale = 1, .holdsWindow = true}}, 2, 1},
                    ScaleCase{
                        "AcrossTwo",
                        {{.name = 3, .scale = 1, .holdsWindow = true}, {.name = 4, .scale = 3, .holdsWindow = true}},
                        1,
                        3},
                    ScaleCase{"AFreedRecordIsIgnored", {{.name = 0, .scale = 4, .holdsWindow = true}}, 1, 1}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

struct FirstScaleCase {
    const char* name;
    std::vector<OutputRecord> outputs;
    int expected;
};

void PrintTo(const FirstScaleCase& c, std::ostream* out) { *out << c.name; }

class FirstScale : public testing::TestWithParam<FirstScaleCase> {};

// While no output holds the window, the largest listed scale wins, so 3 and 1 give 3. Once the
// output of scale 1 holds it, the answer is 1, although the one of scale 3 is still listed.
TEST_P(FirstScale, IsTheLargestOfAllOutputsUntilTheWindowIsOnOne) {
    OutputRecords records{};
    std::copy(GetParam().outputs.begin(), GetParam().outputs.end(), records.begin());
    EXPECT_EQ(firstScale(records, 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FirstScale,
    testing::Values(
        FirstScaleCase{"NoOutput", {}, 1},
        FirstScaleCase{"OneOfScaleTwo", {{.name = 3, .scale = 2, .holdsWindow = false}}, 2},
        FirstScaleCase{"TheLargestOfTwo",
                       {{.name = 3, .scale = 3, .holdsWindow = false}, {.name = 4, .scale = 1, .holdsWindow = false}},
                       3},
        FirstScaleCase{"TheOneHoldingTheWindow",
                       {{.name = 3, .scale = 3, .holdsWindow = false}, {.name = 4, .scale = 1, .holdsWindow = true}},
                       1},
        FirstScaleCase{"AFreedRecordIsIgnored", {{.name = 0, .scale = 4, .holdsWindow = false}}, 1}),
    [](const testing::TestParamInfo<FirstScaleCase>& info) { return std::string(info.param.name); });

class ScaledRows : public testing::TestWithParam<int> {};

TEST_P(ScaledRows, MakeEachCellAnExactOpaqueBlock) {
    const int scale = GetParam();
    const int pitch = canvasWidth * scale + 8; // a pitch wider than the row shows that nothing spills over
    std::vector<std::uint32_t> cells(canvasWidth);
    // From column 255 on the product needs more than 24 bits, so the cell's top byte is not zero.
    // The check below thus also shows that the top byte becomes 0xFF whatever the cell held there.
    for (int column = 0; column < canvasWidth; ++column) cells[column] = 0x010203u * column;
    // One row more than the block needs, so that a write below it changes a marker.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * (scale + 1), 0xDEADBEEF);
    std::copy(cells.begin(), cells.end(), pixels.begin()); // as the canvas copies a row
    // Source and result share memory: at scale 2, cell 1 belongs in pixels 2 and 3, where cells 2
    // and 3 still wait to be read. The result is right only if no cell is overwritten before it is
    // used.
    scaleRowInPlace(pixels.data(), pitch, scale);
    for (int row = 0; row < scale; ++row) {
        for (int x = 0; x < canvasWidth * scale; ++x)
            ASSERT_EQ(pixels[row * pitch + x], 0xFF000000u | cells[x / scale]) << "row " << row << ", x " << x;
        for (int x = canvasWidth * scale; x < pitch; ++x) ASSERT_EQ(pixels[row * pitch + x], 0xDEADBEEFu);
    }
    for (int x = 0; x < pitch; ++x) ASSERT_EQ(pixels[scale * pitch + x], 0xDEADBEEFu) << "the row below";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledRows, testing::Values(1, 2, 3));

// The sizes of the blocks along one axis: how many buffer pixels show each
// canvas pixel, from the first buffer pixel of each.
std::vector<int> blockSizes(const std::vector<int>& starts) {
    std::vector<int> sizes;
    // The last entry is an end, not a start: {0, 1, 3} gives the sizes {1, 2}. Adding to the
    // index, rather than subtracting from the unsigned size, keeps an empty list from wrapping
    // round.
    for (std::size_t index = 0; index + 1 < starts.size(); ++index) sizes.push_back(starts[index + 1] - starts[index]);
    return sizes;
}

std::vector<int> columnStarts(const BufferGeometry& geometry) {
    std::vector<int> starts;
    for (int x = 0; x < geometry.width; ++x) {
        // A block opens where the mapped column changes, and the count of blocks so far is the one
        // column it may show. At 180/120 the map begins 0, 1, 1, 2, which gives the starts 0, 1
        // and 3.
        if (x == 0 || geometry.columnOf[x] != geometry.columnOf[x - 1]) {
            EXPECT_EQ(geometry.columnOf[x], starts.size()) << "column " << x << " skips or goes back";
            starts.push_back(x);
        }
    }
    // Closes the last block, which blockSizes would otherwise leave out.
    starts.push_back(geometry.width);
    return starts;
}

struct GeometryCase {
    int scale; // in 120ths
    int width;
    int height;
    std::vector<int> blocks; // the sizes of the blocks, repeated along both axes
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << "scale " << c.scale << "/120"; }

class Geometry : public testing::TestWithParam<GeometryCase> {};

// A buffer pixel shows the canvas pixel its centre falls in. At 150/120 the centre of pixel x lies
// at (4x + 2) / 5, so pixels 0 to 4 show 0, 1, 2, 2, 3: blocks of 1, 1, 2 and 1.
TEST_P(Geometry, GivesEachCanvasPixelABlockOfWholePixelsNearestItsCentre) {
    const GeometryCase& c = GetParam();
    const BufferGeometry geometry = geometryAt(c.scale);
    EXPECT_EQ(geometry.width, c.width);
    EXPECT_EQ(geometry.height, c.height);
    const bool whole = c.scale % wholeScale == 0;
    EXPECT_EQ(geometry.viewport, !whole);
    // A fractional scale keeps the buffer scale at 1 and relies on the viewport instead.
    EXPECT_EQ(geometry.bufferScale, whole ? c.scale / wholeScale : 1);
    std::vector<int> repeated;
    while (repeated.size() < canvasWidth) repeated.insert(repeated.end(), c.blocks.begin(), c.blocks.end());
    const std::vector<int> rowBlocks = blockSizes({geometry.rowStart.begin(), geometry.rowStart.end()});
    // 480 sizes are expected, so rowStart needs 481 entries, the last one being the end of the
    // buffer.
    EXPECT_EQ(rowBlocks, std::vector<int>(repeated.begin(), repeated.begin() + canvasHeight));
    if (whole) return;
    EXPECT_EQ(blockSizes(columnStarts(geometry)), std::vector<int>(repeated.begin(), repeated.begin() + canvasWidth));
}

INSTANTIATE_TEST_SUITE_P(Scales, Geometry,
                         testing::Values(GeometryCase{120, 640, 480, {1}}, GeometryCase{240, 1280, 960, {2}},
                                         GeometryCase{360, 1920, 1440, {3}}, GeometryCase{150, 800, 600, {1, 1, 2, 1}},
                                         GeometryCase{180, 960, 720, {1, 2}},
                                         GeometryCase{210, 1120, 840, {2, 1, 2, 2}},
                                         GeometryCase{300, 1600, 1200, {2, 3}}));

TEST(Geometry, ASizeThatIsNoWholeNumberOfPixelsIsRoundedAndStillCovered) {
    // 4/3: 853.3 x 640 pixels.
    const BufferGeometry geometry = geometryAt(160);
    EXPECT_EQ(geometry.width, 853);
    EXPECT_EQ(geometry.height, 640);
    const std::vector<int> sizes = blockSizes(columnStarts(geometry));
    // One block per canvas column means that rounding the width down lost none. 853 pixels for 640
    // columns leaves 213 columns two pixels wide and the others one.
    ASSERT_EQ(sizes.size(), static_cast<std::size_t>(canvasWidth));
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), 1);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 2);
    EXPECT_EQ(geometry.rowStart.back(), 640);
}

TEST(Geometry, AMappedRowIsTheCanvasRowThroughTheColumnMapAndOpaque) {
    const BufferGeometry geometry = geometryAt(180);
    std::vector<std::uint32_t> cells(canvasWidth);
    for (int column = 0; column < canvasWidth; ++column) cells[column] = 0x010203u * column;
    std::vector<std::uint32_t> row(geometry.width + 1, 0xDEADBEEF);
    mapRow(geometry, cells.data(), row.data());
    for (int x = 0; x < geometry.width; ++x) ASSERT_EQ(row[x], 0xFF000000u | cells[(2 * x + 1) / 3]) << "x " << x;
    EXPECT_EQ(row[geometry.width], 0xDEADBEEFu) << "written past the row";
}

} // namespace
