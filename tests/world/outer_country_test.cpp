// The outskirts file: which section counts, when the file is switched off,
// its pictures (size, bounds, names that leave the folder), its numbers and
// its road lines.

#include "world/outer_ring.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/log_lines.h"
#include "map/height_picture.h"
#include "test_support.h"

namespace bkn {
namespace {

// A folder with the pictures the cases name: heightmaps of 2 x 3, 1 x 4,
// 8192 x 2 and 8193 x 2 texels, paint of 2 x 3 and 3 x 3.
class OuterCountryFile : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the pictures are written afresh every time and
    // a test may add or overwrite files without touching another. A failed write here is a fatal
    // failure, after which gtest skips the test body, so no case runs against a half-filled
    // folder.
    void SetUp() override {
        // The tests lean on these values by index: texel 0 is the lowest value, texel 1 the
        // highest and texel 2 just above the middle.
        ASSERT_TRUE(writeGrey16Png(at("h2x3.png"), 2, 3, {0, 65535, 32768, 0, 65535, 65535}));
        ASSERT_TRUE(writeGrey16Png(at("h1x4.png"), 1, 4, {1, 2, 3, 4}));
        // 8192 texels is the widest heightmap the reader takes and 8193 the first it refuses, so
        // this pair pins the limit from both sides.
        ASSERT_TRUE(writeGrey16Png(at("edge.png"), 8192, 2, std::vector<uint16_t>(8192 * 2, 100)));
        ASSERT_TRUE(writeGrey16Png(at("wide.png"), 8193, 2, std::vector<uint16_t>(8193 * 2, 100)));
        writePaint("p2x3.png", 2, 3);
        writePaint("p3x3.png", 3, 3);
        // Puts a real folder sub beside the pictures, so that sub/../h2x3.png leads to an existing
        // file and its refusal can only come from the name.
        dir.write("sub/keep.txt", "");
    }

    std::string at(const std::string& name) const { return dir.str() + "/" + name; }

    // The ASSERT returns from this helper alone, so SetUp carries on after a failure here; gtest
    // still sees the fatal failure and skips the test body.
    void writePaint(const std::string& name, int width, int height) const {
        std::vector<uint32_t> rgba(size_t(width) * size_t(height));
        // Each texel differs from the one before by one, which lets a test tell their order: texel
        // 5 is 0x11223344 + 5 = 0x11223349.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = 0x11223344u + uint32_t(i);
        ASSERT_NE(stbi_write_png(at(name).c_str(), width, height, 4, rgba.data(), width * 4), 0);
    }

    // The file's text written as outer.ini (or the given name) and read for a 100 x 60 m map.
    OuterCountry read(const std::string& text, const std::string& name = "outer.ini") const {
        // Every call with the same name replaces the file of the call before, so the cases of a
        // loop share one outer.ini and must be read one after the other. The map is deliberately
        // not square, which shows up any swap of the two axes in the texel sizes.
        return readOuterCountry(dir.write(name, text), {100.0f, 60.0f});
    }

    test::TempDir dir;
};

// Separates three outcomes: a file that is used, one that is switched off without a word, and one
// whose heightmap is refused and logged once.
TEST_F(OuterCountryFile, WhenTheFileIsUsed) {
    struct Case {
        const char* name;
        const char* text;
        bool        loaded;
        float       extent;
        bool        logged;  // "Outskirts: can't read ..."
    };
    // The two cases with a repeated section give the sections opposite Extents, 0 then 70 and 50
    // then 0, so the result shows which one counted. The latter also spells the name [OUTER], so
    // section names must match whatever their case.
    const Case cases[] = {
        {"a plain file", "[Outer]\nExtent = 50\nHeightmap = h2x3.png\n", true, 50.0f, false},
        {"two sections use the second", "[Outer]\nExtent = 0\nHeightmap = h2x3.png\n[Outer]\nExtent = 70\n"
                                        "Heightmap = h2x3.png\n", true, 70.0f, false},
        {"the second section switches it off", "[Outer]\nExtent = 50\nHeightmap = h2x3.png\n[OUTER]\nExtent = 0\n"
                                               "Heightmap = h2x3.png\n", false, 0.0f, false},
        {"other sections are not read", "[Outer]\nExtent = 50\nHeightmap = h2x3.png\n[Other]\nExtent = 0\n", true,
         50.0f, false},
        {"no [Outer] section", "[Other]\nExtent = 50\nHeightmap = h2x3.png\n", false, 0.0f, false},
        {"Extent 0 with a heightmap", "[Outer]\nExtent = 0\nHeightmap = h2x3.png\n", false, 0.0f, false},
        {"a negative Extent", "[Outer]\nExtent = -5\nHeightmap = h2x3.png\n", false, 0.0f, false},
        {"no Heightmap key", "[Outer]\nExtent = 50\nPaint = p2x3.png\n", false, 0.0f, false},
        {"a heightmap of 1 x 4 texels", "[Outer]\nExtent = 50\nHeightmap = h1x4.png\n", false, 0.0f, true},
        {"a missing heightmap", "[Outer]\nExtent = 50\nHeightmap = gone.png\n", false, 0.0f, true},
        {"a heightmap of 8192 texels", "[Outer]\nExtent = 50\nHeightmap = edge.png\n", true, 50.0f, false},
        {"a heightmap of 8193 texels", "[Outer]\nExtent = 50\nHeightmap = wide.png\n", false, 0.0f, true},
        {"an absolute name", "[Outer]\nExtent = 50\nHeightmap = /tmp/h2x3.png\n", false, 0.0f, true},
        {"a name with a drive", "[Outer]\nExtent = 50\nHeightmap = C:h2x3.png\n", false, 0.0f, true},
        {"a climbing name", "[Outer]\nExtent = 50\nHeightmap = sub/../h2x3.png\n", false, 0.0f, true},
        {"a climbing name with backslashes", "[Outer]\nExtent = 50\nHeightmap = sub\\..\\h2x3.png\n", false, 0.0f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the read so that it catches the read's lines, and made anew for each case so
        // that counts don't carry over.
        test::LogLines     log("Outskirts:");
        const OuterCountry country = read(c.text);
        EXPECT_EQ(country.loaded, c.loaded);
        EXPECT_EQ(country.extent, c.extent);
        // A file that isn't used must leave the result as it was by default, with no heights and a
        // texel size of 1 rather than 0.
        if (!c.loaded) {
            EXPECT_TRUE(country.heights.empty());
            EXPECT_EQ(country.width, 0);
            EXPECT_EQ(country.texelX, 1.0f);
        }
        EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u);
        // rfind with position 0 looks only at the start of the line, so this is a test for the
        // prefix. The size check keeps lines[0] from being read when the expectation above has
        // failed.
        if (c.logged && !log.lines.empty()) { EXPECT_EQ(log.lines[0].rfind("Outskirts: can't read ", 0), 0u); }
    }
}

// A name that climbs out of the folder stays refused even where the file it
// names exists: the file beside outer.ini is read, the one above is not.
TEST_F(OuterCountryFile, NamesStayInTheFilesFolder) {
    dir.write("sub/outer.ini", "");
    ASSERT_TRUE(writeGrey16Png(at("sub/h2x3.png"), 2, 3, {0, 0, 0, 0, 0, 0}));
    test::LogLines log("Outskirts:");
    EXPECT_TRUE(readOuterCountry(dir.write("sub/outer.ini", "[Outer]\nExtent = 9\nHeightmap = h2x3.png\n"),
                                 {100.0f, 60.0f}).loaded);
    const OuterCountry climbed =
        readOuterCountry(dir.write("sub/outer.ini", "[Outer]\nExtent = 9\nHeightmap = ../h2x3.png\n"), {100.0f, 60.0f});
    EXPECT_FALSE(climbed.loaded);
    // Counts over both reads: the accepted one must have logged nothing for the total to be one.
    ASSERT_EQ(log.lines.size(), 1u);
    // The logged path is the folder joined with the name as written; the climbing part is not
    // resolved.
    EXPECT_EQ(log.lines[0], "Outskirts: can't read " + at("sub") + "/../h2x3.png");
}

// Texel sizes span the map and both margins; texel values map onto HeightMin..HeightMax.
TEST_F(OuterCountryFile, HeightsAndTexelSizes) {
    const OuterCountry country =
        read("[Outer]\nExtent = 50\nHeightMin = -10\nHeightMax = 30\nHeightmap = h2x3.png\n");
    ASSERT_TRUE(country.loaded);
    EXPECT_EQ(country.width, 2);
    EXPECT_EQ(country.height, 3);
    // The margin of 50 lies on both sides and the outer texels sit on the edges, so the span is
    // divided by one less than the texel count: 200 / 1 = 200 along x and 160 / 2 = 80 along z.
    EXPECT_FLOAT_EQ(country.texelX, (100.0f + 100.0f) / 1.0f);
    EXPECT_FLOAT_EQ(country.texelZ, (60.0f + 100.0f) / 2.0f);
    ASSERT_EQ(country.heights.size(), 6u);
    EXPECT_FLOAT_EQ(country.heights[0], -10.0f);
    EXPECT_FLOAT_EQ(country.heights[1], 30.0f);
    // 32768 / 65535 is slightly over a half, which gives about 10.0003 and needs the tolerance.
    EXPECT_NEAR(country.heights[2], 10.0f, 0.001f);
    EXPECT_TRUE(country.paint.empty());
    EXPECT_TRUE(country.roads.empty());
}

// Numbers are decimal text from the start of the value; anything that is not
// a finite number reads as 0 (so an Extent of nan switches the file off).
TEST_F(OuterCountryFile, NumbersNotFiniteReadAsZero) {
    struct Case {
        const char* extent;
        const char* heightMax;
        bool        loaded;
        float       top;  // the height of a 65535 texel
    };
    const Case cases[] = {
        {"50", "30m", true, 30.0f},
        {"+50", "+12.5 metres", true, 12.5f},
        {"50", "1e1", true, 10.0f},
        {"50", "0x10", true, 0.0f},  // decimal: "0", then text
        {"50", "inf", true, 0.0f},
        {"50", "1e999", true, 0.0f},
        {"50", "nan", true, 0.0f},
        {"50", "-nan", true, 0.0f},
        {"50", "high", true, 0.0f},
        {"nan", "30", false, 0.0f},
        {"inf", "30", false, 0.0f},
        {"1e999", "30", false, 0.0f},
        {"-inf", "30", false, 0.0f},
        {"far", "30", false, 0.0f},
        {"--5", "30", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extent) + " / " + c.heightMax);
        const OuterCountry country = read(std::string("[Outer]\nExtent = ") + c.extent + "\nHeightMax = " + c.heightMax +
                                          "\nHeightmap = h2x3.png\n");
        EXPECT_EQ(country.loaded, c.loaded);
        // Texel 1 holds 65535 and so takes HeightMax itself, which makes it a direct reading of
        // the parsed number.
        if (c.loaded && country.heights.size() == 6u) { EXPECT_FLOAT_EQ(country.heights[1], c.top); }
    }
}

TEST_F(OuterCountryFile, PaintOnlyOfTheHeightmapsSize) {
    struct Case {
        const char* paint;
        size_t      texels;
    };
    const Case cases[] = {
        {"p2x3.png", 6u},
        {"p3x3.png", 0u},      // another size
        {"gone.png", 0u},      // missing
        {"h1x4.png", 0u},      // another size, and grey
        {"../p2x3.png", 0u},   // climbing
        {"/p2x3.png", 0u},     // absolute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paint);
        // Paint is optional: a picture that can't be used is dropped in silence and the heights
        // stay, whereas a bad heightmap refuses the whole file with a log line.
        test::LogLines     log("Outskirts:");
        const OuterCountry country =
            read(std::string("[Outer]\nExtent = 50\nHeightmap = h2x3.png\nPaint = ") + c.paint + "\n");
        EXPECT_TRUE(country.loaded) << "the heights are used whatever the paint";
        EXPECT_EQ(country.heights.size(), 6u);
        EXPECT_EQ(country.paint.size(), c.texels);
        EXPECT_TRUE(log.lines.empty()) << "a dropped paint picture is not logged";
    }
    const OuterCountry country = read("[Outer]\nExtent = 50\nHeightmap = h2x3.png\nPaint = p2x3.png\n");
    ASSERT_EQ(country.paint.size(), 6u);
    EXPECT_EQ(country.paint[0], 0x11223344u);
    EXPECT_EQ(country.paint[5], 0x11223349u);
}

TEST_F(OuterCountryFile, RoadLines) {
    struct Case {
        const char*            value;
        bool                   kept;
        float                  width;
        std::vector<glm::vec2> points;
    };
    // A road is a width followed by x z pairs, so a valid line has an odd number of words and at
    // least five, enough for two points. Widths from 0 to 100 are kept, both ends included. The
    // range is checked after a number that is not finite has become 0, which is why 1e999 is kept
    // as width 0 while 100.5 is dropped. Coordinates have no such limit.
    const Case cases[] = {
        {"8 0 0 100 0", true, 8.0f, {{0.0f, 0.0f}, {100.0f, 0.0f}}},
        {"8 0 0 100", false, 0.0f, {}},        // an even word count
        {"8 0 0", false, 0.0f, {}},            // fewer than five words
        {"3.5 1 2 3 4 5 6", true, 3.5f, {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}}},
        {"0 1 2 3 4", true, 0.0f, {{1.0f, 2.0f}, {3.0f, 4.0f}}},
        {"100 1 2 3 4", true, 100.0f, {{1.0f, 2.0f}, {3.0f, 4.0f}}},
        {"100.5 1 2 3 4", false, 0.0f, {}},    // wider than any road
        {"-1 1 2 3 4", false, 0.0f, {}},
        {"1e999 1 2 3 4", true, 0.0f, {{1.0f, 2.0f}, {3.0f, 4.0f}}},  // not finite: 0
        {"6 nan 2 3 inf", true, 6.0f, {{0.0f, 2.0f}, {3.0f, 0.0f}}},
        {"6 -1e30 0 1e30 5", true, 6.0f, {{-1e30f, 0.0f}, {1e30f, 5.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const OuterCountry country =
            read(std::string("[Outer]\nExtent = 50\nHeightmap = h2x3.png\nRoad = ") + c.value + "\n");
        ASSERT_TRUE(country.loaded);
        // A bad road line drops only that road, and the country stays loaded. Being an ASSERT,
        // this also guards the reads of roads[0] below.
        ASSERT_EQ(country.roads.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        EXPECT_EQ(country.roads[0].width, c.width);
        EXPECT_EQ(country.roads[0].points, c.points);
    }
    // Every Road line of the section, in order.
    const OuterCountry two = read("[Outer]\nExtent = 50\nHeightmap = h2x3.png\nRoad = 4 0 0 1 1\nRoad = 5 2 2 3 3\n");
    // Repeated Road keys add up, unlike repeated [Outer] sections, where the later one replaces
    // the earlier.
    ASSERT_EQ(two.roads.size(), 2u);
    EXPECT_EQ(two.roads[0].width, 4.0f);
    EXPECT_EQ(two.roads[1].width, 5.0f);
}

TEST_F(OuterCountryFile, NoFileOrAnUnreadableOne) {
    test::LogLines log("Outskirts:");
    EXPECT_FALSE(readOuterCountry("", {100.0f, 60.0f}).loaded);
    // Checked between the two reads because both share one collector: an empty path means no file
    // and is silent, while a named file that can't be opened is logged.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(readOuterCountry(at("missing.ini"), {100.0f, 60.0f}).loaded);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("missing.ini"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace bkn
