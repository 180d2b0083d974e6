// Wraps square PNG images into one Windows icon file, each kept as PNG, the
// form icon files have allowed since Windows Vista. Run by the build.
// Usage: write_ico OUT.ico IN.png...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Image {
    std::vector<unsigned char> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::uint32_t bigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// The size comes from the IHDR chunk, which a PNG file must start with.
bool readPng(const char* path, Image& image) {
    std::ifstream file(path, std::ios::binary);
    image.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (image.bytes.size() < 24) return false;
    for (std::size_t i = 0; i < sizeof signature; ++i)
        if (image.bytes[i] != signature[i]) return false;
    image.width = bigEndian32(image.bytes, 16);
    image.height = bigEndian32(image.bytes, 20);
    return image.width >= 1 && image.width <= 256 && image.height == image.width;
}

void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The header, one directory entry per image, then the images themselves.
std::vector<unsigned char> iconFile(const std::vector<Image>& images) {
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1); // an icon, not a cursor
    put16(out, static_cast<std::uint32_t>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Image& image : images) {
        out.push_back(static_cast<unsigned char>(image.width % 256)); // 0 stands for 256
        out.push_back(static_cast<unsigned char>(image.height % 256));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1);  // colour planes
        put16(out, 32); // bits per pixel
        put32(out, static_cast<std::uint32_t>(image.bytes.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(image.bytes.size());
    }
    for (const Image& image : images) out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_ico OUT.ico IN.png...\n");
        return 2;
    }
    std::vector<Image> images(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
        if (!readPng(argv[i], images[static_cast<std::size_t>(i - 2)])) {
            std::fprintf(stderr, "write_ico: %s is not a square PNG image of 1-256 pixels\n", argv[i]);
            return 1;
        }
    const std::vector<unsigned char> icon = iconFile(images);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "write_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
