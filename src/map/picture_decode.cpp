// Index of this file:
// [SECTION] The decoder
// [SECTION] PNG inflate bound
// [SECTION] Decoding

#include "map/picture_decode.h"

#include "base/file_read.h"

#include <climits>
#include <cstring>
#include <memory>

// ---------------------------------------------------------------------------
// [SECTION] The decoder
// ---------------------------------------------------------------------------
// stb_image compiled here, private to this file, so every build (the fuzz
// build with its coverage and sanitizers included) runs this copy, and
// pictures are only ever decoded from memory after the checks below.
// PNG only: it is what the map writer and the height export produce, and the
// other decoders of this stb_image version write past their buffers on some
// files (a 16-bit PGM asked for as 8-bit RGBA, for one).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] PNG inflate bound
// ---------------------------------------------------------------------------

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Bytes of one row of `width` pixels, without its filter byte.
uint64_t rowBytes(uint64_t width, uint64_t channels, uint64_t depth) { return (width * channels * depth + 7) / 8; }

// The exact length of the unfiltered image data that the header announces:
// each row (each row of each interlace pass) with its filter byte. 0 when
// the header is not one a PNG decoder would accept.
uint64_t pngRawLength(uint64_t width, uint64_t height, int depth, int colourType, int interlace) {
    int channels = 0;
    switch (colourType) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return 0;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return 0;
    if (interlace == 0) return (rowBytes(width, uint64_t(channels), uint64_t(depth)) + 1) * height;
    if (interlace != 1) return 0;
    // Adam7: seven passes, each a smaller picture of its own rows.
    static constexpr int kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int kStepX[7] = {8, 8, 4, 4, 2, 2, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const uint64_t x0 = uint64_t(kStartX[pass]), y0 = uint64_t(kStartY[pass]);
        const uint64_t w = width > x0 ? (width - x0 + uint64_t(kStepX[pass]) - 1) / uint64_t(kStepX[pass]) : 0;
        const uint64_t h = height > y0 ? (height - y0 + uint64_t(kStepY[pass]) - 1) / uint64_t(kStepY[pass]) : 0;
        if (w > 0 && h > 0) total += (rowBytes(w, uint64_t(channels), uint64_t(depth)) + 1) * h;
    }
    return total;
}

// True when the file is no PNG (the decoder then refuses it), or when its
// image data inflates to no more than the header calls for. The inflate
// writes into a buffer of that size and stops there, so a small file that
// would inflate to gigabytes costs only the picture's size. The decoder then
// inflates the same data again into a buffer it sizes from the header; for an
// interlaced picture that first guess is short and it grows once, to at most
// twice the raw size.
bool pngInflatesWithinBound(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) return true;
    uint64_t rawLength = 0;
    bool withZlibHeader = true;  // Apple's CgBI variant stores raw deflate data
    std::string compressed;
    size_t at = 8;
    bool first = true;
    bool ended = false;
    while (at + 12 <= size) {
        const uint32_t length = bigEndian32(data + at);
        const unsigned char* type = data + at + 4;
        if (length > size - at - 12) return false;
        const unsigned char* body = data + at + 8;
        if (std::memcmp(type, "CgBI", 4) == 0) {
            withZlibHeader = false;
        } else if (first || std::memcmp(type, "IHDR", 4) == 0) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || !first) return false;
            rawLength = pngRawLength(bigEndian32(body), bigEndian32(body + 4), body[8], body[9], body[12]);
            if (rawLength == 0 || rawLength >= uint64_t(INT_MAX)) return false;
            first = false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.append(reinterpret_cast<const char*>(body), length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        at += size_t(length) + 12;
    }
    // A chunk cut short at the end: the decoder would size its buffer from the
    // length the chunk claims before it found the data missing.
    if (!ended && at < size) return false;
    if (rawLength == 0) return false;
    // One byte past the bound tells "exactly the picture" from "more than it".
    // Left uninitialised, so memory is only taken as far as the data inflate.
    const int capacity = int(rawLength) + 1;
    const std::unique_ptr<char[]> raw(new char[size_t(capacity)]);
    const int got = withZlibHeader ? stbi_zlib_decode_buffer(raw.get(), capacity, compressed.data(),
                                                             int(compressed.size()))
                                   : stbi_zlib_decode_noheader_buffer(raw.get(), capacity, compressed.data(),
                                                                      int(compressed.size()));
    return got >= 0 && uint64_t(got) <= rawLength;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Decoding
// ---------------------------------------------------------------------------

bool openPicture(const std::string& path, PictureFile& file) {
    std::string error;
    if (!readRegularFile(path, file.bytes, error)) return false;
    int channels = 0;
    return file.bytes.size() <= size_t(INT_MAX) &&
           stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(file.bytes.data()), int(file.bytes.size()),
                                 &file.width, &file.height, &channels) != 0;
}

bool readPngSize(const std::string& bytes, uint32_t& width, uint32_t& height) {
    // The signature, then the IHDR chunk's length and type, then its width and height.
    constexpr size_t kSizeEnd = 8 + 8 + 8;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kSizeEnd || std::memcmp(data, kPngSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    width = bigEndian32(data + 16);
    height = bigEndian32(data + 20);
    return true;
}

bool decodePicture(const PictureFile& file, PictureFormat format, DecodedPicture& picture) {
    if (file.bytes.size() > size_t(INT_MAX) || !pngInflatesWithinBound(file.bytes)) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(file.bytes.data());
    const int size = int(file.bytes.size());
    int width = 0, height = 0, channels = 0;
    void* pixels = format == PictureFormat::Grey16
                       ? static_cast<void*>(stbi_load_16_from_memory(data, size, &width, &height, &channels, 1))
                       : static_cast<void*>(stbi_load_from_memory(data, size, &width, &height, &channels, 4));
    if (!pixels) return false;
    // The decoder reads the header again; its size must be the one the caller checked.
    if (width != file.width || height != file.height) {
        stbi_image_free(pixels);
        return false;
    }
    const size_t count = size_t(width) * size_t(height);
    picture.width = width;
    picture.height = height;
    if (format == PictureFormat::Grey16) {
        const auto* p = static_cast<const uint16_t*>(pixels);
        picture.grey16.assign(p, p + count);
    } else {
        picture.rgba.resize(count);
        std::memcpy(picture.rgba.data(), pixels, count * 4);
    }
    stbi_image_free(pixels);
    return true;
}

}  // namespace bkn
