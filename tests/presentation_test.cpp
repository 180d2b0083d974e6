// A pass on surfaces of the sizes and formats a window manager and the
// screen's depth can force on the window: the canvas shows at the top-left
// corner as far as it fits, everything else is black, and nothing is
// written outside the surface (the sanitizer builds catch that).
#include "presentation.h"

#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct SurfaceCase {
    // Also becomes part of the test's name, so it must be unique and made of letters and digits,
    // without spaces.
    const char* name;
    int width, height;
    SDL_PixelFormatEnum format;
};

void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.name; }

// Differs in every channel from cell to cell, with the top byte set, which
// must never show.
std::uint32_t pattern(int column, int row) {
    // Red follows the column, green the row and blue their sum, so swapped coordinates show up as
    // wrong colours. Cell (1, 1) is 0xA5070302.
    return 0xA5000000u | static_cast<std::uint32_t>(column * 7 % 256) << 16 |
           static_cast<std::uint32_t>(row * 3 % 256) << 8 | static_cast<std::uint32_t>((column + row) % 256);
}

std::uint32_t pixelAt(const SDL_Surface* surface, int x, int y) {
    // pitch is in bytes and can exceed the width times the pixel size, so the row is found with
    // byte arithmetic before the cast to pixels.
    const auto* row =
        static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    // Whatever isn't four bytes wide is read as two, so a format added to the cases must have one
    // of these sizes.
    if (surface->format->BytesPerPixel == 4) return reinterpret_cast<const std::uint32_t*>(row)[x];
    return reinterpret_cast<const std::uint16_t*>(row)[x];
}

// The expected value goes through the surface's own format: RGB565 drops low bits, and ARGB8888
// gets full alpha, which makes its black 0xFF000000 instead of 0.
std::uint32_t shown(const SDL_Surface* surface, std::uint32_t packed) {
    return SDL_MapRGB(surface->format, packed >> 16 & 0xFF, packed >> 8 & 0xFF, packed & 0xFF);
}

struct Fixture {
    // On the heap because the cells alone take more than a megabyte.
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
    Presentation presentation;
    SDL_Surface* surface = nullptr;

    explicit Fixture(const SurfaceCase& c) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, SDL_BITSPERPIXEL(c.format), c.format);
        // What a new window surface may hold before the program paints it.
        std::memset(surface->pixels, 0x5A, static_cast<std::size_t>(surface->pitch) * surface->h);
    }
    ~Fixture() { SDL_FreeSurface(surface); }
    // The destructor frees the surface, so a copied or moved fixture would free it twice.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    Fixture(Fixture&&) = delete;
    Fixture& operator=(Fixture&&) = delete;
};

class Surfaces : public testing::TestWithParam<SurfaceCase> {};

TEST_P(Surfaces, TheCanvasAtTheTopLeftAndBlackAround) {
    Fixture f(GetParam());
    for (int column = 0; column < canvasWidth; ++column)
        for (int row = 0; row < canvasHeight; ++row) plotCell(*f.canvas, column, row, pattern(column, row));
    takeSurface(f.presentation, *f.canvas, f.surface);

    const SurfaceRects sent = copyChangedRows(*f.canvas, f.presentation);
    // One rectangle covers the whole surface, border included: for the 800 by 600 case it is
    // larger than the canvas, since the black around it must be sent too. The count is asserted
    // because the checks below read the first entry.
    ASSERT_EQ(sent.count, 1);
    EXPECT_EQ(sent.rects[0].x, 0);
    EXPECT_EQ(sent.rects[0].y, 0);
    EXPECT_EQ(sent.rects[0].w, f.surface->w) << "a new surface is sent whole";
    EXPECT_EQ(sent.rects[0].h, f.surface->h);
    int wrong = 0;
    for (int y = 0; y < f.surface->h; ++y)
        for (int x = 0; x < f.surface->w; ++x) {
            // On the 1000 by 300 surface the columns from 640 on must be black; on the 320 by 200
            // one every pixel belongs to the canvas.
            const bool onCanvas = x < canvasWidth && y < canvasHeight;
            const std::uint32_t expected = onCanvas ? shown(f.surface, pattern(x, y)) : shown(f.surface, 0);
            // A matching pixel stops before the increment, so wrong counts mismatches alone. The
            // first five are printed and the rest only counted.
            if (pixelAt(f.surface, x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixelAt(f.surface, x, y)
                              << ", expected " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_P(Surfaces, ChangedRowsAreClippedToTheSurface) {
    Fixture f(GetParam());
    takeSurface(f.presentation, *f.canvas, f.surface);
    // Uses up the full send that a new surface causes. Without this pass, the next one would
    // return the whole surface instead of single rows.
    copyChangedRows(*f.canvas, f.presentation);
    // A top row, a middle one and the bottom one of the canvas.
    for (const int row : {10, 199, 479}) plotCell(*f.canvas, 5, row, 0xFFFFFF);
    const SurfaceRects sent = copyChangedRows(*f.canvas, f.presentation);
    const int width = std::min(f.surface->w, canvasWidth);
    int expectedBands = 0;
    for (const int row : {10, 199, 479}) {
        // Rows below the surface must yield no band. With a height of 200, row 199 is the last
        // that shows and 479 is skipped, which leaves two bands.
        if (row >= f.surface->h) continue;
        // Stops the test before an entry past the returned count is read.
        ASSERT_LT(expectedBands, sent.count) << "no band for row " << row;
        const SDL_Rect rect = sent.rects[expectedBands++];
        EXPECT_EQ(rect.y, row);
        EXPECT_EQ(rect.h, 1);
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.w, width);
        EXPECT_EQ(pixelAt(f.surface, 5, row), shown(f.surface, 0xFFFFFF));
    }
    // Catches surplus bands, such as one for a row that was clipped away.
    EXPECT_EQ(sent.count, expectedBands);
}

INSTANTIATE_TEST_SUITE_P(Presentation, Surfaces,
                         testing::Values(SurfaceCase{"Exact", 640, 480, SDL_PIXELFORMAT_RGB888},
                                         SurfaceCase{"Larger", 800, 600, SDL_PIXELFORMAT_RGB888},
                                         SurfaceCase{"Smaller", 320, 200, SDL_PIXELFORMAT_RGB888},
                                         SurfaceCase{"WiderButShorter", 1000, 300, SDL_PIXELFORMAT_RGB888},
                                         SurfaceCase{"SixteenBitsLarger", 800, 600, SDL_PIXELFORMAT_RGB565},
                                         SurfaceCase{"SixteenBitsSmaller", 320, 200, SDL_PIXELFORMAT_RGB565},
                                         SurfaceCase{"ThirtyTwoBitsWithAlpha", 640, 480, SDL_PIXELFORMAT_ARGB8888}),
                         [](const testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

} // namespace
