/*
 * Checks the ground pictures made in code and their loading from files, down to exact bytes where
 * the result can be worked out by hand. Images are square, with four bytes per pixel in rows from
 * the top. An empty path, a missing file or an unreadable one leads makeGroundImage to generated
 * pixels, while a readable picture is cropped to a square, and saturation and tint are applied to
 * the result. The other tests cover the noise that has to tile, the normal and surface layers,
 * resampling, mean colours and the value spread of the noise pictures.
 */
#include "render/ground_textures_procedural.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cmath>

namespace bkn {
namespace {

// The sample at 0.9999999 lies in the last noise cell, right beside the edge, so it only matches
// the one at 0 if that cell blends towards the first lattice points again. The tolerance allows
// for the tiny remaining step, which matters more at a base as high as 96.
TEST(TileNoise, RepeatsAcrossTheEdgesOfTheUnitSquare) {
    struct Case {
        int32_t  base;
        int32_t  octaves;
        uint32_t seed;
    };
    const Case cases[] = {{4, 4, 11}, {96, 2, 13}, {3, 3, 12}, {6, 5, 501}, {9, 6, 312}, {1, 1, 0}};
    for (const Case& c : cases) {
        for (const float y : {0.0f, 0.37f, 0.81f}) {
            const float left = tileNoise(0.0f, y, c.base, c.octaves, c.seed);
            const float right = tileNoise(0.9999999f, y, c.base, c.octaves, c.seed);
            EXPECT_NEAR(left, right, 2e-3f) << c.base << " " << c.octaves << " y " << y;
            const float top = tileNoise(y, 0.0f, c.base, c.octaves, c.seed);
            const float bottom = tileNoise(y, 0.9999999f, c.base, c.octaves, c.seed);
            EXPECT_NEAR(top, bottom, 2e-3f) << c.base << " " << c.octaves << " x " << y;
            EXPECT_GE(left, 0.0f);
            EXPECT_LE(left, 1.0f);
        }
    }
    // Different seeds make different noise.
    EXPECT_NE(tileNoise(0.3f, 0.6f, 4, 4, 11), tileNoise(0.3f, 0.6f, 4, 4, 12));
}

// The image's size serves as the row length too, since images are square. The column and row must
// be below it; nothing is checked here.
std::array<uint8_t, 4> pixelAt(const GroundImage& image, int32_t c, int32_t r) {
    const uint8_t* p = &image.pixels[(size_t(r) * size_t(image.size) + size_t(c)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(GroundImage, GeneratedOrFromTheFilesTopLeftSquare) {
    test::TempDir dir;
    // 1024 x 768, each pixel coding its column and row.
    std::vector<uint8_t> wide(size_t(1024) * 768 * 4);
    for (int r = 0; r < 768; ++r)
        for (int c = 0; c < 1024; ++c) {
            uint8_t* p = &wide[(size_t(r) * 1024 + size_t(c)) * 4];
            // A byte cannot hold a column up to 1023, so red and green keep the low 8 bits and
            // blue packs the rest: the column's high part times 16 plus the row's. Each pixel is
            // thus unique, and a crop from the wrong place shows up.
            p[0] = uint8_t(c & 255), p[1] = uint8_t(r & 255), p[2] = uint8_t((c >> 8) * 16 + (r >> 8)), p[3] = 255;
        }
    const std::string widePath = dir.str() + "/wide.png";
    ASSERT_TRUE(stbi_write_png(widePath.c_str(), 1024, 768, 4, wide.data(), 1024 * 4));
    const std::string notPicture = dir.write("text.png", "not a picture");

    struct Case {
        std::string path;
        int32_t     size;
        bool        fromFile;
    };
    const Case cases[] = {
        {"", 512, false},
        {widePath, 768, true},
        {notPicture, 512, false},
        {dir.str() + "/missing.png", 512, false},
    };
    for (const Case& c : cases) {
        const GroundImage image = makeGroundImage(0, c.path, 1.0f, glm::vec3(1.0f));
        EXPECT_EQ(image.size, c.size) << c.path;
        EXPECT_EQ(image.fromFile, c.fromFile) << c.path;
        EXPECT_EQ(image.pixels.size(), size_t(c.size) * size_t(c.size) * 4) << c.path;
    }
    // Saturation 1 and a white tint leave the file's bytes as they are. A crop from the middle
    // would start at column 128 and put 128 in the origin's red instead of 0.
    const GroundImage square = makeGroundImage(2, widePath, 1.0f, glm::vec3(1.0f));
    const std::array<uint8_t, 4> corner = {255, 255, 16 * 2 + 2, 255};  // column 767, row 767
    EXPECT_EQ(pixelAt(square, 767, 767), corner);
    const std::array<uint8_t, 4> origin = {0, 0, 0, 255};
    EXPECT_EQ(pixelAt(square, 0, 0), origin);
}

TEST(GroundImage, KindFiveIsWhiteAndNamedQuestionMark) {
    const GroundImage white = makeGroundImage(5, "", 1.0f, glm::vec3(1.0f));
    // ASSERT stops at the first wrong byte, where EXPECT could report over a million of them for a
    // 512 x 512 image.
    for (size_t i = 0; i < white.pixels.size(); ++i) ASSERT_EQ(white.pixels[i], 255) << i;
    struct Case {
        int32_t     kind;
        const char* name;
    };
    const Case cases[] = {{0, "grass"}, {1, "dirt"}, {2, "rock"}, {3, "mud"}, {4, "ledge"}, {5, "?"}, {-1, "?"}};
    for (const Case& c : cases) EXPECT_STREQ(groundKindName(c.kind), c.name);
}

TEST(GroundImage, KindsLookLikeTheirGround) {
    // Mean colours as 0..255: grass greenest, rock greyest, mud darkest.
    const glm::vec3 grass = meanColour(makeGroundImage(0, "", 1.0f, glm::vec3(1.0f))) * 255.0f;
    const glm::vec3 rock = meanColour(makeGroundImage(2, "", 1.0f, glm::vec3(1.0f))) * 255.0f;
    const glm::vec3 mud = meanColour(makeGroundImage(3, "", 1.0f, glm::vec3(1.0f))) * 255.0f;
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
    EXPECT_LT(std::fabs(rock.r - rock.b), 20.0f);
    EXPECT_LT(mud.r + mud.g + mud.b, rock.r + rock.g + rock.b);
    // An unknown kind gives white here too. This function returns colours on a 0..255 scale,
    // whereas meanColour returns 0..1 and needs the factor above.
    const glm::vec3 c = proceduralGroundColour(7, 0.5f, 0.5f);
    EXPECT_EQ(c, glm::vec3(255.0f));
}

TEST(GroundImage, SaturationAndTint) {
    const GroundImage plain = makeGroundImage(0, "", 1.0f, glm::vec3(1.0f));
    struct Case {
        float     saturation;
        glm::vec3 tint;
    };
    const Case cases[] = {{0.0f, glm::vec3(1.0f)}, {0.0f, {1.0f, 0.5f, 0.25f}}, {1.0f, {0.5f, 1.0f, 1.0f}},
                          {2.0f, glm::vec3(1.0f)}};
    for (const Case& c : cases) {
        const GroundImage image = makeGroundImage(0, "", c.saturation, c.tint);
        // Checks every 997th pixel, 263 in all, and since 997 shares no factor with the width of
        // 512 the samples wander over the columns.
        for (size_t i = 0; i < image.pixels.size(); i += 4 * 997) {
            const float r = plain.pixels[i] / 255.0f, g = plain.pixels[i + 1] / 255.0f, b = plain.pixels[i + 2] / 255.0f;
            const float e = 0.299f * r + 0.587f * g + 0.114f * b;
            const float in[3] = {r, g, b};
            for (int k = 0; k < 3; ++k) {
                // Saturation moves each channel away from or towards the pixel's brightness e,
                // then the tint scales it. With saturation 2, a channel of 0.2 at e = 0.5 becomes
                // -0.1, so the clamp must come before the cast to a byte. The comparison is exact,
                // so even the rounding has to agree.
                const float want = std::min(1.0f, std::max(0.0f, ((in[k] - e) * c.saturation + e) * c.tint[k]));
                EXPECT_EQ(image.pixels[i + size_t(k)], uint8_t(want * 255.0f + 0.5f)) << c.saturation << " " << i;
            }
            EXPECT_EQ(image.pixels[i + 3], 255);
        }
    }
    // Grey times the tint: with saturation 0 and no tint all three channels agree.
    const GroundImage grey = makeGroundImage(1, "", 0.0f, glm::vec3(1.0f));
    for (size_t i = 0; i < grey.pixels.size(); i += 4 * 331) {
        EXPECT_EQ(grey.pixels[i], grey.pixels[i + 1]);
        EXPECT_EQ(grey.pixels[i], grey.pixels[i + 2]);
    }
}

TEST(GroundLayers, NormalAndSurfaceWithoutFiles) {
    const GroundImage flat = loadGroundNormal("", 64);
    ASSERT_EQ(flat.size, 64);
    for (size_t i = 0; i < flat.pixels.size(); i += 4) {
        // The bytes 128, 128, 255 encode a normal that points straight out of the surface.
        ASSERT_EQ(flat.pixels[i], 128);
        ASSERT_EQ(flat.pixels[i + 1], 128);
        ASSERT_EQ(flat.pixels[i + 2], 255);
        ASSERT_EQ(flat.pixels[i + 3], 255);
    }

    struct Case {
        GroundImage albedo;
        bool        flatColour;
    };
    GroundImage oneColour;
    oneColour.size = 8;
    oneColour.pixels.assign(8 * 8 * 4, 90);
    const Case cases[] = {{makeGroundImage(0, "", 1.0f, glm::vec3(1.0f)), false}, {oneColour, true}};
    for (const Case& c : cases) {
        const GroundImage surface = loadGroundSurface("", 32, c.albedo, 0.1f, 0.9f);
        ASSERT_EQ(surface.size, 32);
        uint8_t lowest = 255, highest = 0;
        for (size_t i = 0; i < surface.pixels.size(); i += 4) {
            ASSERT_EQ(surface.pixels[i], 255);
            // Without a file the roughness is the top of the given range: 0.9 x 255 = 229.5,
            // rounded to 230.
            ASSERT_EQ(surface.pixels[i + 1], 230);
            ASSERT_EQ(surface.pixels[i + 3], 255);
            lowest = std::min(lowest, surface.pixels[i + 2]);
            highest = std::max(highest, surface.pixels[i + 2]);
        }
        EXPECT_EQ(lowest, 0);
        // Blue follows the albedo, stretched so that its lowest value becomes 0 and its highest
        // 255. A single colour has no spread to stretch and gives 0 everywhere.
        EXPECT_EQ(highest, c.flatColour ? 0 : 255);
    }
}

TEST(GroundLayers, SurfaceFileRoughnessIsMappedIntoTheRange) {
    test::TempDir dir;
    const uint8_t pixels[2 * 2 * 4] = {10, 0, 20, 255, 10, 255, 20, 255, 10, 51, 20, 255, 10, 102, 20, 255};
    const std::string path = dir.str() + "/surface.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 4, pixels, 8));
    // The size asked for equals the file's, so no resampling blurs the four pixels. Green 51 gives
    // 0.2 + 0.4 x 0.2 = 0.28, or 71 as a byte; red and blue pass through unchanged.
    const GroundImage surface = loadGroundSurface(path, 2, GroundImage{}, 0.2f, 0.6f);
    const uint8_t want[4] = {51, 153, 71, 92};  // (0.2 + 0.4 g / 255) x 255 + 0.5
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(surface.pixels[size_t(i) * 4 + 1], want[i]) << i;
        EXPECT_EQ(surface.pixels[size_t(i) * 4], 10);
        EXPECT_EQ(surface.pixels[size_t(i) * 4 + 2], 20);
    }
    EXPECT_TRUE(surface.fromFile);
}

TEST(GroundLayers, ResampleWrapsAroundTheEdges) {
    GroundImage two;
    two.size = 2;
    two.pixels = {0, 0, 0, 0, 200, 200, 200, 200, 0, 0, 0, 0, 200, 200, 200, 200};
    const GroundImage four = resampleImage(two, 4);
    // Column 0 samples u = -0.25: a quarter of the wrapped right column.
    const uint8_t row[4] = {50, 50, 150, 150};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(four.pixels[size_t(c) * 4], row[c]) << c;
    // At equal size each sample falls exactly on a pixel centre, so the bytes must come back
    // unchanged.
    const GroundImage same = resampleImage(two, 2);
    EXPECT_EQ(same.pixels, two.pixels);
}

TEST(GroundLayers, MeanColourSamplesEverySeventhPixel) {
    GroundImage image;
    image.size = 4;
    image.pixels.assign(16 * 4, 0);
    // Samples are pixels 0, 7 and 14.
    image.pixels[7 * 4] = 255;
    image.pixels[14 * 4 + 1] = 255;
    image.pixels[3 * 4 + 2] = 255;  // not sampled
    const glm::vec3 mean = meanColour(image);
    // The sum is divided by the 3 samples taken, not by the 16 pixels.
    EXPECT_FLOAT_EQ(mean.r, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(mean.g, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(mean.b, 0.0f);
}

TEST(NoisePictures, Histograms) {
    const GroundImage cloud = makeCloudNoise(256);
    std::array<int, 256> red{}, green{};
    for (size_t i = 0; i < cloud.pixels.size(); i += 4) {
        ++red[cloud.pixels[i]];
        ++green[cloud.pixels[i + 1]];
        ASSERT_EQ(cloud.pixels[i + 2], 255);
        ASSERT_EQ(cloud.pixels[i + 3], 255);
    }
    // Every byte value has to occur in both channels, so the noise must fill the whole range
    // without gaps.
    for (int v = 0; v < 256; ++v) {
        EXPECT_GT(red[size_t(v)], 0) << v;
        EXPECT_GT(green[size_t(v)], 0) << v;
    }

    const GroundImage macro = makeMacroNoise(256);
    std::array<int, 256> alpha{};
    for (size_t i = 0; i < macro.pixels.size(); i += 4) {
        ++alpha[macro.pixels[i + 3]];
        ASSERT_EQ(macro.pixels[i], macro.pixels[i + 1]);
        ASSERT_EQ(macro.pixels[i], macro.pixels[i + 2]);
    }
    // 256 x 256 pixels shared among 256 values make 256 each. Alpha must therefore be spread
    // perfectly evenly, a stricter demand than the cloud's; a threshold of 64 on it would select
    // exactly a quarter of the pixels.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(alpha[size_t(v)], 256) << v;

    // Wave normals point up: blue is the largest share of a unit normal.
    const GroundImage wave = makeWaveTexture(64);
    ASSERT_EQ(wave.size, 64);
    for (size_t i = 0; i < wave.pixels.size(); i += 4) ASSERT_GT(wave.pixels[i + 2], 0);
}

}  // namespace
}  // namespace bkn
