// The texture cache: keys and names, the .dds reader and writer, the mip chain,
// the encoder pool and loading through the cache folders.

#include "render/texture_cache.h"
#include "test_support.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

// PNG writing for the test pictures, private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace bkn {
namespace {

namespace fs = std::filesystem;

// [SECTION] Helpers

// Pseudo-random RGBA8 texels, the same for the same seed.
std::vector<uint8_t> texCachePixels(const int32_t width, const int32_t height, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (uint8_t& byte : pixels) {
        // The unsigned product wraps at 32 bits by design. The byte is taken from the top of the
        // word because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return pixels;
}

// Writes the pixels as an RGBA PNG, making folders on the way.
void texCacheWritePng(const fs::path& path, const int32_t width, const int32_t height,
                      const std::vector<uint8_t>& pixels) {
    fs::create_directories(path.parent_path());
    // A failed ASSERT returns from this helper alone; the calling test runs on with the failure
    // recorded. The stride of width * 4 means rows are packed without padding.
    ASSERT_NE(stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
}

void texCacheWriteBytes(const fs::path& path, const std::string& bytes) {
    // Truncation matters where a shorter, damaged file replaces a longer one: no old bytes may
    // remain behind the new ones.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The file names in a folder, sorted; none when it does not exist.
std::vector<std::string> texCacheFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code keeps a missing folder from throwing; the iterator then equals the end and
    // the list stays empty. Directory order is unspecified, hence the sort before comparing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a little-endian word whatever the host's byte order. The cast to uint8_t comes first
// because char may be signed, and a byte such as 0xFF would otherwise spread its sign over the
// upper bits.
uint32_t texCacheU32(const std::string& bytes, const size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return value;
}

// Overwrites four bytes in place and never grows the string, so offset + 4 must lie within it. The
// tests use it to falsify single header fields.
void texCacheSetU32(std::string& bytes, const size_t offset, const uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = char(uint8_t(value >> (8 * i)));
}

// A texture of the right shape for its size whose level bytes count up from first.
CompressedTexture texCacheMarkedTexture(const BlockFormat format, const int32_t width, const int32_t height,
                                        const uint8_t first) {
    CompressedTexture texture;
    texture.format = format;
    texture.width = width;
    texture.height = height;
    // The counter runs on from one level to the next, so swapped or shifted levels show up. For 5
    // x 3 starting at 7 the levels hold 7 to 38, 39 to 54 and 55 to 70. After 255 it wraps to 0.
    uint8_t next = first;
    for (int32_t i = 0, w = width, h = height; i < mipChainLength(width, height); ++i) {
        std::vector<uint8_t> level(blockLevelBytes(w, h));
        for (uint8_t& byte : level) byte = next++;
        texture.levels.push_back(std::move(level));
        // A side that has reached 1 stays there while the other goes on halving, as with 8 x 4, 4
        // x 2, 2 x 1, 1 x 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return texture;
}

uint32_t texCacheCrc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        // Reflected CRC-32, one bit per step. The subtraction from zero gives a mask of all ones
        // when the low bit is set and zero otherwise, so the polynomial is applied without a
        // branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A grey PNG whose header claims width x height texels over an empty image
// stream (grey, so that the decoder's own limit would let it through).
std::string texCacheClaimingPng(const uint32_t width, const uint32_t height) {
    auto bigEndian = [](const uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        // The PNG chunk layout: the length counts the data alone, while the checksum covers type
        // and data. With a wrong checksum a decoder could refuse the picture for a reason other
        // than its size.
        return bigEndian(uint32_t(data.size())) + type + data + bigEndian(texCacheCrc32(type + data));
    };
    // The header data is 13 bytes: width, height, then bit depth 8 and four zeros, of which the
    // first selects grey.
    const std::string ihdr = bigEndian(width) + bigEndian(height) + std::string{8, 0, 0, 0, 0};
    const std::string idat{'\x78', '\x9c', '\x03', '\x00', '\x00', '\x00', '\x00', '\x01'};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

// [SECTION] Keys and names

TEST(TextureCacheKey, FileNamesCarryKindLetterAndSixteenHexDigits) {
    struct Case {
        const char* stem;
        TextureKind kind;
        uint64_t    key;
        const char* expected;
    };
    // Keys are padded with zeros to 16 lower-case digits, so 0x1234 becomes 0000000000001234. A
    // dot inside the stem is kept rather than taken for an extension.
    const Case cases[] = {
        {"tank_base", TextureKind::Colour, 0x1234, "tank_base-c-0000000000001234.dds"},
        {"tank_base", TextureKind::Data, 0xABCDEF0123456789ull, "tank_base-d-abcdef0123456789.dds"},
        {"embedded", TextureKind::Normal, ~0ull, "embedded-n-ffffffffffffffff.dds"},
        {"a.b", TextureKind::Colour, 0, "a.b-c-0000000000000000.dds"},
    };
    for (const Case& c : cases) EXPECT_EQ(textureCacheFileName(c.stem, c.kind, c.key), c.expected);
}

TEST(TextureCacheKey, BytesGoAsWordsThenTailBytes) {
    const std::string bytes = "0123456789abcdefXYZ";  // two words and three tail bytes
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint64_t h = 0x1234567890ABCDEFull;
    // Whole words may be taken in parts; the tail goes a byte at a time.
    const uint64_t words = textureHashBytes(data + 8, 8, textureHashBytes(data, 8, h));
    uint64_t tail = words;
    // Bytes 16, 17 and 18 are the tail of the 19-byte text.
    for (size_t i = 16; i < bytes.size(); ++i) tail = textureHashBytes(data + i, 1, tail);
    EXPECT_EQ(textureHashBytes(data, bytes.size(), h), tail);
    // A word is not its eight bytes one at a time.
    uint64_t byteByByte = h;
    // Feeding the first word as eight separate bytes must give another value, so a caller that
    // cuts inside a word changes the key.
    for (size_t i = 0; i < 8; ++i) byteByByte = textureHashBytes(data + i, 1, byteByByte);
    EXPECT_NE(textureHashBytes(data, 8, h), byteByByte);

    // The kind and, for pictures in memory, the size are in the key.
    EXPECT_NE(textureFileKey(bytes, TextureKind::Colour), textureFileKey(bytes, TextureKind::Data));
    EXPECT_NE(textureFileKey(bytes, TextureKind::Data), textureFileKey(bytes, TextureKind::Normal));
    const std::vector<uint8_t> pixels = texCachePixels(8, 2, 5);
    // Both calls hash the same 64 bytes, since 8 x 2 x 4 equals 2 x 8 x 4. Without the size in the
    // key, two different pictures would share one cache file.
    EXPECT_NE(textureImageKey(pixels.data(), 8, 2, TextureKind::Colour),
              textureImageKey(pixels.data(), 2, 8, TextureKind::Colour));
    // Cache files outlive the program: the start value and the steps stay as
    // first shipped, or every cache is orphaned.
    EXPECT_EQ(textureFileKey("", TextureKind::Colour), 0x6f159a718cad63c1ull);
    EXPECT_EQ(textureFileKey(bytes, TextureKind::Normal), 0xbbfeba5f8eb0e1c3ull);
    uint8_t square[16];
    // The bytes 0 to 15 form a 2 x 2 RGBA picture, which is exactly two hash words with no tail.
    for (uint8_t i = 0; i < 16; ++i) square[i] = i;
    EXPECT_EQ(textureImageKey(square, 2, 2, TextureKind::Data), 0x461d21cd5c043f71ull);
}

// [SECTION] DDS files

TEST(DdsFileWriter, HeaderFieldsMatchTheLayout) {
    struct Case {
        BlockFormat format;
        uint32_t    dxgi;
    };
    const Case cases[] = {{BlockFormat::Bc7, 98}, {BlockFormat::Bc7Srgb, 99}, {BlockFormat::Bc5, 83}};
    const test::TempDir dir;
    for (const Case& c : cases) {
        const CompressedTexture texture = texCacheMarkedTexture(c.format, 5, 3, 7);  // 32, 16 and 16 bytes
        const std::string path = (dir.path() / "deeper" / "five.dds").string();
        ASSERT_TRUE(writeDdsFile(path, texture));
        const std::string bytes = test::fileBytes(path);
        ASSERT_EQ(bytes.size(), kDdsHeaderBytes + 64);
        struct Field {
            size_t   offset;
            uint32_t value;
        };
        // Height 3 stands at offset 12 and width 5 at 16. Offset 20 holds the byte size of the
        // first level, two blocks of 16, offset 28 the number of levels and offset 128 the DXGI
        // format. Words not listed must be zero.
        const Field fields[] = {
            {0, 0x20534444},   {4, 124}, {8, 0xA1007},     {12, 3},      {16, 5},  {20, 32}, {28, 3},
            {76, 32},          {80, 4},  {84, 0x30315844}, {108, 0x401008}, {128, c.dxgi},
            {132, 3},          {140, 1},
        };
        // Walks the whole header word by word, so a stray value in a field that should be zero
        // fails as well as a wrong listed one.
        for (size_t offset = 0; offset < kDdsHeaderBytes; offset += 4) {
            uint32_t expected = 0;
            for (const Field& f : fields)
                if (f.offset == offset) expected = f.value;
            EXPECT_EQ(texCacheU32(bytes, offset), expected) << "offset " << offset << ", DXGI " << c.dxgi;
        }
        std::string levels;
        for (const auto& level : texture.levels) levels.append(level.begin(), level.end());
        // The levels follow the header directly, largest first, with no padding between them.
        EXPECT_EQ(bytes.substr(kDdsHeaderBytes), levels);
        // The writer made the folder itself and left nothing beside the target. The second and
        // third formats also show that an existing file is replaced.
        EXPECT_EQ(texCacheFilesIn(dir.path() / "deeper"), std::vector<std::string>{"five.dds"});
    }
    // No levels: no linear size and no mipmaps.
    CompressedTexture empty;
    const std::string path = (dir.path() / "empty.dds").string();
    ASSERT_TRUE(writeDdsFile(path, empty));
    const std::string bytes = test::fileBytes(path);
    // A texture without levels is still written, as a header and nothing more.
    ASSERT_EQ(bytes.size(), kDdsHeaderBytes);
    EXPECT_EQ(texCacheU32(bytes, 20), 0u);
    EXPECT_EQ(texCacheU32(bytes, 28), 0u);
}

TEST(DdsFileReader, TakesWholeFilesAndRefusesDamagedOnes) {
    const test::TempDir dir;
    const CompressedTexture written = texCacheMarkedTexture(BlockFormat::Bc7Srgb, 5, 3, 1);
    const std::string good = (dir.path() / "good.dds").string();
    ASSERT_TRUE(writeDdsFile(good, written));
    const std::string original = test::fileBytes(good);
    struct Case {
        const char*                         name;
        std::function<void(std::string&)> damage;
        bool                                accepted;
    };
    // Each case damages a fresh copy of a valid 5 x 3 file with levels of 32, 16 and 16 bytes.
    // Bytes after the last level are tolerated; missing ones are not.
    const Case cases[] = {
        {"as written", [](std::string&) {}, true},
        {"bytes after the last level", [](std::string& b) { b += "trailing"; }, true},
        {"other magic", [](std::string& b) { b[3] = 'X'; }, false},
        {"header size 123", [](std::string& b) { texCacheSetU32(b, 4, 123); }, false},
        {"no DX10 code", [](std::string& b) { texCacheSetU32(b, 84, 0x35545844); }, false},
        {"BC1 format", [](std::string& b) { texCacheSetU32(b, 128, 71); }, false},
        {"width 0", [](std::string& b) { texCacheSetU32(b, 16, 0); }, false},
        {"height 0", [](std::string& b) { texCacheSetU32(b, 12, 0); }, false},
        {"width 16385",
         [](std::string& b) {
             texCacheSetU32(b, 16, 16385);
             // The level count is adjusted to the new width, so a wrong count cannot be the reason
             // for the refusal.
             texCacheSetU32(b, 28, uint32_t(mipChainLength(16385, 3)));
         },
         false},
        {"one mipmap short", [](std::string& b) { texCacheSetU32(b, 28, 2); }, false},
        {"one mipmap short, last level gone",
         [](std::string& b) {
             // Count and file length agree here, yet 5 x 3 needs three levels down to 1 x 1. A
             // reader that compared only length with count would accept the file.
             texCacheSetU32(b, 28, 2);
             b.resize(b.size() - 16);
         },
         false},
        {"one mipmap more", [](std::string& b) { texCacheSetU32(b, 28, 4); }, false},
        {"cut inside the last level", [](std::string& b) { b.resize(b.size() - 1); }, false},
        {"header only", [](std::string& b) { b.resize(kDdsHeaderBytes); }, false},
        {"cut inside the header", [](std::string& b) { b.resize(kDdsHeaderBytes - 1); }, false},
        {"empty", [](std::string& b) { b.clear(); }, false},
        {"claims 16384 x 16384",
         [](std::string& b) {
             // 15 levels are right for this size, so the header agrees with itself. Only 64 bytes
             // of levels follow, though, while the first level alone would need 4096 x 4096 blocks
             // of 16 bytes.
             texCacheSetU32(b, 12, 16384);
             texCacheSetU32(b, 16, 16384);
             texCacheSetU32(b, 28, 15);
         },
         false},
        {"claims 4 GB wide", [](std::string& b) { texCacheSetU32(b, 16, 0xFFFFFFFFu); }, false},
    };
    for (const Case& c : cases) {
        std::string bytes = original;
        c.damage(bytes);
        const fs::path path = dir.path() / "damaged.dds";
        texCacheWriteBytes(path, bytes);
        // A refused file leaves the texture as it was.
        CompressedTexture texture = texCacheMarkedTexture(BlockFormat::Bc5, 1, 1, 200);
        const CompressedTexture before = texture;
        EXPECT_EQ(readDdsFile(path.string(), texture), c.accepted) << c.name;
        const CompressedTexture& expected = c.accepted ? written : before;
        EXPECT_EQ(texture.format, expected.format) << c.name;
        EXPECT_EQ(texture.width, expected.width) << c.name;
        EXPECT_EQ(texture.height, expected.height) << c.name;
        EXPECT_EQ(texture.levels, expected.levels) << c.name;
    }
    CompressedTexture texture;
    EXPECT_FALSE(readDdsFile((dir.path() / "missing.dds").string(), texture));
    // A folder can exist and still not be readable as a file; it must give false like a missing
    // path.
    EXPECT_FALSE(readDdsFile(dir.str(), texture));
}

TEST(DdsFileWriter, AnyFailureGivesFalseAndLeavesNoTemporaryFile) {
    // The seven levels take 4096 + 1024 + 256 + 64 + 3 x 16 = 5488 bytes, well over the limit of
    // 1000 used below, so the limited write cannot finish.
    const CompressedTexture texture = texCacheMarkedTexture(BlockFormat::Bc7, 64, 64, 3);  // over 5 kB
    struct Case {
        const char*                                      name;
        std::function<std::string(const test::TempDir&)> prepare;  // the path to write
        bool                                             sizeLimited;
    };
    const Case cases[] = {
        {"folder is a file",
         [](const test::TempDir& d) { return d.write("blocker", "x") + "/inside.dds"; }, false},
        {"target is a folder that is not empty",
         [](const test::TempDir& d) {
             // The file inside keeps the folder from being empty, so it cannot simply be replaced
             // by the new file.
             d.write("taken.dds/keep", "x");
             return (d.path() / "taken.dds").string();
         },
         false},
        {"disk full while writing", [](const test::TempDir& d) { return (d.path() / "full.dds").string(); }, true},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        const std::string path = c.prepare(dir);
        // Starts as true so that the expectation holds only if the write really reported a
        // failure.
        bool ok = true;
        if (c.sizeLimited) {
            // The helper takes work that returns a pair; the string half is not needed here and
            // stays empty.
            const auto work = [&] { return std::make_pair(writeDdsFile(path, texture), std::string()); };
            ok = test::runWithFileSizeLimit(1000, work).first;
        } else {
            ok = writeDdsFile(path, texture);
        }
        EXPECT_FALSE(ok) << c.name;
        // The search is recursive because the target may lie in a subfolder, where a temporary
        // file would be missed by a look at the top level alone.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << c.name << ": " << entry.path();
        // Holds for the folder case too, as a folder is not a regular file. In the limited case it
        // shows that no half-written texture stays under the final name.
        EXPECT_FALSE(fs::is_regular_file(path)) << c.name;
    }
}

// [SECTION] Mip chain

TEST(TextureMipChain, HalvingLeavesOddEdgesOutAndAveragesColourInLinearLight) {
    struct Case {
        const char*          name;
        int32_t              width, height;
        TextureKind          kind;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> expected;
    };
    // Each result texel averages two by two source texels and rounds to nearest, halves upwards.
    // In the first case 10 + 20 + 30 + 41 = 101, a quarter of which is 25.25, so 25. In the
    // second, 1 and 4 are each counted twice, giving 2.5 and so 3. For colour, half black and half
    // white gives 188, where plain bytes would give 128.
    const Case cases[] = {
        // The third column and row are left out.
        {"3 x 3 data", 3, 3, TextureKind::Data,
         {10, 0, 0, 0,   20, 0, 0, 0,   250, 250, 250, 250,
          30, 0, 0, 0,   41, 0, 0, 0,   250, 250, 250, 250,
          250, 250, 250, 250,   250, 250, 250, 250,   250, 250, 250, 250},
         {25, 0, 0, 0}},
        // A side of 1 repeats its texels.
        {"1 x 3 data", 1, 3, TextureKind::Data, {1, 2, 3, 4, 4, 5, 6, 7, 99, 99, 99, 99}, {3, 4, 5, 6}},
        {"5 x 1 data", 5, 1, TextureKind::Data,
         {0, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30, 40, 11, 21, 31, 41, 99, 99, 99, 99},
         {128, 128, 128, 128, 11, 21, 31, 41}},
        // Colour channels in linear light, alpha as plain bytes.
        {"2 x 2 colour, half white", 2, 2, TextureKind::Colour,
         {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}, {188, 188, 188, 128}},
        {"2 x 2 colour, mixed", 2, 2, TextureKind::Colour,
         {0, 10, 200, 0, 0, 20, 100, 0, 0, 30, 50, 0, 255, 40, 0, 255}, {137, 27, 119, 64}},
        {"2 x 2 colour, one black", 2, 2, TextureKind::Colour,
         {0, 255, 255, 255, 255, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255, 0}, {225, 225, 225, 191}},
        {"2 x 2 normal, plain bytes", 2, 2, TextureKind::Normal,
         {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}, {128, 128, 128, 128}},
        {"1 x 1 colour", 1, 1, TextureKind::Colour, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halveImage(c.pixels.data(), c.width, c.height, c.kind), c.expected) << c.name;

    // Four equal texels keep their value through linear light and back.
    for (int v = 0; v < 256; ++v) {
        // Sixteen equal bytes are four RGBA texels. A conversion that loses even one step would
        // darken or brighten flat areas a little more with each level.
        const std::vector<uint8_t> texels(16, uint8_t(v));
        ASSERT_EQ(halveImage(texels.data(), 2, 2, TextureKind::Colour), std::vector<uint8_t>(4, uint8_t(v)));
    }
}

TEST(TextureMipChain, ChainRunsDownToOneByOne) {
    struct Case {
        int32_t             width, height;
        TextureKind         kind;
        std::vector<size_t> levelBytes;
    };
    // Sizes count whole 4 x 4 blocks of 16 bytes. 3 x 9 needs 1 x 3 blocks, so 48 bytes. 4097 x 1
    // needs 1025 blocks, so 16400 bytes, and its last three levels, 4, 2 and 1 texels wide, fill
    // one block each.
    const Case cases[] = {
        {1, 1, TextureKind::Colour, {16}},
        {5, 3, TextureKind::Normal, {32, 16, 16}},
        {3, 9, TextureKind::Data, {48, 16, 16, 16}},
        {4097, 1, TextureKind::Data, {16400, 8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16, 16, 16}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels = texCachePixels(c.width, c.height, 11);
        CompressedTexture texture;
        compressTexture(pixels.data(), c.width, c.height, c.kind, texture);
        EXPECT_EQ(texture.format, blockFormatOf(c.kind));
        EXPECT_EQ(texture.width, c.width);
        EXPECT_EQ(texture.height, c.height);
        std::vector<size_t> sizes;
        for (const auto& level : texture.levels) sizes.push_back(level.size());
        EXPECT_EQ(sizes, c.levelBytes) << c.width << " x " << c.height;
        EXPECT_EQ(int32_t(sizes.size()), mipChainLength(c.width, c.height));
    }
}

// [SECTION] Encoder pool

TEST(TextureEncoderPool, EdgeBlocksRepeatTheLastTexels) {
    // A 5 x 5 picture: its right and bottom blocks are the edge texels repeated,
    // as in pictures of those texels alone.
    const std::vector<uint8_t> pixels = texCachePixels(5, 5, 21);
    auto texel = [&](const int32_t x, const int32_t y) {
        return std::vector<uint8_t>(pixels.begin() + (y * 5 + x) * 4, pixels.begin() + (y * 5 + x) * 4 + 4);
    };
    // These become pictures of their own, with the texels that the 5 x 5 picture has beyond its
    // first full block.
    std::vector<uint8_t> bottomRow, rightColumn;  // 4 x 1 and 1 x 4
    for (int32_t i = 0; i < 4; ++i) {
        const auto bottom = texel(i, 4);
        const auto right = texel(4, i);
        bottomRow.insert(bottomRow.end(), bottom.begin(), bottom.end());
        rightColumn.insert(rightColumn.end(), right.begin(), right.end());
    }
    const std::vector<uint8_t> corner = texel(4, 4);
    for (const TextureKind kind : {TextureKind::Colour, TextureKind::Data, TextureKind::Normal}) {
        const std::vector<uint8_t> level = compressLevel(pixels.data(), 5, 5, kind);
        ASSERT_EQ(level.size(), 64u);
        auto block = [&](const int index) {
            // Blocks are stored row by row, 16 bytes each: 0 is the full block, 1 the one to its
            // right, 2 the one below and 3 the corner.
            return std::vector<uint8_t>(level.begin() + index * 16, level.begin() + index * 16 + 16);
        };
        // A 1 x 4 picture is widened by repeating its column, so the encoder sees the same 16
        // texels in both calls. The comparison also needs equal input to give equal output bytes.
        EXPECT_EQ(block(1), compressLevel(rightColumn.data(), 1, 4, kind));
        EXPECT_EQ(block(2), compressLevel(bottomRow.data(), 4, 1, kind));
        EXPECT_EQ(block(3), compressLevel(corner.data(), 1, 1, kind));
    }
}

TEST(TextureEncoderPool, ThreadCountLeavesTheBytesAlone) {
    // 32 block rows: up to 8 threads take part.
    const std::vector<uint8_t> pixels = texCachePixels(16, 128, 33);
    for (const TextureKind kind : {TextureKind::Colour, TextureKind::Data, TextureKind::Normal}) {
        // Output that depended on the thread count would make cache files differ between runs. The
        // damaged-file test further down compares rewritten files byte for byte and relies on this
        // as well.
        CompressedTexture one, eight;
        compressTexture(pixels.data(), 16, 128, kind, one, 1);
        compressTexture(pixels.data(), 16, 128, kind, eight, 8);
        EXPECT_EQ(one.levels, eight.levels);
        EXPECT_EQ(compressLevel(pixels.data(), 16, 128, kind, 1), compressLevel(pixels.data(), 16, 128, kind, 8));
    }
}

// [SECTION] Loading through the cache folders

// Read and write folders of their own and a capture of the log.
class TextureCacheFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache folders and the log function are state of the whole process, so they are set
        // for each test and undone in TearDown. Neither folder exists on disk yet.
        setTextureCacheDir(readDir.string(), writeDir.string());
        // The old function and its data must be fetched before the next call replaces them, or
        // there would be nothing to restore.
        SDL_GetLogOutputFunction(&previousLog, &previousLogData);
        SDL_SetLogOutputFunction(&TextureCacheFolders::keepLine, this);
    }
    void TearDown() override {
        // SDL holds a pointer to this fixture. It must be taken away before the object is
        // destroyed, or a later log call would write into freed memory.
        SDL_SetLogOutputFunction(previousLog, previousLogData);
        setTextureCacheDir("", "");
    }

    // A PNG of seeded texels under the pictures folder; its path.
    std::string picture(const std::string& relative, const int32_t width, const int32_t height,
                        const uint32_t seed = 1) const {
        // Equal size and seed give equal file bytes, whatever the name, which the tests on shared
        // cache files rely on.
        const fs::path path = dir.path() / "pictures" / relative;
        texCacheWritePng(path, width, height, texCachePixels(width, height, seed));
        return path.string();
    }

    // The name the cache gives a picture file as it now is.
    static std::string cacheName(const std::string& path, const TextureKind kind) {
        // The key comes from the bytes on disk at the time of the call. A test that rewrites a
        // picture must therefore ask for the old name before doing so.
        return textureCacheFileName(fs::path(path).stem().string(), kind, textureFileKey(test::fileBytes(path), kind));
    }

    // Log lines that say a texture was compressed; cleared by the call.
    int takeCompressions() {
        const int count = int(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(": compressed in ") != std::string::npos;
        }));
        // Drops all captured lines, not only the counted ones, so each call reports what happened
        // since the one before.
        lines.clear();
        return count;
    }

    CompressedTexture load(const std::string& path, const TextureKind kind) {
        CompressedTexture texture;
        std::string error;
        // A failed load is recorded with its message but does not stop the test; the caller then
        // gets whatever the texture holds.
        EXPECT_TRUE(loadCompressedTexture(path, kind, texture, error)) << error;
        return texture;
    }

    // Must be declared before the two paths: members are initialised in declaration order, and
    // both paths are built from it.
    const test::TempDir      dir;
    const fs::path           readDir = dir.path() / "read" / "texcache";
    const fs::path           writeDir = dir.path() / "write" / "texcache";
    std::vector<std::string> lines;

private:
    // Static because SDL takes a plain function pointer; the fixture arrives through the user
    // data. The message is copied into a string, since the pointer need not outlast the call.
    static void keepLine(void* self, int, SDL_LogPriority, const char* message) {
        static_cast<TextureCacheFolders*>(self)->lines.emplace_back(message);
    }
    SDL_LogOutputFunction previousLog = nullptr;
    void*                 previousLogData = nullptr;
};

TEST_F(TextureCacheFolders, ColourAndDataOfOnePictureGiveTwoFiles) {
    const std::string path = picture("tank_base.png", 6, 5);
    const CompressedTexture colour = load(path, TextureKind::Colour);
    const CompressedTexture data = load(path, TextureKind::Data);
    EXPECT_EQ(colour.format, BlockFormat::Bc7Srgb);
    EXPECT_EQ(data.format, BlockFormat::Bc7);
    EXPECT_EQ(takeCompressions(), 2);
    const std::string colourName = cacheName(path, TextureKind::Colour);
    const std::string dataName = cacheName(path, TextureKind::Data);
    // The stem, the kind letter and two dashes make 12 characters. What follows is the key with
    // its extension, which must differ because the kind goes into the key.
    EXPECT_EQ(colourName.substr(0, 12), "tank_base-c-");
    EXPECT_EQ(dataName.substr(0, 12), "tank_base-d-");
    EXPECT_NE(colourName.substr(12), dataName.substr(12));
    std::vector<std::string> expected{colourName, dataName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texCacheFilesIn(writeDir), expected);

    // Later loads come from the files, unchanged.
    EXPECT_EQ(load(path, TextureKind::Colour).levels, colour.levels);
    EXPECT_EQ(load(path, TextureKind::Data).levels, data.levels);
    EXPECT_EQ(takeCompressions(), 0);
    EXPECT_EQ(texCacheFilesIn(writeDir), expected);
}

TEST_F(TextureCacheFolders, EqualBytesShareAFileOnlyUnderOneStem) {
    const std::string first = picture("a/tank.png", 7, 3);
    const std::string second = picture("b/tank.png", 7, 3);
    const std::string renamed = picture("c/turret.png", 7, 3);
    // Guards the premise of the test: only the stem differs, so a second compression can have no
    // other cause.
    ASSERT_EQ(test::fileBytes(first), test::fileBytes(renamed));
    load(first, TextureKind::Colour);
    EXPECT_EQ(takeCompressions(), 1);
    // The folder of a picture is not part of the cache name, so b/tank.png finds the file made for
    // a/tank.png.
    load(second, TextureKind::Colour);
    EXPECT_EQ(takeCompressions(), 0);
    load(renamed, TextureKind::Colour);
    EXPECT_EQ(takeCompressions(), 1);
    // Cuts off the 7 characters of "tank-c-" and leaves the key with its extension, which both
    // files must share.
    const std::string key = cacheName(first, TextureKind::Colour).substr(7);
    EXPECT_EQ(texCacheFilesIn(writeDir), (std::vector<std::string>{"tank-c-" + key, "turret-c-" + key}));
}

TEST_F(TextureCacheFolders, OneChangedByteGivesANewFileAndKeepsTheOld) {
    const std::string path = picture("hull.png", 4, 4);
    load(path, TextureKind::Normal);
    // Taken before the picture is rewritten, as the name follows the current bytes.
    const std::string oldName = cacheName(path, TextureKind::Normal);
    const std::string oldFile = test::fileBytes((writeDir / oldName).string());
    ASSERT_FALSE(oldFile.empty());

    std::vector<uint8_t> pixels = texCachePixels(4, 4, 1);
    // Byte 21 is the green channel of texel 5, as 21 = 5 x 4 + 1. Flipping the lowest bit changes
    // it by one step, the smallest change a picture can have.
    pixels[21] ^= 1;
    texCacheWritePng(path, 4, 4, pixels);
    load(path, TextureKind::Normal);
    EXPECT_EQ(takeCompressions(), 2);
    const std::string newName = cacheName(path, TextureKind::Normal);
    EXPECT_NE(newName, oldName);
    std::vector<std::string> expected{oldName, newName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texCacheFilesIn(writeDir), expected);
    // The old file must stay untouched: the cache adds a file under the new key and does not clean
    // up the earlier one.
    EXPECT_EQ(test::fileBytes((writeDir / oldName).string()), oldFile);
}

TEST_F(TextureCacheFolders, ChainLengthsOfLoadedPictures) {
    struct Case {
        int32_t width, height;
        size_t  levels, firstLevelBytes;
    };
    const Case cases[] = {{1, 1, 1, 16}, {4097, 1, 13, 16400}};
    for (const Case& c : cases) {
        const std::string path = picture("strip" + std::to_string(c.width) + ".png", c.width, c.height);
        const CompressedTexture texture = load(path, TextureKind::Colour);
        EXPECT_EQ(texture.levels.size(), c.levels);
        ASSERT_FALSE(texture.levels.empty());
        EXPECT_EQ(texture.levels[0].size(), c.firstLevelBytes);
        CompressedTexture cached;
        // Reads the cache file directly, without the loader, to show that what was stored equals
        // what the load returned.
        ASSERT_TRUE(readDdsFile((writeDir / cacheName(path, TextureKind::Colour)).string(), cached));
        EXPECT_EQ(cached.levels, texture.levels);
    }
}

TEST_F(TextureCacheFolders, PictureWiderThanTheReaderTakesIsCompressedEveryLoad) {
    const std::string path = picture("skyline.png", 16385, 1);
    // The reader refuses widths above 16384, though the writer still stores the file. Each round
    // therefore compresses again and rewrites the same single name instead of piling up files.
    for (int round = 0; round < 2; ++round) {
        const CompressedTexture texture = load(path, TextureKind::Data);
        EXPECT_EQ(texture.width, 16385);
        EXPECT_EQ(int32_t(texture.levels.size()), mipChainLength(16385, 1));
        EXPECT_EQ(takeCompressions(), 1) << "load " << round;
        EXPECT_EQ(texCacheFilesIn(writeDir), std::vector<std::string>{cacheName(path, TextureKind::Data)});
    }
}

TEST_F(TextureCacheFolders, DamagedCacheFileIsCompressedAgainAndRewritten) {
    struct Case {
        const char*                         name;
        std::function<void(std::string&)> damage;
    };
    // The first three cases are refused by the reader itself. The last two are well-formed files
    // with a format it accepts, so the loader must also compare the format with the one that the
    // colour kind asks for.
    const Case cases[] = {
        {"one level short",
         [](std::string& b) {
             // 9 x 6 has four levels. Lowering the count to three and cutting the last 16 bytes
             // keeps count and length in step, so the chain length alone gives the damage away.
             texCacheSetU32(b, 28, texCacheU32(b, 28) - 1);
             b.resize(b.size() - 16);
         }},
        {"cut inside its last level", [](std::string& b) { b.resize(b.size() - 5); }},
        {"a lying size",
         [](std::string& b) {
             texCacheSetU32(b, 12, 16384);
             texCacheSetU32(b, 16, 16384);
             texCacheSetU32(b, 28, 15);
         }},
        {"a normal map's format", [](std::string& b) { texCacheSetU32(b, 128, 83); }},
        {"a data texture's format", [](std::string& b) { texCacheSetU32(b, 128, 98); }},
    };
    const std::string path = picture("turret.png", 9, 6);
    const CompressedTexture first = load(path, TextureKind::Colour);
    const fs::path file = writeDir / cacheName(path, TextureKind::Colour);
    const std::string good = test::fileBytes(file.string());
    // Discards the line of the first load, so that each case below counts only its own
    // compression.
    takeCompressions();
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        texCacheWriteBytes(file, bytes);
        const CompressedTexture again = load(path, TextureKind::Colour);
        EXPECT_EQ(again.format, BlockFormat::Bc7Srgb) << c.name;
        EXPECT_EQ(again.levels, first.levels) << c.name;
        EXPECT_EQ(takeCompressions(), 1) << c.name;
        // The rewritten file equals the first one byte for byte, so the following case starts from
        // a good cache again.
        EXPECT_EQ(test::fileBytes(file.string()), good) << c.name;
    }
}

TEST_F(TextureCacheFolders, WithoutAWriteFolderEveryLoadCompressesAndNothingIsWritten) {
    // An empty write folder turns storing off; the read folder stays set.
    setTextureCacheDir(readDir.string(), "");
    const std::string path = picture("road.png", 8, 8);
    const std::regex line("Texture " + path + ": compressed in [0-9]+\\.[0-9]{2} s \\(first load; cached\\)");
    for (int round = 0; round < 2; ++round) {
        load(path, TextureKind::Colour);
        // Exactly one line also means that no failed write is reported: without a write folder
        // none is attempted.
        ASSERT_EQ(lines.size(), 1u) << "load " << round;
        EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
        lines.clear();
    }
    // Neither folder may appear as a side effect of looking for a file in it.
    EXPECT_FALSE(fs::exists(readDir));
    EXPECT_FALSE(fs::exists(writeDir));
}

TEST_F(TextureCacheFolders, ReadFolderWinsOverWriteFolder) {
    const std::string path = picture("facade.png", 8, 4);
    const std::string name = cacheName(path, TextureKind::Colour);
    // Both planted files have the right format and size but counted bytes instead of the encoded
    // picture. The levels returned thus tell which file was used, the one starting at 10 or the
    // one starting at 90.
    const CompressedTexture shipped = texCacheMarkedTexture(BlockFormat::Bc7Srgb, 8, 4, 10);
    const CompressedTexture user = texCacheMarkedTexture(BlockFormat::Bc7Srgb, 8, 4, 90);
    ASSERT_TRUE(writeDdsFile((readDir / name).string(), shipped));
    ASSERT_TRUE(writeDdsFile((writeDir / name).string(), user));
    EXPECT_EQ(load(path, TextureKind::Colour).levels, shipped.levels);
    // With the first file gone, the same load must fall back to the write folder. The count of
    // zero at the end covers both loads.
    fs::remove(readDir / name);
    EXPECT_EQ(load(path, TextureKind::Colour).levels, user.levels);
    EXPECT_EQ(takeCompressions(), 0);
}

TEST_F(TextureCacheFolders, EmbeddedPictureIsCachedAndCheckedForFormatAndSize) {
    const std::vector<uint8_t> pixels = texCachePixels(8, 4, 3);
    // A picture in memory has no file name or file bytes, so the stem is fixed and the key is made
    // from its texels and size.
    const fs::path file = writeDir / textureCacheFileName("embedded", TextureKind::Normal,
                                                          textureImageKey(pixels.data(), 8, 4, TextureKind::Normal));
    CompressedTexture fresh;
    compressEmbeddedTexture(pixels.data(), 8, 4, TextureKind::Normal, fresh);
    EXPECT_EQ(fresh.format, BlockFormat::Bc5);
    const std::string written = test::fileBytes(file.string());
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(lines.empty());  // no log line for pictures in memory

    struct Case {
        const char*       name;
        CompressedTexture planted;
        bool              used;
    };
    // All three planted textures hold the same level bytes: 8 x 4 and 4 x 8 both need 32, 16, 16
    // and 16. Only the header tells them apart, so the loader has to compare size and format
    // rather than amounts of data.
    const Case cases[] = {
        {"its own", texCacheMarkedTexture(BlockFormat::Bc5, 8, 4, 50), true},
        {"another size", texCacheMarkedTexture(BlockFormat::Bc5, 4, 8, 50), false},
        {"another format", texCacheMarkedTexture(BlockFormat::Bc7, 8, 4, 50), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeDdsFile(file.string(), c.planted));
        CompressedTexture texture;
        compressEmbeddedTexture(pixels.data(), 8, 4, TextureKind::Normal, texture);
        EXPECT_EQ(texture.levels, c.used ? c.planted.levels : fresh.levels) << c.name;
        EXPECT_EQ(texture.format, BlockFormat::Bc5) << c.name;
        if (!c.used) {
            // A planted file that was not used must have been replaced by the freshly encoded one,
            // byte for byte.
            EXPECT_EQ(test::fileBytes(file.string()), written) << c.name;
        }
    }
}

TEST_F(TextureCacheFolders, RefusedPicturesGiveTheirMessage) {
    const fs::path pictures = dir.path() / "pictures";
    // A folder with a picture's name exists but cannot be read as a file, and gives the same
    // message as a missing one.
    fs::create_directories(pictures / "folder.png");
    texCacheWriteBytes(pictures / "huge.png", texCacheClaimingPng(20000, 20000));
    texCacheWriteBytes(pictures / "junk.png", "not a picture at all");
    struct Case {
        const char* name;
        const char* before;  // the message is before, the path, then after
        const char* after;
        bool        wholeMessage;  // else the decoder's reason follows
    };
    const Case cases[] = {
        {"missing.png", "could not read ", "", true},
        {"folder.png", "could not read ", "", true},
        {"huge.png", "could not decode texture ", ": too large", true},
        {"junk.png", "could not decode texture ", ": ", false},
    };
    for (const Case& c : cases) {
        const std::string path = (pictures / c.name).string();
        const std::string expected = c.before + path + c.after;
        CompressedTexture texture;
        std::string error;
        EXPECT_FALSE(loadCompressedTexture(path, TextureKind::Colour, texture, error)) << c.name;
        // Where the reason comes from the decoder, only the part up to the colon is compared,
        // since its wording is not the cache's own.
        EXPECT_EQ(c.wholeMessage ? error : error.substr(0, expected.size()), expected);
        EXPECT_TRUE(texture.levels.empty()) << c.name;
    }
    EXPECT_EQ(takeCompressions(), 0);
    // A refused picture leaves no cache file behind; a write folder that was never created also
    // counts as empty.
    EXPECT_TRUE(texCacheFilesIn(writeDir).empty());
}

TEST_F(TextureCacheFolders, WriteFailureIsLoggedAndTheTextureStillLoads) {
    const std::string blocker = dir.write("blocker", "a file where the folder should be");
    // A regular file stands at the path of the write folder, so no folder can be made there and
    // the write has to fail.
    setTextureCacheDir(readDir.string(), blocker);
    const std::string path = picture("wheel.png", 5, 3);
    const CompressedTexture texture = load(path, TextureKind::Data);
    EXPECT_EQ(texture.levels.size(), 3u);
    // The compression is logged first and the failed write second. The load itself still succeeds
    // with all three levels of a 5 x 3 picture.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Texture cache: could not write " + cacheName(path, TextureKind::Data) + " in " + blocker);
    EXPECT_EQ(test::fileBytes(blocker), "a file where the folder should be");
}

}  // namespace
}  // namespace bkn
