/*
 * Checks that painting land use, baking and undo keep the town buildings, streets, messages and
 * undo list in step. The fixture loads rules with one zone and one plot, builds a game on them and
 * reaches the world and the editor state through short accessors. Until a town is baked, its
 * buildings are laid out afresh from the painted vertices; baking sets townBuildingsListed, and
 * from then on a relay keeps the stored list and refits it to the ground. Changing a single
 * building bakes the town first, which costs an undo step of its own. Edits whose undo must bring
 * back the saved bytes run inside undoRestoresBytes.
 */
#include "editor/tools/land_use.h"

#include "data/town_defs.h"
#include "editor_fixture.h"
#include "sim/match_world.h"
#include "town/town_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Index of the paint layer that holds land use. A vertex reads 0 there when it has none and 1 for
// the Residential zone, whose Code is 1.
constexpr int32_t kLandUsePaint = 7;

// One land use kind with one plot of fixed size, built along streets and country roads.
class LandUseData : public test::EditorData {
public:
    LandUseData() {
        dir.write("data/zoning.ini",
                  "[Zone Residential]\nCode = 1\n"
                  "[Plot House]\nZone = Residential\nWidth = 8 12\nDepth = 8 10\nHeight = 5 7\nRoof = 2 4\n"
                  "Gap = 3 4\nSetback = 4\nColors = #ffffff\n"
                  "[Zoning]\nFrontage = Country Street\n");
        // The rules are a global that the game reads, so they must be loaded before a game is
        // built on them. A failed load reports the loader's own message.
        EXPECT_TRUE(Rules::loadAll(rules(), data, error)) << error;
    }
};

// The order of the members matters: data is built first and fills the rules, then the game is made
// from them. Destruction runs the other way, so the game is gone before the rule data's folder.
class LandUse : public ::testing::Test {
protected:
    LandUseData      data;
    test::EditorGame game;
    test::TempDir    scratch;

    MatchWorld&  world() { return *game->world; }
    Terrain&     terrain() { return world().terrain; }
    EditorState& st() { return game->editor; }
    size_t       undos() { return st().undoList.size(); }

    // Adds a country road straight to the world: the ground is carved, the road joins the list,
    // then the rebuild works from both. It takes no snapshot, so tests that count undo steps still
    // start from zero.
    void addRoad(std::vector<MapPoint> points) {
        RoadPath road;
        road.kind = RoadKind::Country;
        road.points = std::move(points);
        terrain().carveRoad(road, true);
        world().roads.push_back(road);
        game->rebuildAfterEdit(true, nullptr);
    }
    // Residential land use over most of the map, with its streets.
    void layOutTown() {
        // The flag stays set after the helper returns. A test that paints again and wants no new
        // streets has to switch it off itself.
        st().layOutStreets = true;
        game->paintLandUseArea({{20.0f, 20.0f}, {236.0f, 20.0f}, {236.0f, 236.0f}, {20.0f, 236.0f}});
        // Throws away the snapshot the painting took, so the edit under test is the first step in
        // the undo list.
        game->dropNewestUndo();
    }
    // Takes vertex numbers, not metres: with 2 m cells, column 20 is x = 40 m.
    uint8_t landUseAt(int32_t col, int32_t row) { return terrain().paintAt(col, row, kLandUsePaint); }
};

//-----------------------------------------------------------------------------
// Land use areas
//-----------------------------------------------------------------------------

TEST_F(LandUse, AreasOfTooFewCornersOrTooSmallToPaint) {
    // Refused before anything is stored, which is why the undo list stays empty, unlike the tiny
    // but valid triangle below.
    game->paintLandUseArea({{10.0f, 10.0f}, {50.0f, 10.0f}});
    EXPECT_EQ(game->toastText, "An area needs at least three corners");
    EXPECT_EQ(undos(), 0u);

    // Between the vertices of one 2 m cell: nothing painted, one undo step all the same.
    game->paintLandUseArea({{10.2f, 10.2f}, {11.8f, 10.2f}, {11.0f, 11.8f}});
    EXPECT_EQ(game->toastText, "The area is too small to hold any land use");
    EXPECT_EQ(undos(), 1u);
    // Columns and rows 4 to 7 are the vertices from 8 to 14 m. The triangle lies between 10 and 12
    // m, so this looks at the four vertices of its cell and a ring round them.
    for (int32_t row = 4; row <= 7; ++row)
        for (int32_t col = 4; col <= 7; ++col) EXPECT_EQ(landUseAt(col, row), 0) << col << ", " << row;
}

TEST_F(LandUse, PointsFarOffTheMapPaintNothing) {
    // Corners that do not fit an int (or are not numbers) are held to the grid before any cast.
    const float huge = 1e30f, nan = std::numeric_limits<float>::quiet_NaN();
    // At 1e30 neighbouring floats are about 7.6e22 apart, so adding 1e25 still gives a different
    // corner. The shapes therefore have real extent and are refused for where they lie, not for
    // having collapsed to a point.
    const std::vector<std::vector<glm::vec2>> areas = {
        {{-huge, -huge}, {-huge + 1e25f, -huge}, {-huge, -huge + 1e25f}},
        {{huge, huge}, {huge, 2.0f * huge}, {2.0f * huge, huge}},
        {{nan, 10.0f}, {50.0f, nan}, {nan, nan}},
        {{-std::numeric_limits<float>::infinity(), 0.0f}, {-1e9f, 0.0f}, {-1e9f, -1e9f}},
    };
    for (const std::vector<glm::vec2>& area : areas) {
        game->paintLandUseArea(area);
        EXPECT_EQ(game->toastText, "The area is too small to hold any land use");
    }
    // One reaching far past every edge paints the whole map, and its streets stay on it.
    st().layOutStreets = true;
    // The corners are as far out of range as some of those above, but this shape encloses the map,
    // so holding them to the grid has to leave a full rectangle and not an empty one.
    game->paintLandUseArea({{-1e12f, -1e12f}, {1e12f, -1e12f}, {1e12f, 1e12f}, {-1e12f, 1e12f}});
    EXPECT_EQ(landUseAt(0, 0), 1);
    // There is one more vertex than there are cells each way, so (width, depth) is a valid vertex,
    // the corner opposite (0, 0).
    EXPECT_EQ(landUseAt(terrain().width, terrain().depth), 1);
    // Without a street the loop below would pass by checking nothing.
    ASSERT_FALSE(world().roads.empty());
    for (const RoadPath& street : world().roads)
        for (const MapPoint& p : street.points) {
            // The map is 256 m wide; the extra centimetre on either side allows for float rounding
            // in the street points.
            EXPECT_GE(p.x, -0.01f);
            EXPECT_LE(p.x, 256.01f);
        }
}

TEST_F(LandUse, PaintingMarksTheVerticesInsideAndLaysBuildingsAlongTheRoad) {
    // No road is added in this test, so the buildings have to come from the streets that this same
    // call lays. The rules list Street as frontage as well as Country.
    st().layOutStreets = true;
    game->paintLandUseArea({{40.0f, 30.0f}, {200.0f, 30.0f}, {200.0f, 226.0f}, {40.0f, 226.0f}});
    // The even-odd test takes the west edge in and leaves the east edge out.
    EXPECT_EQ(landUseAt(20, 51), 1);
    // Column 99 is x = 198 m, the last one inside. Column 100 stands exactly on the east edge at
    // 200 m and stays bare, while column 20 on the west edge at 40 m is painted.
    EXPECT_EQ(landUseAt(99, 77), 1);
    EXPECT_EQ(landUseAt(100, 64), 0);
    EXPECT_EQ(landUseAt(60, 10), 0);
    const size_t after = world().townBuildings.size();
    ASSERT_GT(after, 0u);
    const std::string streets = std::to_string(world().roads.size());
    // The map had no town buildings before, so the total and the change in brackets are the same
    // number.
    EXPECT_EQ(game->toastText, "Land use painted with " + streets + " streets: " + std::to_string(after) + " town buildings now (+" +
                                   std::to_string(after) + ")");
    // This list runs parallel to townBuildings: it must have exactly one entry for each building,
    // and here each entry is -1.
    EXPECT_EQ(world().townOfBuilding, std::vector<int32_t>(after, -1));

    // Clearing part of it takes buildings away: the change shows its minus sign.
    st().landUseKind = 0;
    game->paintLandUseArea({{40.0f, 30.0f}, {120.0f, 30.0f}, {120.0f, 226.0f}, {40.0f, 226.0f}});
    const size_t left = world().townBuildings.size();
    ASSERT_LT(left, after);
    // With 40 buildings before and 25 left, the text would end in "25 town buildings now (-15)".
    EXPECT_EQ(game->toastText, "Land use cleared: " + std::to_string(left) + " town buildings now (-" +
                                   std::to_string(after - left) + ")");
}

TEST_F(LandUse, StreetsAreLaidOnlyWhenPaintingAndTakeTheStreetLights) {
    const std::vector<glm::vec2> area = {{30.0f, 30.0f}, {226.0f, 30.0f}, {226.0f, 226.0f}, {30.0f, 226.0f}};
    st().layOutStreets = true;
    st().landUseKind = 0;
    // The street option is on here, so it is the land use kind 0 alone that keeps streets from
    // being laid.
    game->paintLandUseArea(area);
    EXPECT_TRUE(world().roads.empty()) << "clearing lays no streets";
    // No change at all is written with a plus sign, as +0.
    EXPECT_EQ(game->toastText, "Land use cleared: 0 town buildings now (+0)");

    st().landUseKind = 1;
    st().streetLights = "Lamp";
    game->paintLandUseArea(area);
    const size_t streets = world().roads.size();
    ASSERT_GT(streets, 0u);
    // Only the start of the message is compared, because the number of buildings after it depends
    // on the layout.
    EXPECT_NE(game->toastText.find("Land use painted with " + std::to_string(streets) + " streets: "),
              std::string::npos)
        << game->toastText;
    for (const RoadPath& street : world().roads) EXPECT_EQ(street.lights, "Lamp");
    // The ring round the edge closes on itself and keeps its ends where they meet.
    bool ring = false;
    for (const RoadPath& street : world().roads) {
        const std::vector<MapPoint>& p = street.points;
        // At least four points are asked for, so that a very short street whose ends nearly touch
        // does not count as the ring. The ends may differ by less than 1 cm.
        if (p.size() >= 4 && std::hypot(p.front().x - p.back().x, p.front().z - p.back().z) < 0.01f) ring = true;
    }
    EXPECT_TRUE(ring);
}

TEST_F(LandUse, PaintingOverBakedBuildingsLaysOutOnlyInsideTheArea) {
    layOutTown();
    const std::vector<TownBuilding> laid = world().townBuildings;
    ASSERT_GE(laid.size(), 2u);
    game->bakeTownBuildings(false);
    ASSERT_TRUE(world().townBuildingsListed);
    // Move the fixed buildings out of the generator's places, so fresh ones can be told apart.
    for (TownBuilding& b : world().townBuildings) b.yaw += 0.1f;
    // The town is baked by now, so this relay keeps the turned buildings and only fits them to the
    // ground again.
    game->relayTownBuildings();
    // Copied after the relay and not before it: the checks below compare places and sizes exactly,
    // so they need the values as the relay left them.
    const std::vector<TownBuilding> fixed = world().townBuildings;
    // No new streets, so that fresh buildings line the ones already there and nothing outside the
    // area has a reason to change.
    st().layOutStreets = false;

    const std::vector<glm::vec2> area = {{10.0f, 10.0f}, {128.0f, 10.0f}, {128.0f, 246.0f}, {10.0f, 246.0f}};
    // Only x is tested. The area runs from 10 to 246 m in z, past both ends of the town that was
    // painted from 20 to 236 m, so z cannot decide.
    const auto inside = [](const TownBuilding& b) { return b.x > 10.0f && b.x < 128.0f; };
    size_t outsideBefore = 0;
    for (const TownBuilding& b : fixed) outsideBefore += inside(b) ? 0 : 1;
    game->paintLandUseArea(area);

    size_t kept = 0, fresh = 0;
    for (const TownBuilding& b : world().townBuildings) {
        if (inside(b)) {
            ++fresh;
            // A generated building can land on the same spot as a fixed one, but the fixed one was
            // turned by 0.1, so the yaw tells them apart. A full match would mean an old building
            // survived inside the area.
            for (const TownBuilding& f : fixed) EXPECT_FALSE(f.x == b.x && f.z == b.z && f.yaw == b.yaw);
            continue;
        }
        ++kept;
        // The order of the list may change when buildings are laid out, so the match is searched
        // for by place, yaw and size and not by index.
        bool same = false;
        for (const TownBuilding& f : fixed)
            same = same || (f.x == b.x && f.z == b.z && f.yaw == b.yaw && f.width == b.width && f.depth == b.depth);
        EXPECT_TRUE(same) << "a fixed building outside the area stays as it was";
    }
    EXPECT_EQ(kept, outsideBefore);
    EXPECT_GT(fresh, 0u);
    // Dropped: what was laid plus what stood before, less what stands now.
    const size_t dropped = fresh + fixed.size() - world().townBuildings.size();
    // The dropped count comes down to the fixed buildings that stood inside. With 10 fixed, 6 of
    // them kept outside, and 5 fresh ones, 11 stand now: 5 + 10 - 11 = 4 dropped.
    EXPECT_EQ(game->toastText, std::to_string(fresh) + " town buildings laid out there (" + std::to_string(dropped) +
                                   " dropped where they no longer fit)");
    EXPECT_TRUE(world().townBuildingsListed);

    // Clearing in the baked town takes the buildings inside off with it.
    st().landUseKind = 0;
    game->paintLandUseArea(area);
    // Only the buildings outside the area are left, and the number taken off equals the fresh ones
    // laid there a moment ago.
    EXPECT_EQ(world().townBuildings.size(), kept);
    EXPECT_EQ(game->toastText, std::to_string(fresh) + " town buildings taken off with the land use");
}

TEST_F(LandUse, UndoOfAnAreaLaysTheTownBuildingsOutAgain) {
    addRoad({{10.0f, 128.0f}, {246.0f, 128.0f}});
    st().layOutStreets = true;
    const std::vector<glm::vec2> area = {{40.0f, 40.0f}, {216.0f, 40.0f}, {216.0f, 216.0f}, {40.0f, 216.0f}};
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->paintLandUseArea(area); }));
    // undoRestoresBytes returns with the edit in force again, so this counts the painted town, and
    // the step back below undoes that same edit.
    const size_t painted = world().townBuildings.size();
    ASSERT_GT(painted, 0u);
    game->undoOrRedo(false);
    // The buildings are not stored one by one in an unbaked town. They vanish because undo takes
    // the land use away, and come back in the same number once redo restores it.
    EXPECT_TRUE(world().townBuildings.empty());
    EXPECT_EQ(landUseAt(64, 64), 0);
    game->undoOrRedo(true);
    EXPECT_EQ(world().townBuildings.size(), painted);
}

TEST_F(LandUse, UndoOfAnAreaInABakedTown) {
    layOutTown();
    // Baked first, so undo has to bring back a stored list of buildings and not just the paint
    // they came from.
    game->bakeTownBuildings(false);
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] {
        game->paintLandUseArea({{10.0f, 10.0f}, {128.0f, 10.0f}, {128.0f, 246.0f}, {10.0f, 246.0f}});
    }));
}

//-----------------------------------------------------------------------------
// Laying out again
//-----------------------------------------------------------------------------

TEST_F(LandUse, ARelayClearsAPickPastTheNewCountAndDropsDistricts) {
    layOutTown();
    const size_t count = world().townBuildings.size();
    ASSERT_GT(count, 1u);
    Town district;
    district.fromDistrict = true;
    Town own;
    own.name = "Own";
    // A district stands on either side of the named town, so removal has to cope with one before
    // and one after the entry it keeps.
    world().towns = {district, own, district};

    st().pick = {PickKind::TownBuilding, count - 1, kNullEntity};
    game->relayTownBuildings();
    EXPECT_EQ(st().pick.kind, PickKind::TownBuilding) << "the same layout keeps the pick";
    ASSERT_EQ(world().towns.size(), 1u);
    EXPECT_EQ(world().towns[0].name, "Own");

    // An index equal to the count is the first invalid one: with 5 buildings, 4 is still a pick
    // and 5 is cleared.
    st().pick = {PickKind::TownBuilding, count, kNullEntity};
    game->relayTownBuildings();
    EXPECT_EQ(st().pick.kind, PickKind::None);
    EXPECT_EQ(st().pick.entity, kNullEntity);
}

TEST_F(LandUse, ABakedRelayFitsEachBuildingToTheGroundKeepingItsOwnHeight) {
    world().townBuildingsListed = true;
    // The base is taken from the ground itself, so the first relay has nothing to correct and must
    // leave both base and eaves alone.
    const float ground = terrain().groundHeightAt(100.0f, 100.0f);
    world().townBuildings.push_back(
        {.x = 100.0f, .z = 100.0f, .width = 10.0f, .depth = 10.0f, .base = ground, .eaves = 6.0f});
    game->relayTownBuildings();
    ASSERT_EQ(world().townBuildings.size(), 1u);
    EXPECT_NEAR(world().townBuildings[0].base, ground, 0.01f);
    EXPECT_NEAR(world().townBuildings[0].eaves, 6.0f, 0.01f);
    // Raise the ground under it and lay out again: it stands on the new ground.
    for (int32_t row = 40; row <= 60; ++row)
        for (int32_t col = 40; col <= 60; ++col) terrain().heights[size_t(terrain().vertexIndex(col, row))] += 3.0f;
    game->relayTownBuildings();
    EXPECT_NEAR(world().townBuildings[0].base, ground + 3.0f, 0.01f);

    // Its own height over the highest ground under it, at least 1 m, on flat ground far from the raise.
    TownBuilding b{.x = 200.0f, .z = 200.0f, .width = 10.0f, .depth = 10.0f};

    struct Case {
        float base, eaves, own;
    };
    const float flat = terrain().groundHeightAt(200.0f, 200.0f);
    // The expected height is base + eaves - ground, but at least 1 m. A base 2 m too low gives -2
    // + 6 = 4, one 1 m too high gives 1 + 6 = 7, and eaves of 0.5 m are raised to 1.
    const Case  cases[] = {{flat, 6.0f, 6.0f}, {flat - 2.0f, 6.0f, 4.0f}, {flat + 1.0f, 6.0f, 7.0f}, {flat, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        TownBuilding one = b;
        one.base = c.base;
        one.eaves = c.eaves;
        EXPECT_NEAR(townBuildingsWithOwnHeights(terrain(), {one})[0].eaves, c.own, 0.01f) << c.base << " " << c.eaves;
    }
}

//-----------------------------------------------------------------------------
// Baking
//-----------------------------------------------------------------------------

TEST_F(LandUse, BakingWithoutBuildings) {
    // The flag decides about an empty town: false refuses it with a message and no snapshot, true
    // bakes it all the same and marks the empty list as the town's own.
    game->bakeTownBuildings(false);
    EXPECT_EQ(game->toastText, "No town buildings to bake (paint some land use first)");
    EXPECT_EQ(undos(), 0u);
    EXPECT_FALSE(world().townBuildingsListed);

    game->bakeTownBuildings(true);
    EXPECT_TRUE(world().townBuildingsListed);
    EXPECT_EQ(undos(), 1u);
    EXPECT_EQ(game->toastText, "Town buildings baked: 0, each one editable");
    game->bakeTownBuildings(true);
    EXPECT_EQ(undos(), 1u) << "already baked: nothing";
}

TEST_F(LandUse, BakingAndUnbakingUndo) {
    layOutTown();
    const size_t count = world().townBuildings.size();
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->bakeTownBuildings(false); }));
    EXPECT_EQ(game->toastText, "Town buildings baked: " + std::to_string(count) + ", each one editable");
    EXPECT_NEAR(game->toastColour.g, 0.95f, 1e-6f);
    EXPECT_FLOAT_EQ(game->toastSeconds, 3.0f);
    ASSERT_TRUE(world().townBuildingsListed);

    // In a baked town the erased building stays away through the relay. The full count can
    // therefore only return by unbaking, which lays the town out from the paint.
    world().townBuildings.erase(world().townBuildings.begin());
    game->relayTownBuildings();
    st().pick = {PickKind::TownBuilding, 0, kNullEntity};
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->unbakeTownBuildings(); }));
    EXPECT_FALSE(world().townBuildingsListed);
    EXPECT_EQ(world().townBuildings.size(), count) << "laid out from the land use again";
}

//-----------------------------------------------------------------------------
// Town building tool and picks
//-----------------------------------------------------------------------------

TEST_F(LandUse, APutUpBuildingFacesTheNearestRoadWithinReach) {
    addRoad({{10.0f, 40.0f}, {246.0f, 40.0f}});
    struct Case {
        glm::vec2 at;
        float     yaw;
    };
    const Case cases[] = {
        {{100.0f, 60.0f}, std::atan2(0.0f, -20.0f)},  // the road 20 m to the north
        {{100.0f, 150.0f}, 0.0f},                     // 110 m from it: yaw 0
    };
    // The index wraps round the number of plots: 1 modulo 1 is plot 0, which the check on b.plot
    // confirms.
    st().chosenPlot = 1;  // modulo the one plot
    for (const Case& c : cases) {
        game->editTownBuilding(c.at, false);
        ASSERT_FALSE(world().townBuildings.empty());
        const TownBuilding& b = world().townBuildings.back();
        // Angles are compared modulo a full turn. The yaw towards the road is pi, and a result of
        // -pi means the same direction: the remainder of -2 pi by 2 pi is 0.
        EXPECT_NEAR(std::remainder(b.yaw - c.yaw, 6.2831853f), 0.0f, 0.05f) << c.at.y;
        // Sizes are the middle of the plot's ranges: (8 + 12) / 2 = 10 wide, (8 + 10) / 2 = 9
        // deep, and (2 + 4) / 2 = 3 for the roof.
        EXPECT_FLOAT_EQ(b.width, 10.0f);
        EXPECT_FLOAT_EQ(b.depth, 9.0f);
        EXPECT_FLOAT_EQ(b.roof, 3.0f);
        EXPECT_EQ(b.plot, &rules().town.plots[0]);
        EXPECT_EQ(st().pick.kind, PickKind::TownBuilding);
        EXPECT_EQ(st().pick.index, world().townBuildings.size() - 1);
    }
    EXPECT_TRUE(world().townBuildingsListed);
    EXPECT_EQ(undos(), 3u) << "the bake, then one step a building";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->editTownBuilding({180.0f, 180.0f}, false); }));
}

TEST_F(LandUse, KnockingDownTheLastBuilding) {
    game->editTownBuilding({100.0f, 100.0f}, true);
    EXPECT_EQ(undos(), 0u) << "no building there: nothing";
    game->editTownBuilding({100.0f, 100.0f}, false);
    ASSERT_EQ(world().townBuildings.size(), 1u);
    // The click is 1 m off the centre on both axes, inside the 10 by 9 m footprint, so the
    // building need not be hit at its middle.
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->editTownBuilding({101.0f, 101.0f}, true); }));
    EXPECT_TRUE(world().townBuildings.empty());
    EXPECT_EQ(st().pick.kind, PickKind::None);
    game->relayTownBuildings();
    EXPECT_TRUE(world().townBuildings.empty()) << "baked: the relay lays nothing out";
}

TEST_F(LandUse, TheBuildingUnderAPointAndItsPick) {
    // Stored without cells, so only the box test finds it: 20 m wide, 10 m deep, turned a quarter.
    TownBuildings layout;
    layout.buildings.push_back({.x = 100.0f, .z = 100.0f, .width = 20.0f, .depth = 10.0f, .yaw = 1.5707964f,
                                .eaves = 6.0f});
    world().storeTownBuildings(layout, false);
    struct Case {
        glm::vec2 at;
        int32_t   found;
    };
    // After the quarter turn the box reaches 5 m in x and 10 m in z. (103, 108) is 3 and 8 m off,
    // so inside; (108, 100) is 8 m off in x and (100, 111) is 11 m off in z, both outside. Without
    // the turn the second and third answers would swap.
    const Case cases[] = {
        {{100.0f, 100.0f}, 0}, {{103.0f, 108.0f}, 0}, {{108.0f, 100.0f}, -1}, {{100.0f, 111.0f}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(game->townBuildingAt(c.at), c.found) << c.at.x << ", " << c.at.y;

    const Pick picked = game->pickAt({100.0f, 100.0f});
    EXPECT_EQ(picked.kind, PickKind::TownBuilding);
    EXPECT_EQ(picked.index, 0u);

    // With its cells the lookup grid finds it first.
    world().storeTownBuildings(townBuildingsFromList(terrain(), world().townBuildings), false);
    EXPECT_EQ(game->townBuildingAt({104.0f, 108.0f}), 0);
}

//-----------------------------------------------------------------------------
// Selection operations on town buildings
//-----------------------------------------------------------------------------

TEST_F(LandUse, ChangingAPickedBuildingBakesFirst) {
    layOutTown();
    // A copy, since the bake and the edit change the list this building is read from.
    const TownBuilding first = world().townBuildings[0];
    st().pick = {PickKind::TownBuilding, 0, kNullEntity};
    game->transformPicked(0.25f, 200.0f, 100.0f);
    EXPECT_TRUE(world().townBuildingsListed);
    EXPECT_EQ(undos(), 2u) << "the bake, then the edit";
    const TownBuilding& b = world().townBuildings[0];
    EXPECT_NEAR(b.yaw, first.yaw + 0.25f, 1e-5f);
    // Both sides end at exactly 150 m although the plot allows no more than 12 by 10 m, so they
    // must be held to one upper limit.
    EXPECT_FLOAT_EQ(b.width, 150.0f);
    EXPECT_FLOAT_EQ(b.depth, 150.0f);

    st().pick = {PickKind::TownBuilding, 1, kNullEntity};
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->transformPicked(0.0f, 0.0f, 0.5f); }));
    // Picked again because the undo and redo inside the helper may have cleared the pick.
    st().pick = {PickKind::TownBuilding, 1, kNullEntity};
    const size_t count = world().townBuildings.size();
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->deletePick(); }));
    EXPECT_EQ(world().townBuildings.size(), count - 1);
}

TEST_F(LandUse, DraggingABuildingKeepsItsLookAndGroupsWithOthers) {
    layOutTown();
    game->bakeTownBuildings(false);
    const TownBuilding first = world().townBuildings[0];
    ASSERT_EQ(first.style, 0);
    // The place is hashed in steps of a quarter metre, with 32-bit wraparound: x = 10.3 gives
    // int(41.2) = 41. It is taken from the position before the drag, so the look stays that of the
    // old place.
    const uint32_t p = uint32_t(int32_t(4.0f * first.x)) * 73856093u, q = uint32_t(int32_t(4.0f * first.z)) * 19349663u;

    st().pick = {PickKind::TownBuilding, 0, kNullEntity};
    // The pick's origin and the press are the same point, so the building moves by just what the
    // cursor moves: 5 m in x and 3 m in z.
    st().pickOrigin = {first.x, first.z};
    st().pressPoint = {first.x, first.z};
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] {
        game->dragPick({first.x + 5.0f, first.z + 3.0f});
        game->dropPick();
    }));
    const TownBuilding& moved = world().townBuildings[0];
    EXPECT_NEAR(moved.x, first.x + 5.0f, 0.01f);
    EXPECT_NEAR(moved.z, first.z + 3.0f, 0.01f);
    // Equal factors would give an XOR of 0, which is the value of a building that was not moved. 1
    // is stored then, so a moved building does not read as an unmoved one.
    EXPECT_EQ(uint32_t(moved.style), p == q ? 1u : (p ^ q));

    // A box gathers fixed buildings; turning and deleting them are one step each.
    game->boxSelect({0.0f, 0.0f}, {256.0f, 256.0f}, false);
    size_t gathered = 0;
    for (const Pick& pick : st().picks) gathered += pick.kind == PickKind::TownBuilding ? 1 : 0;
    ASSERT_EQ(gathered, world().townBuildings.size());
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->turnPick(0.5f); }));
    // Deleting all but one: a baked town with no building left saves as a laid-out one.
    const size_t before = world().townBuildings.size();
    st().picks.clear();
    for (size_t i = 1; i < before; ++i) st().picks.push_back({PickKind::TownBuilding, i, kNullEntity});
    // The first pick is in the list twice. Building 1 must still be removed only once: a second
    // removal at its index would take whichever building had moved into that slot.
    st().picks.push_back(st().picks.front());
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { game->deletePicked(); }));
    EXPECT_EQ(world().townBuildings.size(), 1u);
    // The number is that of the pick entries, the repeated one included: 5 buildings give 4 picks
    // plus the repeat, so 5.
    EXPECT_EQ(game->toastText, "Removed " + std::to_string(before));
}

}  // namespace
}  // namespace bkn
