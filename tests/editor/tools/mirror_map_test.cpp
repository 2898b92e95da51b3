/*
 * Checks the map mirroring tool at three levels: the geometry of single copies and of the kept
 * part, mirrorMapDef on plain documents, and Game::mirrorMap inside a running editor. The order in
 * which mirrorCopies lists its kinds matters beyond the geometry, because the starts, team digits
 * and town letters expected further down follow it. Documents are built by hand with grid vertices
 * 2 m apart, and the expected values are written out as numbers, so a changed rule shows up here
 * as a changed constant. The editor tests go through capture, edit and load, and also cover undo,
 * camera and seats.
 */
#include "editor/tools/mirror_map.h"

#include "base/numbers.h"
#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A bare document of the given size whose heights tell every vertex apart.
MapDef mirrorBareMap(int32_t widthCells, int32_t depthCells) {
    MapDef map;
    map.widthCells = widthCells;
    // A square map is stored with depth 0, which gridRows() has to read as "same as the width";
    // the 64 x 64 cases below index 65 rows and depend on it.
    map.depthCells = depthCells == widthCells ? 0 : depthCells;
    map.heights.resize(size_t(map.gridColumns()) * size_t(map.gridRows()));
    // The height is the vertex's own index, so a height found after mirroring names the vertex it
    // came from. The largest grid here has 257 x 257 = 66049 vertices, which a float holds
    // exactly, so these heights can be compared with ==.
    for (size_t i = 0; i < map.heights.size(); ++i) map.heights[i] = float(i);
    return map;
}

std::vector<MapPoint> mirrorStartsOf(const MapDef& map) { return map.starts; }

//-----------------------------------------------------------------------------
// Copies and the kept part
//-----------------------------------------------------------------------------

TEST(MirrorCopies, EachKindMovesPointsHeadingsAnglesAndVerticesAlike) {
    // Headings and field angles need separate expectations because they start from different axes:
    // an east-west mirror leaves heading 0 alone (it runs along z) but sends angle 0 to pi (it
    // runs along x). For the same reason a quarter turn adds to one and subtracts from the other.
    struct Case {
        MirrorKind kind;
        glm::vec2  point, expected;
        float      heading, expectedHeading;
        float      angle, expectedAngle;
    };
    // A 512 x 512 m map: the centre is (256, 256).
    const Case cases[] = {
        {MirrorKind::EastWest, {100, 60}, {412, 60}, 0.5f, -0.5f, 0.3f, kPi - 0.3f},
        {MirrorKind::NorthSouth, {100, 60}, {100, 452}, 0.5f, kPi - 0.5f, 0.3f, -0.3f},
        {MirrorKind::HalfTurn, {100, 60}, {412, 452}, 0.5f, 0.5f + kPi, 0.3f, 0.3f + kPi},
        {MirrorKind::QuarterSouth, {100, 60}, {452, 100}, 0.5f, 0.5f - kPi / 2, 0.3f, 0.3f + kPi / 2},
        {MirrorKind::QuarterNorth, {100, 60}, {60, 412}, 0.5f, 0.5f + kPi / 2, 0.3f, 0.3f - kPi / 2},
    };
    for (const Case& c : cases) {
        const MirrorCopy copy{c.kind, 512.0f, 512.0f};
        // Points are whole metres and compare exactly. The angles are compared as plain numbers,
        // not modulo a full turn, so a copy that wrapped 0.5 + pi into another range would fail.
        EXPECT_EQ(copy.point(c.point), c.expected) << int(c.kind);
        EXPECT_FLOAT_EQ(copy.heading(c.heading), c.expectedHeading) << int(c.kind);
        EXPECT_FLOAT_EQ(copy.fieldAngle(c.angle), c.expectedAngle) << int(c.kind);
        // Only the two reflections swap left and right; the three turns don't. The track sides and
        // lot edges tested further down depend on this difference.
        EXPECT_EQ(copy.mirrored(), c.kind == MirrorKind::EastWest || c.kind == MirrorKind::NorthSouth);
        // The vertex a target takes its value from is the one the copy carries onto it.
        for (int32_t r = 0; r <= 8; ++r)
            for (int32_t col = 0; col <= 8; ++col) {
                // 16 m is 8 cells of 2 m, so vertices run from 0 to 8. sourceVertex has to be the
                // inverse of point: for QuarterSouth, target (1, 2) comes from vertex (2, 7),
                // since point(4, 14) = (16 - 14, 4) = (2, 4). The mirrors and the half turn are
                // their own inverses, so only the quarter turns can expose a mixed-up direction.
                const MirrorCopy small{c.kind, 16.0f, 16.0f};
                const glm::ivec2 from = small.sourceVertex({col, r}, 8, 8);
                EXPECT_EQ(small.point(2.0f * glm::vec2(from)), 2.0f * glm::vec2(col, r))
                    << int(c.kind) << " vertex " << col << " " << r;
            }
    }
    // On a map that is not square the mirrors and the half turn still carry vertices onto vertices.
    for (const MirrorKind kind : {MirrorKind::EastWest, MirrorKind::NorthSouth, MirrorKind::HalfTurn}) {
        // 8 x 4 cells. Quarter turns are left out, since they would swap width and depth and carry
        // vertices off the grid.
        const MirrorCopy copy{kind, 16.0f, 8.0f};
        for (int32_t r = 0; r <= 4; ++r)
            for (int32_t col = 0; col <= 8; ++col)
                EXPECT_EQ(copy.point(2.0f * glm::vec2(copy.sourceVertex({col, r}, 8, 4))), 2.0f * glm::vec2(col, r));
    }
}

TEST(MirrorCopies, ModesLayTheirCopiesInOrderAndKeepTheCentreLines) {
    using K = MirrorKind;
    // The order is compared as well as the contents. Mode 3 goes round the map from the north-west
    // quarter: east, then diagonally across, then south. Mode 5 stands for an unknown mode and
    // must give an empty list.
    struct ModeCase {
        int32_t                mode;
        std::vector<MirrorKind> kinds;
    };
    const ModeCase modes[] = {{0, {K::EastWest}},
                              {1, {K::NorthSouth}},
                              {2, {K::HalfTurn}},
                              {3, {K::EastWest, K::HalfTurn, K::NorthSouth}},
                              {4, {K::QuarterSouth, K::HalfTurn, K::QuarterNorth}},
                              {5, {}}};
    for (const ModeCase& m : modes) {
        std::vector<MirrorKind> kinds;
        for (const MirrorCopy& copy : mirrorCopies(m.mode, 512.0f, 256.0f)) kinds.push_back(copy.kind);
        EXPECT_EQ(kinds, m.kinds) << m.mode;
    }

    // eastSouth picks the opposite side of the same split. Both sides count the centre lines as
    // their own, so (256, 128) is held by the north-west quarter and by the south-east one. Mode 2
    // divides the map by x here: (10, 250) is kept although it lies far south.
    struct KeptCase {
        int32_t   mode;
        bool      eastSouth;
        glm::vec2 point;
        bool      kept;
    };
    // A 512 x 256 m map: the centre lines are x = 256 and z = 128, and belong to the kept part.
    const KeptCase kept[] = {
        {0, false, {256, 200}, true},  {0, false, {256.5f, 0}, false}, {0, true, {256, 0}, true},
        {0, true, {255.5f, 0}, false}, {1, false, {500, 128}, true},   {1, false, {0, 129}, false},
        {1, true, {0, 128}, true},     {2, false, {10, 250}, true},    {3, false, {256, 128}, true},
        {3, false, {100, 129}, false}, {3, false, {257, 10}, false},   {3, true, {256, 128}, true},
        {4, true, {300, 100}, false},  {4, true, {300, 200}, true},
    };
    for (const KeptCase& c : kept) {
        const MirrorKeptPart part{c.mode, c.eastSouth, 512.0f, 256.0f};
        EXPECT_EQ(part.holds(c.point), c.kept) << c.mode << " " << c.eastSouth << " " << c.point.x << " " << c.point.y;
    }
}

//-----------------------------------------------------------------------------
// Refusals, starts and teams
//-----------------------------------------------------------------------------

TEST(MirrorDocument, RefusalsNameTheirReasonAndLeaveTheMapAlone) {
    // Start counts are judged after copying and merging. Four kept starts in mode 3 give 4 x 4 =
    // 16, over the limit of 8. A start on the centre of a quarter turn is its own image in all
    // three copies, which leaves 1, under the minimum of 2.
    struct Case {
        const char*           what;
        int32_t               widthCells, depthCells, mode;
        std::vector<MapPoint> starts;
        const char*           message;
    };
    const Case cases[] = {
        {"quarter turn on 512 x 256 m", 256, 128, 4, {{100, 60}, {400, 60}},
         "Turning a quarter at a time needs a square map"},
        {"the only start east", 256, 256, 0, {{400, 100}}, "No start in the part that's kept: put one there first"},
        {"four starts in the north-west quarter", 256, 256, 3, {{40, 40}, {40, 200}, {200, 40}, {200, 200}},
         "That would make 16 starts (8 at most): keep fewer in the part that's copied"},
        // Its image lies 20 m away: the map would keep a single start, which no map file holds.
        {"a lone start 10 m from the axis", 256, 256, 0, {{246, 100}, {400, 100}},
         "That would leave 1 start (2 at least): move one away from the middle"},
        {"a lone start on the centre of a quarter turn", 256, 256, 4, {{256, 256}, {400, 400}},
         "That would leave 1 start (2 at least): move one away from the middle"},
        {"no such mode", 256, 256, 5, {{100, 60}, {400, 60}}, ""},
    };
    for (const Case& c : cases) {
        MapDef map = mirrorBareMap(c.widthCells, c.depthCells);
        map.starts = c.starts;
        // Teams and towns are filled in so that a partly applied mirror would show: "Harrow" would
        // gain a copy in the east, and "Far" would be dropped from there.
        map.teams  = "12";
        map.towns  = {{.name = "Harrow", .x = 100, .z = 60}, {.name = "Far", .x = 400, .z = 60}};
        const MapDef before = map;
        std::string  message;
        EXPECT_FALSE(mirrorMapDef(map, c.mode, false, message)) << c.what;
        // An unknown mode is refused with an empty message, so callers must go by the return value
        // and not by whether there is text.
        EXPECT_EQ(message, c.message) << c.what;
        // The checks have to come before the first write to the map, because the caller gets no
        // copy to go back to. Only the fields named here are compared.
        EXPECT_TRUE(map.starts == before.starts && map.teams == before.teams && map.players == before.players &&
                    map.heights == before.heights && map.towns == before.towns)
            << c.what << ": the map changed";
    }
}

TEST(MirrorDocument, StartsGetATeamPerPartAndMergeWithinThirtyMetres) {
    // Kept starts come first in their old order, then the images copy by copy. The team digit is
    // the number of the part, counted from 1 for the kept one. An image closer than 30 m to a kept
    // start adds nothing: 241.5 maps to 270.5, 29 m away, and merges; 241 maps to 271, exactly 30
    // m away, and stays. That is why the teams read "112" in one case and "1122" in the other.
    struct Case {
        const char*           what;
        int32_t               mode;
        bool                  eastSouth;
        std::vector<MapPoint> starts;
        std::vector<MapPoint> expected;
        const char*           teams;
    };
    // A 512 x 512 m map.
    const Case cases[] = {
        {"a start on the centre line is its own image", 0, false, {{100, 100}, {256, 200}},
         {{100, 100}, {256, 200}, {412, 100}}, "112"},
        {"a quarter mirrored: north-west, north-east, south-east, south-west", 3, false, {{100, 60}},
         {{100, 60}, {412, 60}, {412, 452}, {100, 452}}, "1234"},
        {"a quarter turned", 4, false, {{100, 60}}, {{100, 60}, {452, 100}, {412, 452}, {60, 412}}, "1234"},
        {"starts outside the kept part go", 0, false, {{400, 300}, {100, 100}, {450, 50}},
         {{100, 100}, {412, 100}}, "12"},
        {"the south half kept", 1, true, {{100, 400}, {300, 100}}, {{100, 400}, {100, 112}}, "12"},
        {"turned round", 2, false, {{100, 100}}, {{100, 100}, {412, 412}}, "12"},
        {"an image 29 m from a kept start is that start", 0, false, {{100, 100}, {241.5f, 300}},
         {{100, 100}, {241.5f, 300}, {412, 100}}, "112"},
        {"an image 30 m from it is a start of its own", 0, false, {{100, 100}, {241, 300}},
         {{100, 100}, {241, 300}, {412, 100}, {271, 300}}, "1122"},
    };
    for (const Case& c : cases) {
        MapDef map = mirrorBareMap(256, 256);
        map.starts = c.starts;
        // A successful run has to clear text left over from an earlier refusal, hence the stale
        // value going in.
        std::string message = "stale";
        ASSERT_TRUE(mirrorMapDef(map, c.mode, c.eastSouth, message)) << c.what << ": " << message;
        EXPECT_EQ(message, "") << c.what;
        EXPECT_EQ(mirrorStartsOf(map), c.expected) << c.what;
        EXPECT_EQ(map.teams, c.teams) << c.what;
        // The player count follows the merged starts, not the number that went in.
        EXPECT_EQ(map.players, int32_t(c.expected.size())) << c.what;
    }
}

//-----------------------------------------------------------------------------
// Grids
//-----------------------------------------------------------------------------

TEST(MirrorDocument, GroundAndPaintTakeTheModesSymmetry) {
    // The quarter turn needs a square map, so mode 4 runs on 64 x 64 cells; the other modes use 64
    // x 32, where mixing up width and depth would show.
    struct Case {
        int32_t mode, widthCells, depthCells;
        bool    eastSouth;
    };
    const Case cases[] = {{0, 64, 32, false}, {0, 64, 32, true}, {1, 64, 32, false}, {2, 64, 32, true},
                          {3, 64, 32, false}, {3, 64, 32, true}, {4, 64, 64, false}, {4, 64, 64, true}};
    for (const Case& c : cases) {
        MapDef map = mirrorBareMap(c.widthCells, c.depthCells);
        // One start near each of two opposite corners leaves exactly one in the kept part
        // whichever side eastSouth picks, so no case is refused for lack of starts.
        map.starts = {{10, 10}, {2.0f * float(c.widthCells) - 10, 2.0f * float(c.depthCells) - 10}};
        map.paint1.assign(map.heights.size(), 0u);
        // The paint encodes the same index as the height. The product wraps modulo 2^32 for larger
        // indices, but the factor is odd, so different vertices still get different paint.
        for (size_t i = 0; i < map.paint1.size(); ++i) map.paint1[i] = uint32_t(i) * 0x01010101u;
        map.paint2 = map.paint1;
        map.paint3 = {7u, 8u};  // a layer of another size: left as it is
        const MapDef before = map;
        std::string  message;
        ASSERT_TRUE(mirrorMapDef(map, c.mode, c.eastSouth, message)) << message;
        EXPECT_EQ(map.paint3, before.paint3);

        const int32_t W = c.widthCells, D = c.depthCells;
        const MirrorKeptPart kept{c.mode, c.eastSouth, 2.0f * float(W), 2.0f * float(D)};
        // Rows are stored one after another, each with W + 1 vertices, one more than there are
        // cells.
        const auto at = [&](const std::vector<float>& grid, int32_t col, int32_t row) {
            return grid[size_t(row) * size_t(W + 1) + size_t(col)];
        };
        // Mismatches are counted and asserted once after the loops, so a broken rule gives one
        // number per case instead of thousands of failures. wrongBefore holds the count before the
        // current vertex, so that vertex's result can be taken back.
        int32_t wrong = 0, wrongBefore = 0, keptChanged = 0, paintWrong = 0;
        for (int32_t r = 0; r <= D; ++r)
            for (int32_t col = 0; col <= W; ++col) {
                const float h = at(map.heights, col, r);
                // MirrorKeptPart works in metres, hence the factor 2 on the vertex indices.
                if (kept.holds({2.0f * float(col), 2.0f * float(r)})) keptChanged += h != at(before.heights, col, r);
                const size_t i = size_t(r) * size_t(W + 1) + size_t(col);
                // The height after mirroring tells which vertex the ground came from, and the
                // paint must come from that very vertex.
                paintWrong += map.paint1[i] != uint32_t(h) * 0x01010101u || map.paint2[i] != map.paint1[i];
                // The result is compared with itself, not with the old ground. In mode 3 the two
                // mirrors together imply the half turn. In mode 4 one quarter step is enough, as
                // repeating it goes round all four parts; W - r is a valid column only because the
                // map is square.
                switch (c.mode) {
                case 0: wrong += h != at(map.heights, W - col, r); break;
                case 1: wrong += h != at(map.heights, col, D - r); break;
                case 2: wrong += h != at(map.heights, W - col, D - r); break;
                case 3: wrong += h != at(map.heights, W - col, r) || h != at(map.heights, col, D - r); break;
                default: wrong += h != at(map.heights, W - r, col); break;
                }
                // A turn carries the centre lines onto themselves, yet they belong to the kept
                // part and keep their own ground.
                if ((c.mode == 2 || c.mode == 4) && (2 * col == W || 2 * r == D)) wrong = wrongBefore;
                // Has to follow the rollback above. An example of what that excuses: on 64 x 32
                // cells in mode 2, vertices (32, 5) and (32, 27) are images of each other, yet
                // both are kept, with heights 357 and 1787.
                wrongBefore = wrong;
            }
        EXPECT_EQ(wrong, 0) << "mode " << c.mode << " " << c.eastSouth << ": vertices off the symmetry";
        EXPECT_EQ(keptChanged, 0) << "mode " << c.mode << " " << c.eastSouth << ": the kept part changed";
        EXPECT_EQ(paintWrong, 0) << "mode " << c.mode << " " << c.eastSouth << ": paint went elsewhere than the ground";
    }

    // No paint layers: the ground is mirrored and the paint stays absent.
    MapDef bare = mirrorBareMap(64, 64);
    bare.starts = {{10, 10}, {118, 10}};
    std::string message;
    ASSERT_TRUE(mirrorMapDef(bare, 0, false, message)) << message;
    // Row 0 holds vertices 0 to 64, so 64 takes its height from 0 and 63 from 1.
    EXPECT_EQ(bare.heights[64], bare.heights[0]);
    EXPECT_EQ(bare.heights[63], bare.heights[1]);
    EXPECT_TRUE(bare.paint1.empty() && bare.paint2.empty() && bare.paint3.empty());
}

//-----------------------------------------------------------------------------
// Lists
//-----------------------------------------------------------------------------

// A 512 x 512 m map, the west half kept: starts 0 (100, 100) and 1 (100, 400) kept, 2 east.
MapDef mirrorWestMap() {
    MapDef map = mirrorBareMap(256, 256);
    map.starts = {{100, 100}, {100, 400}, {400, 250}};
    return map;
}

TEST(MirrorDocument, UnitsKeepOrGainOwnersAndTheirCopiesFollowTheImages) {
    MapDef map = mirrorWestMap();
    // Owners are start indices, and mirroring renumbers the starts. Index 2 now means the image of
    // start 0, so a unit that kept owner 2 would change hands; it goes to the kept start nearest
    // to it instead. At (120, 380) that is start 1, about 28 m away, against about 280 m to start
    // 0.
    map.units = {
        {.player = 0, .id = "Scout", .x = 120, .z = 100, .heading = 0.5f, .tag = "Hero"},
        {.player = -1, .id = "Scout", .x = 150, .z = 300, .heading = 0.0f},
        {.player = 2, .id = "Scout", .x = 120, .z = 380},  // its start is copied over: start 1 is nearest
        {.player = 6, .id = "Scout", .x = 110, .z = 90},   // no such start: start 0 is nearest
        {.player = 1, .id = "Scout", .x = 300, .z = 300},  // east: replaced by the copies
        {.player = 0, .id = "Depot", .isUnit = false, .x = 256, .z = 10, .tag = "Gate"},  // on the axis
    };
    std::string message;
    ASSERT_TRUE(mirrorMapDef(map, 0, false, message)) << message;
    // Starts: 0 and 1 kept, 2 and 3 their images.
    EXPECT_EQ(map.starts, (std::vector<MapPoint>{{100, 100}, {100, 400}, {412, 100}, {412, 400}}));
    // Two starts are kept, so the image of start n has index n + 2. The copied units are shifted
    // the same way: owner 0 becomes 2 and 1 becomes 3, while -1 stays unowned.
    EXPECT_EQ(map.teams, "1122");

    struct Expected {
        int32_t     player;
        float       x, z, heading;
        const char* tag;
    };
    // Kept units come first, then their copies in the same order with x = 512 - x, so 120 becomes
    // 392. A tag stays with the original and the copy has none.
    const Expected expected[] = {
        {0, 120, 100, 0.5f, "Hero"}, {-1, 150, 300, 0.0f, ""}, {1, 120, 380, 0.0f, ""}, {0, 110, 90, 0.0f, ""},
        {0, 256, 10, 0.0f, "Gate"},  // the structure on the axis is not doubled
        {2, 392, 100, -0.5f, ""},    {-1, 362, 300, -0.0f, ""}, {3, 392, 380, -0.0f, ""}, {2, 402, 90, -0.0f, ""},
    };
    ASSERT_EQ(map.units.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const MapUnit&  u = map.units[i];
        const Expected& e = expected[i];
        EXPECT_EQ(u.player, e.player) << i;
        EXPECT_EQ(glm::vec2(u.x, u.z), glm::vec2(e.x, e.z)) << i;
        // EXPECT_FLOAT_EQ treats 0.0 and -0.0 as equal, so it doesn't matter that negating a zero
        // heading leaves a signed zero.
        EXPECT_FLOAT_EQ(u.heading, e.heading) << i;
        EXPECT_EQ(u.tag, e.tag) << i;
    }
}

TEST(MirrorDocument, ListsCarryTheirElementsAcrossEachInItsOwnWay) {
    MapDef map = mirrorWestMap();
    // Being so close to the axis that no copy is made depends on the distance to the image: 255.7
    // maps to 256.3 and stays single, while 250 maps to 262 and is doubled.
    map.decor = {{.id = "Oak", .x = 255.7f, .z = 100}, {.id = "Oak", .x = 250, .z = 100, .yaw = 0.25f, .tag = "T"},
                 {.id = "Oak", .x = 300, .z = 100}};
    map.caches = {{.x = 50, .z = 50, .amount = 7000}};
    map.fields = {{.crop = "Wheat", .x = 100, .z = 200, .angle = 0.3f, .trackOneSide = true,
                   .cut = {50, 150, 150, 260}, .shape = {{60, 160}, {140, 160}, {100, 240}}}};
    map.lots = {{.x = 80, .z = 80, .right = 1, .left = 3}};
    map.cities = {{.plot = "Terrace", .x = 90, .z = 300, .heading = 1.0f}};
    RoadPath road;
    road.points = {{50, 200}, {300, 200}};  // its middle (175, 200) lies west: kept, and copied whole
    road.lanes  = 2;
    map.roadPaths = {road};
    map.rivers = {{.width = 20, .points = {{.x = 10, .level = 5, .z = 10}, {.x = 200, .level = 2, .z = 300}}}};
    map.stations = {{.name = "Halt", .x = 200, .z = 450}};

    std::string message;
    ASSERT_TRUE(mirrorMapDef(map, 0, false, message)) << message;

    // The prop 0.3 m from the axis stands for its own image (0.6 m off); the east one is replaced.
    ASSERT_EQ(map.decor.size(), 3u);
    // Index 2 is the image of decor[1]: 512 - 250 = 262. Its yaw changes sign, and as with units
    // the tag is not copied.
    EXPECT_EQ(glm::vec2(map.decor[2].x, map.decor[2].z), glm::vec2(262, 100));
    EXPECT_FLOAT_EQ(map.decor[2].yaw, -0.25f);
    EXPECT_EQ(map.decor[1].tag, "T");
    EXPECT_EQ(map.decor[2].tag, "");
    EXPECT_EQ(map.caches, (std::vector<MapCache>{{50, 50, 7000}, {462, 50, 7000}}));

    ASSERT_EQ(map.fields.size(), 2u);
    const MapField& field = map.fields[1];
    EXPECT_EQ(glm::vec2(field.x, field.z), glm::vec2(412, 200));
    EXPECT_FLOAT_EQ(field.angle, kPi - 0.3f);
    EXPECT_FALSE(field.trackOneSide);
    EXPECT_TRUE(field.trackOtherSide) << "a mirror swaps the track sides";
    // The cut is a rectangle stored as low x, low z, high x, high z. Mirroring x swaps low and
    // high, so the edges must be reordered: 512 - 150 = 362 becomes the low side and 512 - 50 =
    // 462 the high one.
    EXPECT_EQ(std::vector<float>(field.cut, field.cut + 4), (std::vector<float>{362, 150, 462, 260}));
    // The outline points keep their order, so a mirrored outline runs round the other way.
    EXPECT_EQ(field.shape, (std::vector<MapPoint>{{452, 160}, {372, 160}, {412, 240}}));

    ASSERT_EQ(map.lots.size(), 2u);
    EXPECT_EQ(map.lots[1].right, 3);
    EXPECT_EQ(map.lots[1].left, 1);
    ASSERT_EQ(map.cities.size(), 2u);
    EXPECT_FLOAT_EQ(map.cities[1].heading, -1.0f);

    ASSERT_EQ(map.roadPaths.size(), 2u);
    // The end at x = 300 lies beyond the axis and is neither cut off nor dropped; it lands at 212.
    // Roads are kept or dropped whole.
    EXPECT_EQ(map.roadPaths[1].points, (std::vector<MapPoint>{{462, 200}, {212, 200}}));
    EXPECT_EQ(map.roadPaths[1].lanes, 2);
    ASSERT_EQ(map.rivers.size(), 2u);
    // River points keep their level and their order, so the copy still runs from level 5 down to
    // level 2.
    EXPECT_EQ(map.rivers[1].points,
              (std::vector<RiverPoint>{{.x = 502, .level = 5, .z = 10}, {.x = 312, .level = 2, .z = 300}}));
    EXPECT_EQ(map.rivers[1].width, 20.0f);
    ASSERT_EQ(map.stations.size(), 2u);
    EXPECT_EQ(map.stations[1].name, "Halt B");

    // Turned round, the track sides and the lot edges stay as they are.
    MapDef turned = mirrorWestMap();
    turned.fields = {{.crop = "Wheat", .x = 100, .z = 200, .trackOneSide = true}};
    turned.lots   = {{.x = 80, .z = 80, .right = 1, .left = 3}};
    ASSERT_TRUE(mirrorMapDef(turned, 2, false, message));
    // A half turn keeps left and right as they are, so the flags must not be swapped as in the
    // mirror above.
    ASSERT_EQ(turned.fields.size(), 2u);
    EXPECT_TRUE(turned.fields[1].trackOneSide);
    EXPECT_EQ(turned.lots[1].right, 1);
}

TEST(MirrorDocument, TownsOfAQuarterAreLetteredByCopy) {
    MapDef map = mirrorBareMap(256, 256);
    map.starts = {{60, 60}};
    map.towns  = {{.name = "Harrow", .x = 100, .z = 150, .radius = 70, .income = 200}};
    std::string message;
    ASSERT_TRUE(mirrorMapDef(map, 3, false, message)) << message;
    std::vector<std::string> names;
    std::vector<glm::vec2>   places;
    for (const MapTown& town : map.towns) {
        names.push_back(town.name);
        places.emplace_back(town.x, town.z);
        EXPECT_EQ(town.income, 200);
    }
    // The original keeps its plain name and the letters start at B, in the order of the copies.
    // The places below follow the same path: east, diagonally across, then south.
    EXPECT_EQ(names, (std::vector<std::string>{"Harrow", "Harrow B", "Harrow C", "Harrow D"}));
    EXPECT_EQ(places, (std::vector<glm::vec2>{{100, 150}, {412, 150}, {412, 362}, {100, 362}}));
}

//-----------------------------------------------------------------------------
// Game::mirrorMap
//-----------------------------------------------------------------------------

// A new 512 m map in the editor, laid out again from a document the test shapes.
class MirrorGame : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse, so data exists
    // before game is set up and outlives it.
    test::EditorData data;
    test::EditorGame game{512};

    // Starts from the game's own captured document, so anything the callback doesn't touch stays
    // as the new map had it.
    void load(const std::function<void(MapDef&)>& shape) {
        MapDef doc = game->captureEditorDoc();
        shape(doc);
        game->loadEditorDoc(doc);
    }
    MapDef capture() { return game->captureEditorDoc(); }
};

TEST_F(MirrorGame, AQuarterMirroredGivesFourStartsAndKeepsTheView) {
    load([](MapDef& doc) {
        doc.starts = {{100, 60}, {400, 400}};
        doc.units  = {{.player = 0, .id = "Scout", .x = 120, .z = 80}};
    });
    game->camera.focus = {70.0f, 90.0f};
    game->camera.distance = 321.0f;
    // A target different from the current distance stands for a zoom still under way. Mirroring
    // must end it where the camera is, so the target is expected to become 321 afterwards, not
    // 500.
    game->camera.distanceTarget = 500.0f;
    // Cleared after loading, so the flag seen below can only have been set by mirrorMap.
    game->editor.changed = false;

    ASSERT_TRUE(game->mirrorMap(3, false));
    EXPECT_EQ(game->toastText, "Mirrored: 4 starts, teams 1234 (Ctrl+Z puts it back)");
    EXPECT_TRUE(game->editor.changed);
    // The whole mirror is a single undo step.
    EXPECT_EQ(game->editor.undoList.size(), 1u);
    EXPECT_EQ(game->editor.doc.teams, "1234");
    // The running world must be laid out anew for the four starts; updating the document alone
    // would leave the old seats.
    EXPECT_EQ(game->world->seatsInPlay(), 4);
    const MapDef after = capture();
    EXPECT_EQ(after.starts, (std::vector<MapPoint>{{100, 60}, {412, 60}, {412, 452}, {100, 452}}));
    EXPECT_EQ(after.teams, "1234");
    std::vector<int32_t> owners;
    for (const MapUnit& u : after.units) owners.push_back(u.player);
    EXPECT_EQ(owners, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(game->camera.focus, glm::vec2(70.0f, 90.0f));
    EXPECT_EQ(game->camera.distance, 321.0f);
    EXPECT_EQ(game->camera.distanceTarget, 321.0f);
}

TEST_F(MirrorGame, ARefusalChangesNothingAndTakesNoSnapshot) {
    struct Case {
        int32_t               mode;
        std::vector<MapPoint> starts;
        const char*           toast;
    };
    // The first case fails on the merge rule: 250 maps to 262, only 12 m away, so one start would
    // remain. In the second both starts lie east of the axis.
    const Case cases[] = {
        {0, {{250, 100}, {400, 100}}, "That would leave 1 start (2 at least): move one away from the middle"},
        {0, {{300, 100}, {400, 100}}, "No start in the part that's kept: put one there first"},
        {3, {{40, 40}, {40, 200}, {200, 40}, {200, 200}},
         "That would make 16 starts (8 at most): keep fewer in the part that's copied"},
    };
    for (const Case& c : cases) {
        load([&](MapDef& doc) { doc.starts = c.starts; });
        game->editor.changed = false;
        const auto before = test::savedMapBytes(*game, data.dir.path() / "refused-before");
        EXPECT_FALSE(game->mirrorMap(c.mode, false));
        EXPECT_EQ(game->toastText, c.toast);
        EXPECT_TRUE(game->editor.undoList.empty());
        EXPECT_FALSE(game->editor.changed);
        // Compared inside EXPECT_TRUE, so a failure prints the toast text and not the contents of
        // the saved map.
        EXPECT_TRUE(test::savedMapBytes(*game, data.dir.path() / "refused-after") == before) << c.toast;
    }
}

TEST_F(MirrorGame, UndoGivesTheMapBackByteForByte) {
    load([](MapDef& doc) {
        doc.starts = {{100, 100}, {400, 100}};
        doc.units  = {{.player = 0, .id = "Scout", .x = 120, .z = 80, .tag = "Hero"},
                      {.player = 1, .id = "Scout", .x = 420, .z = 80}};
        doc.towns  = {{.name = "Harrow", .x = 150, .z = 300}};
        doc.caches = {{.x = 60, .z = 400, .amount = 5000}};
        // The map has 257 vertices per row, so i % 257 is the column: the ground rises from 0 in
        // the west to 12.8 in the east, and mirroring it changes the east half.
        for (size_t i = 0; i < doc.heights.size(); ++i) doc.heights[i] = float(i % 257) * 0.05f;
    });
    const std::filesystem::path scratch = data.dir.path() / "mirror";
    // ASSERT_TRUE inside the lambda only leaves the lambda; the rest of the test still runs after
    // a refusal.
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { ASSERT_TRUE(game->mirrorMap(0, false)); }));
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { ASSERT_TRUE(game->mirrorMap(2, true)); }));
}

// A map opened with four seats holds unit lines for all four in its document; a mirror down
// to two seats takes them in and leaves none for the capture to bring back.
TEST_F(MirrorGame, FewerSeatsBringNoOldUnitsBack) {
    load([](MapDef& doc) {
        doc.starts = {{100, 100}, {400, 100}, {400, 400}, {300, 400}};
        doc.units  = {{.player = 0, .id = "Scout", .x = 120, .z = 80}, {.player = 1, .id = "Scout", .x = 420, .z = 80},
                      {.player = 2, .id = "Scout", .x = 420, .z = 420}, {.player = 3, .id = "Scout", .x = 80, .z = 420}};
    });
    // Puts the four unit lines into the editor's document itself, where the mirror has to deal
    // with them; the assertion that follows makes sure they are there.
    game->editor.doc.units = capture().units;
    ASSERT_EQ(game->editor.doc.units.size(), 4u);

    const std::filesystem::path scratch = data.dir.path() / "seats";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { ASSERT_TRUE(game->mirrorMap(0, false)); }));
    // The mirrored map is expected here, so undoRestoresBytes must leave the mirror applied when
    // it returns, not the undone state.
    const MapDef after = capture();
    EXPECT_EQ(after.starts, (std::vector<MapPoint>{{100, 100}, {412, 100}}));
    std::vector<glm::vec3> units;  // owner, x, z
    for (const MapUnit& u : after.units) units.emplace_back(float(u.player), u.x, u.z);
    // The unit of the east start 3 stands west: it goes to start 0, its copy to start 1.
    EXPECT_EQ(units, (std::vector<glm::vec3>{{0, 120, 80}, {0, 80, 420}, {1, 392, 80}, {1, 432, 420}}));
}

}  // namespace
}  // namespace bkn
