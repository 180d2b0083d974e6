// Fuzzes the colour field and the brush steps with arbitrary positions,
// velocities, sizes and offsets (NaN, infinities and huge values included)
// against a host that checks every plot: it must lie on the canvas, carry
// the field's colour for its position, and one stamp may plot at most
// (size + 2)^2 pixels.
#include "brush.h"
#include "colour_field.h"
#include "platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Host {
    ColourOffsets offsets;
    long plots = 0;
};

Host host;

[[noreturn]] void fail(const char* what, int column, int row) {
    std::fprintf(stderr, "brush_fuzz: %s at (%d, %d)\n", what, column, row);
    std::abort();
}

// Reads the input front to back; missing bytes read as zero.
struct Input {
    const std::uint8_t* data;
    std::size_t size;

    template <typename T>
    T take() {
        T value{};
        const std::size_t n = std::min(sizeof value, size);
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};

long stampBound(std::int32_t size) {
    const long side = std::max(0L, static_cast<long>(size) + 2);
    return std::min(side, 640L) * std::min(side, 480L);
}

} // namespace

void setWindowTitle(std::string_view) {}
void openScreen(int, int, int) {}
void clearScreen() {}
bool isKeyHeld(int) { return false; }
void endProgram(int status) { std::exit(status); }
double randomUnit() { return 0; }
void seedRandom() {}

void plotPixel(int column, int row, std::uint32_t packed) {
    if (!isOnCanvas(column, row)) fail("plot off the canvas", column, row);
    if (packed != fieldColour(column, row, host.offsets)) fail("plot not in the field's colour", column, row);
    ++host.plots;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input{data, size};

    // The field anywhere, with any offsets: defined, and on the canvas equal
    // to the formula it is built from.
    const int column = input.take<std::int32_t>();
    const int row = input.take<std::int32_t>();
    const ColourOffsets anyOffsets{input.take<std::int32_t>(), input.take<std::int32_t>(), input.take<std::int32_t>()};
    const std::uint32_t colour = fieldColour(column, row, anyOffsets);
    if (isOnCanvas(column, row) && colour != fieldColourByFormula(column, row, anyOffsets))
        fail("field differs from its formula", column, row);

    PainterState state;
    state.positionX = input.take<double>();
    state.positionY = input.take<double>();
    state.velocityX = input.take<double>();
    state.velocityY = input.take<double>();
    state.brushSize = input.take<std::int32_t>();
    // Sizes far beyond 0-5 are allowed, but a stamp the size of the whole
    // canvas costs 300 000 plots: such runs get a single frame, and most
    // runs keep the size small.
    const bool anySize = input.take<std::uint8_t>() % 64 == 0;
    if (!anySize) state.brushSize = static_cast<std::int32_t>(state.brushSize % 8);
    state.offsets = {input.take<std::uint8_t>(), input.take<std::uint8_t>(), input.take<std::uint8_t>()};
    host.offsets = state.offsets;
    const int frames = anySize ? 1 : input.take<std::uint8_t>() % 16 + 1;

    for (int frame = 0; frame < frames; ++frame) {
        advanceBrush(state);
        host.plots = 0;
        stampBrush(state);
        if (host.plots > stampBound(state.brushSize)) {
            std::fprintf(stderr, "brush_fuzz: a stamp of size %d plotted %ld pixels\n", state.brushSize, host.plots);
            std::abort();
        }
        steerBrush(state);
    }
    return 0;
}
