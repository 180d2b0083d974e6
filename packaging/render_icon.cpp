// Renders the program's icon: the colour field as the window shows it,
// sampled down to a square PNG. Run by the build; usage: render_icon SIZE FILE
#include "colour_field.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A pattern whose bands and sharp wrap-around edges read well at 48 pixels.
constexpr ColourOffsets iconOffsets{96, 160, 208};

struct Rgb {
    long red = 0;
    long green = 0;
    long blue = 0;
};

// What the window shows of a packed colour: its low 24 bits.
Rgb shownColour(std::uint32_t packed) { return {(packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF}; }

// Each icon pixel is the mean of the canvas pixels it covers, so the whole
// canvas, squeezed to a square, is in the icon and the wrap edges stay crisp.
std::vector<png_byte> renderField(int size) {
    std::vector<png_byte> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        const int firstRow = y * canvasHeight / size;
        const int endRow = std::max(firstRow + 1, (y + 1) * canvasHeight / size);
        for (int x = 0; x < size; ++x) {
            const int firstColumn = x * canvasWidth / size;
            const int endColumn = std::max(firstColumn + 1, (x + 1) * canvasWidth / size);
            Rgb sum;
            for (int row = firstRow; row < endRow; ++row)
                for (int column = firstColumn; column < endColumn; ++column) {
                    const Rgb colour = shownColour(fieldColour(column, row, iconOffsets));
                    sum.red += colour.red;
                    sum.green += colour.green;
                    sum.blue += colour.blue;
                }
            const long count = static_cast<long>(endRow - firstRow) * (endColumn - firstColumn);
            for (const long channel : {sum.red, sum.green, sum.blue})
                pixels.push_back(static_cast<png_byte>((channel + count / 2) / count));
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_icon SIZE FILE.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 1 || size > canvasHeight) {
        std::fprintf(stderr, "render_icon: the size must be 1-%d pixels, not '%s'\n", canvasHeight, argv[1]);
        return 2;
    }
    const std::vector<png_byte> pixels = renderField(size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "render_icon: cannot write %s: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
