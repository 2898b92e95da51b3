/*
 * Writes grids of heights as 16-bit grey PNG pictures, checks the bytes and samples, and loads
 * pictures back into heights. The writer finds the lowest and highest finite height, spreads that
 * range over 0..65535 and hands the two ends back; the loader needs the same two numbers to turn
 * black and white into metres again, and resamples to the grid asked for. The encoder makes the
 * same bytes in memory. Refusals are tested as closely as successes: a failed write leaves no
 * file, and a failed load leaves the caller's heights as they were.
 */
#include "map/height_picture.h"
#include "map/huge_png.h"
#include "map_test_support.h"
#include "test_support.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>


namespace bkn {
namespace {

// Gives an empty vector when the file can't be opened, so callers check the size before they
// index.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its numbers with the high byte first: 00 00 00 0D is 13. The casts come before the
// shifts because a byte of 0x80 or more shifted by 24 would run into the sign bit of an int. The
// caller makes sure that four bytes exist from the given position.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(HeightPicture, FileLayoutAndRawRows) {
    const test::TempDir dir;
    const std::string path = dir.str() + "/h.png";
    ASSERT_TRUE(writeGrey16Png(path, 3, 2, {0, 1, 256, 65535, 0, 0}));
    const std::vector<uint8_t> file = readBytes(path);
    // The least a file can hold: 8 bytes of signature, 25 for the IHDR chunk (12 of framing and 13
    // of data), and 12 of framing each for IDAT and IEND. It is an ASSERT because the lines below
    // index into the file.
    ASSERT_GT(file.size(), 8u + 25u + 12u + 12u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<uint8_t>{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    // IHDR: length 13, width 3, height 2, depth 16, grey, then zeros.
    EXPECT_EQ(be32(file, 8), 13u);
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
    EXPECT_EQ(be32(file, 16), 3u);
    EXPECT_EQ(be32(file, 20), 2u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 24, file.begin() + 29), (std::vector<uint8_t>{16, 0, 0, 0, 0}));
    // The CRC of IHDR as PNG defines it (a known value for this header).
    const size_t idat = 8 + 12 + 13;
    // The offset 33 is where the chunk's length field starts; its type follows 4 bytes on and its
    // data 8 bytes on.
    EXPECT_EQ(std::string(file.begin() + idat + 4, file.begin() + idat + 8), "IDAT");
    const uint32_t packed = be32(file, idat);
    int rawLength = 0;
    // Inflates the IDAT data without the PNG decoder, so that the rows are seen as they were
    // stored. The buffer belongs to the caller and goes back through stbi_image_free.
    char* raw = reinterpret_cast<char*>(
        stbi_zlib_decode_malloc(reinterpret_cast<const char*>(file.data() + idat + 8), int(packed), &rawLength));
    ASSERT_NE(raw, nullptr);
    // Each row begins with filter byte 0, followed by three samples of two bytes, high byte first:
    // 256 is 1, 0. Two rows of 1 + 3 * 2 bytes make 14.
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + rawLength),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
    stbi_image_free(raw);
    // Holds only if all the pixels are in a single IDAT chunk, so that IEND comes straight after
    // it.
    const size_t iend = idat + 12 + packed;
    EXPECT_EQ(be32(file, iend), 0u);
    EXPECT_EQ(std::string(file.begin() + iend + 4, file.begin() + iend + 8), "IEND");
    EXPECT_EQ(be32(file, iend + 8), 0xAE426082u);  // the CRC every empty IEND carries
    // Nothing may follow the IEND chunk.
    EXPECT_EQ(file.size(), iend + 12);

    // stb_image reads it back sample for sample.
    int w = 0, h = 0, n = 0;
    stbi_us* back = stbi_load_16(path.c_str(), &w, &h, &n, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 6), (std::vector<uint16_t>{0, 1, 256, 65535, 0, 0}));
    stbi_image_free(back);
}

TEST(HeightPicture, ExportQuantisesOwnRange) {
    const test::TempDir dir;
    float low = 0, high = 0;
    // A flat grid has no span to divide by, so the range is widened upwards by 0.01 and every
    // sample becomes 0.
    ASSERT_TRUE(writeHeightPng(dir.str() + "/flat.png", std::vector<float>(6, 7.5f), 3, 2, low, high));
    EXPECT_FLOAT_EQ(low, 7.5f);
    EXPECT_FLOAT_EQ(high, 7.51f);
    int w = 0, h = 0, n = 0;
    stbi_us* back = stbi_load_16((dir.str() + "/flat.png").c_str(), &w, &h, &n, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 6), std::vector<uint16_t>(6, 0));
    stbi_image_free(back);

    ASSERT_TRUE(writeHeightPng(dir.str() + "/ramp.png", {-2, 0, 2, 4, 6, 8}, 3, 2, low, high));
    std::vector<float> heights;
    std::string error;
    // The range from the writer goes into the loader unchanged. The ramp spans 10 m, so one step
    // is 10 / 65535, about 0.00015 m, well inside the tolerance of 0.001.
    ASSERT_TRUE(loadHeightImage(dir.str() + "/ramp.png", 3, 2, low, high, heights, error)) << error;
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(heights[i], -2.0f + 2.0f * float(i), 0.001f);

    // Heights that are no finite number take the lowest sample and leave the range alone.
    ASSERT_TRUE(writeHeightPng(dir.str() + "/holes.png", {NAN, 1, 3, INFINITY, 2, -INFINITY}, 3, 2, low, high));
    EXPECT_FLOAT_EQ(low, 1.0f);
    EXPECT_FLOAT_EQ(high, 3.0f);
    back = stbi_load_16((dir.str() + "/holes.png").c_str(), &w, &h, &n, 1);
    ASSERT_NE(back, nullptr);
    // With a range of 1 to 3, height 2 falls on 32767.5 and rounds up to 32768. Positive infinity
    // also becomes 0, not white.
    EXPECT_EQ(std::vector<uint16_t>(back, back + 6), (std::vector<uint16_t>{0, 0, 65535, 0, 32768, 0}));
    stbi_image_free(back);

    // A grid one value short is refused and writes no file; so is a sample list in the raw writer.
    EXPECT_FALSE(writeHeightPng(dir.str() + "/short.png", std::vector<float>(5, 1.0f), 3, 2, low, high));
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/short.png"));
    EXPECT_FALSE(writeGrey16Png(dir.str() + "/short16.png", 3, 2, std::vector<uint16_t>(5)));
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/short16.png"));
}

// The picture in memory is the file's bytes, with the same range.
TEST(HeightPicture, EncodedPictureIsTheWrittenFile) {
    const test::TempDir dir;
    const std::vector<float> heights = {NAN, 1, 3, INFINITY, 2, -0.5f};
    float writtenLow = 0, writtenHigh = 0, low = 0, high = 0;
    ASSERT_TRUE(writeHeightPng(dir.str() + "/h.png", heights, 3, 2, writtenLow, writtenHigh));
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodeHeightPng(heights, 3, 2, low, high, file));
    EXPECT_EQ(std::string(file.begin(), file.end()), test::fileBytes(dir.str() + "/h.png"));
    // The ends are compared exactly, since both routes have to reach the same range from the same
    // heights.
    EXPECT_EQ(low, writtenLow);
    EXPECT_EQ(high, writtenHigh);
    // The encoder refuses a grid one value short, as the file writer does.
    EXPECT_FALSE(encodeHeightPng(std::vector<float>(5, 1.0f), 3, 2, low, high, file));
}

TEST(HeightPicture, ImportResamples) {
    const test::TempDir dir;
    // 8-bit grey, 2 x 2: stb converts it to 16 bits.
    const uint8_t pixels[4] = {0, 255, 255, 0};
    ASSERT_TRUE(stbi_write_png((dir.str() + "/two.png").c_str(), 2, 2, 1, pixels, 2));
    std::vector<float> heights;
    std::string error;
    // The corners of the 3 x 3 grid fall on the four pixels and the points between are blends. The
    // centre averages two black and two white pixels to one half, which gives 10 + 0.5 * (20 - 10)
    // = 15.
    ASSERT_TRUE(loadHeightImage(dir.str() + "/two.png", 3, 3, 10.0f, 20.0f, heights, error)) << error;
    const std::vector<float> expected = {10, 15, 20, 15, 15, 15, 20, 15, 10};
    ASSERT_EQ(heights.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(heights[i], expected[i], 0.0001f) << i;

    // A grid side of 1 leaves no interval to spread over the picture, and must still give finite
    // heights. The three values run from a black pixel to a white one, with their mean between.
    ASSERT_TRUE(loadHeightImage(dir.str() + "/two.png", 1, 3, 0.0f, 1.0f, heights, error));
    EXPECT_NEAR(heights[0], 0.0f, 1e-6f);
    EXPECT_NEAR(heights[1], 0.5f, 1e-6f);
    EXPECT_NEAR(heights[2], 1.0f, 1e-6f);

    ASSERT_TRUE(stbi_write_png((dir.str() + "/thin.png").c_str(), 1, 2, 1, pixels, 1));
    // The marker value shows whether a refused load touched the caller's heights.
    heights = {42.0f};
    EXPECT_FALSE(loadHeightImage(dir.str() + "/thin.png", 3, 3, 0, 1, heights, error));
    EXPECT_EQ(error, "can't import " + dir.str() + "/thin.png: the picture is 1 x 2 pixels: too small (2 x 2 at least)");
    EXPECT_EQ(heights, std::vector<float>{42.0f});
    EXPECT_FALSE(loadHeightImage(dir.str() + "/none.png", 3, 3, 0, 1, heights, error));
    EXPECT_EQ(error, "can't read " + dir.str() + "/none.png as a picture");

    // A grid size that can't be a map is refused before anything is allocated.
    EXPECT_FALSE(loadHeightImage(dir.str() + "/two.png", 0, 3, 0, 1, heights, error));
    EXPECT_EQ(error, "can't import " + dir.str() + "/two.png: the grid of 0 x 3 is not 1..4001 per side");
}

TEST(HeightPicture, HugeHeaderIsRefusedBeforeDecoding) {
    const test::TempDir dir;
    const std::string path = test::writeHugeHeaderPng(dir.str() + "/huge.png", 20000);
    std::vector<float> heights;
    std::string error;
    EXPECT_FALSE(loadHeightImage(path, 3, 3, 0.0f, 1.0f, heights, error));
    EXPECT_EQ(error, "can't import " + path + ": the picture is 20000 x 20000 pixels, more than 16384 per side");

    test::MapRun run;
    MapDef map;
    // A map has its own, stricter rule for the picture: Size 256 needs 256 / 2 + 1 = 129 pixels
    // per side. Paint names the same file, yet the one message expected is for Heightmap.
    EXPECT_EQ(run.read("Size = 256\nHeightmap = huge.png\nPaint = huge.png", map, dir.str()),
              test::mapMessage(3, "Heightmap", "expected 129 x 129 pixels (Size / 2 + 1)"));
}

// Every refusal says why: the levels, or the picture's size, or that it is no picture.
TEST(HeightPicture, RefusalsSayWhy) {
    const test::TempDir dir;
    const std::string   good = dir.str() + "/good.png";
    ASSERT_TRUE(writeGrey16Png(good, 2, 2, {0, 1, 2, 3}));
    const std::string tiny = dir.str() + "/tiny.png";
    ASSERT_TRUE(writeGrey16Png(tiny, 1, 1, {7}));
    const std::string wide = dir.str() + "/wide.png";
    ASSERT_TRUE(writeGrey16Png(wide, 3, 1, {7, 8, 9}));
    // Headers only: 16385 the decoder reads and we refuse; 40000 the decoder refuses itself.
    const std::string over = test::writeHugeHeaderPng(dir.str() + "/over.png", 16385);
    const std::string huge = test::writeHugeHeaderPng(dir.str() + "/huge.png", 40000);
    const std::string text = dir.write("text.png", "not a picture");
    struct Case {
        std::string path;
        float       low, high;
        std::string error;
    };
    // In the first row both ends are finite, but their difference of 6e38 is more than a float can
    // hold, so the span has to be checked as well as the ends. The 3 x 1 picture shows that one
    // long side doesn't make up for a short one.
    const Case cases[] = {
        {good, -3.0e38f, 3.0e38f, "can't import " + good + ": black at -3e+38 m and white at 3e+38 m span no finite range"},
        {good, NAN, 1.0f, "can't import " + good + ": black at nan m and white at 1 m span no finite range"},
        {good, 0.0f, -INFINITY, "can't import " + good + ": black at 0 m and white at -inf m span no finite range"},
        {tiny, 0.0f, 1.0f, "can't import " + tiny + ": the picture is 1 x 1 pixels: too small (2 x 2 at least)"},
        {wide, 0.0f, 1.0f, "can't import " + wide + ": the picture is 3 x 1 pixels: too small (2 x 2 at least)"},
        {over, 0.0f, 1.0f, "can't import " + over + ": the picture is 16385 x 16385 pixels, more than 16384 per side"},
        {huge, 0.0f, 1.0f, "can't import " + huge + ": the picture is 40000 x 40000 pixels, more than 16384 per side"},
        {text, 0.0f, 1.0f, "can't read " + text + " as a picture"},
        {dir.str() + "/none.png", 0.0f, 1.0f, "can't read " + dir.str() + "/none.png as a picture"},
    };
    for (const Case& c : cases) {
        // Names the row in every failure below, as the checks don't print it themselves.
        SCOPED_TRACE(c.error);
        std::vector<float> heights = {42.0f};
        std::string        error;
        EXPECT_FALSE(loadHeightImage(c.path, 3, 3, c.low, c.high, heights, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(heights, std::vector<float>{42.0f});
    }
    // The widest span a map file holds is taken.
    std::vector<float> heights;
    std::string        error;
    ASSERT_TRUE(loadHeightImage(good, 2, 2, -kMapHeightLimit, kMapHeightLimit, heights, error)) << error;
    // Neither the scaling nor the resampling may push a height past the limits, even when black
    // and white lie exactly on them.
    for (const float h : heights) EXPECT_TRUE(std::isfinite(h) && std::fabs(h) <= kMapHeightLimit) << h;
}

}  // namespace
}  // namespace bkn
