#pragma once
// A PNG that is only a header claiming side x side 16-bit grey pixels: nothing
// may be decoded (or allocated) for it.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "map/height_picture.h"

namespace bkn::test {

inline std::string writeHugeHeaderPng(const std::string& path, uint32_t side) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    appendBigEndian32(ihdr, side);
    appendBigEndian32(ihdr, side);
    ihdr.insert(ihdr.end(), {16, 0, 0, 0, 0});
    appendPngChunk(png, "IHDR", ihdr.data(), ihdr.size());
    const uint8_t idat[] = {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
    appendPngChunk(png, "IDAT", idat, sizeof idat);
    appendPngChunk(png, "IEND", nullptr, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
}

}  // namespace bkn::test
