// Says whether a picture of the page's canvas, as a PNG, shows the colour
// field exactly: the painter's own fieldColour for some offsets, pixel for
// pixel. On a mismatch it prints the first bad pixel and saves the actual
// and the expected pictures side by side.
//
//   web_field_check info PICTURE               width, height, lit pixels, top-left pixel
//   web_field_check whole PICTURE SAVE         the whole field: prints its offsets "red green blue"
//   web_field_check lit PICTURE R G B SAVE     every lit pixel is the field of these offsets
//
// Exit status 0 when the picture is what was asked, 1 when it is not, 2 when
// the picture cannot be read or the arguments are wrong. SAVE is the path
// prefix for the saved pictures, or "-" to save none (while polling).
#include "field_oracle.h"
#include "picture_compare.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace xsession;

namespace {

std::optional<Picture> readPng(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "web_field_check: cannot read %s: %s\n", path, image.message);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "web_field_check: cannot decode %s: %s\n", path, image.message);
        return std::nullopt;
    }
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.pixels.reserve(rgba.size() / 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        picture.pixels.push_back(std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
    return picture;
}

std::string saved(const Picture& picture, const std::string& save) {
    return save == "-" ? "nothing" : savePicture(picture, save + ".actual");
}

std::string offsetsText(ColourOffsets offsets) {
    return std::to_string(offsets.redOffset) + " " + std::to_string(offsets.greenOffset) + " " +
           std::to_string(offsets.blueValue);
}

int reportMismatch(const Picture& actual, const Picture& expected, const std::string& save, const std::string& what) {
    const auto mismatch = firstMismatch(actual, expected);
    if (!mismatch) return 0;
    if (save == "-") {
        std::printf("%s: first bad pixel %s\n", what.c_str(), describe(*mismatch).c_str());
        return 1;
    }
    std::printf("%s: first bad pixel %s; saved %s and %s\n", what.c_str(), describe(*mismatch).c_str(),
                savePicture(actual, save + ".actual").c_str(), savePicture(expected, save + ".expected").c_str());
    return 1;
}

int wholeField(const Picture& picture, const std::string& save) {
    if (const auto offsets = offsetsFromPicture(picture)) {
        std::printf("%s\n", offsetsText(*offsets).c_str());
        return 0;
    }
    if (picture.width != canvasWidth || picture.height != canvasHeight) {
        std::printf("not the whole field: the picture is %d x %d, not %d x %d; saved %s\n", picture.width,
                    picture.height, canvasWidth, canvasHeight, saved(picture, save).c_str());
        return 1;
    }
    // The offsets that fit the samples give the nearest field to compare with.
    if (const auto nearest = offsetsFittingSamples(picture))
        return reportMismatch(picture, fieldPicture(*nearest), save,
                              "not the whole field of offsets " + offsetsText(*nearest));
    std::printf("not the whole field: no offsets fit the picture's samples (%ld of %d pixels lit); saved %s\n",
                litCount(picture), canvasWidth * canvasHeight, saved(picture, save).c_str());
    return 1;
}

int litAsField(const Picture& picture, ColourOffsets offsets, const std::string& save) {
    if (picture.width != canvasWidth || picture.height != canvasHeight) {
        std::printf("the picture is %d x %d, not %d x %d\n", picture.width, picture.height, canvasWidth, canvasHeight);
        return 1;
    }
    return reportMismatch(picture, litPixelsAsField(picture, offsets), save,
                          "lit pixels not the field of offsets " + offsetsText(offsets));
}

int usage() {
    std::fprintf(stderr, "usage: web_field_check info PICTURE | whole PICTURE SAVE | lit PICTURE R G B SAVE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const auto picture = readPng(argv[2]);
    if (!picture) return 2;
    if (command == "info" && argc == 3) {
        const std::uint32_t corner = picture->pixels.empty() ? 0 : picture->at(0, 0);
        std::printf("%d %d %ld 0x%06X\n", picture->width, picture->height, litCount(*picture), corner);
        return 0;
    }
    if (command == "whole" && argc == 4) return wholeField(*picture, argv[3]);
    if (command == "lit" && argc == 7) {
        const ColourOffsets offsets{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
        return litAsField(*picture, offsets, argv[6]);
    }
    return usage();
}
