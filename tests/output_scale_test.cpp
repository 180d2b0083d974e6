// The Wayland window's buffer scale and its exact blocks.
#include "output_scale.h"

#include "canvas_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ScaleCase {
    const char* name;
    std::vector<OutputRecord> outputs;
    int current;
    int expected;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ScaleChoice : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleChoice, IsTheLargestScaleOfTheOutputsHoldingTheWindow) {
    OutputRecords records{};
    std::copy(GetParam().outputs.begin(), GetParam().outputs.end(), records.begin());
    EXPECT_EQ(chosenScale(records, GetParam().current), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ScaleChoice,
    testing::Values(ScaleCase{"NoOutput", {}, 1, 1},
                    ScaleCase{"OnNoneKeepsTheCurrent", {{.name = 3, .scale = 2, .holdsWindow = false}}, 1, 1},
                    ScaleCase{"OnNoneAfterScaleTwo", {{.name = 3, .scale = 1, .holdsWindow = false}}, 2, 2},
                    ScaleCase{"OnOneOfScaleTwo", {{.name = 3, .scale = 2, .holdsWindow = true}}, 1, 2},
                    ScaleCase{"BackOnScaleOne", {{.name = 3, .scale = 1, .holdsWindow = true}}, 2, 1},
                    ScaleCase{"AcrossTwo",
                              {{.name = 3, .scale = 1, .holdsWindow = true}, {.name = 4, .scale = 3, .holdsWindow = true}},
                              1,
                              3},
                    ScaleCase{"AFreedRecordIsIgnored", {{.name = 0, .scale = 4, .holdsWindow = true}}, 1, 1}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

class ScaledRows : public testing::TestWithParam<int> {};

TEST_P(ScaledRows, MakeEachCellAnExactBlock) {
    const int scale = GetParam();
    const int pitch = canvasWidth * scale + 8; // a pitch wider than the row shows that nothing spills over
    std::vector<std::uint32_t> cells(canvasWidth);
    for (int column = 0; column < canvasWidth; ++column) cells[column] = 0x010203u * column;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * (scale + 1), 0xDEADBEEF);
    copyScaledRow(cells.data(), pixels.data(), pitch, scale);
    for (int row = 0; row < scale; ++row) {
        for (int x = 0; x < canvasWidth * scale; ++x)
            ASSERT_EQ(pixels[row * pitch + x], cells[x / scale]) << "row " << row << ", x " << x;
        for (int x = canvasWidth * scale; x < pitch; ++x) ASSERT_EQ(pixels[row * pitch + x], 0xDEADBEEFu);
    }
    for (int x = 0; x < pitch; ++x) ASSERT_EQ(pixels[scale * pitch + x], 0xDEADBEEFu) << "the row below";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledRows, testing::Values(1, 2, 3));

} // namespace
