/*
 * Exercises Game::resizeMap, which gives an open map a new width and depth around an anchor, a
 * column and a row from 0 to 2 that name the side or corner staying in place. The tests put known
 * content into the world, resize it, and compare the MapDef captured before with the one captured
 * after. Positions are in metres from the north-west corner while grid sizes are in 2 m cells, so
 * 512 m is 256 cells and 257 vertices a side. Refused sizes, undo and redo are covered too.
 */
#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A new 512 m map without roads, rivers, lakes or boundaries, and its two starts near the middle.
class MapResize : public test::EditorMapTest {
protected:
    MapResize() : EditorMapTest(512) {}

    void SetUp() override {
        clearLines();
        // A resize is refused when a start would fall off, so starts near the middle let moderate
        // crops go through whichever side they cut.
        world().starts[0] = {250.0f, 250.0f};
        world().starts[1] = {262.0f, 262.0f};
    }
    // Every vertex a height of its own (column + 1000 x row), paint layer 1 its index + 1.
    void markGround() {
        Terrain& t = terrain();
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) {
                // Columns end at 256, below the 1000 step between rows, so no two heights are
                // equal, and the largest, 256256, is still exact in a float. The + 1 on the paint
                // keeps vertex 0 from holding 0, the value expected on new ground.
                const size_t i = size_t(t.vertexIndex(col, row));
                t.heights[i] = float(col) + 1000.0f * float(row);
                t.paintLayers[0][i] = uint32_t(i) + 1u;
            }
        // Keeps the second height array in step with the first, with no deck left over that could
        // make them differ.
        t.surfaceHeights = t.heights;
        t.deckMask.clear();
    }
    // The map laid out again from a document with these lists; what the world kept.
    MapDef reload(MapDef map) {
        game->loadEditorDoc(map);
        return game->captureEditorDoc();
    }
};

//-----------------------------------------------------------------------------
// Growing
//-----------------------------------------------------------------------------

TEST_F(MapResize, GrowingAtMiddleCentresTheOldGroundAndRepeatsItsEdges) {
    markGround();
    world().starts[0] = {100.0f, 40.0f};
    const MapDef before = game->captureEditorDoc();
    ASSERT_EQ(before.widthCells, 256);

    ASSERT_TRUE(game->resizeMap(640, 640, 1, 1));
    EXPECT_EQ(toast(), "The map is now 640 x 640 m (Ctrl+Z puts it back)");
    EXPECT_TRUE(st().changed);
    const MapDef after = game->captureEditorDoc();
    ASSERT_EQ(after.widthCells, 320);
    // A depth of 0 stands for a square map, so both the captured map and the editor's document
    // hold 0 here, not 320.
    EXPECT_EQ(after.depthCells, 0);
    EXPECT_EQ(st().doc.widthCells, 320);
    EXPECT_EQ(st().doc.depthCells, 0);
    ASSERT_EQ(after.heights.size(), size_t(321 * 321));
    ASSERT_EQ(after.paint1.size(), size_t(321 * 321));

    // 64 m is 32 cells: the old vertex (x - 32, z - 32), held to the old grid.
    size_t wrongHeights = 0, wrongPaint = 0;
    // Mismatches are counted and checked once after the loop, as a check per vertex could report
    // up to 321 x 321 = 103041 failures.
    for (int32_t z = 0; z <= 320; ++z)
        for (int32_t x = 0; x <= 320; ++x) {
            const size_t i = size_t(z) * 321 + size_t(x);
            const int32_t ox = x - 32, oz = z - 32;
            // New vertex (0, 100) lies at old (-32, 68) and so takes the height of old (0, 68).
            // The new grid has 321 vertices to a row and the old one 257, hence the two strides.
            const size_t  held = size_t(std::clamp(oz, 0, 256)) * 257 + size_t(std::clamp(ox, 0, 256));
            wrongHeights += after.heights[i] != before.heights[held];
            const bool     inside = ox >= 0 && ox <= 256 && oz >= 0 && oz <= 256;
            // Paint is not repeated past the edge as heights are: ox = 256 is still the last old
            // column, while ox = 257 is new ground and must hold 0.
            const uint32_t paint = inside ? before.paint1[size_t(oz) * 257 + size_t(ox)] : 0u;
            wrongPaint += after.paint1[i] != paint;
        }
    EXPECT_EQ(wrongHeights, 0u);
    EXPECT_EQ(wrongPaint, 0u) << "new ground carries no paint";
    EXPECT_EQ(after.heights[0], before.heights[0]) << "the corner beyond both edges repeats the old corner";

    ASSERT_EQ(after.starts.size(), 2u);
    EXPECT_EQ(after.starts[0], (MapPoint{164.0f, 104.0f}));
    EXPECT_EQ(after.starts[1], (MapPoint{326.0f, 326.0f}));
    // The view is set again for the new size: the middle of 640 m, seen from 0.7 of the side, 448
    // m.
    EXPECT_EQ(game->camera.focus, glm::vec2(320.0f, 320.0f));
    EXPECT_FLOAT_EQ(game->camera.distance, 448.0f);
    EXPECT_FLOAT_EQ(game->camera.distanceTarget, 448.0f);

    // Passing false asks for undo.
    game->undoOrRedo(false);
    EXPECT_EQ(game->captureEditorDoc().widthCells, 256) << "Ctrl+Z gives the 512 m map back";
    EXPECT_EQ(game->captureEditorDoc().heights, before.heights);
}

TEST_F(MapResize, AnchorDecidesTheShift) {
    struct Case {
        const char* anchor;
        int32_t     column, row;
        int32_t     width, depth;  // m
        MapPoint    start;         // the start at (250, 250), moved
    };
    // A start moves by the change in size times column / 2 or row / 2. Cropping 512 m to 384 x 448
    // at the middle shifts it by -64 and -32, from (250, 250) to (186, 218); column 0 or row 0
    // gives no shift on that axis.
    const Case cases[] = {
        {"NW grows", 0, 0, 640, 768, {250.0f, 250.0f}},
        {"SE grows", 2, 2, 640, 768, {378.0f, 506.0f}},
        {"E grows", 2, 1, 640, 768, {378.0f, 378.0f}},
        {"N grows", 1, 0, 640, 768, {314.0f, 250.0f}},
        {"Middle crops", 1, 1, 384, 448, {186.0f, 218.0f}},
        {"NW crops", 0, 0, 384, 448, {250.0f, 250.0f}},
        {"SE crops", 2, 2, 384, 448, {122.0f, 186.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        // Each case needs its own 512 m map, because the expected starts are counted from that
        // size.
        test::EditorGame fresh{512};
        fresh->world->starts[0] = {250.0f, 250.0f};
        fresh->world->starts[1] = {262.0f, 262.0f};
        ASSERT_TRUE(fresh->resizeMap(c.width, c.depth, c.column, c.row));
        const MapDef after = fresh->captureEditorDoc();
        EXPECT_EQ(after.widthCells, c.width / 2);
        // Width and depth differ in every case, so the depth is stored as a number of cells and
        // not as the 0 of a square.
        EXPECT_EQ(after.depthCells, c.depth / 2);
        ASSERT_FALSE(after.starts.empty());
        EXPECT_EQ(after.starts[0], c.start);
    }
}

TEST_F(MapResize, SizesAreCutToFourMetresAndHeldWithin256To8000) {
    struct Case {
        int32_t width, depth;        // asked, m
        int32_t widthCells, depthCells;  // stored; depth 0 for a square
    };
    // The cases run one after another on the same map, so each starts from the size the last one
    // left. 515 is cut to 512, which makes the final case a square with depth 0, and 9000 x 100 is
    // held to 8000 x 256, or 4000 x 128 cells.
    const Case cases[] = {
        {300, 300, 150, 0},
        {301, 256, 150, 128},
        {100, 300, 128, 150},
        {9000, 100, 4000, 128},
        {512, 515, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
        // The north-west anchor leaves starts where they are, so they must fit the smallest side,
        // 256 m. The fixture's start at 262 would fall off and have the resize refused.
        world().starts[0] = {20.0f, 20.0f};
        world().starts[1] = {40.0f, 40.0f};
        ASSERT_TRUE(game->resizeMap(c.width, c.depth, 0, 0));
        const MapDef after = game->captureEditorDoc();
        EXPECT_EQ(after.widthCells, c.widthCells);
        EXPECT_EQ(after.depthCells, c.depthCells);
        EXPECT_EQ(terrain().width, c.widthCells);
        // The terrain holds its real depth; the 0 for a square exists only in the document.
        EXPECT_EQ(terrain().depth, c.depthCells > 0 ? c.depthCells : c.widthCells);
        EXPECT_EQ(st().doc.widthCells, c.widthCells);
        EXPECT_EQ(st().doc.depthCells, c.depthCells);
        EXPECT_FALSE(game->savedEditorDoc().border) << "a resized map has no raised rim";
    }
}

//-----------------------------------------------------------------------------
// Cropping
//-----------------------------------------------------------------------------

// Cropping 512 m to 384 m at SE moves everything 128 m north-west: what stood
// west of x = 128 or north of z = 128 falls off.
TEST_F(MapResize, CroppingAtSeDropsWhatFallsOffAndKeepsWhatStaysWhole) {
    // Apart from the starts, each list gets one item that stays and one that goes, and the lost
    // one comes first in some lists, so keeping merely the first item would fail.
    MapDef map = game->captureEditorDoc();
    map.starts = {{300.0f, 300.0f}, {400.0f, 400.0f}};
    map.caches = {{300.0f, 300.0f, 500}, {100.0f, 300.0f, 500}};
    map.towns = {{"Kept", 300.0f, 300.0f, 50.0f, 120}, {"Gone", 300.0f, 100.0f, 50.0f, 120}};
    RoadPath inside;
    inside.points = {{200.0f, 300.0f}, {400.0f, 300.0f}};
    RoadPath crossing;
    crossing.points = {{100.0f, 200.0f}, {400.0f, 200.0f}};
    map.roadPaths = {crossing, inside};
    MapField edgeField;
    edgeField.crop = "Wheat";
    edgeField.x = 150.0f;  // corners reach x = 110, into the dropped strip
    edgeField.z = 400.0f;
    edgeField.halfLength = 40.0f;
    // The box is least x, least z, greatest x, greatest z.
    edgeField.cut[0] = 112.0f, edgeField.cut[1] = 390.0f, edgeField.cut[2] = 160.0f, edgeField.cut[3] = 410.0f;
    MapField goneField = edgeField;
    goneField.x = 100.0f;
    map.fields = {edgeField, goneField};
    // The second outline has just one corner off the new map, at z = 120, and that is enough to
    // drop it whole.
    map.farms = {{EdgeKind::Hedge, {{300.0f, 300.0f}, {350.0f, 300.0f}, {350.0f, 350.0f}}},
                 {EdgeKind::Hedge, {{300.0f, 300.0f}, {350.0f, 300.0f}, {350.0f, 120.0f}}}};
    map.boundaries = {{BoundaryKind::Wall, 1.2f, {{300.0f, 450.0f}, {100.0f, 450.0f}}, {}},
                      {BoundaryKind::Wall, 1.2f, {{300.0f, 450.0f}, {500.0f, 450.0f}}, {}}};
    map.lakes = {{50.0f, 50.0f, 2.0f}, {480.0f, 480.0f, 2.0f}};
    // The comparison starts from what the world kept after laying the map out, not from the lists
    // above. The counts below show that both items of each pair got that far, so a later loss is
    // due to the resize.
    const MapDef before = reload(map);
    ASSERT_EQ(before.caches.size(), 2u);
    ASSERT_EQ(before.towns.size(), 2u);
    ASSERT_EQ(before.roadPaths.size(), 2u);
    ASSERT_EQ(before.fields.size(), 2u);
    ASSERT_EQ(before.farms.size(), 2u);
    ASSERT_EQ(before.boundaries.size(), 2u);
    ASSERT_EQ(before.lakes.size(), 2u);

    ASSERT_TRUE(game->resizeMap(384, 384, 2, 2));
    const MapDef after = game->captureEditorDoc();
    const auto moved = [](MapPoint p) { return MapPoint{p.x - 128.0f, p.z - 128.0f}; };

    ASSERT_EQ(after.caches.size(), 1u);
    EXPECT_EQ((MapPoint{after.caches[0].x, after.caches[0].z}), moved({before.caches[0].x, before.caches[0].z}));
    ASSERT_EQ(after.towns.size(), 1u);
    EXPECT_EQ(after.towns[0].name, "Kept");
    EXPECT_EQ((MapPoint{after.towns[0].x, after.towns[0].z}), moved({before.towns[0].x, before.towns[0].z}));
    ASSERT_EQ(after.roadPaths.size(), 1u) << "the road that crossed into the dropped strip goes whole";
    // The surviving road was second in the list before and is first now, hence index 1 against
    // index 0.
    ASSERT_EQ(after.roadPaths[0].points.size(), before.roadPaths[1].points.size());
    for (size_t i = 0; i < after.roadPaths[0].points.size(); ++i)
        EXPECT_EQ(after.roadPaths[0].points[i], moved(before.roadPaths[1].points[i]));
    ASSERT_EQ(after.fields.size(), 1u) << "a field stays while its centre does";
    EXPECT_EQ(after.fields[0].x, 22.0f);
    EXPECT_EQ(after.fields[0].z, 272.0f);
    // The box is shifted but not trimmed to the map: 112 - 128 gives -16, which is kept.
    EXPECT_EQ(std::vector<float>(after.fields[0].cut, after.fields[0].cut + 4),
              (std::vector<float>{-16.0f, 262.0f, 32.0f, 282.0f}))
        << "the track box moves with the field";
    ASSERT_EQ(after.farms.size(), 1u);
    EXPECT_EQ(after.farms[0].outline[2], (MapPoint{222.0f, 222.0f}));
    ASSERT_EQ(after.boundaries.size(), 1u);
    EXPECT_EQ(after.boundaries[0].points[1], (MapPoint{372.0f, 322.0f}));
    ASSERT_EQ(after.lakes.size(), 1u);
    EXPECT_EQ(after.lakes[0].x, 352.0f);
}

TEST_F(MapResize, StartThatWouldFallOffRefusesTheResize) {
    markGround();
    world().starts[0] = {10.0f, 250.0f};
    const MapDef before = game->captureEditorDoc();
    const size_t undos = st().undoList.size();
    // Cleared so that the check after the refusal can tell whether resizeMap set it.
    st().changed = false;

    // 40 m off the west side at E: the start 10 m from the west edge goes 30 m beyond it.
    EXPECT_FALSE(game->resizeMap(472, 512, 2, 1));
    EXPECT_EQ(toast(), "A start would fall off the map: move it in first, or anchor the other way");
    EXPECT_EQ(st().undoList.size(), undos) << "no snapshot";
    EXPECT_FALSE(st().changed);
    // A refusal must leave the world and the document as they were, not half resized.
    EXPECT_EQ(terrain().width, 256);
    EXPECT_EQ(st().doc.widthCells, before.widthCells);
    const MapDef after = game->captureEditorDoc();
    EXPECT_EQ(after.heights, before.heights);
    EXPECT_EQ(after.starts, before.starts);

    // The same crop anchored at W keeps the west edge and the start.
    EXPECT_TRUE(game->resizeMap(472, 512, 0, 1));
    EXPECT_EQ(game->captureEditorDoc().starts[0], (MapPoint{10.0f, 250.0f}));
}

TEST_F(MapResize, UndoAndRedoRestoreTheMapByteForByte) {
    markGround();
    // The result of resizeMap is dropped inside the lambda, so the sizes must be ones that are not
    // refused. Cropping to 448 m at column 2 cuts the west side, and the start at x = 250 stays
    // on: it goes to 186 from the 512 m map, or from 314 to 122 if the map is still 640 m wide.
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path() / "grow", [&] { game->resizeMap(640, 576, 1, 1); }));
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path() / "crop", [&] { game->resizeMap(448, 512, 2, 0); }));
}

}  // namespace
}  // namespace bkn
