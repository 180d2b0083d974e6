// Reading a window's pixels as 0xRRGGBB, whatever the screen's depth.
#include "x_session_shared.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace xsession {

namespace {

// Moves the masked bits down to bit 0: pixel 0x123456 with mask 0xFF00 gives 0x3400 >> 8 = 0x34. A
// zero mask returns early, because the shift would then be as wide as the type, which is
// undefined.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    return static_cast<std::uint32_t>((pixel & mask) >> std::countr_zero(mask)) & 0xFF;
}

} // namespace

std::optional<Picture> readPicture(Display* display, Window window) {
    const auto geometry = clientGeometry(display, window);
    if (!geometry || !isViewable(display, window)) return std::nullopt;
    // Counted after the geometry calls, so that only errors from reading the image reject the
    // picture.
    const int before = xErrorCount.load();
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(geometry->width),
                              static_cast<unsigned>(geometry->height), AllPlanes, ZPixmap);
    if (!noErrorsSince(display, before) || image == nullptr) {
        if (image != nullptr) XDestroyImage(image);
        return std::nullopt;
    }
    Picture picture{geometry->width, geometry->height, {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    // With this layout a pixel in memory already is 0xRRGGBB on a little-endian machine, so rows
    // can be copied instead of calling XGetPixel for each pixel.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < picture.height; ++y) {
        std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        if (plain) {
            // Row by row, since bytes_per_line may include padding that the picture does not have.
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        sizeof(std::uint32_t) * picture.width);
            // The top byte belongs to no colour mask; clearing it keeps black equal to 0.
            for (int x = 0; x < picture.width; ++x) row[x] &= 0xFFFFFF;
            continue;
        }
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                     channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return picture;
}

} // namespace xsession
