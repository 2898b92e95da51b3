/*
 * Checks the map preview picture as plain bytes in memory, with no window or graphics context.
 * Most tests build a small MapDef, pass it with a set of colours to makeMapPreviewPicture() and
 * read single pixels back through pixelAt(). Expected colours go through previewColourToBytes(),
 * the conversion under test, so one test pins that conversion to fixed numbers and the others can
 * lean on it. The rest covers picture size, road stamp widths, height lists that do not fit the
 * map, and the size labels.
 */
#include "game/map_preview.h"

#include "defs/map_def.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr glm::vec3 kGround{0.40f, 0.50f, 0.30f};

// Sets the ground alone; rock and crops keep their defaults.
MapPreviewColours plainGround() {
    MapPreviewColours colours;
    colours.ground = kGround;
    return colours;
}

// The cell counts must be set before the heights, because the grid size comes from them. A depth
// of 0 means square: 32 by 0 cells gives 33 * 33 heights.
MapDef flatMap(int32_t widthCells, int32_t depthCells, float height) {
    MapDef map;
    map.widthCells = widthCells;
    map.depthCells = depthCells;
    map.heights.assign(size_t(map.gridColumns()) * size_t(map.gridRows()), height);
    return map;
}

// Rows lie one after another at four bytes a pixel: in a picture 384 wide, (100, 100) starts at
// (100 * 384 + 100) * 4 = 154000. Nothing checks the range, so callers must stay inside the
// picture.
std::array<uint8_t, 4> pixelAt(const MapPreviewPicture& picture, int32_t x, int32_t y) {
    const size_t i = (size_t(y) * size_t(picture.width) + size_t(x)) * 4;
    return {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2], picture.rgba[i + 3]};
}

std::array<uint8_t, 4> bytesOf(const glm::vec3& colour) {
    std::array<uint8_t, 4> bytes{};
    previewColourToBytes(colour, bytes.data());
    return bytes;
}

// The light factor of flat ground.
float flatLight() { return glm::normalize(glm::vec3(-1.0f, 1.4f, -1.0f)).y * 0.7f + 0.45f; }

// One step of difference per channel is allowed, for float rounding on the way to bytes. Alpha is
// compared as well.
void expectNear(const std::array<uint8_t, 4>& got, const std::array<uint8_t, 4>& want, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(int(got[size_t(i)]) - int(want[size_t(i)])), 1) << what << " channel " << i;
}

// The longer side gets 384 pixels and the other keeps the proportion: 384 * 2048 / 4000 = 196.6,
// so 197. For 8000 by 8 m the result would be 0.384, which rounds to nothing, hence the minimum of
// one.
TEST(MapPreview, LongerSideIs384) {
    struct Case {
        float   width, depth;
        int32_t w, h;
    };
    const Case cases[] = {
        {4000.0f, 2048.0f, 384, 197},  // 196.6 rounded
        {1024.0f, 1024.0f, 384, 384},
        {2048.0f, 4000.0f, 197, 384},
        {8000.0f, 8.0f, 384, 1},       // never below one pixel
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        mapPreviewSize(c.width, c.depth, w, h);
        EXPECT_EQ(w, c.w) << c.width << " x " << c.depth;
        EXPECT_EQ(h, c.h) << c.width << " x " << c.depth;
    }
    // Cells are 2 m wide, so this is the 4000 by 2048 m of the first case, now through the whole
    // picture. The map has no heights, and the size must come out right all the same.
    MapDef map;
    map.widthCells = 2000;
    map.depthCells = 1024;
    const MapPreviewPicture picture = makeMapPreviewPicture(map, {});
    EXPECT_EQ(picture.width, 384);
    EXPECT_EQ(picture.height, 197);
    EXPECT_EQ(picture.rgba.size(), size_t(384) * 197 * 4);
}

TEST(MapPreview, BytesMixLumaBackWithAWarmTint) {
    // Written as literal bytes because the other tests build their expectations with this same
    // conversion and would not notice a change in it. White does not come out as plain 255 in red.
    EXPECT_EQ(bytesOf({1.0f, 1.0f, 1.0f}), (std::array<uint8_t, 4>{245, 255, 255, 255}));
    EXPECT_EQ(bytesOf({0.0f, 0.0f, 0.0f}), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

TEST(MapPreview, SquareDepthZeroEqualsDepthOfTheWidth) {
    MapDef a = flatMap(32, 0, 0.0f);
    for (int32_t row = 0; row <= 32; ++row)
        for (int32_t col = 0; col <= 32; ++col) {
            const size_t v = size_t(row) * 33 + size_t(col);
            // Gives whole heights from -3 to 7 m, so the map has both water, below -1.2, and
            // uneven land.
            a.heights[v] = float((col * 7 + row * 13) % 11) - 3.0f;
        }
    a.paint1.assign(a.heights.size(), 0x40A01060u);
    a.paint2.assign(a.heights.size(), 0x0030C020u);
    // Copied once heights and paint are filled in, so the depth is the only difference between the
    // two maps.
    MapDef b = a;
    b.depthCells = 32;
    const MapPreviewColours colours{.ground = kGround, .rock = {0.5f, 0.5f, 0.5f}, .crops = {}};
    const MapPreviewPicture pa = makeMapPreviewPicture(a, colours);
    EXPECT_EQ(pa.rgba, makeMapPreviewPicture(b, colours).rgba);
    EXPECT_NE(pixelAt(pa, 10, 10), pixelAt(pa, 200, 300));  // the relief shows
}

TEST(MapPreview, SeaLevelAndWaterDepths) {
    const glm::vec3 shallow{0.25f, 0.40f, 0.45f}, deep{0.07f, 0.14f, 0.22f};
    struct Case {
        const char*            name;
        float                  height;
        std::array<uint8_t, 4> bytes;
    };
    // Water blends from shallow to deep over the 5 m below -1.2: at -3.7 it is 2.5 m down, so half
    // of each. Only land takes the light factor, about 0.94 on flat ground; the water colours are
    // expected unlit. nextafter gives the closest float below sea level, which pins the side that
    // the boundary itself belongs to.
    const Case cases[] = {
        {"at sea level: land", -1.2f, bytesOf(kGround * flatLight())},
        {"just below: lightest water", std::nextafter(-1.2f, -10.0f), bytesOf(shallow)},
        {"halfway", -3.7f, bytesOf(shallow * 0.5f + deep * 0.5f)},
        {"5 m below: darkest", -6.2f, bytesOf(deep)},
        {"deeper still", -40.0f, bytesOf(deep)},
    };
    for (const Case& c : cases) {
        // Two vertices a pixel: pixel centres fall on vertices, so no blend moves the height.
        const MapPreviewPicture picture = makeMapPreviewPicture(flatMap(768, 0, c.height), plainGround());
        expectNear(pixelAt(picture, 100, 100), c.bytes, c.name);
    }
}

TEST(MapPreview, FieldsTakeTheCropColours) {
    struct Case {
        const char*            name;
        std::vector<glm::vec3> crops;
        glm::vec3              shown;
    };
    const Case cases[] = {
        {"no crop definitions", {}, {0.66f, 0.62f, 0.40f}},
        {"one crop", {{1.0f, 0.0f, 0.0f}}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        MapDef map = flatMap(16, 0, 0.0f);
        map.paint2.assign(map.heights.size(), 0x000000FFu);  // Fields, full
        // Black ground adds nothing to the blend, so only the crop term is left: a red of 1
        // becomes 0.92 * 0.85 * 0.94, about 0.74, before the conversion to bytes.
        const MapPreviewColours colours{.ground = glm::vec3(0.0f), .crops = c.crops};
        const MapPreviewPicture picture = makeMapPreviewPicture(map, colours);
        expectNear(pixelAt(picture, 50, 60), bytesOf(0.92f * c.shown * 0.85f * flatLight()), c.name);
    }
}

TEST(MapPreview, RoadStampsByKindAndScale) {
    // The second argument is metres per pixel: 512 / 384 is about 1.33, and 4000 / 384 about 10.4.
    // Radius 0 still stamps the centre pixel.
    EXPECT_EQ(roadStampRadius(int32_t(RoadKind::Dual), 512.0f / 384.0f), 3);
    EXPECT_EQ(roadStampRadius(int32_t(RoadKind::Country), 4000.0f / 384.0f), 0);
    EXPECT_EQ(roadStampRadius(42, 512.0f / 384.0f), 1);  // an unknown kind is 6 m wide

    struct Case {
        const char* name;
        int32_t     widthCells;
        RoadKind    kind;
        float       z;                  // metres
        int32_t     firstRow, lastRow;  // the stamped rows
    };
    // The centre row drops its fraction: 257 m / 1.333 = 192.75 gives row 192, and radius 3 then
    // covers 189 to 195.
    const Case cases[] = {
        {"Dual on 512 m", 256, RoadKind::Dual, 257.0f, 189, 195},      // row 192.75, radius 3
        {"Country on 4000 m", 2000, RoadKind::Country, 2005.0f, 192, 192},  // row 192.5, single pixels
    };
    for (const Case& c : cases) {
        MapDef map;  // no heights: the plain ground colour
        map.widthCells = c.widthCells;
        const float side = float(c.widthCells) * 2.0f;
        RoadPath road;
        road.kind = c.kind;
        // The road crosses the whole width, so the column read below is sure to meet it.
        road.points = {{0.0f, c.z}, {side, c.z}};
        map.roadPaths.push_back(road);
        const MapPreviewPicture picture = makeMapPreviewPicture(map, plainGround());
        const std::array<uint8_t, 4> plain = bytesOf(kGround);
        // Two rows beyond each edge are read too, so a stamp that is too wide fails as surely as
        // one that is too narrow.
        for (int32_t row = c.firstRow - 2; row <= c.lastRow + 2; ++row) {
            const bool stamped = row >= c.firstRow && row <= c.lastRow;
            EXPECT_EQ(pixelAt(picture, 100, row) != plain, stamped) << c.name << " row " << row;
        }
    }
}

// The map's own grid would need 65 * 33 = 2145 heights, but the lists hold 289 and 287. Each is
// read as the largest square that fits and stretched over the map, so the top of the picture shows
// land and the bottom row deep water.
TEST(MapPreview, HeightListOfTheWrongLengthIsReadAsASquare) {
    // 17 x 17 heights on a 128 x 64 m map: land in the first eight rows, deep water below.
    std::vector<float> square(17 * 17, 5.0f);
    for (size_t i = 8 * 17; i < square.size(); ++i) square[i] = -10.0f;
    // Read 16 to a row, the 136 land heights fill eight and a half rows, so the last row is still
    // deep water.
    std::vector<float> short287(square.begin(), square.end() - 2);  // 16 x 16 fit; 17 x 17 would overrun
    const std::array<uint8_t, 4> deep = bytesOf({0.07f, 0.14f, 0.22f});
    for (const std::vector<float>& heights : {square, short287}) {
        MapDef map;
        map.widthCells = 64;
        map.depthCells = 32;
        map.heights = heights;
        const MapPreviewPicture picture = makeMapPreviewPicture(map, plainGround());
        // Fatal, because the reads below rely on row 191 existing and pixelAt() does not check.
        ASSERT_EQ(picture.width, 384);
        ASSERT_EQ(picture.height, 192);
        EXPECT_NE(pixelAt(picture, 10, 0), deep) << heights.size();
        for (int32_t x = 0; x < picture.width; x += 50) EXPECT_EQ(pixelAt(picture, x, 191), deep) << heights.size();
        // Paint of the map's own grid length no longer matches the list: ignored.
        map.paint1.assign(65 * 33, 0xFFFFFFFFu);
        EXPECT_EQ(makeMapPreviewPicture(map, plainGround()).rgba, picture.rgba) << heights.size();
    }
}

TEST(MapPreview, SizeLabels) {
    struct Case {
        int32_t     widthCells, depthCells;
        std::string panel, map;
    };
    // The two labels round differently: 2048 cells are 4096 m, "4 KM" on the panel but "4.1 km" in
    // the map text. Square maps show one number and drop a trailing ".0", while unequal sides in
    // kilometres keep one decimal in both.
    const Case cases[] = {
        {384, 0, "768 M", "768 m"},
        {512, 0, "1 KM", "1 km"},
        {2048, 2048, "4 KM", "4.1 km"},
        {384, 256, "768 X 512 M", "768 x 512 m"},
        {1024, 512, "2.0 X 1.0 KM", "2.0 x 1.0 km"},
        {2000, 1024, "4.0 X 2.0 KM", "4.0 x 2.0 km"},
    };
    for (const Case& c : cases) {
        MapDef map;
        map.widthCells = c.widthCells;
        map.depthCells = c.depthCells;
        // previewSizeLabel() gets metres, so a depth of 0 is turned into the width here;
        // mapSizeText() takes the map and has to do that itself.
        const float depth = float(c.depthCells > 0 ? c.depthCells : c.widthCells) * 2.0f;
        EXPECT_EQ(previewSizeLabel(float(c.widthCells) * 2.0f, depth), c.panel);
        EXPECT_EQ(mapSizeText(map), c.map);
    }
}

}  // namespace
}  // namespace bkn
