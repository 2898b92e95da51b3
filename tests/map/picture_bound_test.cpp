#include "map/height_picture.h"
#include "map/picture_decode.h"
#include "map_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace bkn {
namespace {

// ---- a PNG writer for pictures whose samples are all zero, with a chosen
// amount of inflated data: a zlib stream of fixed-code deflate, one literal
// zero then copies of 258 bytes at distance 1, so a few bytes of file stand
// for kilobytes of image data.

class BitWriter {
public:
    std::vector<uint8_t> bytes;
    // Huffman codes go most significant bit first.
    void code(uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1u);
    }
    void bit(uint32_t b) {
        if (used == 0) bytes.push_back(0);
        bytes.back() |= uint8_t(b << used);
        used = (used + 1) % 8;
    }

private:
    int used = 0;
};

std::vector<uint8_t> zlibOfZeros(uint64_t count) {
    BitWriter w;
    w.bytes = {0x78, 0x01};
    w.bit(1);  // last block
    w.bit(1);  // fixed codes: block type 1, low bit first
    w.bit(0);
    auto literalZero = [&] { w.code(0x30, 8); };
    if (count > 0) literalZero();
    uint64_t left = count > 0 ? count - 1 : 0;
    for (; left >= 258; left -= 258) {
        w.code(0xC5, 8);  // length 258 (symbol 285)
        w.code(0, 5);     // distance 1
    }
    for (; left > 0; --left) literalZero();
    w.code(0, 7);  // end of block
    // Adler-32 of zeros: the low half stays 1, the high half counts the bytes.
    const uint32_t adler = uint32_t(count % 65521u) << 16 | 1u;
    for (int shift = 24; shift >= 0; shift -= 8) w.bytes.push_back(uint8_t(adler >> shift));
    return w.bytes;
}

void appendChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    appendPngChunk(file, type, data.data(), data.size());
}

struct Header {
    uint32_t width = 33;
    uint32_t height = 33;
    uint8_t  depth = 8;
    uint8_t  colourType = 0;  // grey
    uint8_t  interlace = 0;
};

// Bytes of image data the header calls for: a filter byte and the samples of each row.
uint64_t rawLength(const Header& h) {
    const uint64_t channels = h.colourType == 2 ? 3 : h.colourType == 4 ? 2 : h.colourType == 6 ? 4 : 1;
    auto rows = [&](uint64_t w, uint64_t n) { return ((w * channels * h.depth + 7) / 8 + 1) * n; };
    if (h.interlace == 0) return rows(h.width, h.height);
    const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const uint64_t w = h.width > uint64_t(x0[p]) ? (h.width - x0[p] + dx[p] - 1) / dx[p] : 0;
        const uint64_t n = h.height > uint64_t(y0[p]) ? (h.height - y0[p] + dy[p] - 1) / dy[p] : 0;
        if (w > 0 && n > 0) total += rows(w, n);
    }
    return total;
}

std::string writeZeroPng(const std::string& path, const Header& h, uint64_t inflatedLength) {
    std::vector<uint8_t> file = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    appendBigEndian32(ihdr, h.width);
    appendBigEndian32(ihdr, h.height);
    ihdr.insert(ihdr.end(), {h.depth, h.colourType, 0, 0, h.interlace});
    appendChunk(file, "IHDR", ihdr);
    appendChunk(file, "IDAT", zlibOfZeros(inflatedLength));
    appendChunk(file, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                std::streamsize(file.size()));
    return path;
}

// A picture decodes when its image data inflate to what its header calls for,
// and is refused as soon as they would inflate past that.
TEST(PictureBound, InflateStopsAtTheHeadersSize) {
    struct Case {
        const char* name;
        Header      header;
        int64_t     extra;   // inflated bytes beyond the header's raw length
        bool        decodes;
    };
    const Case cases[] = {
        {"grey, exact", {}, 0, true},
        {"grey, one byte short", {}, -1, false},
        {"grey, one byte more", {}, 1, false},
        {"grey, a thousand times more", {}, 1122 * 1000, false},
        {"16-bit grey, exact", {.depth = 16}, 0, true},
        {"16-bit grey, more", {.depth = 16}, 4096, false},
        {"rgba, exact", {.colourType = 6}, 0, true},
        {"1-bit grey, exact", {.width = 13, .height = 5, .depth = 1}, 0, true},
        {"interlaced, exact", {.interlace = 1}, 0, true},
        {"interlaced rgb, exact", {.width = 7, .height = 3, .colourType = 2, .interlace = 1}, 0, true},
        {"interlaced, more", {.interlace = 1}, 1, false},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            writeZeroPng(dir.str() + "/p.png", c.header, uint64_t(int64_t(rawLength(c.header)) + c.extra));
        PictureFile file;
        ASSERT_TRUE(openPicture(path, file));
        EXPECT_EQ(file.width, int(c.header.width));
        EXPECT_EQ(file.height, int(c.header.height));
        for (const PictureFormat format : {PictureFormat::Grey16, PictureFormat::Rgba8}) {
            DecodedPicture picture;
            EXPECT_EQ(decodePicture(file, format, picture), c.decodes);
            if (!c.decodes) continue;
            const size_t count = size_t(c.header.width) * c.header.height;
            if (format == PictureFormat::Grey16) {
                EXPECT_EQ(picture.grey16, std::vector<uint16_t>(count, 0));
            } else {
                // Zero samples; a picture without alpha is opaque.
                const uint32_t black = c.header.colourType == 6 ? 0u : 0xFF000000u;
                EXPECT_EQ(picture.rgba, std::vector<uint32_t>(count, black));
            }
        }
    }
}

// A chunk cut short at the end of the file claims a length the decoder would
// take memory for before it found the data missing: refused, unless the
// picture has ended before it.
TEST(PictureBound, AChunkCutShortAtTheEndIsRefused) {
    const test::TempDir dir;
    const std::string path = writeZeroPng(dir.str() + "/p.png", {}, rawLength({}));
    std::string whole;
    {
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string withoutEnd = whole.substr(0, whole.size() - 12);
    const std::string cutHeader("\x7C\x4A\x0D\x98IDAT", 8);  // about 2 GB claimed, nothing follows
    struct Case {
        const char* name;
        std::string bytes;
        bool        decodes;
    };
    const Case cases[] = {
        {"whole picture", whole, true},
        {"cut chunk header before the end chunk", withoutEnd + cutHeader, false},
        {"cut chunk with a few bytes", withoutEnd + cutHeader + "abc", false},
        {"a few stray bytes", withoutEnd + "abc", false},
        {"cut chunk after the end chunk", whole + cutHeader, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(c.bytes.data(), std::streamsize(c.bytes.size()));
        PictureFile file;
        ASSERT_TRUE(openPicture(path, file));
        DecodedPicture picture;
        EXPECT_EQ(decodePicture(file, PictureFormat::Grey16, picture), c.decodes);
    }
}

// A file of less than 1 MB with a right header for a 64 m map whose data inflate to 100 MB:
// each reader of pictures refuses it with its message.
TEST(PictureBound, ReadersRefuseAPictureThatInflatesPastItsSize) {
    const test::TempDir dir;
    const Header header{.depth = 16};
    const std::string path = writeZeroPng(dir.str() + "/bomb.png", header, uint64_t(100) << 20);
    EXPECT_LT(std::filesystem::file_size(path), 1u << 20);

    test::MapRun run;
    MapDef map;
    for (const char* key : {"Heightmap", "Paint"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(run.read(std::string("Stamp = yes\nSize = 64\n") + key + " = bomb.png", map, dir.str()),
                  test::mapMessage(4, key, "can't read image: " + path));
    }
    std::vector<float> heights;
    std::string error;
    EXPECT_FALSE(loadHeightImage(path, 33, 33, 0.0f, 1.0f, heights, error));
    EXPECT_EQ(error, "can't read " + path + " as a picture");
    EXPECT_TRUE(heights.empty());
}

// Only PNG is decoded: the other decoders of the bundled stb_image are left
// out, since some write past their buffers (a 16-bit PGM read as 8-bit RGBA).
TEST(PictureBound, PicturesOtherThanPngAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"16-bit PGM", "P5\n33 33\n65535\n" + std::string(33 * 33 * 2, '\x7f')},
        {"8-bit PGM", "P5\n33 33\n255\n" + std::string(33 * 33, '\x7f')},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str() + "/p.pgm";
        std::ofstream(path, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
        PictureFile file;
        EXPECT_FALSE(openPicture(path, file));
        test::MapRun run;
        MapDef map;
        EXPECT_EQ(run.read("Stamp = yes\nSize = 64\nPaint = p.pgm", map, dir.str()),
                  test::mapMessage(4, "Paint", "can't read image: " + path));
    }
}

}  // namespace
}  // namespace bkn
