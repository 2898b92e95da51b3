/*
 * Tests the terrain brush by its effect on a small flat world. A test builds a BrushWorld, sets up
 * the brush in the editor state, applies it through dab() or brushAlongLine, then reads back
 * heights, paint, timers or the record of the stroke. Many expected values are a rate times the
 * seconds of the dab: 6 m a second for RaiseLower, 600 steps a second for soft paint. With
 * vertices 2 m apart, (16, 16) lies under the usual brush centre (32, 32), and a radius of 12 m
 * ends at column 22.
 */
#include "game/game.h"

#include "data/rules.h"
#include "sim/match_world.h"
#include "world/world_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A blank 64 m world, flat at 0, no water, decks or paint; the brush at (32, 32).
struct BrushWorld {
    Rules rules;  // outlives the world the Game holds
    Game  game;

    // 32 cells of 2 m make the 64 m, with 33 x 33 vertices. The built ground is then wiped:
    // heights keep one entry per vertex, while the top surface, deck, water and paint layers are
    // left empty, which the brush has to cope with.
    explicit BrushWorld(const int32_t cells = 32) {
        rules.game.FordDepth = 1.0f;
        game.world = std::make_unique<MatchWorld>(rules);
        buildMatchWorld(*game.world, 1u, true, cells, nullptr);
        Terrain& t = terrain();
        t.heights.assign(size_t(t.vertexCount()), 0.0f);
        t.surfaceHeights.clear();
        t.deckMask.clear();
        t.waterLevels.clear();
        for (std::vector<uint32_t>& layer : t.paintLayers) layer.clear();
        game.editor.active = true;
    }
    Terrain&     terrain() { return game.world->terrain; }
    EditorState& state() { return game.editor; }
    float&       height(int32_t col, int32_t row) { return terrain().heights[size_t(terrain().vertexIndex(col, row))]; }
    uint8_t      paint(int32_t col, int32_t row, int32_t channel) { return terrain().paintAt(col, row, channel); }
    void         fillPaint(int32_t channel, uint8_t value) {
        for (int32_t row = 0; row <= terrain().depth; ++row)
            for (int32_t col = 0; col <= terrain().width; ++col) terrain().setPaint(col, row, channel, value);
    }
    void dab(EditorTool tool, glm::vec2 at, float seconds, bool invert = false) {
        state().tool = tool;
        game.applyTerrainBrush(at, seconds, invert);
    }
};

// Distance of vertex (col, row) from (32, 32) on a 2 m grid.
float distanceFromCentre(int32_t col, int32_t row) { return std::hypot(float(col) * 2.0f - 32.0f, float(row) * 2.0f - 32.0f); }

TEST(TerrainBrush, RaiseLiftsByItsFalloff) {
    struct Case {
        const char* name;
        bool        hardEdge;
        bool        square;
        bool        invert;
        int32_t     col, row;  // vertex looked at
        float       expected;  // height after one second at strength 1, radius 12
    };
    // The soft brush is full out to 0.45 r = 5.4 m, then fades as a smoothstep to 0 at r. At 8 m,
    // t = (8 - 5.4) / 6.6 = 0.394, the falloff is 1 - t * t * (3 - 2 * t) = 0.6567, and 6 m times
    // that is 3.94 m. Vertex (22, 22) is 12 m out on both axes, about 17 m from the centre, so
    // only the square brush reaches it.
    const Case cases[] = {
        {"hard: the centre", true, false, false, 16, 16, 6.0f},
        {"hard: at r", true, false, false, 22, 16, 6.0f},
        {"hard: outside r", true, false, false, 23, 16, 0.0f},
        {"soft: within 0.45 r", false, false, false, 18, 16, 6.0f},
        {"soft: 8 m out, on the fade", false, false, false, 20, 16, 3.9402287f},
        {"soft: at r", false, false, false, 22, 16, 0.0f},
        {"round: the corner (x + r, z + r) is outside", true, false, false, 22, 22, 0.0f},
        {"square: the corner (x + r, z + r) is inside", true, true, false, 22, 22, 6.0f},
        {"invert lowers", true, false, true, 16, 16, -6.0f},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().hardEdge = c.hardEdge;
        w.state().squareBrush = c.square;
        w.dab(EditorTool::RaiseLower, {32.0f, 32.0f}, 1.0f, c.invert);
        EXPECT_NEAR(w.height(c.col, c.row), c.expected, 1e-4f) << c.name;
    }
    // The hard edge lifts every vertex within r, and only those.
    BrushWorld w;
    w.state().hardEdge = true;
    w.dab(EditorTool::RaiseLower, {32.0f, 32.0f}, 1.0f);
    for (int32_t row = 0; row <= 32; ++row)
        for (int32_t col = 0; col <= 32; ++col)
            EXPECT_FLOAT_EQ(w.height(col, row), distanceFromCentre(col, row) <= 12.0f ? 6.0f : 0.0f) << col << "," << row;
}

// The first dab reaches x 20 to 44 and z 18 to 42, the second x 28 to 52 and z 8 to 32; together
// that is 20 to 52 by 8 to 42. Smooth moves nothing on flat ground, so the boxes must follow the
// brush's reach and not the vertices changed.
TEST(TerrainBrush, RecordsThePointAndGrowsBothBoxes) {
    BrushWorld w;
    w.dab(EditorTool::Smooth, {32.0f, 30.0f}, 0.1f);
    w.dab(EditorTool::Smooth, {40.0f, 20.0f}, 0.1f);
    EXPECT_EQ(w.state().lastBrushed, glm::vec2(40.0f, 20.0f));
    for (const WorldRect& box : w.state().strokeBox) {
        EXPECT_FLOAT_EQ(box.minX, 20.0f);
        EXPECT_FLOAT_EQ(box.minZ, 8.0f);
        EXPECT_FLOAT_EQ(box.maxX, 52.0f);
        EXPECT_FLOAT_EQ(box.maxZ, 42.0f);
    }
}

TEST(TerrainBrush, OffTheMapChangesOnlyTheVerticesInside) {
    struct Case {
        const char* name;
        glm::vec2   at;
    };
    // The quarter disc holds 35 vertices, those with col * col + row * row <= 36. A coordinate of
    // 1e30 doesn't fit an int32_t, so it must be limited before it becomes a vertex index.
    const Case cases[] = {
        {"wholly off the map", {-100.0f, -100.0f}},
        {"far beyond any index", {1e30f, 1e30f}},
        {"at the corner: a quarter disc", {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().hardEdge = true;
        w.dab(EditorTool::RaiseLower, c.at, 1.0f);
        int32_t changed = 0, expected = 0;
        for (int32_t row = 0; row <= 32; ++row)
            for (int32_t col = 0; col <= 32; ++col) {
                changed += w.height(col, row) != 0.0f;
                expected += std::hypot(float(col) * 2.0f - c.at.x, float(row) * 2.0f - c.at.y) <= 12.0f;
            }
        EXPECT_EQ(changed, expected) << c.name;
        // Point and box are recorded even when the brush touched no vertex.
        EXPECT_EQ(w.state().lastBrushed, c.at) << c.name;
        EXPECT_FALSE(w.state().strokeBox[0].empty()) << c.name;
    }
}

TEST(TerrainBrush, ANonFinitePointBrushesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const glm::vec2 points[] = {{nan, 32.0f}, {32.0f, inf}, {-inf, -inf}};
    for (const glm::vec2 at : points) {
        BrushWorld w;
        w.state().hardEdge = true;
        w.dab(EditorTool::RaiseLower, at, 1.0f);
        EXPECT_FLOAT_EQ(w.height(16, 16), 0.0f);
        // One bad coordinate is enough to refuse the point; lastBrushed and the box then read as
        // if there had been no dab.
        EXPECT_EQ(w.state().lastBrushed, glm::vec2(-1.0f, -1.0f));
        EXPECT_TRUE(w.state().strokeBox[0].empty());
    }
}

// Each case shapes a few vertices, gives one hard dab of a second and checks the result. A second
// is long enough for these tools to arrive at their target, so the numbers checked are the targets
// themselves.
TEST(TerrainBrush, GroundToolsShapeAsTheirRulesSay) {
    struct Case {
        const char*                       name;
        EditorTool                        tool;
        bool                              invert;
        std::function<void(BrushWorld&)>  setUp;
        std::function<void(BrushWorld&)>  check;
    };
    const Case cases[] = {
        {"Smooth reads the heights from before the dab", EditorTool::Smooth, false,
         [](BrushWorld& w) { w.height(16, 16) = 6.0f; },
         [](BrushWorld& w) {
             // The vertex counts twice and its four neighbours once each. Read in place, two
             // neighbours would already hold 1 by now and the centre would get (1 + 1 + 0 + 0 +
             // 12) / 6 = 2.33.
             EXPECT_FLOAT_EQ(w.height(16, 16), 2.0f);  // (0 + 0 + 0 + 0 + 2 * 6) / 6
             EXPECT_FLOAT_EQ(w.height(17, 16), 1.0f);  // (6 + 0 + 0 + 0 + 0) / 6
             EXPECT_FLOAT_EQ(w.height(16, 15), 1.0f);
         }},
        {"Flatten levels to the height first clicked", EditorTool::Flatten, false,
         [](BrushWorld& w) {
             // Set by hand, since no click picks the height here. One vertex starts below it and
             // one above, so both directions are tried.
             w.state().flattenHeight = 3.5f;
             w.height(16, 16) = -2.0f;
             w.height(20, 16) = 9.0f;
         },
         [](BrushWorld& w) {
             EXPECT_FLOAT_EQ(w.height(16, 16), 3.5f);
             EXPECT_FLOAT_EQ(w.height(20, 16), 3.5f);
             EXPECT_FLOAT_EQ(w.height(24, 16), 0.0f);
         }},
        {"Water digs, never raising and never below -3.7 m", EditorTool::Water, false,
         [](BrushWorld& w) {
             w.height(16, 16) = 5.0f;
             w.height(17, 16) = -6.0f;
         },
         [](BrushWorld& w) {
             EXPECT_FLOAT_EQ(w.height(16, 16), -3.7f);
             EXPECT_FLOAT_EQ(w.height(17, 16), -6.0f);
             // Vertex (17, 16) is left out because it started below the floor and stays there.
             for (int32_t row = 0; row <= 32; ++row)
                 for (int32_t col = 0; col <= 32; ++col)
                     if (!(col == 17 && row == 16)) {
                         EXPECT_GE(w.height(col, row), -3.7f - 1e-5f);
                     }
         }},
        {"Water with Shift fills, never lowering and never above -0.4 m", EditorTool::Water, true,
         [](BrushWorld& w) {
             w.height(16, 16) = -6.0f;
             w.height(17, 16) = 2.0f;
         },
         [](BrushWorld& w) {
             EXPECT_FLOAT_EQ(w.height(16, 16), -0.4f);
             EXPECT_FLOAT_EQ(w.height(17, 16), 2.0f);
             EXPECT_FLOAT_EQ(w.height(18, 16), 0.0f);
         }},
        {"Shore leaves ground more than 6 m from the water alone", EditorTool::Shore, false,
         [](BrushWorld& w) {
             w.height(16, 16) = 4.7f;   // 5.9 m above the sea: shaped
             w.height(17, 16) = 5.0f;   // 6.2 m above: left
             w.height(16, 17) = -7.5f;  // 6.3 m below: left
         },
         [](BrushWorld& w) {
             // The sea stands at -1.2 m. Shore keeps 0.35 of the height over it: 0.35 * 5.9 =
             // 2.065, so the ground ends at 0.865 m.
             EXPECT_NEAR(w.height(16, 16), -1.2f + 0.35f * 5.9f, 1e-5f);
             EXPECT_FLOAT_EQ(w.height(17, 16), 5.0f);
             EXPECT_FLOAT_EQ(w.height(16, 17), -7.5f);
         }},
        {"Shore with Shift makes a steep bank", EditorTool::Shore, true,
         [](BrushWorld& w) {
             w.height(16, 16) = 0.8f;  // 2 m above the sea: 3.6 m
             w.height(17, 16) = 4.7f;  // 5.9 m above: held to 6 m
         },
         [](BrushWorld& w) {
             EXPECT_NEAR(w.height(16, 16), -1.2f + 3.6f, 1e-5f);
             // The first vertex ended 1.8 times as far above the sea as before; at that factor 5.9
             // m would become 10.62 m, hence the limit of 6 m.
             EXPECT_NEAR(w.height(17, 16), -1.2f + 6.0f, 1e-5f);
         }},
        {"Roughen with Shift blends to the neighbours as they stand", EditorTool::Roughen, true,
         [](BrushWorld& w) { w.height(16, 16) = 8.0f; },
         [](BrushWorld& w) {
             // Row by row, column by column: (16, 15) and (15, 16) took a quarter of
             // the spike before the spike itself read them.
             EXPECT_FLOAT_EQ(w.height(16, 15), 2.0f);
             EXPECT_FLOAT_EQ(w.height(15, 16), 2.0f);
             // (2 + 2 + 0 + 0) / 4 = 1: the mean of the four neighbours, without its own 8 m.
             // Taken from the heights before the dab it would be 0.
             EXPECT_FLOAT_EQ(w.height(16, 16), 1.0f);
         }},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().hardEdge = true;
        c.setUp(w);
        w.dab(c.tool, {32.0f, 32.0f}, 1.0f, c.invert);
        // The check functions don't know their case, so the trace adds its name to a failure.
        SCOPED_TRACE(c.name);
        c.check(w);
    }
}

TEST(TerrainBrush, FordDepthIsHeldToTheRulesAndShiftKeepsTheBed) {
    struct Case {
        float   fordDepth;
        bool    invert;
        float   bed;   // ground at the centre after one hard dab over ground at -5 m
        uint8_t mark;  // ford marking there, from 200
    };
    // FordDepth 1: at most 0.95 m of water over the bed, at least 0.1 m.
    const Case cases[] = {
        {0.6f, false, -1.2f - 0.6f, 255},
        {2.0f, false, -1.2f - 0.95f, 255},
        {0.05f, false, -1.2f - 0.1f, 255},
        {0.6f, true, -5.0f, 200 - 60},
    };
    // The bed lies below the sea's -1.2 m by the held depth: 0.6 gives -1.8 m, while 2.0 is cut to
    // 0.95 and 0.05 raised to 0.1. The marking climbs from 200 and stops at 255, or with Shift
    // drops to 140 while the ground stays at -5 m.
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().hardEdge = true;
        w.state().fordDepth = c.fordDepth;
        w.height(16, 16) = -5.0f;
        w.fillPaint(10, 200);
        w.dab(EditorTool::Ford, {32.0f, 32.0f}, 0.1f, c.invert);  // a = 0.1: a step of 60, w = 0.4
        // The first dab goes only part of the way to the bed. Shift gets no second one: at 600
        // steps a second it would take the marking to 0 and hide the single step of 60.
        if (!c.invert) w.dab(EditorTool::Ford, {32.0f, 32.0f}, 1.0f);  // w = 4: onto the bed
        EXPECT_FLOAT_EQ(w.height(16, 16), c.bed) << c.fordDepth;
        EXPECT_EQ(w.paint(16, 16, 10), c.mark) << c.fordDepth;
    }
}

// The lumps depend on the place, not on chance or on the height already there, so a second dab
// adds the same offsets and doubles the first result.
TEST(TerrainBrush, RoughenDeepensTheSameLumpsAgain) {
    BrushWorld w;
    w.state().hardEdge = true;
    w.dab(EditorTool::Roughen, {32.0f, 32.0f}, 1.0f);
    std::vector<float> once = w.terrain().heights;
    w.dab(EditorTool::Roughen, {32.0f, 32.0f}, 1.0f);
    int32_t moved = 0;
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_NEAR(w.terrain().heights[i], 2.0f * once[i], 1e-5f) << i;
        moved += once[i] != 0.0f;
    }
    // All-zero heights would pass the doubling check as well, so this makes sure that ground
    // moved. The hard disc covers 113 vertices.
    EXPECT_GT(moved, 50);
}

TEST(TerrainBrush, NewHeightsReachTheTopSurfaceOnlyOffTheDecks) {
    BrushWorld w;
    Terrain& t = w.terrain();
    // A BrushWorld starts with both layers empty, so they are filled here with one entry per
    // vertex. At the deck vertex the ground beneath rises to 6 m and the top stays at 7 m; at the
    // open one the top follows the ground.
    t.surfaceHeights.assign(size_t(t.vertexCount()), 0.0f);
    t.deckMask.assign(size_t(t.vertexCount()), 0);
    const size_t deck = size_t(t.vertexIndex(16, 16)), open = size_t(t.vertexIndex(17, 16));
    t.surfaceHeights[deck] = 7.0f;
    t.deckMask[deck] = 1;
    w.state().hardEdge = true;
    w.dab(EditorTool::RaiseLower, {32.0f, 32.0f}, 1.0f);
    EXPECT_FLOAT_EQ(t.heights[deck], 6.0f);
    EXPECT_FLOAT_EQ(t.surfaceHeights[deck], 7.0f);
    EXPECT_FLOAT_EQ(t.heights[open], 6.0f);
    EXPECT_FLOAT_EQ(t.surfaceHeights[open], 6.0f);
}

TEST(TerrainBrush, PaintMovesOnlyItsOwnChannel) {
    struct Case {
        const char* name;
        EditorTool  tool;
        bool        hardEdge;
        bool        invert;
        float       density;
        float       seconds;
        int32_t     channel;
        uint8_t     before;
        uint8_t     after;  // at the centre
    };
    // In 0.1 s a soft dab moves paint by q = 600 * 0.1 = 60, and a density of 0.4 sets the goal at
    // 0.4 * 255 = 102. So 255 thins to 195, 150 stops at 102 instead of 90, and 0 fills to 60. The
    // hard edge reaches the goal at once, however short the dab. Shift heads for 0 whatever the
    // density: 90 - 60 = 30.
    const Case cases[] = {
        {"hard Rock fills in one dab", EditorTool::Rock, true, false, 1.0f, 0.01f, 6, 0, 255},
        {"soft Track adds 600 a second", EditorTool::Track, false, false, 1.0f, 0.1f, 0, 10, 70},
        {"Mud with Shift clears", EditorTool::Mud, false, true, 1.0f, 0.1f, 1, 100, 40},
        {"Concrete", EditorTool::Concrete, true, false, 1.0f, 0.01f, 8, 0, 255},
        {"Tarmac", EditorTool::Tarmac, true, false, 1.0f, 0.01f, 9, 0, 255},
        {"Woods at 40 % thins 255 by at most q", EditorTool::Woods, false, false, 0.4f, 0.1f, 2, 255, 195},
        {"Woods at 40 % stops at 102", EditorTool::Woods, false, false, 0.4f, 0.1f, 2, 150, 102},
        {"Woods at 40 % fills toward 102", EditorTool::Woods, false, false, 0.4f, 0.1f, 2, 0, 60},
        {"Thicket at 40 % never passes 102", EditorTool::Thicket, true, false, 0.4f, 0.1f, 5, 0, 102},
        {"Thicket with Shift clears below the density", EditorTool::Thicket, false, true, 0.4f, 0.1f, 5, 90, 30},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().hardEdge = c.hardEdge;
        w.state().paintDensity = c.density;
        // The other eleven channels get 50, neither empty nor full, so a leak would show in either
        // direction.
        for (int32_t k = 0; k < 12; ++k) w.fillPaint(k, k == c.channel ? c.before : 50);
        w.dab(c.tool, {32.0f, 32.0f}, c.seconds, c.invert);
        EXPECT_EQ(w.paint(16, 16, c.channel), c.after) << c.name;
        for (int32_t k = 0; k < 12; ++k)
            if (k != c.channel) {
                EXPECT_EQ(w.paint(16, 16, k), 50) << c.name << ", channel " << k;
            }
        EXPECT_FLOAT_EQ(w.height(16, 16), 0.0f) << c.name;
    }
}

TEST(TerrainBrush, WoodsNeverThinBelowTheDensity) {
    BrushWorld w;
    w.state().paintDensity = 0.4f;
    w.fillPaint(2, 255);
    // The third dab would make 135 - 60 = 75, below 0.4 * 255 = 102, so it is held there and the
    // fourth changes nothing.
    const uint8_t expected[] = {195, 135, 102, 102};
    for (const uint8_t value : expected) {
        w.dab(EditorTool::Woods, {32.0f, 32.0f}, 0.1f);
        EXPECT_EQ(w.paint(16, 16, 2), value);
    }
}

TEST(TerrainBrush, HardUnpaintClearsEveryChannelInOneDab) {
    BrushWorld w;
    w.state().hardEdge = true;
    for (int32_t k = 0; k < 12; ++k) w.fillPaint(k, 255);
    // At 600 a second, 0.01 s would take off only 6; reaching 0 is the hard edge's doing.
    w.dab(EditorTool::Unpaint, {32.0f, 32.0f}, 0.01f);
    for (int32_t k = 0; k < 12; ++k) {
        EXPECT_EQ(w.paint(16, 16, k), 0) << k;
        EXPECT_EQ(w.paint(28, 16, k), 255) << k;  // outside the brush
    }
}

TEST(TerrainBrush, UnpaintOnBarePaintMakesNoLayers) {
    BrushWorld w;
    w.state().hardEdge = true;
    w.dab(EditorTool::Unpaint, {32.0f, 32.0f}, 1.0f);
    // Clearing paint that isn't there must not fill in a layer just to hold zeros.
    for (const std::vector<uint32_t>& layer : w.terrain().paintLayers) EXPECT_TRUE(layer.empty());
}

TEST(TerrainBrush, LandUsePaintsItsCodeNearTheCentreAtFullValue) {
    struct Case {
        bool    invert;
        float   strength;
        int32_t col;
        uint8_t expected;
    };
    // r = 12: 0.85 r = 10.2 m; vertex 21 lies 10 m out, vertex 22 12 m.
    const Case cases[] = {
        {false, 0.1f, 16, 3}, {false, 0.1f, 21, 3}, {false, 5.0f, 22, 9}, {true, 1.0f, 16, 0}, {true, 1.0f, 22, 9},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().landUseKind = 0x103;  // the low byte is the code
        w.state().brushStrength = c.strength;
        // 9 differs from both the code 3 and the cleared 0. A value between 9 and 3 would be
        // another code, so the brush writes its code whole, even at strength 0.1 for 0.001 s, and
        // strength 5 doesn't carry it out to vertex 22.
        w.fillPaint(7, 9);
        w.dab(EditorTool::LandUse, {32.0f, 32.0f}, 0.001f, c.invert);
        EXPECT_EQ(w.paint(c.col, 16, 7), c.expected) << c.col << (c.invert ? " with Shift" : "");
    }
}

// Repeats the random steps of the shell holes, so a test can tell from the final state how many
// numbers were drawn. The sequence relies on unsigned arithmetic wrapping at 32 bits.
uint32_t lcgSteps(uint32_t state, int32_t steps) {
    for (int32_t i = 0; i < steps; ++i) state = state * 1664525u + 1013904223u;
    return state;
}

TEST(TerrainBrush, ShellHolesFollowTheRateAndTheClock) {
    struct Case {
        const char* name;
        float       rate;
        float       timer;
        float       seconds;
        bool        invert;
        int32_t     holes;
        float       timerAfter;
    };
    // The dab takes its seconds off the timer, and a hole falls while it is at or below 0, each
    // adding 1 / rate. From 0 less 1 s it goes -1, -0.75, -0.5, -0.25, 0: five holes, ending at
    // 0.25. With rate 0 or with Shift the timer stays at 0.
    const Case cases[] = {
        {"a second at 4 a second, the timer run down", 4.0f, 0.0f, 1.0f, false, 5, 0.25f},
        {"a short frame before the timer runs down", 4.0f, 0.25f, 0.1f, false, 0, 0.15f},
        {"no holes at rate 0", 0.0f, 0.0f, 1.0f, false, 0, 0.0f},
        {"no holes with Shift", 4.0f, 0.0f, 1.0f, true, 0, 0.0f},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().shellHolesPerSecond = c.rate;
        w.state().damageTimer = c.timer;
        w.state().damageRandom = 12345u;
        w.state().shellHoleBiggest = 12.0f;  // every hole reaches a vertex with its bowl
        w.fillPaint(11, c.invert ? 200 : 0);
        w.dab(EditorTool::BattleDamage, {32.0f, 32.0f}, c.seconds, c.invert);
        // Each hole draws three numbers, 15 for the five holes; with no holes the state must not
        // move.
        EXPECT_EQ(w.state().damageRandom, lcgSteps(12345u, 3 * c.holes)) << c.name;
        EXPECT_FLOAT_EQ(w.state().damageTimer, c.timerAfter) << c.name;
        float lowest = 0.0f;
        int32_t scorched = 0;
        for (int32_t row = 0; row <= 32; ++row)
            for (int32_t col = 0; col <= 32; ++col) {
                lowest = std::min(lowest, w.height(col, row));
                scorched += w.paint(col, row, 11) == 255;
            }
        if (c.holes > 0) {
            EXPECT_LT(lowest, -0.3f) << c.name;
            EXPECT_GT(scorched, 0) << c.name;
        } else {
            EXPECT_FLOAT_EQ(lowest, 0.0f) << c.name;
            EXPECT_EQ(scorched, 0) << c.name;  // Shift clears the scorch
        }
    }
}

TEST(TerrainBrush, AFixedSeedMakesTheSameHolesAndScorchOnlyGrows) {
    BrushWorld a, b;
    for (BrushWorld* w : {&a, &b}) {
        w->state().damageRandom = 77u;
        w->state().shellHoleBiggest = 12.0f;
        // Starting at 250, any loss of scorch shows as a value under 250.
        w->fillPaint(11, 250);
        w->dab(EditorTool::BattleDamage, {32.0f, 32.0f}, 2.0f);
    }
    EXPECT_EQ(a.terrain().heights, b.terrain().heights);
    int32_t lowered = 0;
    for (int32_t row = 0; row <= 32; ++row)
        for (int32_t col = 0; col <= 32; ++col) {
            EXPECT_GE(a.paint(col, row, 11), 250);
            lowered += a.height(col, row) < 0.0f;
        }
    // Two untouched worlds would be equal too, so some ground must have gone down.
    EXPECT_GT(lowered, 0);
}

TEST(TerrainBrush, ErodeRunsFiveTimesASecondInABigEnoughWindow) {
    struct Case {
        const char* name;
        glm::vec2   at;
        float       radius;
        float       timer;
        bool        changes;
        uint32_t    runs;
    };
    // The timer is set to 0.2 s when it runs down, which makes five runs a second. The tiny brush
    // has too small a window: nothing runs and erodeCount stays 0, yet its timer is set all the
    // same. In the last case 0.15 - 0.1 = 0.05 s remains.
    const Case cases[] = {
        {"a full brush", {32.0f, 32.0f}, 12.0f, 0.0f, true, 1},
        {"a tiny brush at a corner", {0.0f, 0.0f}, 2.0f, 0.0f, false, 0},
        {"the timer not run down", {32.0f, 32.0f}, 12.0f, 0.15f, false, 0},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        for (int32_t row = 0; row <= 32; ++row)  // a slope with a ridge for the rain
            for (int32_t col = 0; col <= 32; ++col)
                w.height(col, row) = float(row) * 0.6f + 2.0f * std::abs(float(col) - 16.0f) * 0.25f;
        const std::vector<float> before = w.terrain().heights;
        w.state().brushRadius = c.radius;
        w.state().erodeTimer = c.timer;
        w.state().hardEdge = true;  // no effect on Erode
        w.dab(EditorTool::Erode, c.at, 0.1f);
        EXPECT_EQ(w.terrain().heights != before, c.changes) << c.name;
        EXPECT_EQ(w.state().erodeCount, c.runs) << c.name;
        EXPECT_FLOAT_EQ(w.state().erodeTimer, c.timer > 0.1f ? c.timer - 0.1f : 0.2f) << c.name;
        for (int32_t row = 0; row <= 32; ++row)
            for (int32_t col = 0; col <= 32; ++col)
                if (std::hypot(float(col) * 2.0f - c.at.x, float(row) * 2.0f - c.at.y) > c.radius) {
                    // Compared exactly: beyond the radius a height must not change even by
                    // rounding.
                    EXPECT_EQ(w.height(col, row), before[size_t(w.terrain().vertexIndex(col, row))]) << c.name;
                }
    }
}

TEST(TerrainBrush, LinesLayEvenDabsBothEndsIncluded) {
    struct Case {
        const char* name;
        glm::vec2   from, to;
        float       radius;
        int32_t     col, row;  // a vertex within reach of every dab, or of the two named below
        float       rise;      // 6 m a second times the dabs' seconds that reach it
    };
    // The time of a dab fits its step divided by 2 r: 4 / 24 = 1/6 s for r = 12, or 1 m of lift.
    // For r = 0.5 a step of 0.5 m gives 0.5 s, or 3 m, and the cap spreads the dabs without
    // changing that time. The second one lands at z = 42.001, within reach of row 21 at 42 m.
    const Case cases[] = {
        // Length 0: two dabs of 1/6 s at the one point.
        {"a line of length 0", {32.0f, 32.0f}, {32.0f, 32.0f}, 12.0f, 16, 16, 2.0f},
        // 10 m with r = 12: step 4 m, n = 3, four dabs of 1/6 s.
        {"a 10 m line", {28.0f, 32.0f}, {38.0f, 32.0f}, 12.0f, 16, 16, 4.0f},
        // A far end: at most 10,000 dabs of 0.5 s, 10.001 m apart; each of the first
        // two reaches only its own vertex (without the cap they would be 0.5 m apart).
        {"a far end, first dab", {32.0f, 32.0f}, {32.0f, 100032.0f}, 0.5f, 16, 16, 3.0f},
        {"a far end, second dab", {32.0f, 32.0f}, {32.0f, 100032.0f}, 0.5f, 16, 21, 3.0f},
    };
    for (const Case& c : cases) {
        BrushWorld w;
        w.state().hardEdge = true;
        w.state().brushRadius = c.radius;
        w.state().tool = EditorTool::RaiseLower;
        w.game.brushAlongLine(c.from, c.to, false);
        EXPECT_NEAR(w.height(c.col, c.row), c.rise, 1e-5f) << c.name;
        // The last dab has to land on the end point itself, not on a sum of steps with its
        // rounding.
        EXPECT_EQ(w.state().lastBrushed, c.to) << c.name;
    }
    BrushWorld w;
    w.state().tool = EditorTool::RaiseLower;
    // The start is finite, but an infinite end refuses the whole line; there isn't even a dab at
    // the start.
    w.game.brushAlongLine({32.0f, 32.0f}, {std::numeric_limits<float>::infinity(), 32.0f}, false);
    EXPECT_EQ(w.state().lastBrushed, glm::vec2(-1.0f, -1.0f));
}

}  // namespace
}  // namespace bkn
