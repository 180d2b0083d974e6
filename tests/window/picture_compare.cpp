/*
 * Finds the first pixel where two pictures differ and turns the result into something a person can
 * inspect: a line of text, and image files on disk. The functions keep no state between calls. A
 * caller compares first, and describes and saves only when a mismatch came back.
 */
#include "picture_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace xsession {

std::optional<Mismatch> firstMismatch(const Picture& actual, const Picture& expected) {
    if (actual.width != expected.width || actual.height != expected.height) return Mismatch{};
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y)) return Mismatch{x, y, actual.at(x, y), expected.at(x, y)};
    return std::nullopt;
}

std::string describe(const Mismatch& mismatch) {
    // The longest text needs 64 bytes with its terminator: two ints of 11 characters, two values
    // of 8 hex digits and the fixed words.
    char text[96];
    std::snprintf(text, sizeof text, "(%d, %d): got 0x%06X, expected 0x%06X", mismatch.x, mismatch.y, mismatch.got,
                  mismatch.expected);
    return text;
}

long litCount(const Picture& picture) {
    return static_cast<long>(
        std::count_if(picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t pixel) { return pixel != 0; }));
}

std::string savePicture(const Picture& picture, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string ppm = path + ".ppm";
    {
        // The enclosing block closes the stream, flushing it, before convert reads the file.
        std::ofstream file(ppm, std::ios::binary);
        file << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
        for (const std::uint32_t pixel : picture.pixels) {
            // Each cast keeps the low eight bits: 0x123456 is written as 0x12, 0x34, 0x56.
            const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                                 static_cast<char>(pixel)};
            file.write(rgb, 3);
        }
    }
    const std::string png = path + ".png";
    const std::string command = "convert '" + ppm + "' '" + png + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Without convert the shell exits with 127, and only the PPM is reported.
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return ppm + " and " + png;
    return ppm;
}

} // namespace xsession
