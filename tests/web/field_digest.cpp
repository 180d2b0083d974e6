// Prints a digest of the colour field on the canvas for every red and
// every green offset, through fieldColour and fieldColumn both. Each
// channel depends only on its own offset and the position, so these 512
// lines cover every value the field can show. Built for this machine (x87
// extended precision) and for the web (128-bit long double in software),
// the two programs must print the same.
#include "colour_field.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// FNV-1a over the bytes of the values.
struct Digest {
    std::uint64_t value = 14695981039346656037u;

    void add(std::uint32_t packed) {
        for (int byte = 0; byte < 4; ++byte) {
            value ^= (packed >> (8 * byte)) & 0xFFu;
            value *= 1099511628211u;
        }
    }
};

unsigned long long digestOf(ColourOffsets offsets) {
    Digest digest;
    std::array<std::uint32_t, canvasHeight> column{};
    for (int x = 0; x < canvasWidth; ++x) {
        fieldColumn(x, 0, offsets, column);
        for (int y = 0; y < canvasHeight; ++y) {
            digest.add(fieldColour(x, y, offsets));
            digest.add(column[y]);
        }
    }
    return digest.value;
}

} // namespace

int main() {
    for (int offset = 0; offset < 256; ++offset) {
        std::printf("red %3d %016llx\n", offset, digestOf({offset, 0, 0}));
        std::printf("green %3d %016llx\n", offset, digestOf({0, offset, 255}));
    }
}
