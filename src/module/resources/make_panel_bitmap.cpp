// Writes the gauge's bitmap as a Windows .bmp file: 440 by 440, 8 bits per pixel, uncompressed,
// bottom-up, a near-black palette and six marker pixels in the bottom row. It runs on the build
// machine, so the bitmap is made from source and never checked in.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kSide = 440;
constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * kPaletteEntries;
constexpr uint32_t kRowStride = (kSide + 3) / 4 * 4;
constexpr uint32_t kPixelBytes = kRowStride * kSide;
constexpr uint8_t kMarkerIndex = 4;
constexpr uint32_t kMarkerColumns[] = {0, 1, 2, 3, 4, 9};

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::vector<uint8_t> panelBitmap() {
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, kPixelOffset + kPixelBytes);
    put32(out, 0);
    put32(out, kPixelOffset);

    put32(out, kInfoHeaderSize);
    put32(out, kSide);  // a positive height: rows are stored bottom-up
    put32(out, kSide);
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, 0);  // uncompressed
    put32(out, kPixelBytes);
    put32(out, 0);  // no preferred resolution
    put32(out, 0);
    put32(out, kPaletteEntries);
    put32(out, 0);

    for (uint32_t entry = 0; entry < kPaletteEntries; ++entry) {
        uint8_t level = entry < kMarkerIndex ? 1 : 0;
        out.push_back(level);  // blue, green, red, reserved
        out.push_back(level);
        out.push_back(level);
        out.push_back(0);
    }

    std::size_t bottomRow = out.size();
    out.resize(out.size() + kPixelBytes, 0);
    for (uint32_t column : kMarkerColumns) {
        out[bottomRow + column] = kMarkerIndex;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_panel_bitmap OUTPUT.bmp\n");
        return 2;
    }
    std::vector<uint8_t> bitmap = panelBitmap();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(bitmap.data(), 1, bitmap.size(), file) == bitmap.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
