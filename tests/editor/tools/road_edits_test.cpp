/*
 * Exercises the editor's road work, from clearing and carving track paint up to dragging road
 * points with the mouse. The tests put roads straight into the world, run an operation, then read
 * back the road list, paint channel 0, the undo and redo lists or the toast. Finding stacked roads
 * works on plain lists and needs no game; the other tests share a fixture with an open editor map.
 * Point edits are driven as frames in the order press, hold, release, because `dragPoint` carries
 * the drag from one frame to the next.
 */
#include "editor/tools/road_edits.h"

#include "defs/road_geometry.h"
#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_mouse.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace bkn {
namespace {

class RoadEdits : public test::EditorMapTest {
protected:

    // The reach of a press depends on the view, so the press distances used in the point editing
    // tests hold for this camera distance.
    void SetUp() override { game->camera.distance = 100.0f; }

    // The returned reference points into the world's road vector, so it is good only until the
    // next road is added. With `carve` false the road is listed but the terrain keeps its paint
    // and heights.
    RoadPath& addRoad(RoadKind kind, std::vector<MapPoint> points, bool carve = true) {
        RoadPath road;
        road.kind = kind;
        road.points = std::move(points);
        if (carve) terrain().carveRoad(road, true);
        world().roads.push_back(road);
        return world().roads.back();
    }
    // Reads channel 0 at the vertex nearest to the position, so with 2 m cells x = 100 reads
    // column 50.
    uint8_t track(float x, float z) {
        const float cell = terrain().cellSize;
        return terrain().paintAt(int32_t(std::lround(x / cell)), int32_t(std::lround(z / cell)), 0);
    }
    void paintEverywhere(int32_t channel, uint8_t value) {
        // Both loops include the upper bound, since there is one more vertex than cells in each
        // direction.
        for (int32_t row = 0; row <= terrain().depth; ++row)
            for (int32_t col = 0; col <= terrain().width; ++col) terrain().setPaint(col, row, channel, value);
    }
    // One frame of the Select tool's road point editing with the left button as given.
    bool roadFrame(glm::vec2 at, bool pressed, bool held, bool ctrl = false, bool alt = false) {
        game->input.mousePressed[SDL_BUTTON_LEFT] = pressed;
        game->input.mouseHeld[SDL_BUTTON_LEFT] = held;
        // Release follows from the other two flags: a frame neither pressed nor held is the one
        // that ends a drag.
        game->input.mouseReleased[SDL_BUTTON_LEFT] = !held && !pressed;
        return game->editRoadPoints(at, true, ctrl, alt);
    }
    // A road is picked by its index in the world's list, not as an entity, so the entity stays
    // null.
    void pickRoad(size_t index) { st().pick = {PickKind::Road, index, kNullEntity}; }
};

//-----------------------------------------------------------------------------
// Track and carving
//-----------------------------------------------------------------------------

TEST_F(RoadEdits, ClearRoadTrackTakesTheTrackOffWithinTwoMetresOfTheEdge) {
    paintEverywhere(0, 255);
    paintEverywhere(1, 100);
    RoadPath road;
    road.kind = RoadKind::Country;  // half width 3.4 m: cleared closer than 5.4 m
    road.points = {{60.0f, 128.0f}, {200.0f, 128.0f}};
    terrain().clearRoadTrack(road);
    struct Case {
        float   x, z;
        uint8_t track;
    };
    // At x = 100 the rows z = 132 and z = 134 lie 4 m and 6 m from the centre line, on either side
    // of the 5.4 m limit. The same limit counts beyond the ends: 204 and 56 are 4 m past an end
    // and cleared, 206 is 6 m past and keeps its paint.
    const Case cases[] = {
        {100.0f, 128.0f, 0}, {100.0f, 132.0f, 0}, {100.0f, 134.0f, 255},
        {204.0f, 128.0f, 0}, {206.0f, 128.0f, 255}, {56.0f, 128.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(track(c.x, c.z), c.track) << c.x << ", " << c.z;
    EXPECT_EQ(terrain().paintAt(50, 64, 1), 100) << "other paint stays";

    // A road running off the map clears what lies on it and nothing else.
    road.points = {{-40.0f, 2.0f}, {40.0f, 2.0f}};
    terrain().clearRoadTrack(road);
    EXPECT_EQ(track(0.0f, 0.0f), 0);

    // Unpainted ground stays unpainted.
    for (std::vector<uint32_t>& layer : terrain().paintLayers) layer.clear();
    terrain().clearRoadTrack(road);
    // An empty layer stands for unpainted ground, so clearing must not fill one in merely to write
    // zeros.
    EXPECT_TRUE(terrain().paintLayers[0].empty());
}

TEST_F(RoadEdits, RecarveRoadsInBoxPaintsTheRoadsReachingTheBox) {
    // The half width is read through the returned reference before the next addRoad can move the
    // vector. The bounds reach 3.4 + 4 m past the road's end at x = 100, which puts the edge at
    // 107.4.
    const float edge = 100.0f + (addRoad(RoadKind::Country, {{40.0f, 40.0f}, {100.0f, 40.0f}}).halfWidth() + 4.0f);
    addRoad(RoadKind::Country, {{40.0f, 200.0f}, {100.0f, 200.0f}});
    const WorldRect touching{edge, 40.0f, 150.0f, 45.0f};

    paintEverywhere(0, 0);
    // The second argument is the index of a road to leave out. Here it is the far road; the next
    // call leaves out the touching one. The last call passes 2, which matches neither road, so
    // there the 1 cm gap alone keeps the track from being painted.
    game->recarveRoadsInBox(touching, 1);
    EXPECT_GT(track(70.0f, 40.0f), 200) << "bounds touching the box count";
    EXPECT_EQ(track(70.0f, 200.0f), 0);

    paintEverywhere(0, 0);
    game->recarveRoadsInBox(touching, 0);
    EXPECT_EQ(track(70.0f, 40.0f), 0) << "skipped";

    paintEverywhere(0, 0);
    game->recarveRoadsInBox({edge + 0.01f, 40.0f, 150.0f, 45.0f}, 2);
    EXPECT_EQ(track(70.0f, 40.0f), 0);
}

//-----------------------------------------------------------------------------
// Stacked roads
//-----------------------------------------------------------------------------

TEST(RoadEditsStacked, WhichRoadsLieOnOthers) {
    // A street (half width 6 m) along z = 100 from x = 40 to 140; a country
    // road (3.4 m) is covered within 0.5 x 3.4 + 6 + 1.5 = 9.2 m of it.
    const auto road = [](RoadKind kind, std::vector<MapPoint> points) {
        RoadPath r;
        r.kind = kind;
        r.points = std::move(points);
        return r;
    };
    const RoadPath street = road(RoadKind::Street, {{40.0f, 100.0f}, {140.0f, 100.0f}});
    struct Case {
        const char* name;
        RoadPath    other;
        bool        stacked;
    };
    // A 100 m road is sampled every 4 m, which makes 26 samples. Starting at x = 80, the samples
    // from 80 to 140 lie beside the street: 16 of 26, or 62 percent, and the road counts as
    // stacked. Starting at x = 84 it is 15, or 58 percent, and it does not. The crossing road has
    // just four samples near enough, at z = 94, 98, 102 and 106.
    const Case cases[] = {
        {"along the edge, 9 m off", road(RoadKind::Country, {{40.0f, 109.0f}, {140.0f, 109.0f}}), true},
        {"along it, 9.4 m off", road(RoadKind::Country, {{40.0f, 109.4f}, {140.0f, 109.4f}}), false},
        {"16 of 26 samples alongside", road(RoadKind::Country, {{80.0f, 109.0f}, {180.0f, 109.0f}}), true},
        {"15 of 26 samples alongside", road(RoadKind::Country, {{84.0f, 109.0f}, {184.0f, 109.0f}}), false},
        {"crossing it", road(RoadKind::Country, {{90.0f, 50.0f}, {90.0f, 150.0f}}), false},
        {"a railway on it", road(RoadKind::Rail, {{40.0f, 100.0f}, {140.0f, 100.0f}}), false},
    };
    for (const Case& c : cases) {
        // Both list orders are tried, because between roads of different width the width decides
        // and not the position. The index of each road's result swaps with the order.
        for (const bool streetFirst : {true, false}) {
            const std::vector<RoadPath> roads =
                streetFirst ? std::vector{street, c.other} : std::vector{c.other, street};
            const std::vector<bool>     found = findStackedRoads(roads);
            EXPECT_EQ(found[streetFirst ? 1 : 0], c.stacked) << c.name;
            EXPECT_FALSE(found[streetFirst ? 0 : 1]) << c.name << ": the wider road stays";
        }
    }

    // Of two copies the first stays; a road on a railway is no copy of it.
    EXPECT_EQ(findStackedRoads({street, street}), (std::vector<bool>{false, true}));
    // Same points as the street, so only the kind can keep the two from being matched.
    const RoadPath rail = road(RoadKind::RailDouble, street.points);
    EXPECT_EQ(findStackedRoads({rail, street}), (std::vector<bool>{false, false}));
    // The longer of two as wide stays, wherever it stands in the list.
    const RoadPath shorter = road(RoadKind::Street, {{60.0f, 100.0f}, {120.0f, 100.0f}});
    EXPECT_EQ(findStackedRoads({shorter, street}), (std::vector<bool>{true, false}));
    EXPECT_TRUE(findStackedRoads({}).empty());
}

TEST(RoadEditsStacked, ThousandsOfRoadsFarApartAllStay) {
    // Short roads 32 m apart: some 4500 cells of three samples each, so the
    // cell table, sized for four samples a cell, grows on the way.
    std::vector<RoadPath> roads;
    for (int32_t i = 0; i < 3000; ++i) {
        RoadPath r;
        r.kind = RoadKind::Track;
        const float x = float(i % 60) * 40.0f, z = float(i / 60) * 40.0f;
        r.points = {{x, z}, {x + 8.0f, z}};
        roads.push_back(r);
    }
    // Copies the road at column 34, row 20. The standard lets push_back take an element of the
    // same vector even when it has to grow. Of equal roads the first stays, so the mark must fall
    // on index 3000 and not on 1234.
    roads.push_back(roads[1234]);
    const std::vector<bool> found = findStackedRoads(roads);
    ASSERT_EQ(found.size(), 3001u);
    // ASSERT rather than EXPECT, so that a wrong result stops at the first road instead of
    // printing thousands of failures.
    for (size_t i = 0; i < 3000; ++i) ASSERT_FALSE(found[i]) << i;
    EXPECT_TRUE(found[3000]);
}

TEST_F(RoadEdits, RemoveStackedRoadsTakesTheCopiesAway) {
    addRoad(RoadKind::Country, {{40.0f, 60.0f}, {200.0f, 60.0f}});
    addRoad(RoadKind::Country, {{40.0f, 150.0f}, {200.0f, 150.0f}});
    addRoad(RoadKind::Country, {{40.0f, 60.0f}, {200.0f, 60.0f}});
    addRoad(RoadKind::Rail, {{40.0f, 150.0f}, {200.0f, 150.0f}});
    world().roads[1].lights = "Town";
    // Road 2, the copy of road 0, is the one that goes. The railway lies exactly on road 1, but
    // roads and railways are not matched with each other, so both stay.
    EXPECT_EQ(game->removeStackedRoads(), 1u);
    ASSERT_EQ(world().roads.size(), 3u);
    EXPECT_EQ(world().roads[1].lights, "Town") << "the others keep their order";
    EXPECT_EQ(world().roads[2].kind, RoadKind::Rail);
    // Taking the copy away clears track that road 0 shares with it, so paint is found here only if
    // the kept road is carved after the clearing.
    EXPECT_GT(track(120.0f, 60.0f), 200) << "the kept copy is painted again";
    EXPECT_EQ(game->removeStackedRoads(), 0u);
}

TEST_F(RoadEdits, RemoveStackedRoadsUndoesByteForByte) {
    addRoad(RoadKind::Street, {{40.0f, 60.0f}, {200.0f, 60.0f}});
    addRoad(RoadKind::Country, {{40.0f, 67.0f}, {200.0f, 67.0f}});
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path() / "undo", [&] {
        // The snapshot has to come before the removal, or an undo would have no state with both
        // roads to go back to. At 7 m off, the country road is within the 9.2 m that count as
        // covered by a street.
        game->pushUndo();
        EXPECT_EQ(game->removeStackedRoads(), 1u);
    }));
}

//-----------------------------------------------------------------------------
// Snaps
//-----------------------------------------------------------------------------

TEST_F(RoadEdits, SnapRoadPointPrefersEndsThenLinesThenTiles) {
    addRoad(RoadKind::Country, {{100.0f, 100.0f}, {200.0f, 100.0f}});  // reaches lines 9.4 m off
    RoadPath ring;
    ring.kind = RoadKind::Roundabout;
    ring.lanes = 1;
    ring.points = ringPolyline({50.0f, 190.0f}, {70.0f, 190.0f});
    world().roads.push_back(ring);
    world().decorClearances.push_back({150.0f, 112.0f, 6.0f, 6.0f});
    struct Case {
        const char* name;
        glm::vec2   point;
        glm::vec2   snapped;
    };
    const Case cases[] = {
        {"an open end just under 10 m away, the line 5 m", {108.66f, 105.0f}, {100.0f, 100.0f}},
        {"onto the line 7 m off", {180.0f, 107.0f}, {180.0f, 100.0f}},
        {"10 m off the line stays", {180.0f, 110.0f}, {180.0f, 110.0f}},
        {"a tile's centre nearer than the line", {150.0f, 108.0f}, {150.0f, 112.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 got = game->snapRoadPoint(c.point);
        EXPECT_NEAR(got.x, c.snapped.x, 1e-3f) << c.name;
        EXPECT_NEAR(got.y, c.snapped.y, 1e-3f) << c.name;
    }
    // A roundabout has no ends: 10 m from its first point, the ring itself is nearer.
    const glm::vec2 onRing = game->snapRoadPoint({76.0f, 198.0f});
    // The point is 27.2 m from the ring's centre and so about 7.2 m off the 20 m circle. Were the
    // first point taken as an open end, the result would be that point and the distance 0.
    EXPECT_GT(glm::length(onRing - glm::vec2(70.0f, 190.0f)), 1.0f);
    // The ring is a polygon whose sides cut a little inside the circle, hence the wide tolerance.
    EXPECT_NEAR(glm::length(onRing - glm::vec2(50.0f, 190.0f)), 20.0f, 0.3f);
}

TEST_F(RoadEdits, SnapRoadPointOnAMapWithoutRoadsTakesTilesWithin8m) {
    world().decorClearances.push_back({50.0f, 50.0f, 6.0f, 6.0f});
    // The offsets of 5 m and 6 m on both axes make 7.07 m and 8.49 m, on either side of the limit.
    EXPECT_EQ(game->snapRoadPoint({55.0f, 55.0f}), glm::vec2(50.0f, 50.0f));
    EXPECT_EQ(game->snapRoadPoint({56.0f, 56.0f}), glm::vec2(56.0f, 56.0f));
}

TEST_F(RoadEdits, SnapToGrid) {
    struct Case {
        const char* name;
        bool        on;
        float       spacing;
        glm::vec2   point;
        glm::vec2   snapped;
    };
    // Spacing below 0.5 is raised to it: 10.26 / 0.5 = 20.52 rounds to 21, giving 10.5. Holding to
    // the map comes after rounding, which is why 300 ends at 256, the map's edge, although that is
    // no multiple of 10.
    const Case cases[] = {
        {"off", false, 10.0f, {10.26f, 3.74f}, {10.26f, 3.74f}},
        {"spacing 0.2 is 0.5", true, 0.2f, {10.26f, 3.74f}, {10.5f, 3.5f}},
        {"halves away from zero", true, 10.0f, {15.0f, 24.9f}, {20.0f, 20.0f}},
        {"held to the map", true, 10.0f, {300.0f, -7.0f}, {256.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        st().snapToGrid = c.on;
        st().snapSpacing = c.spacing;
        const glm::vec2 got = game->snapToGrid(c.point);
        EXPECT_FLOAT_EQ(got.x, c.snapped.x) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.snapped.y) << c.name;
    }
}

//-----------------------------------------------------------------------------
// Laying a road again
//-----------------------------------------------------------------------------

TEST_F(RoadEdits, RelayRoadMovesTheTrackAndRepaintsTheNeighbours) {
    addRoad(RoadKind::Country, {{40.0f, 100.0f}, {200.0f, 100.0f}});
    addRoad(RoadKind::Country, {{120.0f, 40.0f}, {120.0f, 220.0f}});
    // A full copy, taken before the points are replaced: relayRoad needs the old line to know
    // where the track has to be cleared.
    const RoadPath before = world().roads[0];
    world().roads[0].points = {{40.0f, 160.0f}, {200.0f, 160.0f}};
    game->relayRoad(0, before);
    EXPECT_EQ(track(80.0f, 100.0f), 0);
    EXPECT_GT(track(80.0f, 160.0f), 200);
    // This spot lay on both roads, so clearing the first road's old line wipes the crossing road's
    // track here too.
    EXPECT_GT(track(120.0f, 100.0f), 200) << "the crossing road is painted again";

    game->relayRoad(5, before);  // past the end: nothing
    EXPECT_GT(track(80.0f, 160.0f), 200);
}

TEST_F(RoadEdits, MovingARoadPointOnAHugeMapLeavesTheTownBuildingsToTheMapMenu) {
    struct Case {
        const char* name;
        int32_t     widthCells;
        bool        listed;
        const char* toast;
        size_t      buildings;  // after the edit: laid out again from no land use, or left
    };
    // With 2 m cells, 2000 and 2500 cells give 4000 m and 5000 m, and the limit lies between them.
    // Beyond it the buildings are left alone and the toast says so. Listed buildings are left as
    // they are without a toast.
    const Case cases[] = {
        {"4000 m", 2000, false, "", 0},
        {"5000 m", 2500, false, "Road laid. The town buildings along it follow with Map > Lay out town buildings again",
         1},
        {"5000 m, buildings listed", 2500, true, "", 1},
    };
    for (const Case& c : cases) {
        // A long thin map: its larger side is what counts.
        MapDef map;
        map.id = "Long";
        map.name = "Long";
        map.widthCells = c.widthCells;
        map.depthCells = 64;
        // Heights belong to vertices, so 64 cells of depth need 65 rows.
        map.heights.assign(size_t(c.widthCells + 1) * 65u, 5.0f);
        Game big;
        big.openEditor(&map, 0);
        big.camera.distance = 100.0f;
        MatchWorld& w = *big.world;
        // Put in by hand on a map without land use, from which a new layout makes no buildings. A
        // count of 0 afterwards therefore shows that the layout ran, and 1 that it was left out.
        w.townBuildings.push_back({.x = 2530.0f, .z = 80.0f, .width = 8.0f, .depth = 8.0f});
        w.townBuildingsListed = c.listed;
        RoadPath road;
        road.points = {{2500.0f, 60.0f}, {2600.0f, 60.0f}};
        w.terrain.carveRoad(road, true);
        w.roads.push_back(road);
        big.editor.pick = {PickKind::Road, 0, kNullEntity};
        // Emptied so that the text compared below can come only from the edit.
        big.toastText.clear();
        // Press half a metre from the road's second point, drag it to z = 70, then let go. The
        // road is laid again at the release, so the checks wait until all three frames have run.
        for (const auto& [at, pressed, held] : {std::tuple{glm::vec2(2600.5f, 60.0f), true, true},
                                                 std::tuple{glm::vec2(2600.0f, 70.0f), false, true},
                                                 std::tuple{glm::vec2(2600.0f, 70.0f), false, false}}) {
            big.input.mousePressed[SDL_BUTTON_LEFT] = pressed;
            big.input.mouseHeld[SDL_BUTTON_LEFT] = held;
            big.input.mouseReleased[SDL_BUTTON_LEFT] = !held;
            EXPECT_TRUE(big.editRoadPoints(at, true, false, false)) << c.name;
        }
        EXPECT_EQ(w.roads[0].points[1], (MapPoint{2600.0f, 70.0f})) << c.name;
        EXPECT_EQ(big.toastText, c.toast) << c.name;
        ASSERT_EQ(w.townBuildings.size(), c.buildings) << c.name;
        if (c.buildings > 0) {
            EXPECT_EQ(w.townBuildings[0].x, 2530.0f) << c.name;
        }
    }
}

//-----------------------------------------------------------------------------
// Road point editing
//-----------------------------------------------------------------------------

TEST_F(RoadEdits, RoadPointEditsNeedAPickedRoad) {
    addRoad(RoadKind::Country, {{40.0f, 100.0f}, {200.0f, 100.0f}});
    // Nothing is picked at first, then an index past the only road. Both presses must be reported
    // as not taken, and neither may leave an undo snapshot.
    EXPECT_FALSE(roadFrame({40.0f, 100.0f}, true, true));
    st().pick = {PickKind::Road, 4, kNullEntity};
    EXPECT_FALSE(roadFrame({40.0f, 100.0f}, true, true));
    EXPECT_TRUE(st().undoList.empty());
}

TEST_F(RoadEdits, AltTakesARoadPointAway) {
    addRoad(RoadKind::Country, {{40.0f, 100.0f}, {120.0f, 100.0f}});
    world().roads.push_back(world().roads[0]);
    // The road keeps the kind it was copied with, Country, so the refusal below rests on its
    // closed points and not on the kind. The ring's 17 points include the first one repeated at
    // the end.
    world().roads[1].points = ringPolyline({80.0f, 180.0f}, {100.0f, 180.0f});
    addRoad(RoadKind::Country, {{40.0f, 40.0f}, {120.0f, 50.0f}, {200.0f, 40.0f}});
    struct Case {
        const char* name;
        size_t      road;
        glm::vec2   at;
        const char* toast;
        size_t      points;
    };
    const Case cases[] = {
        {"two points", 0, {41.0f, 100.0f}, "A road needs at least two points", 2},
        {"a loop", 1, {100.5f, 180.0f}, "A roundabout keeps its points", 17},
        {"the middle of three", 2, {121.0f, 50.0f}, "", 2},
    };
    for (const Case& c : cases) {
        game->toastText.clear();
        pickRoad(c.road);
        const size_t undos = st().undoList.size();
        EXPECT_TRUE(roadFrame(c.at, true, true, false, true)) << c.name;
        EXPECT_EQ(game->toastText, c.toast) << c.name;
        EXPECT_EQ(world().roads[c.road].points.size(), c.points) << c.name;
        // An empty toast marks the case that succeeds. A refused press must not leave a snapshot,
        // or the next undo would appear to do nothing.
        EXPECT_EQ(st().undoList.size(), undos + (c.toast[0] == 0 ? 1 : 0)) << c.name;
        EXPECT_EQ(st().dragPoint, -1) << c.name;
    }
    // With the bend at (120, 50) gone, the last point moves up to index 1 and the road runs
    // straight along z = 40. That is about 10 m from the old bend, far outside the half width of
    // 3.4 m, so the paint read next comes from the new line.
    EXPECT_EQ(world().roads[2].points[1], (MapPoint{200.0f, 40.0f}));
    EXPECT_GT(track(120.0f, 40.0f), 200) << "laid again along its new line";
}

TEST_F(RoadEdits, DraggedRoadPointIsLaidAgainOnRelease) {
    addRoad(RoadKind::Country, {{40.0f, 100.0f}, {120.0f, 100.0f}, {200.0f, 100.0f}});
    pickRoad(0);
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path() / "undo", [&] {
        // The press is 1.4 m from the middle point and takes hold of it. No pushUndo is called
        // here, because the press takes the snapshot itself.
        EXPECT_TRUE(roadFrame({121.0f, 101.0f}, true, true));
        EXPECT_EQ(st().dragPoint, 1);
        EXPECT_TRUE(roadFrame({120.0f, 130.0f}, false, true));
        // The second argument tells whether the cursor is on the ground. Without ground the
        // position is ignored, but the drag goes on and the frame still counts as taken.
        EXPECT_TRUE(game->editRoadPoints({0.0f, 0.0f}, false, false, false)) << "off the ground: held still";
        EXPECT_TRUE(roadFrame({120.0f, 150.0f}, false, true));
        EXPECT_TRUE(roadFrame({120.0f, 150.0f}, false, false));
        EXPECT_EQ(st().dragPoint, -1);
        EXPECT_GT(track(120.0f, 150.0f), 200);
        EXPECT_EQ(track(120.0f, 100.0f), 0);
    }));
    // The helper leaves the edit in place when it returns, so the dragged position can still be
    // read. The point sits exactly at the cursor: the 1 m offsets at the grab are not kept.
    EXPECT_EQ(world().roads[0].points[1], (MapPoint{120.0f, 150.0f}));
}

TEST_F(RoadEdits, StillPressesGiveTheirSnapshotBack) {
    addRoad(RoadKind::Country, {{40.0f, 100.0f}, {120.0f, 100.0f}, {200.0f, 100.0f}});
    pickRoad(0);
    game->pushUndo();
    game->undoOrRedo(false);  // one redo entry, which the still presses keep
    const std::vector<MapPoint> points = world().roads[0].points;
    struct Case {
        const char* name;
        glm::vec2   at;
        size_t      pointsWhileHeld;
    };
    const Case cases[] = {
        {"on a point", {119.0f, 100.0f}, 3},
        {"on the line: a point put in, then taken back", {80.0f, 101.0f}, 4},
    };
    // Picked again after the undo, so the presses do not depend on whether an undo keeps the pick.
    pickRoad(0);
    for (const Case& c : cases) {
        EXPECT_TRUE(roadFrame(c.at, true, true)) << c.name;
        EXPECT_EQ(world().roads[0].points.size(), c.pointsWhileHeld) << c.name;
        // The snapshot is there as soon as the button goes down. A release without movement has to
        // take it off again and still leave the redo entry, which a real edit would make stale.
        EXPECT_EQ(st().undoList.size(), 1u) << c.name;
        EXPECT_TRUE(roadFrame(c.at, false, false)) << c.name;
        EXPECT_EQ(world().roads[0].points, points) << c.name;
        EXPECT_TRUE(st().undoList.empty()) << c.name;
        EXPECT_EQ(st().redoList.size(), 1u) << c.name;
        EXPECT_EQ(st().dragPoint, -1) << c.name;
    }
}

TEST_F(RoadEdits, PressBesideTheLineOrWithCtrlPutsAPointIn) {
    addRoad(RoadKind::Country, {{40.0f, 100.0f}, {120.0f, 100.0f}, {200.0f, 100.0f}});
    pickRoad(0);
    // Reach 2.5 m at this view: a press within 1.5 m of the line puts a point in.
    EXPECT_FALSE(roadFrame({160.0f, 101.6f}, true, true));
    EXPECT_TRUE(st().undoList.empty());
    EXPECT_TRUE(roadFrame({160.0f, 101.0f}, true, true));
    ASSERT_EQ(world().roads[0].points.size(), 4u);
    // The new point goes between x = 120 and x = 200, so it gets index 2 and is dragged at once.
    // It starts on the line at z = 100, although the press was at z = 101.
    EXPECT_EQ(st().dragPoint, 2);
    EXPECT_NEAR(world().roads[0].points[2].x, 160.0f, 0.01f);
    EXPECT_NEAR(world().roads[0].points[2].z, 100.0f, 0.01f);
    EXPECT_TRUE(roadFrame({160.0f, 120.0f}, false, true));
    EXPECT_TRUE(roadFrame({160.0f, 120.0f}, false, false));
    EXPECT_EQ(world().roads[0].points[2], (MapPoint{160.0f, 120.0f}));
    // Putting the point in and dragging it away share one snapshot, so a single undo takes back
    // both.
    EXPECT_EQ(st().undoList.size(), 1u);

    // Ctrl: a point at the cursor within the half width + 3 m, laid at once.
    addRoad(RoadKind::Country, {{40.0f, 180.0f}, {200.0f, 180.0f}});
    pickRoad(1);
    // The limit is 3.4 + 3 = 6.4 m from the line: 6.5 m is refused and 6 m is taken.
    EXPECT_FALSE(roadFrame({80.0f, 186.5f}, true, true, true));
    EXPECT_TRUE(roadFrame({80.0f, 186.0f}, true, true, true));
    ASSERT_EQ(world().roads[1].points.size(), 3u);
    EXPECT_EQ(world().roads[1].points[1], (MapPoint{80.0f, 186.0f}));
    // No drag starts although the button is still down, so the track must already be painted in
    // this same frame.
    EXPECT_EQ(st().dragPoint, -1);
    EXPECT_EQ(st().undoList.size(), 2u);
    EXPECT_GT(track(80.0f, 186.0f), 200);
}

TEST_F(RoadEdits, DraggingALoopsFirstPointMovesItsLastToo) {
    RoadPath ring;
    ring.kind = RoadKind::Roundabout;
    ring.lanes = 1;
    ring.points = ringPolyline({120.0f, 120.0f}, {140.0f, 120.0f});
    terrain().carveRoad(ring, true);
    world().roads.push_back(ring);
    pickRoad(0);
    EXPECT_FALSE(roadFrame({130.0f, 120.0f}, true, true)) << "no points put into a loop's line";
    // The first and last points both lie at (140, 120), half a metre from the press. If only one
    // of them followed the cursor, the ring would open and no longer count as a loop.
    EXPECT_TRUE(roadFrame({140.5f, 120.0f}, true, true));
    EXPECT_TRUE(roadFrame({146.0f, 120.0f}, false, true));
    EXPECT_TRUE(roadFrame({146.0f, 120.0f}, false, false));
    const std::vector<MapPoint>& points = world().roads[0].points;
    EXPECT_EQ(points.front(), (MapPoint{146.0f, 120.0f}));
    EXPECT_EQ(points.back(), (MapPoint{146.0f, 120.0f}));
    EXPECT_TRUE(world().roads[0].isLoop());
}

}  // namespace
}  // namespace bkn
