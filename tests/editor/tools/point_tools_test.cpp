/*
 * Drives the editor's point tools through clicks and shift-clicks on a small map, and checks what
 * each one changes in the world, in the current pick, in the message shown and in the undo
 * history. A test chooses a tool and an entry of its list, sets the options in the editor state
 * and then clicks. Refused clicks go through one helper that requires the map and the history to
 * stay as they were. The last test runs a table of operations and requires a single undo to bring
 * the map back. Many tests first shape the ground into a slope, because levelling would leave no
 * trace on flat land.
 */
#include "point_tools_data.h"

#include "data/building_def.h"
#include "data/railway_defs.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/town_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::PointToolGame;

// What the point tools change of a map, compared whole.
bool pointToolMapsEqual(const MapDef& a, const MapDef& b) {
    // Only the fields named here take part. A point tool that begins to change another part of the
    // map needs that part added, or expectRefused won't notice a refused click that altered it.
    return a.heights == b.heights && a.starts == b.starts && a.caches == b.caches && a.buildings == b.buildings &&
           a.decor == b.decor && a.roads == b.roads && a.units == b.units && a.towns == b.towns &&
           a.stations == b.stations && a.ambiences == b.ambiences;
}

class PointTools : public ::testing::Test {
protected:
    PointToolGame g;

    EditorState& st() { return g->editor; }
    size_t       undos() { return g->editor.undoList.size(); }
    size_t       unitCount() {
        size_t n = 0;
        // Asks for both components, so units that didn't come from the map aren't counted.
        g.world().registry.view<Unit, FromMap>().each([&](Entity) { ++n; });
        return n;
    }
    size_t structureCount() {
        size_t n = 0;
        // Counts civilian and owned buildings alike, since both carry Building.
        g.world().registry.view<Building>().each([&](Entity) { ++n; });
        return n;
    }
    // Scenery props drawn with the model of this id.
    size_t drawnProps(const char* id) {
        size_t n = 0;
        // Looks at the list the game draws from and not at the map's decorProps, so a test can
        // tell whether drawing followed a change of the map. Props are matched by the model found
        // for the id.
        for (const SceneryProp& prop : g->sceneryProps) n += prop.model == rules().findModel(id) ? 1u : 0u;
        return n;
    }
    size_t cacheCount() {
        size_t n = 0;
        g.world().registry.view<SupplyPile>().each([&](Entity) { ++n; });
        return n;
    }
    // A refused click: the message, and neither the world's capture nor the history moved.
    void expectRefused(const std::function<void()>& click, const std::string& message) {
        // The capture and the history size are taken before the click. The message is cleared as
        // well, so that one left by an earlier click can't satisfy the check; an empty expected
        // message then means the click was refused silently.
        const MapDef before = g->captureEditorDoc();
        const size_t history = undos();
        g->toastText.clear();
        click();
        EXPECT_EQ(g->toastText, message);
        EXPECT_EQ(undos(), history) << message;
        EXPECT_TRUE(pointToolMapsEqual(g->captureEditorDoc(), before)) << message;
    }
};

//-----------------------------------------------------------------------------
// Starts
//-----------------------------------------------------------------------------

TEST_F(PointTools, StartsAreAddedUpToEightAndMovedAfterThat) {
    g.choose(EditorTool::Start);
    ASSERT_EQ(g.world().seatsInPlay(), 2);
    for (int32_t count = 2; count < 8; ++count) {
        // The new start doesn't get the number that was chosen but the next free one: with two
        // starts, choosing 7 adds start 2, and chosenStart is set back to 2.
        st().chosenStart = count + 5;  // any number past the last start adds one
        const glm::vec2 at(20.0f + 25.0f * static_cast<float>(count), 200.0f);
        g.click(at);
        EXPECT_EQ(g.world().seatsInPlay(), count + 1);
        EXPECT_EQ(st().chosenStart, count);
        EXPECT_EQ(g.world().starts[static_cast<size_t>(count)], at);
        EXPECT_EQ(st().pick, (Pick{PickKind::Start, static_cast<uint64_t>(count), kNullEntity}));
    }
    // With eight starts on the map, 8 lies past the last one and asks for a ninth.
    st().chosenStart = 8;
    expectRefused([&] { g.click({60.0f, 60.0f}); }, "A map has at most eight starts");

    // Start 3 exists, so the same click moves it and the count stays at eight.
    st().chosenStart = 3;
    g.click({64.0f, 80.0f});
    EXPECT_EQ(g.world().seatsInPlay(), 8);
    EXPECT_EQ(g.world().starts[3], glm::vec2(64.0f, 80.0f));
}

TEST_F(PointTools, ShiftDropsTheLastStartWhateverWasClicked) {
    g.choose(EditorTool::Start);
    st().chosenStart = 2;
    g.click({200.0f, 200.0f});
    ASSERT_EQ(g.world().seatsInPlay(), 3);
    const size_t history = undos();
    // The click is 1 m from start 0, but start 2 goes. Dropping the last one keeps the numbers of
    // the others, and with them the owners that refer to those numbers. The chosen start falls
    // back to 1, the last that is left.
    g.shiftClick(g.world().starts[0] + glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(g.world().seatsInPlay(), 2);
    EXPECT_EQ(st().chosenStart, 1);
    EXPECT_EQ(undos(), history + 1);
    expectRefused([&] { g.shiftClick(g.world().starts[0]); }, "A map needs at least two starts");
}

TEST_F(PointTools, StartBaseIsFlatWithinItsRadiusAndBlendsOut) {
    test::shapeGround(g.terrain(), [](float x, float) { return 0.05f * x; });
    const std::vector<float> before = g.terrain().heights;
    g.choose(EditorTool::Start);
    st().chosenStart = 0;
    const glm::vec2 at(128.0f, 128.0f);
    g.click(at);
    // 44 m on a 256 m map; the level is sampled every 2 m from -30.8 m to 29.2 m each way.
    const float level = 0.05f * (128.0f - 0.8f);
    // The sample offsets centre on -0.8 m, so with a slope of 0.05 the base lies at 0.05 * 127.2 =
    // 6.36 m. The slope runs along x, so the same shift in z has no effect. Vertices between 44
    // and 66 m belong to the blend and aren't checked; from 66 m on the heights must be exactly
    // the old ones.
    for (int32_t row = 0; row <= g.terrain().depth; ++row)
        for (int32_t col = 0; col <= g.terrain().width; ++col) {
            const size_t i = static_cast<size_t>(g.terrain().vertexIndex(col, row));
            const float  d = std::hypot(static_cast<float>(col) * 2.0f - at.x, static_cast<float>(row) * 2.0f - at.y);
            if (d <= 44.0f) {
                EXPECT_NEAR(g.terrain().heights[i], level, 1e-3f) << col << " " << row;
            }
            if (d >= 66.0f) {
                EXPECT_EQ(g.terrain().heights[i], before[i]) << col << " " << row;
            }
        }
}

//-----------------------------------------------------------------------------
// Owners, buildings and units
//-----------------------------------------------------------------------------

TEST_F(PointTools, AnOwnerMustBeAStartOrTheHostileSeat) {
    struct Case {
        EditorTool  tool;
        const char* id;
    };
    const Case cases[] = {{EditorTool::Unit, "T72B"}, {EditorTool::Building, "HQ"}};
    float x = 40.0f;
    for (const Case& c : cases) {
        // The owner is set before choose, because choose looks a building up in the civilian or
        // the owned list depending on chosenOwner. Seat 3 has no start on this map of two.
        st().chosenOwner = 3;
        g.choose(c.tool, c.id);
        expectRefused([&] { g.click({x, 60.0f}); }, "That start isn't on the map: add it with the Start tool first");
        // Seat 7 is accepted without a start of its own: it is the hostile seat, which the
        // captured map writes as player -1.
        st().chosenOwner = 7;
        g.choose(c.tool, c.id);
        g->toastText.clear();
        g.click({x, 60.0f});
        EXPECT_EQ(g->toastText, "") << c.id;
        const MapDef map = g->captureEditorDoc();
        // Owned structures are saved in the map's units list along with the units; isUnit tells
        // them apart.
        ASSERT_EQ(map.units.size(), 1u) << c.id;
        EXPECT_EQ(map.units[0].id, c.id);
        EXPECT_EQ(map.units[0].player, -1) << "the hostile seat on a map of two starts";
        EXPECT_EQ(map.units[0].isUnit, c.tool == EditorTool::Unit);
        // Takes the placed thing away again, so that the next case also finds exactly one entry in
        // the captured map.
        g->undoOrRedo(false);
        x += 60.0f;
    }
}

TEST_F(PointTools, CivilianBuildingSnapsLevelsAndRefusesAnOccupiedSpot) {
    test::shapeGround(g.terrain(), [](float x, float) { return 0.1f * x; });
    st().chosenOwner = -1;
    g.choose(EditorTool::Building, "Barn");
    // The barn's 6 m are three cells of 2 m, so its centre belongs in the middle of a cell: 100.2
    // and 101.3 both become 101. The footprint then runs from 98 to 104 m.
    g.click({100.2f, 101.3f});
    // Three cells a side snap to a cell centre.
    ASSERT_EQ(st().pick.kind, PickKind::Structure);
    const Transform& t = g.world().registry.get<Transform>(st().pick.entity);
    EXPECT_EQ(glm::vec2(t.x, t.z), glm::vec2(101.0f, 101.0f));
    EXPECT_TRUE(g.world().registry.allOf<Civilian>(st().pick.entity));
    // The slope had 9.8 m at one corner and 10.4 m at the other; both now have the 10.1 m of the
    // centre.
    EXPECT_NEAR(g.groundAt(98.0f, 98.0f), 10.1f, 1e-4f);
    EXPECT_NEAR(g.groundAt(104.0f, 104.0f), 10.1f, 1e-4f);

    const BuildingDef& barn = *rules().findBuilding("Barn");
    EXPECT_FALSE(g.world().navGrid.isFootprintFree(barn, {101.0f, 101.0f}, 0.0f));
    expectRefused([&] { g.click({101.0f, 101.0f}); }, "Something is already there");
    st().chosenOwner = 0;
    g.choose(EditorTool::Building, "HQ");
    expectRefused([&] { g.click({103.0f, 101.0f}); }, "Something is already there");

    const size_t history = undos();
    // The point is 2.5 and 2 m off the centre but inside the footprint, which is enough. The
    // chosen owner is still seat 0 with the HQ, so removal doesn't ask who owns the building or
    // which type is chosen.
    g.shiftClick({103.5f, 99.0f});
    EXPECT_EQ(structureCount(), 0u);
    EXPECT_EQ(undos(), history + 1);
    EXPECT_TRUE(g.world().navGrid.isFootprintFree(barn, {101.0f, 101.0f}, 0.0f));
    g.shiftClick({103.5f, 99.0f});
    EXPECT_EQ(undos(), history + 1) << "nothing there: no snapshot";
}

TEST_F(PointTools, OwnedStructureCarriesItsSettingsAndAShoreBuildingKeepsItsBank) {
    test::shapeGround(g.terrain(), [](float x, float) { return 0.1f * x; });
    st().chosenOwner  = 1;
    st().placeTag     = "Depot";
    st().needsNoPower = true;
    g.choose(EditorTool::Building, "HQ");
    g.click({60.0f, 60.0f});
    ASSERT_EQ(st().pick.kind, PickKind::Structure);
    const Entity hq = st().pick.entity;
    EXPECT_EQ(g.world().registry.get<Owner>(hq).seat, 1);
    EXPECT_TRUE(g.world().registry.allOf<SelfPowered>(hq));
    // On the slope these two vertices were 0.8 m apart before the HQ was placed.
    EXPECT_NEAR(g.groundAt(56.0f, 60.0f), g.groundAt(64.0f, 60.0f), 1e-4f) << "levelled";
    const MapDef map = g->captureEditorDoc();
    ASSERT_EQ(map.units.size(), 1u);
    EXPECT_EQ(map.units[0].tag, "Depot");
    EXPECT_TRUE(map.units[0].nopower);

    g.choose(EditorTool::Building, "Jetty");
    g.click({160.0f, 160.0f});
    // The Jetty is a Shore type in the test data, so the ground keeps the slope's own values on
    // both sides of its centre.
    EXPECT_FLOAT_EQ(g.groundAt(158.0f, 160.0f), 15.8f) << "not levelled";
    EXPECT_FLOAT_EQ(g.groundAt(162.0f, 160.0f), 16.2f);
}

TEST_F(PointTools, ShipsNeedTheirWaterUnlessWaterDepthIsIgnored) {
    // Shallow water (1.3 m) in the west half, dry land in the east.
    test::shapeGround(g.terrain(), [](float x, float) { return x < 128.0f ? -2.5f : 1.0f; });
    // shapeGround writes only the height arrays, so what the editor derives from the ground is
    // brought up to date here, before the first click.
    g->rebuildAfterEdit(true, nullptr);
    st().chosenOwner = 0;
    const glm::vec2 water(60.0f, 128.0f), land(200.0f, 128.0f);
    struct Case {
        const char* unit;
        glm::vec2   at;
        bool        ignoreDepth;
        const char* refusal;  // empty: placed
        bool        immobile;
    };
    // Ignoring the water depth lets the big ship into shallow water, but it is then placed
    // immobile. The option doesn't let a boat onto dry land, and the aircraft needs neither water
    // nor land. All cases use one world and their units stay in it, so the loop compares counts
    // before and after each click.
    const Case cases[] = {
        {"Burke", water, false, "A big ship needs deep, open water (or tick Ignore water depth)", false},
        {"Burke", water, true, "", true},
        {"PBR", water, false, "", false},
        {"PBR", land, false, "A boat needs water", false},
        {"PBR", land, true, "A boat needs water", false},
        {"T72B", water, false, "It can't stand there", false},
        {"T72B", land, false, "", false},
        {"Mig", water, false, "", false},
    };
    for (const Case& c : cases) {
        st().ignoreWaterDepth = c.ignoreDepth;
        g.choose(EditorTool::Unit, c.unit);
        const size_t units = unitCount();
        g->toastText.clear();
        g.click(c.at);
        EXPECT_EQ(g->toastText, c.refusal) << c.unit;
        if (c.refusal[0] != '\0') {
            EXPECT_EQ(unitCount(), units) << c.unit;
            continue;
        }
        ASSERT_EQ(unitCount(), units + 1) << c.unit;
        ASSERT_EQ(st().pick.kind, PickKind::Unit) << c.unit;
        // Immobile is expected only for the ship that was put in water too shallow for it; the
        // other units placed here must stay free to move.
        EXPECT_EQ(g.world().registry.allOf<Immobile>(st().pick.entity), c.immobile) << c.unit;
    }
}

TEST_F(PointTools, UnitsWithoutAnOwnerAreScenery) {
    test::shapeGround(g.terrain(), [](float x, float) { return x < 128.0f ? -2.5f : 1.0f; });
    // Without an owner the click adds a prop with the unit's id to the map's scenery and no
    // entity, which is why unitCount stays 0 and the pick is a prop index.
    st().chosenOwner  = -1;
    st().placeHeading = 1.0f;
    g.choose(EditorTool::Unit, "Burke");
    g.click({60.0f, 60.0f});
    g.choose(EditorTool::Unit, "T72B");
    g.click({200.0f, 60.0f});
    EXPECT_EQ(unitCount(), 0u);
    ASSERT_EQ(g.world().decorProps.size(), 2u);
    const MapObject& ship = g.world().decorProps[0];
    EXPECT_EQ(ship.id, "Burke");
    // The seabed is at -2.5 m and the water 1.3 m deep, so a lift of 1.3 m brings the ship up to
    // the surface. The tank stands on dry ground and needs none.
    EXPECT_FLOAT_EQ(ship.lift, 1.3f) << "afloat at the sea's surface";
    EXPECT_EQ(ship.yaw, 1.0f);
    EXPECT_EQ(g.world().decorProps[1].lift, 0.0f);
    EXPECT_EQ(st().pick, (Pick{PickKind::Prop, 1, kNullEntity}));
}

TEST_F(PointTools, ShiftTakesTheUnitWhoseEdgeIsNearest) {
    st().chosenOwner = 0;
    g.choose(EditorTool::Unit, "T72B");  // radius 3 m
    st().placeImmobile = true;           // stays where it is put
    g.click({100.0f, 100.0f});
    const Entity tank = st().pick.entity;
    g.choose(EditorTool::Unit, "Mig");  // radius 2 m
    g.click({112.0f, 100.0f});
    const Entity jet = st().pick.entity;
    ASSERT_EQ(unitCount(), 2u);

    // Distance is measured to the edge of the body. The jet is 14.9 m away, or 12.9 m after its 2
    // m radius, so the tank is the nearest and, at 5.9 m, also inside the 6 m limit.
    g.shiftClick({100.0f, 108.9f});  // 8.9 - 3 = 5.9 from the tank, farther from the jet
    EXPECT_FALSE(g.world().registry.valid(tank));
    EXPECT_TRUE(g.world().registry.valid(jet));
    const size_t history = undos();
    g.shiftClick({112.0f, 108.0f});  // 8 - 2 = 6: not below 6
    EXPECT_TRUE(g.world().registry.valid(jet));
    EXPECT_EQ(undos(), history);
}

//-----------------------------------------------------------------------------
// Supply caches
//-----------------------------------------------------------------------------

TEST_F(PointTools, SupplyCacheStandsOnFlattenedGroundAndGoesWithinTenMetres) {
    test::shapeGround(g.terrain(), [](float x, float) { return 0.1f * x; });
    st().cacheSupplies = 4321;
    g.choose(EditorTool::SupplyCache);
    const size_t caches = cacheCount();  // a new map lays its own
    g.click({100.0f, 100.0f});
    ASSERT_EQ(st().pick.kind, PickKind::SupplyCache);
    const Entity cache = st().pick.entity;
    const SupplyPile& pile = g.world().registry.get<SupplyPile>(cache);
    EXPECT_EQ(pile.amount, 4321);
    EXPECT_EQ(pile.initialAmount, 4321);
    // The two vertices are 8 m apart on a slope of 0.1 and began with 0.8 m between them.
    EXPECT_NEAR(g.groundAt(96.0f, 100.0f), g.groundAt(104.0f, 100.0f), 1e-3f) << "flattened";
    // The cache must stand at the height the ground has after flattening; one taken before it
    // could leave the cache floating or sunk.
    EXPECT_FLOAT_EQ(g.world().registry.get<Transform>(cache).y, g.terrain().heightAt(100.0f, 100.0f));

    const size_t history = undos();
    g.shiftClick({110.0f, 100.0f});
    EXPECT_EQ(cacheCount(), caches + 1) << "10 m is not less than 10 m";
    EXPECT_EQ(undos(), history);
    g.shiftClick({109.9f, 100.0f});
    EXPECT_EQ(cacheCount(), caches);
    EXPECT_EQ(undos(), history + 1);
}

//-----------------------------------------------------------------------------
// Road tiles and props
//-----------------------------------------------------------------------------

TEST_F(PointTools, RoadTilesSnapToTwelveMetresAndOneStandsPerSquare) {
    g.choose(EditorTool::RoadTile, "RoadStraight");
    st().placeHeading = 1.7f;  // a quarter turn, rounded
    g.click({17.0f, 5.0f});
    ASSERT_EQ(g.world().decorClearances.size(), 1u);
    // Tiles sit on multiples of 12 m: 17 / 12 rounds to 1 and 5 / 12 to 0, which gives (12, 0).
    // The clearance holds this centre and two half sides of 6 m. The heading is rounded likewise:
    // 1.7 is 1.08 quarter turns, so one quarter turn remains.
    EXPECT_EQ(g.world().decorClearances[0], (std::array<float, 4>{12.0f, 0.0f, 6.0f, 6.0f}));
    ASSERT_EQ(g.world().decorProps.size(), 1u);
    const MapObject& model = g.world().decorProps[0];
    EXPECT_EQ(model.id, "RoadStraight");
    EXPECT_EQ(glm::vec2(model.x, model.z), glm::vec2(12.0f, 0.0f));
    EXPECT_FLOAT_EQ(model.yaw, 1.5707964f);
    EXPECT_EQ(model.scale, 1.0f);

    // 13 and -4 round to the same square as the first tile, so this click is refused although it
    // is some 10 m from the first one.
    expectRefused([&] { g.click({13.0f, -4.0f}); }, "There's a road tile there (Shift+click removes it)");

    g.choose(EditorTool::Prop, "Tree");
    g.click({30.0f, 30.0f});
    // Choosing the tool without an id is enough here, since removal goes by the square and not by
    // the chosen tile.
    g.choose(EditorTool::RoadTile);
    g.shiftClick({13.0f, -4.0f});
    // A tile is a clearance and a model prop, and both have to go. The model was at index 0, so
    // the tree moves from 1 to 0 and the pick has to move with it.
    EXPECT_TRUE(g.world().decorClearances.empty());
    ASSERT_EQ(g.world().decorProps.size(), 1u);
    EXPECT_EQ(g.world().decorProps[0].id, "Tree");
    EXPECT_EQ(st().pick, (Pick{PickKind::Prop, 0, kNullEntity})) << "the pick follows the tree";
}

TEST_F(PointTools, RoadTileRampsBetweenItsEndHeights) {
    // The ground rises 0.25 m a metre southwards: 2 m at the tile's north end, 5 m at its south end.
    test::shapeGround(g.terrain(), [](float, float z) { return 2.0f + 0.25f * (z - 54.0f); });
    g.choose(EditorTool::RoadTile, "RoadStraight");
    st().placeHeading = 0.0f;
    // The click snaps to (60, 60), so the tile runs from z 54 to 66.
    g.click({61.0f, 59.0f});
    // Checks the middle and the edge of the tile at each 2 m row. The ramp from 2 to 5 m climbs
    // 0.5 m a row and so coincides with the slope; levelling the tile like a building would break
    // it.
    for (int32_t k = 0; k <= 6; ++k) {
        const float z = 54.0f + 2.0f * static_cast<float>(k);
        EXPECT_NEAR(g.groundAt(60.0f, z), 2.0f + 0.5f * static_cast<float>(k), 1e-4f) << z;
        EXPECT_NEAR(g.groundAt(54.0f, z), 2.0f + 0.5f * static_cast<float>(k), 1e-4f) << z;
    }
    ASSERT_EQ(g.world().decorProps.size(), 1u);
    // The tile climbs 3 m over its 12 m. The model's pitch is negative when the south end is the
    // higher one.
    EXPECT_NEAR(g.world().decorProps[0].pitch, -std::atan(3.0f / 12.0f), 1e-5f);
}

TEST_F(PointTools, ShiftPropLeavesRoadTileModelsAlone) {
    g.choose(EditorTool::RoadTile, "RoadStraight");
    g.click({60.0f, 60.0f});
    g.choose(EditorTool::Prop);
    // The road tile's model is a prop in the same list and only 0.5 m away, but the Prop tool
    // passes over it without a message.
    expectRefused([&] { g.shiftClick({60.5f, 60.0f}); }, "");

    g.choose(EditorTool::Prop, "Crate");
    g.click({62.0f, 60.0f});
    ASSERT_EQ(g.world().decorProps.size(), 2u);
    // The road model is 0.2 m away and the crate 1.8 m, yet the crate goes: road tile models are
    // left out before the nearest prop is sought.
    g.shiftClick({60.2f, 60.0f});
    ASSERT_EQ(g.world().decorProps.size(), 1u);
    EXPECT_EQ(g.world().decorProps[0].id, "RoadStraight");
    EXPECT_EQ(st().pick.kind, PickKind::None) << "the picked crate is gone";
}

TEST_F(PointTools, PropsArePlacedAndTheNearestWithinFourMetresGoes) {
    st().placeHeading = 2.0f;
    g.choose(EditorTool::Prop, "Tree");
    g.click({50.0f, 50.0f});
    g.choose(EditorTool::Prop, "Crate");
    g.click({56.0f, 50.0f});
    ASSERT_EQ(g.world().decorProps.size(), 2u);
    // Refers into the vector of props, so it may be used only until the removal below changes that
    // vector.
    const MapObject& crate = g.world().decorProps[1];
    EXPECT_EQ(crate.yaw, 2.0f);
    EXPECT_EQ(crate.pitch, 0.0f);
    EXPECT_EQ(crate.lift, 0.0f);
    EXPECT_EQ(crate.scale, 1.0f);
    EXPECT_EQ(st().pick, (Pick{PickKind::Prop, 1, kNullEntity}));
    EXPECT_EQ(drawnProps("Tree") + drawnProps("Crate"), 2u);

    g.shiftClick({53.0f, 50.0f});  // 3 m from both: the first of equals goes
    ASSERT_EQ(g.world().decorProps.size(), 1u);
    EXPECT_EQ(g.world().decorProps[0].id, "Crate");
    // The tree was at index 0 and its removal moves the crate from 1 to 0. A pick left at 1 would
    // point past the end of the list.
    EXPECT_EQ(st().pick, (Pick{PickKind::Prop, 0, kNullEntity})) << "the pick follows the crate";
    EXPECT_EQ(drawnProps("Tree"), 0u) << "the tree is no longer drawn";
    EXPECT_EQ(drawnProps("Crate"), 1u);
    // The crate is at x 56, exactly 4 m away, so the reach must be less than 4 m and not equal to
    // it.
    expectRefused([&] { g.shiftClick({60.0f, 50.0f}); }, "");
}

TEST_F(PointTools, PrefabPiecesAreTurnedWithTheHeadingAndTakeOneUndoStep) {
    const size_t singles = st().toolLists.props.size();
    g.choose(EditorTool::Prop);
    // The Prop tool counts on from the single props into the prefabs: with singles as the length
    // of the list, that number is the first prefab, Camp, and singles + 1 is Dump.
    st().chosenItem = singles;
    ASSERT_NE(g->chosenPrefab(), nullptr);
    EXPECT_EQ(g->chosenPrefab()->id, "Camp");
    st().placeHeading       = 1.5707964f;
    st().levelUnderBuilding = false;
    const size_t history    = undos();
    g.click({100.0f, 100.0f});
    EXPECT_EQ(undos(), history + 1);
    EXPECT_EQ(g->toastText, "Field camp: 3 props placed (Ctrl+Z takes them all away)");
    const std::vector<MapObject>& props = g.world().decorProps;
    ASSERT_EQ(props.size(), 3u);
    struct Expected {
        const char* id;
        glm::vec2   at;
        float       yaw;
        float       lift;
    };
    // A quarter turn takes the tree's offset (4, 0) to (0, -4) and the second crate's (0, 6) to
    // (6, 0). The tree's own 90 degrees are added to the heading, which makes 180. The last crate
    // keeps its lift of 0.5 m from the data.
    const Expected expected[] = {{"Crate", {100.0f, 100.0f}, 1.5707964f, 0.0f},
                                 {"Tree", {100.0f, 96.0f}, 3.1415927f, 0.0f},
                                 {"Crate", {106.0f, 100.0f}, 1.5707964f, 0.5f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(props[i].id, expected[i].id) << i;
        EXPECT_NEAR(props[i].x, expected[i].at.x, 1e-4f) << i;
        EXPECT_NEAR(props[i].z, expected[i].at.y, 1e-4f) << i;
        EXPECT_NEAR(props[i].yaw, expected[i].yaw, 1e-5f) << i;
        EXPECT_EQ(props[i].lift, expected[i].lift) << i;
        EXPECT_EQ(props[i].pitch, 0.0f) << i;
    }
    EXPECT_EQ(st().pick, (Pick{PickKind::Prop, 2, kNullEntity}));
    // One undo has to remove the three pieces together, because the whole prefab was a single
    // step.
    g->undoOrRedo(false);
    EXPECT_TRUE(g.world().decorProps.empty());

    st().chosenItem = singles + 1;
    g.click({40.0f, 40.0f});
    EXPECT_EQ(g->toastText, "Dump: 1 props placed (Ctrl+Z takes them all away)") << "no Name: the id";
}

TEST_F(PointTools, ChosenPrefabOnlyPastTheSinglePropsOfTheProp) {
    const size_t singles = st().toolLists.props.size();
    struct Case {
        EditorTool  tool;
        size_t      item;
        const char* prefab;  // empty: none
    };
    // There are two prefabs, so singles + 2 is already past them. The Scatter tool gets none, even
    // with a number that means Camp under the Prop tool.
    const Case cases[] = {
        {EditorTool::Prop, 0, ""},
        {EditorTool::Prop, singles, "Camp"},
        {EditorTool::Prop, singles + 1, "Dump"},
        {EditorTool::Prop, singles + 2, ""},
        {EditorTool::Scatter, singles, ""},
    };
    for (const Case& c : cases) {
        st().tool       = c.tool;
        st().chosenItem = c.item;
        const PrefabDef* prefab = g->chosenPrefab();
        EXPECT_EQ(prefab ? prefab->id : std::string(), c.prefab) << c.item;
    }
    // Past the prefabs the Prop tool places a single prop, modulo its list.
    st().tool       = EditorTool::Prop;
    // This number is past both prefabs for any length of the list, and modulo that length it comes
    // to 3 % singles.
    st().chosenItem = 3 * singles + 3;
    g.click({30.0f, 30.0f});
    ASSERT_EQ(g.world().decorProps.size(), 1u);
    EXPECT_EQ(g.world().decorProps[0].id, st().toolLists.props[st().chosenItem % singles]->id);

    // A prefab that the data no longer holds leaves the list.
    g.data.dir.write("data/prefabs.ini", "[Prefab Dump]\nPiece = Crate 0 0\n");
    ASSERT_TRUE(Rules::loadAll(rules(), g.data.data, g.data.error)) << g.data.error;
    // The test reloads the rules but doesn't build the tool lists again, so the lookup itself has
    // to notice that Camp is gone and that Dump has moved up to its number.
    st().chosenItem = singles;
    ASSERT_NE(g->chosenPrefab(), nullptr);
    EXPECT_EQ(g->chosenPrefab()->id, "Dump");
    st().chosenItem = singles + 1;
    EXPECT_EQ(g->chosenPrefab(), nullptr);
}

TEST_F(PointTools, PrefabLevelsTheGroundUnderIt) {
    test::shapeGround(g.terrain(), [](float x, float) { return 0.05f * x; });
    g.choose(EditorTool::Prop);
    st().chosenItem         = st().toolLists.props.size();
    st().levelUnderBuilding = true;
    g.click({128.0f, 128.0f});
    // The pieces span 0..4 m east and 0..6 m south, 14 m more round them: flat over 114..146 by 114..148.
    EXPECT_NEAR(g.groundAt(116.0f, 120.0f), g.groundAt(146.0f, 140.0f), 1e-4f);
    EXPECT_FLOAT_EQ(g.groundAt(90.0f, 128.0f), 4.5f) << "beyond the 20 m blend";
}

//-----------------------------------------------------------------------------
// Town zones and stations
//-----------------------------------------------------------------------------

TEST_F(PointTools, TownZonesAreNamedFromTheListOrCounted) {
    struct Case {
        std::vector<std::string> names;
        size_t                   townsBefore;
        const char*              name;
    };
    // Seed 1962: with five names, (towns * 7 + 1962) mod 5.
    const Case cases[] = {
        {{}, 0, "Town 1"},
        {{}, 3, "Town 4"},
        {{"Ashby", "Brent", "Crowle", "Dunham", "Elton"}, 0, "Crowle"},
        {{"Ashby", "Brent", "Crowle", "Dunham", "Elton"}, 2, "Brent"},
    };
    for (const Case& c : cases) {
        PointToolGame fresh;
        // These settings are written after fresh is made, because its constructor loads the shared
        // rules from the data files.
        rules().game.TownNames = c.names;
        rules().game.VillageIncome = 135;
        fresh.world().towns.assign(c.townsBefore, Town{.name = "Old", .centre = {10.0f, 10.0f}, .radius = 5.0f});
        fresh.choose(EditorTool::TownZone);
        fresh->editor.brushRadius = 12.0f;
        fresh.click({128.0f, 128.0f});
        ASSERT_EQ(fresh.world().towns.size(), c.townsBefore + 1) << c.name;
        const Town& town = fresh.world().towns.back();
        EXPECT_EQ(town.name, c.name);
        // The brush of 12 m is below the minimum for a zone, so the radius is raised to 20 m.
        EXPECT_EQ(town.radius, 20.0f) << "at least 20 m";
        EXPECT_EQ(town.income, 135);
        EXPECT_EQ(fresh->editor.pick, (Pick{PickKind::TownZone, c.townsBefore, kNullEntity}));
    }
}

TEST_F(PointTools, ShiftTakesTheFirstOfTheMapsOwnZonesHoldingThePoint) {
    Town made;
    made.name        = "Halt";
    made.centre      = {100.0f, 100.0f};
    made.radius      = 50.0f;
    made.fromStation = true;
    g.world().towns  = {made, Town{.name = "A", .centre = {120.0f, 100.0f}, .radius = 30.0f},
                        Town{.name = "B", .centre = {100.0f, 100.0f}, .radius = 30.0f}};
    // Each entry is the index of a building's town, -1 for none. Removing town 1 turns the entry 1
    // into -1 and shifts 2 down to 1; the pick at index 2 shifts the same way.
    g.world().townOfBuilding = {2, 1, -1};
    g.choose(EditorTool::TownZone);
    st().pick = {PickKind::TownZone, 2, kNullEntity};
    // The point is inside all three circles. Halt was made by a station and is passed over; A goes
    // because it comes before B, although B's centre is right at the point.
    g.shiftClick({100.0f, 100.0f});
    ASSERT_EQ(g.world().towns.size(), 2u);
    EXPECT_EQ(g.world().towns[0].name, "Halt");
    EXPECT_EQ(g.world().towns[1].name, "B");
    EXPECT_EQ(g.world().townOfBuilding, (std::vector<int32_t>{1, -1, -1}));
    EXPECT_EQ(st().pick, (Pick{PickKind::TownZone, 1, kNullEntity}));
    expectRefused([&] { g.shiftClick({10.0f, 10.0f}); }, "");
}

TEST_F(PointTools, StationsAreListedAddedAndTakenAway) {
    g.choose(EditorTool::Station);
    // There is no railway yet, but the station is placed all the same and the message only tells
    // the user about it.
    g.click({60.0f, 120.0f});
    EXPECT_EQ(g->toastText, "No railway within reach: a station sits beside a line (draw one with the Railway tool)");
    ASSERT_EQ(g.world().stations.size(), 1u);
    EXPECT_EQ(st().pick, (Pick{PickKind::Station, 0, kNullEntity}));

    RoadPath rail;
    rail.kind   = RoadKind::Rail;
    rail.points = {{0.0f, 180.0f}, {256.0f, 180.0f}};
    g.world().roads.push_back(rail);
    g->toastText.clear();
    g.click({100.0f, 170.0f});
    EXPECT_EQ(g->toastText, "");
    ASSERT_EQ(g.world().stations.size(), 2u);
    EXPECT_GE(g.world().stations[1].line, 0);
    // The first station is 60 m from the new railway and had no line when it was placed. Adding
    // the second one lays both again.
    EXPECT_EQ(g.world().stations[0].line, 0) << "laid again: the first now finds the line too";

    const std::vector<MapStation> listed = g->listStations();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Station 1");
    EXPECT_EQ(listed[1].name, "Station 2");
    // The list gives the clicked point and not the nearest point of the railway 10 m away.
    EXPECT_EQ(glm::vec2(listed[1].x, listed[1].z), glm::vec2(100.0f, 170.0f));
    EXPECT_EQ(listed[1].income, 100);
    EXPECT_EQ(listed[1].delivery, -1);

    // The first station is about 116 m from this click, so the nearer one goes. It was also the
    // picked one, so the pick is cleared.
    g.shiftClick({100.0f, 229.0f});  // 59 m from the second
    ASSERT_EQ(g->listStations().size(), 1u);
    EXPECT_EQ(g->listStations()[0].name, "Station 1");
    EXPECT_EQ(st().pick.kind, PickKind::None);
    expectRefused([&] { g.shiftClick({200.0f, 40.0f}); }, "");
}

//-----------------------------------------------------------------------------
// Crop, Town building, ambience and start looks
//-----------------------------------------------------------------------------


TEST_F(PointTools, AmbienceAreasAndTheirMessages) {
    st().ambienceSound  = "ambiencestream";
    // Too small on purpose: the stored radius is expected to be raised to 1 m. The sound's id is
    // also written in another case than in the data and must still be found.
    st().ambienceRadius = 0.5f;
    g->editAmbienceArea({50.0f, 50.0f}, false);
    EXPECT_EQ(g->toastText, "ambiencestream heard here (Ctrl+Z takes it away)");
    st().ambienceRadius = 30.0f;
    st().ambienceSound  = "AmbienceStream";
    g->editAmbienceArea({60.0f, 50.0f}, false);
    g->editAmbienceArea({200.0f, 50.0f}, false);
    // Refers to the world's own list, so the checks after the removal below see its new size and
    // order.
    const std::vector<MapAmbience>& areas = g.world().ambience;
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].sound, "ambiencestream") << "kept as typed";
    EXPECT_EQ(areas[0].radius, 1.0f) << "at least 1 m";
    EXPECT_EQ(areas[1].radius, 30.0f);

    // The test data has no sound of this name, so it is treated as if none had been chosen.
    st().ambienceSound = "Thunder";
    expectRefused([&] { g->editAmbienceArea({90.0f, 90.0f}, false); }, "Pick a sound first");

    // 50.5 lies inside the 1 m area and the 30 m one; the nearer centre goes.
    const size_t history = undos();
    // The first centre is 0.5 m away and the second 9.5 m. Both areas hold the point, and the
    // second moves up to index 0 once the first is gone.
    g->editAmbienceArea({50.5f, 50.0f}, true);
    EXPECT_EQ(g->toastText, "Ambience area taken away");
    EXPECT_EQ(undos(), history + 1);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].x, 60.0f);
    expectRefused([&] { g->editAmbienceArea({120.0f, 120.0f}, true); }, "No ambience area there");
}

TEST_F(PointTools, StartLooksTakeTheFactionListModuloItsLength) {
    const std::vector<FactionDef*>& factions = rules().factionOrder;
    ASSERT_EQ(factions.size(), 2u);
    // With two factions, 5 becomes 1 and 2 becomes 0. The -1 has to wrap round to 1, the last
    // faction; the plain C++ remainder of -1 % 2 is -1 and would be no valid index.
    st().startLooks = {1, 0, 5, -1, 0, 0, 0, 2};
    g->applyStartLooks();
    const size_t expected[8] = {1, 0, 1, 1, 0, 0, 0, 0};
    for (size_t seat = 0; seat < 8; ++seat)
        EXPECT_EQ(g.world().seats[seat].faction, factions[expected[seat]]) << seat;
}

//-----------------------------------------------------------------------------
// Undo
//-----------------------------------------------------------------------------

TEST_F(PointTools, EveryChangeIsOneUndoStepThatRestoresTheMapExactly) {
    // prepare brings the map to the state the undo must return to, and operate is the one change
    // under test. A case that removes something therefore places it in prepare, outside the step
    // being checked.
    struct Case {
        const char*                           name;
        std::function<void(PointToolGame&)>   prepare;
        std::function<void(PointToolGame&)>   operate;
    };
    const auto tool = [](EditorTool t, const char* id, int32_t owner) {
        // The lambdas copy what they need, because they run long after the helper that made them
        // has returned. The owner is set before choose, which uses it to pick the list of
        // buildings.
        return [=](PointToolGame& p) {
            p->editor.chosenOwner = owner;
            p.choose(t, id);
        };
    };
    const auto clickAt = [](glm::vec2 at) { return [=](PointToolGame& p) { p.click(at); }; };
    const auto shiftAt = [](glm::vec2 at) { return [=](PointToolGame& p) { p.shiftClick(at); }; };
    const auto then = [](std::function<void(PointToolGame&)> a, std::function<void(PointToolGame&)> b) {
        return [=](PointToolGame& p) {
            a(p);
            b(p);
        };
    };
    const glm::vec2 here(100.0f, 100.0f);
    const Case cases[] = {
        {"add a start", then(tool(EditorTool::Start, "", -1), [](PointToolGame& p) { p->editor.chosenStart = 2; }),
         clickAt(here)},
        {"move a start", tool(EditorTool::Start, "", -1), clickAt(here)},
        {"drop a start",
         then(tool(EditorTool::Start, "", -1), [](PointToolGame& p) {
             // The map starts with two starts, so choosing 2 adds a third. The shift-click at the
             // other end can then drop it, since the last start goes wherever the click falls.
             p->editor.chosenStart = 2;
             p.click({200.0f, 200.0f});
         }),
         shiftAt(here)},
        {"place a cache", tool(EditorTool::SupplyCache, "", -1), clickAt(here)},
        {"remove a cache", then(tool(EditorTool::SupplyCache, "", -1), clickAt(here)), shiftAt(here)},
        {"place a civilian building", tool(EditorTool::Building, "Barn", -1), clickAt(here)},
        {"remove a civilian building", then(tool(EditorTool::Building, "Barn", -1), clickAt(here)), shiftAt(here)},
        {"place an owned structure", tool(EditorTool::Building, "HQ", 1), clickAt(here)},
        {"remove an owned structure", then(tool(EditorTool::Building, "HQ", 1), clickAt(here)), shiftAt(here)},
        {"lay a road tile", tool(EditorTool::RoadTile, "RoadStraight", -1), clickAt(here)},
        {"take a road tile", then(tool(EditorTool::RoadTile, "RoadStraight", -1), clickAt(here)), shiftAt(here)},
        {"place a prop", tool(EditorTool::Prop, "Tree", -1), clickAt(here)},
        {"remove a prop", then(tool(EditorTool::Prop, "Tree", -1), clickAt(here)), shiftAt(here)},
        {"place a prefab, levelled",
         then(tool(EditorTool::Prop, "", -1),
              [](PointToolGame& p) { p->editor.chosenItem = p->editor.toolLists.props.size(); }),
         clickAt(here)},
        {"place a town zone", tool(EditorTool::TownZone, "", -1), clickAt(here)},
        {"remove a town zone", then(tool(EditorTool::TownZone, "", -1), clickAt(here)), shiftAt(here)},
        {"place a unit", tool(EditorTool::Unit, "T72B", 0), clickAt(here)},
        {"place a hostile unit", tool(EditorTool::Unit, "T72B", 7), clickAt(here)},
        {"remove a unit", then(tool(EditorTool::Unit, "T72B", 0), clickAt(here)), shiftAt(here)},
        {"place a unit as scenery", tool(EditorTool::Unit, "T72B", -1), clickAt(here)},
        {"place a station", tool(EditorTool::Station, "", -1), clickAt(here)},
        {"remove a station", then(tool(EditorTool::Station, "", -1), clickAt(here)), shiftAt(here)},
        {"add an ambience area", [](PointToolGame&) {},
         [](PointToolGame& p) { p->editAmbienceArea({100.0f, 100.0f}, false); }},
        {"take an ambience area", [](PointToolGame& p) { p->editAmbienceArea({100.0f, 100.0f}, false); },
         [](PointToolGame& p) { p->editAmbienceArea({100.0f, 100.0f}, true); }},
    };
    for (const Case& c : cases) {
        PointToolGame fresh;
        // The ground slopes in both directions, so an operation that levels it changes the heights
        // and an undo that failed to restore them would show.
        test::shapeGround(fresh.terrain(), [](float x, float z) { return 0.02f * x + 0.01f * z; });
        // Run before prepare, so that what depends on the heights already fits the slope when the
        // case begins.
        fresh->rebuildAfterEdit(true, nullptr);
        c.prepare(fresh);
        // The scratch directory lies inside this case's own data directory, so the cases don't
        // share files.
        EXPECT_TRUE(test::undoRestoresBytes(*fresh, fresh.data.dir.path() / "scratch", [&] { c.operate(fresh); }))
            << c.name;
    }
}

}  // namespace
}  // namespace bkn
