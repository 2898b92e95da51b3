/*
 * Turns grids of heights in metres into 16-bit grey PNG pictures and reads pictures back into such
 * grids. On the way out the heights are scaled between their own lowest and highest value, packed
 * as big-endian rows, compressed and wrapped in PNG chunks, then kept in memory or written to a
 * file. Those two values are handed back to the caller, because the picture holds only relative
 * greys and an import needs them to restore metres. On the way in the sizes and the range are
 * checked before the pixels are decoded, and the grid is then sampled bilinearly.
 */
#include "map/height_picture.h"

#include "map/picture_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

// Debian's stb_image_write.h keeps its zlib compressor out of the public part;
// the library exports it all the same.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace bkn {

namespace {

// The CRC-32 that PNG asks for, one byte at a time through a table built on the first call.
// Passing an earlier result as crc continues that sum over further bytes.
uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight shifts, one per bit of the index, so that the main loop can handle a whole
            // byte with one lookup.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The sum is inverted on entry and again on return. The two cancel out between calls, which is
    // what makes continuing a sum work.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Largest side the import resamples onto: the grid of an 8000 m map. A bigger
// request is a mistake, not a map, and would allocate without bound.
constexpr int kMaxGridSide = 4001;
// Limit in pixels for either side of an imported picture, tested against the header so that a huge
// one is refused before decoding.
constexpr int kMaxPictureSide = 16384;

// A height in a message: short, and readable however far out it lies.
std::string heightText(float metres) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(metres));
    return text;
}

}  // namespace

// Highest byte first, as PNG stores its integers: 0x01020304 is appended as 01 02 03 04.
void appendBigEndian32(std::vector<uint8_t>& buffer, uint32_t value) {
    buffer.push_back(uint8_t(value >> 24));
    buffer.push_back(uint8_t(value >> 16));
    buffer.push_back(uint8_t(value >> 8));
    buffer.push_back(uint8_t(value));
}

// Chunk layout is length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why the type's position is remembered.
void appendPngChunk(std::vector<uint8_t>& buffer, const char type[4], const uint8_t* data, size_t length) {
    appendBigEndian32(buffer, uint32_t(length));
    const size_t typeAt = buffer.size();
    buffer.insert(buffer.end(), type, type + 4);
    // An empty chunk may pass a null pointer, as IEND does, so the data is not touched at length
    // 0.
    if (length > 0) buffer.insert(buffer.end(), data, data + length);
    // The checksum is computed before the call appends anything, so it covers the bytes from the
    // type up to the end of the data.
    appendBigEndian32(buffer, crc32(buffer.data() + typeAt, length + 4));
}

bool encodeGrey16Png(int width, int height, const std::vector<uint16_t>& samples, std::vector<uint8_t>& file) {
    if (width <= 0 || height <= 0 || samples.size() != size_t(width) * size_t(height)) return false;
    std::vector<uint8_t> raw;
    // A row takes two bytes per sample plus one for its filter type.
    raw.reserve((size_t(width) * 2 + 1) * size_t(height));
    for (int row = 0; row < height; ++row) {
        // Filter type 0: the row's bytes follow unchanged. PNG expects this byte at the start of
        // each row.
        raw.push_back(0);
        for (int col = 0; col < width; ++col) {
            const uint16_t s = samples[size_t(row) * size_t(width) + size_t(col)];
            raw.push_back(uint8_t(s >> 8));
            raw.push_back(uint8_t(s & 0xFF));
        }
    }
    int packedLength = 0;
    // The compressor allocates the result, and it has to be released with free once its bytes are
    // copied into the file.
    unsigned char* packed = stbi_zlib_compress(raw.data(), int(raw.size()), &packedLength, 8);
    if (!packed) return false;

    // The PNG signature. The assignment also discards whatever the caller's buffer held; on the
    // failures above, the buffer stays as it was.
    file = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    appendBigEndian32(header, uint32_t(width));
    appendBigEndian32(header, uint32_t(height));
    // 16 bits per sample, colour type 0 for grey, then the standard compression and filter methods
    // and no interlacing. With the two sizes this makes the 13 bytes of an IHDR.
    header.insert(header.end(), {16, 0, 0, 0, 0});
    appendPngChunk(file, "IHDR", header.data(), header.size());
    appendPngChunk(file, "IDAT", packed, size_t(packedLength));
    appendPngChunk(file, "IEND", nullptr, 0);
    std::free(packed);
    return true;
}

bool writeGrey16Png(const std::string& path, int width, int height, const std::vector<uint16_t>& samples) {
    std::vector<uint8_t> file;
    if (!encodeGrey16Png(width, height, samples, file)) return false;
    // Opened after the encoding has succeeded, so samples that don't fit leave an existing file
    // alone.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The last bytes reach the file at the close, which can fail too.
    out.close();
    return !out.fail() && !out.bad();
}

namespace height_picture {

// The grid quantised between its own lowest and highest value.
bool quantiseHeights(const std::vector<float>& heights, int width, int height, float& low, float& high,
                     std::vector<uint16_t>& samples) {
    if (heights.empty() || width <= 0 || height <= 0 || heights.size() != size_t(width) * size_t(height))
        return false;
    // A height that is no finite number has no sample: it is taken as the lowest,
    // and never reaches the cast to an integer.
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (const float h : heights)
        if (std::isfinite(h)) lo = std::min(lo, h), hi = std::max(hi, h);
    // Still crossed over when the grid holds no finite height; the range then starts at 0.
    if (lo > hi) lo = hi = 0.0f;
    low = lo;
    // The minimum span keeps the division below from being by zero: a flat grid at 5 m gets the
    // range 5 to 5.01 and samples of 0.
    high = std::max(low + 0.01f, hi);
    samples.resize(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        // With low 0 and high 100, a height of 25 gives 0.25 * 65535 = 16383.75, stored as 16384.
        const float t = std::isfinite(heights[i]) ? (heights[i] - low) / (high - low) * 65535.0f : 0.0f;
        samples[i] = uint16_t(std::clamp(std::nearbyint(t), 0.0f, 65535.0f));
    }
    return true;
}

}  // namespace height_picture

bool writeHeightPng(const std::string& path, const std::vector<float>& heights, int width, int height, float& low,
                    float& high) {
    std::vector<uint16_t> samples;
    if (!height_picture::quantiseHeights(heights, width, height, low, high, samples)) return false;
    return writeGrey16Png(path, width, height, samples);
}

bool encodeHeightPng(const std::vector<float>& heights, int width, int height, float& low, float& high,
                     std::vector<uint8_t>& file) {
    std::vector<uint16_t> samples;
    if (!height_picture::quantiseHeights(heights, width, height, low, high, samples)) return false;
    return encodeGrey16Png(width, height, samples, file);
}

bool loadHeightImage(const std::string& path, int columns, int rows, float low, float high,
                     std::vector<float>& heights, std::string& error) {
    // Also makes sure there is at least one cell, and keeps rows times columns bounded for the
    // allocation below.
    if (columns < 1 || rows < 1 || columns > kMaxGridSide || rows > kMaxGridSide) {
        error = "can't import " + path + ": the grid of " + std::to_string(columns) + " x " +
                std::to_string(rows) + " is not 1.." + std::to_string(kMaxGridSide) + " per side";
        return false;
    }
    // Black at -3e38 m and white at 3e38 m would make every height NaN.
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(high - low)) {
        error = "can't import " + path + ": black at " + heightText(low) + " m and white at " + heightText(high) +
                " m span no finite range";
        return false;
    }
    const auto sizeText = [&](uint64_t width, uint64_t height) {
        return "can't import " + path + ": the picture is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels";
    };
    PictureFile file;
    if (!openPicture(path, file)) {
        // The decoder refuses some headers of huge pictures outright: their size still says why.
        uint32_t claimedWidth = 0, claimedHeight = 0;
        // file.bytes is used even though opening failed, to tell a picture that is too large from
        // one that can't be read.
        if (readPngSize(file.bytes, claimedWidth, claimedHeight) &&
            (claimedWidth > uint32_t(kMaxPictureSide) || claimedHeight > uint32_t(kMaxPictureSide)))
            error = sizeText(claimedWidth, claimedHeight) + ", more than " + std::to_string(kMaxPictureSide) +
                    " per side";
        else
            error = "can't read " + path + " as a picture";
        return false;
    }
    const int width = file.width, height = file.height;
    // The header's size is checked before anything is decoded into memory.
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        error = sizeText(uint64_t(width), uint64_t(height)) + ", more than " + std::to_string(kMaxPictureSide) +
                " per side";
        return false;
    }
    // Bilinear sampling needs two pixels each way.
    if (width < 2 || height < 2) {
        error = sizeText(uint64_t(width), uint64_t(height)) + ": too small (2 x 2 at least)";
        return false;
    }
    DecodedPicture picture;
    if (!decodePicture(file, PictureFormat::Grey16, picture)) {
        error = "can't read " + path + " as a picture";
        return false;
    }
    file.bytes = std::string();
    const std::vector<uint16_t>& pixels = picture.grey16;
    heights.assign(size_t(rows) * size_t(columns), low);
    auto pixel = [&](int y, int x) {
        // Clamping lets the sampling ask for the pixel after the last one: on the final row or
        // column, the neighbour is the edge pixel itself.
        y = std::clamp(y, 0, height - 1);
        x = std::clamp(x, 0, width - 1);
        return float(pixels[size_t(y) * size_t(width) + size_t(x)]) / 65535.0f;
    };
    for (int r = 0; r < rows; ++r) {
        // Maps the first and last grid row onto the first and last picture row. With 5 rows over a
        // picture 3 pixels high, row 1 lands at 1/4 * 2 = 0.5, halfway between pixel rows 0 and 1.
        // A single row has its divisor raised to 1 and reads pixel row 0.
        const float fy = float(r) / float(std::max(rows - 1, 1)) * float(height - 1);
        const int iy = int(fy);
        const float ty = fy - float(iy);
        for (int c = 0; c < columns; ++c) {
            const float fx = float(c) / float(std::max(columns - 1, 1)) * float(width - 1);
            const int ix = int(fx);
            const float tx = fx - float(ix);
            // Blends along x on the two neighbouring pixel rows first, then between them along y.
            const float top = pixel(iy, ix) * (1.0f - tx) + pixel(iy, ix + 1) * tx;
            const float bottom = pixel(iy + 1, ix) * (1.0f - tx) + pixel(iy + 1, ix + 1) * tx;
            const float g = top * (1.0f - ty) + bottom * ty;
            // Black becomes low and white becomes high. Nothing requires low to be the smaller
            // one; swapped values turn the relief upside down.
            heights[size_t(r) * size_t(columns) + size_t(c)] = g * (high - low) + low;
        }
    }
    return true;
}

}  // namespace bkn
