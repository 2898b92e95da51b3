#pragma once
// Decoding pictures (map heights and paint, imported heightmaps, textures)
// with memory bounded by the size the picture's header announces.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

enum class PictureFormat {
    Grey16,  // one 16-bit grey channel
    Rgba8,   // four 8-bit channels
};

// A picture file read into memory, with the size its header gives.
struct PictureFile {
    std::string bytes;
    int         width  = 0;
    int         height = 0;
};

// Decoded samples, row by row from the top: grey16 for Grey16, rgba for Rgba8
// (one word per pixel, bytes R G B A in memory order).
struct DecodedPicture {
    int                   width  = 0;
    int                   height = 0;
    std::vector<uint16_t> grey16;
    std::vector<uint32_t> rgba;
};

// Reads a regular file (at most kMaxDataFileBytes) and its picture header;
// nothing is decoded yet, so a caller can refuse a wrong size first.
bool openPicture(const std::string& path, PictureFile& file);
// The size a PNG's header claims, read from the bytes alone: for a picture the
// decoder refuses to look at, to say why. False when the bytes are no PNG.
bool readPngSize(const std::string& bytes, uint32_t& width, uint32_t& height);
// Decodes the whole picture, converting to the format as the decoder does.
// Compressed picture data that inflates past the raw size of the header's
// width, height and sample layout is refused before any of it is kept.
bool decodePicture(const PictureFile& file, PictureFormat format, DecodedPicture& picture);

}  // namespace bkn
