// The selection operations on a new map in the editor: turn, lift and scale,
// box selection, deletes, drags and drops, and Duplicate.

#include "editor_fixture.h"
#include "sim/footprint.h"
#include "sim/match_world.h"
#include "world/map_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Half of pi as a float, in radians. A quarter turn swaps the sides of a footprint, so an 8 x 4 m
// depot covers 4 x 8 m, which shows in the grid if the old cells are kept by mistake.
constexpr float kSelectQuarterTurn = 1.5707964f;

// The minimal data plus a tank, a non-square depot and a civilian house.
class SelectionData : public test::EditorData {
public:
    // All three files have to be on disk before loadAll reads them into the shared rules(). The
    // tank's width of 3 and the building sizes come back in the expected spacings and heights of
    // the tests below.
    SelectionData() {
        dir.write("data/models.ini", "[Model HQ]\n[Model Tank]\n[Model Depot]\n[Model House]\n");
        dir.write("data/buildings.ini",
                  "[Building HQ]\n"
                  "[Building Depot]\nSize = 8 4\nMaxHealth = 1000\n"
                  "[Building House]\nSize = 6 4\nCivilian = yes\n");
        dir.write("data/units.ini",
                  "[Unit Tank]\nRadius = 2\nLength = 6\nWidth = 3\n");
        EXPECT_TRUE(Rules::loadAll(rules(), data, error)) << error;
    }
};

// Fixture that builds objects through the world's own calls, sets the editor's pick by hand and
// then runs the selection operations. Single picks live in pick and several in picks; most tests
// check the world, the toast text and the number of undo steps. Props are picked by index, while
// units, structures and caches are picked by entity.
class SelectionOps : public ::testing::Test {
public:
    // Must stay above game: members are constructed in the order declared, so the rules hold the
    // tank, depot and house before the game is made.
    SelectionData    data;
    test::EditorGame game;
    test::TempDir    scratch;

    MatchWorld& world() { return *game->world; }
    Registry&   registry() { return world().registry; }
    EditorState& st() { return game->editor; }

    // Spawns through a map line, the same form captureEditorDoc writes, so owner and heading enter
    // as they would from a map. A seat of -1 makes the structure hostile.
    Entity structure(const std::string& id, glm::vec2 at, int32_t seat, float heading = 0.0f) {
        MapUnit line;
        line.player = seat;
        line.id = id;
        line.isUnit = false;
        line.x = at.x;
        line.z = at.y;
        line.heading = heading;
        return world().spawnMapObjects(line);
    }
    // Civilian buildings have no seat, so they go through their own call and not through a map
    // line with a player.
    Entity house(glm::vec2 at, float heading = 0.0f) {
        return world().placeCivilianBuilding(*rules().findBuilding("House"), at, heading);
    }
    // With immobile set the unit also gets an Immobile component, a second record of position and
    // heading that operations must keep in step with its Transform.
    Entity unit(const std::string& id, glm::vec2 at, int32_t seat = 0, bool immobile = false) {
        MapUnit line;
        line.player = seat;
        line.id = id;
        line.x = at.x;
        line.z = at.y;
        line.immobile = immobile;
        return world().spawnMapObjects(line);
    }
    // Put together from components alone, with no rule or map line behind it. Transform and
    // SupplyPile are all the tests need for it to be picked as a cache.
    Entity cache(glm::vec2 at) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        registry().emplace<SupplyPile>(e, 5000, 5000);
        return e;
    }
    // The returned pick holds an index into decorProps, so it goes stale as soon as an earlier
    // prop is erased. Take it before any deletion and don't keep it across one.
    Pick prop(glm::vec2 at, float scale = 1.0f) {
        world().decorProps.push_back({.id = "Tree", .x = at.x, .z = at.y, .scale = scale});
        return {PickKind::Prop, world().decorProps.size() - 1, kNullEntity};
    }
    glm::vec2 at(Entity e) {
        const Transform& t = registry().get<Transform>(e);
        return {t.x, t.z};
    }
    size_t undos() { return st().undoList.size(); }
    // Gives a number and not a bool, so that several entities can be added up in one expectation.
    size_t alive(Entity e) { return registry().valid(e) ? 1u : 0u; }

    // A press on the current pick at from and a drag to to, then the release.
    void dragCurrent(glm::vec2 from, glm::vec2 to) {
        st().pressPoint = from;
        // Read before the drag moves anything. dragPick places the pick at this origin plus the
        // cursor's way from pressPoint, so an origin taken later would add the movement twice.
        st().pickOrigin = game->currentPickPosition();
        st().draggingPick = true;
        // A drag takes its snapshot at the first real movement and notes it in this flag. Left
        // true from before, the flag would let the drag pass without an undo step.
        st().undoTakenThisDrag = false;
        game->dragPick(to);
        game->dropPick();
    }
    // The same for the multi-selection.
    void dragPicks(glm::vec2 from, glm::vec2 to) {
        st().pressPoint = from;
        st().dragOrigins.clear();
        // One origin for each member, in the order of picks, because the two lists are matched by
        // index. The old origins are cleared above for the same reason.
        for (const Pick& member : st().picks) st().dragOrigins.push_back(game->pickPosition(member));
        st().draggingPicks = true;
        st().undoTakenThisDrag = false;
        game->dragPicked(to);
        game->dropPicked();
    }
    // The ground of a box made a slope too steep to stand on, the grid classified again.
    void makeCliff(glm::vec2 from, glm::vec2 to) {
        Terrain& terrain = world().terrain;
        // Metres become vertex columns by dividing by the cell size and cutting off the fraction.
        // The box must lie within the map, as the loops below don't check it.
        const int32_t c0 = static_cast<int32_t>(from.x / terrain.cellSize), c1 = static_cast<int32_t>(to.x / terrain.cellSize);
        const int32_t r0 = static_cast<int32_t>(from.y / terrain.cellSize), r1 = static_cast<int32_t>(to.y / terrain.cellSize);
        // Heights climb 3 m per column from the left edge of the box. With 2 m cells that is a
        // slope of 1.5, and the right edge of a box 40 m wide stands 60 m high.
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                terrain.heights[size_t(terrain.vertexIndex(c, r))] = 3.0f * static_cast<float>(c - c0);
        // The ground is held in two arrays, and both must agree before the rebuild classifies the
        // grid from the new slope.
        terrain.surfaceHeights = terrain.heights;
        game->rebuildAfterEdit(true, nullptr);
    }
    // Shows an entity as the map file would hold it, which brings owner, tag, hit points and power
    // together in one value. The line is found by exact position, so no two objects may share a
    // spot. If none matches, the test is marked failed and an empty line is returned.
    MapUnit lineOf(Entity e) {
        const MapDef map = game->captureEditorDoc();
        for (const MapUnit& line : map.units)
            if (line.x == at(e).x && line.z == at(e).y) return line;
        ADD_FAILURE() << "no map line at the entity";
        return {};
    }
};

//-----------------------------------------------------------------------------
// Turn, lift and scale
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, LiftingAStructureIsRefusedTurningItWorks) {
    // The arguments of transformPicked are turn, lift and scale, with 0, 0 and 1 meaning no
    // change. A refused lift must leave the entity alive and take no snapshot.
    const Entity depot = structure("Depot", {100.0f, 100.0f}, 0);
    st().pick = {PickKind::Structure, 0, depot};
    game->transformPicked(0.0f, 0.1f, 1.0f);
    EXPECT_EQ(game->toastText, "Buildings can be turned and moved, not raised or resized");
    EXPECT_EQ(undos(), 0u);
    EXPECT_EQ(alive(depot), 1u);

    game->transformPicked(kSelectQuarterTurn, 0.0f, 1.0f);
    EXPECT_EQ(undos(), 1u);
    ASSERT_EQ(st().pick.kind, PickKind::Structure);
    // An owned structure is turned by removing it and spawning it again, so the old handle is dead
    // and the pick must be moved to the new entity.
    EXPECT_NE(st().pick.entity, depot);
    EXPECT_FLOAT_EQ(registry().get<Transform>(st().pick.entity).yaw, kSelectQuarterTurn);
}

TEST_F(SelectionOps, TurningAnOwnedStructureKeepsItsHitPointsPowerAndTag) {
    MapUnit line;
    line.player = -1;  // hostile
    line.id = "Depot";
    line.isUnit = false;
    line.x = 100.0f;
    line.z = 100.0f;
    line.tag = "Depot1";
    // More than twice the depot's MaxHealth of 1000, so the test also fails if the new entity is
    // filled up or cut to its maximum.
    line.hp = 2500.0f;
    line.nopower = true;
    const Entity depot = world().spawnMapObjects(line);
    // Captured before the turn, because afterwards the old entity no longer exists and couldn't be
    // looked up.
    const MapUnit before = lineOf(depot);
    ASSERT_EQ(before.hp, 2500.0f);
    ASSERT_TRUE(before.nopower);

    st().pick = {PickKind::Structure, 0, depot};
    game->transformPicked(kSelectQuarterTurn, 0.0f, 1.0f);
    const Entity turned = st().pick.entity;
    ASSERT_TRUE(registry().valid(turned));
    MapUnit after = lineOf(turned);
    EXPECT_FLOAT_EQ(after.heading, kSelectQuarterTurn);
    // Heading is the one field meant to differ. Setting it back allows the whole line to be
    // compared, so a field lost on the way shows up without being named here.
    after.heading = before.heading;
    EXPECT_EQ(after, before);
    EXPECT_EQ(registry().get<Health>(turned).hp, 2500.0f);
    EXPECT_EQ(registry().get<FromMap>(turned).hostile, 1);
}

// Unlike an owned structure, a civilian building keeps its entity and is turned in place. Its old
// cells must be freed and the turned ones taken.
TEST_F(SelectionOps, TurningACivilianBuildingMovesItsFootprint) {
    const Entity turnedHouse = house({101.0f, 101.0f});
    st().pick = {PickKind::Structure, 0, turnedHouse};
    game->transformPicked(kSelectQuarterTurn, 0.0f, 1.0f);
    EXPECT_EQ(st().pick.entity, turnedHouse);
    EXPECT_FLOAT_EQ(registry().get<Transform>(turnedHouse).yaw, kSelectQuarterTurn);

    // A second game with the house placed at its final heading gives the expected grid. Comparing
    // every cell finds both cells left behind and cells not taken.
    test::EditorGame fresh;
    fresh->world->placeCivilianBuilding(*rules().findBuilding("House"), {101.0f, 101.0f}, kSelectQuarterTurn);
    EXPECT_EQ(world().navGrid.occupancy, fresh->world->navGrid.occupancy);
}

TEST_F(SelectionOps, ScalingStopsAtTheLimits) {
    world().towns.push_back({.name = "Hamlet", .centre = {120.0f, 120.0f}, .radius = 190.0f});
    const Pick zone{PickKind::TownZone, world().towns.size() - 1, kNullEntity};
    const Pick tree = prop({60.0f, 60.0f});
    struct Case {
        const char* name;
        Pick        pick;
        float       lift, scale;
        float       radius, propScale, propLift;
    };
    // The rows build on each other and can't be reordered. The zone goes 190 x 1.1 = 209, held at
    // 200, then 200 x 0.01 = 2, held at 15. The prop goes to 10, held at 5, then 0.005, held at
    // 0.2. Its lift goes to 50, held at 30, then -50, held at -10.
    const Case cases[] = {
        {"town zone 190 m by 1.1", zone, 0.0f, 1.1f, 200.0f, 1.0f, 0.0f},
        {"town zone down to 15 m", zone, 0.0f, 0.01f, 15.0f, 1.0f, 0.0f},
        {"prop by 10", tree, 0.0f, 10.0f, 15.0f, 5.0f, 0.0f},
        {"prop down to 0.2", tree, 0.0f, 0.001f, 15.0f, 0.2f, 0.0f},
        {"prop lifted past 30 m", tree, 50.0f, 1.0f, 15.0f, 0.2f, 30.0f},
        {"prop lowered past -10 m", tree, -80.0f, 1.0f, 15.0f, 0.2f, -10.0f},
    };
    for (const Case& c : cases) {
        st().pick = c.pick;
        const size_t before = undos();
        game->transformPicked(0.0f, c.lift, c.scale);
        // A change cut short by a limit still counts as a change and costs one undo step.
        EXPECT_EQ(undos(), before + 1) << c.name;
        EXPECT_FLOAT_EQ(world().towns.back().radius, c.radius) << c.name;
        EXPECT_FLOAT_EQ(world().decorProps[tree.index].scale, c.propScale) << c.name;
        EXPECT_FLOAT_EQ(world().decorProps[tree.index].lift, c.propLift) << c.name;
    }
}

TEST_F(SelectionOps, CachesStartsAndRoadsCanOnlyBeMovedOrDeleted) {
    world().roads.emplace_back().points = {{20.0f, 20.0f}, {80.0f, 20.0f}};
    const Pick picks[] = {{PickKind::SupplyCache, 0, cache({50.0f, 50.0f})},
                          {PickKind::Start, 0, kNullEntity},
                          {PickKind::Road, world().roads.size() - 1, kNullEntity}};
    for (const Pick& pick : picks) {
        st().pick = pick;
        // The same message is expected for all three kinds, so without clearing it the first one
        // would satisfy the later checks.
        game->toastText.clear();
        game->transformPicked(0.26f, 0.0f, 1.0f);
        EXPECT_EQ(game->toastText, "That can only be moved or deleted") << int(pick.kind);
    }
    EXPECT_EQ(undos(), 0u);
}

TEST_F(SelectionOps, FarmsTurnAndScaleAboutTheirMiddle) {
    world().farms.push_back({.outline = {{90.0f, 90.0f}, {110.0f, 90.0f}, {110.0f, 110.0f}, {90.0f, 110.0f}}});
    st().pick = {PickKind::Farm, 0, kNullEntity};
    game->transformPicked(kSelectQuarterTurn, 0.0f, 2.0f);
    const std::vector<MapPoint>& outline = world().farms[0].outline;
    // The middle is (100, 100). The first point lies (-10, -10) from it; a quarter turn makes that
    // (10, -10) and the scale of 2 makes it (20, -20), which gives (120, 80). The order of the
    // points is kept.
    const MapPoint expected[] = {{120.0f, 80.0f}, {120.0f, 120.0f}, {80.0f, 120.0f}, {80.0f, 80.0f}};
    ASSERT_EQ(outline.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(outline[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(outline[i].z, expected[i].z, 1e-3f) << i;
    }
    // Grown past the map, the points stay 4 m inside it.
    game->transformPicked(0.0f, 0.0f, 20.0f);
    // The outline now reaches 20 m from the middle, so a scale of 20 would put points 400 m away.
    // Each is held between 4 and 252 on a map 256 m wide.
    for (const MapPoint& p : world().farms[0].outline) {
        EXPECT_GE(p.x, 4.0f);
        EXPECT_LE(p.x, 252.0f);
    }
}

TEST_F(SelectionOps, FieldsScaleWithinTheirLimitsAndLoseTheirTracks) {
    MapField field;
    field.x = 100.0f;
    field.z = 100.0f;
    field.halfLength = 20.0f;
    field.halfWidth = 2.0f;
    field.trackOneSide = true;
    field.trackOtherSide = true;
    world().fields.push_back(field);
    st().pick = {PickKind::Field, 0, kNullEntity};
    // The length becomes 20 x 1.25 = 25. The width would be 2 x 1.25 = 2.5, which is below the
    // least half width and becomes 3.
    game->transformPicked(0.5f, 0.0f, 1.25f);
    const MapField& scaled = world().fields[0];
    EXPECT_FLOAT_EQ(scaled.halfLength, 25.0f);
    EXPECT_FLOAT_EQ(scaled.halfWidth, 3.0f);
    EXPECT_FLOAT_EQ(scaled.angle, 0.5f);
    // Both tracks are dropped when the field changes shape, and this belongs to the same undo
    // step.
    EXPECT_FALSE(scaled.trackOneSide);
    EXPECT_FALSE(scaled.trackOtherSide);
    EXPECT_EQ(undos(), 1u);
}

TEST_F(SelectionOps, TurningAUnitTurnsItsHold) {
    const Entity gun = unit("Tank", {100.0f, 100.0f}, 0, true);
    st().pick = {PickKind::Unit, 0, gun};
    // Units stand on the ground, so a lift alone changes nothing and must not leave an empty undo
    // step behind.
    game->transformPicked(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(undos(), 0u);
    game->transformPicked(0.5f, 0.0f, 1.0f);
    EXPECT_EQ(undos(), 1u);
    EXPECT_FLOAT_EQ(registry().get<Transform>(gun).yaw, 0.5f);
    // The heading is held in three places: the current transform, the previous one and the hold of
    // an immobile unit. If one lags behind, the unit's state contradicts itself.
    EXPECT_FLOAT_EQ(registry().get<PrevTransform>(gun).yaw, 0.5f);
    EXPECT_FLOAT_EQ(registry().get<Immobile>(gun).yaw, 0.5f);
}

//-----------------------------------------------------------------------------
// Turning the multi-selection
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, CachesDoNotTurnWithTheMultiSelection) {
    // With nothing but caches picked there is nothing to turn, so the call explains itself and
    // takes no snapshot. Once a prop joins them the prop turns, the caches stay, and no message is
    // shown.
    const Entity a = cache({60.0f, 60.0f}), b = cache({70.0f, 60.0f});
    st().picks = {{PickKind::SupplyCache, 0, a}, {PickKind::SupplyCache, 0, b}};
    game->turnPick(0.26f);
    EXPECT_EQ(game->toastText, "Structures and caches turn one at a time");
    EXPECT_EQ(undos(), 0u);

    world().decorProps.push_back({.id = "Tree", .x = 65.0f, .z = 65.0f, .yaw = 6.2f});
    st().picks.push_back({PickKind::Prop, 0, kNullEntity});
    game->toastText.clear();
    game->turnPick(0.26f);
    EXPECT_EQ(game->toastText, "");
    EXPECT_EQ(undos(), 1u);
    // 6.2 + 0.26 = 6.46 passes a full turn of about 6.283, so the prop ends at about 0.177.
    EXPECT_NEAR(world().decorProps[0].yaw, std::fmod(6.46f, 2.0f * 3.14159265f), 1e-4f);
    EXPECT_EQ(registry().get<Transform>(a).yaw, 0.0f);
    EXPECT_EQ(registry().get<Transform>(b).yaw, 0.0f);
}

TEST_F(SelectionOps, UnitsTurnWithTheMultiSelectionKeptWithinATurn) {
    const Entity a = unit("Tank", {60.0f, 60.0f}), b = unit("Tank", {80.0f, 60.0f}, 1, true);
    st().picks = {{PickKind::Unit, 0, a}, {PickKind::Unit, 0, b}};
    game->turnPick(-0.5f);
    for (const Entity e : {a, b}) {
        // Turning back from 0 by 0.5 would be negative; a full turn is added and the yaw becomes
        // about 5.783. The two units belong to different seats, and the second is also held in
        // place.
        EXPECT_NEAR(registry().get<Transform>(e).yaw, 2.0f * 3.14159265f - 0.5f, 1e-4f);
        EXPECT_EQ(registry().get<PrevTransform>(e).yaw, registry().get<Transform>(e).yaw);
    }
    EXPECT_EQ(registry().get<Immobile>(b).yaw, registry().get<Transform>(b).yaw);
}

//-----------------------------------------------------------------------------
// Box selection
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, ABoxAroundOnePropPicksIt) {
    prop({50.0f, 50.0f});
    const Pick second = prop({90.0f, 90.0f});
    // The corners come in reverse, as when the box is drawn from bottom right to top left, so they
    // have to be sorted before the test. One hit becomes the single pick and picks stays empty.
    game->boxSelect({95.0f, 95.0f}, {85.0f, 85.0f}, false);
    EXPECT_EQ(st().pick, second);
    EXPECT_TRUE(st().picks.empty());
}

TEST_F(SelectionOps, ABoxGathersPropsUnitsStructuresThenCaches) {
    // Objects are created in another order than the one expected below, so the grouping by kind
    // must come from boxSelect. The cache, tank and tree stand exactly on the box's edges.
    const Entity c = cache({40.0f, 40.0f});
    const Entity depot = structure("Depot", {50.0f, 50.0f}, 0);
    const Entity home = house({70.0f, 50.0f});
    const Entity tank = unit("Tank", {60.0f, 40.0f});
    const Pick   tree = prop({40.0f, 60.0f});
    // A road tile's model is never picked.
    world().decorClearances.push_back({44.0f, 44.0f, 6.0f, 6.0f});
    prop({44.0f, 44.0f});
    // Outside the box, by a little.
    prop({80.5f, 50.0f});
    unit("Tank", {60.0f, 30.0f});
    // Edges count as inside.
    game->boxSelect({40.0f, 40.0f}, {80.0f, 60.0f}, false);
    // The two structures come in the registry's order.
    ASSERT_EQ(st().picks.size(), 5u);
    EXPECT_EQ(st().picks[0], tree);
    EXPECT_EQ(st().picks[1], (Pick{PickKind::Unit, 0, tank}));
    const Pick depotPick{PickKind::Structure, 0, depot}, homePick{PickKind::Structure, 0, home};
    EXPECT_TRUE((st().picks[2] == depotPick && st().picks[3] == homePick) ||
                (st().picks[2] == homePick && st().picks[3] == depotPick));
    EXPECT_EQ(st().picks[4], (Pick{PickKind::SupplyCache, 0, c}));
    // With several hits the single pick is emptied, so that an object is not selected in both
    // places at once.
    EXPECT_EQ(st().pick, Pick{});
}

TEST_F(SelectionOps, AShiftBoxAddsToWhatIsPicked) {
    const Pick first = prop({20.0f, 20.0f});
    const Pick second = prop({60.0f, 60.0f});
    struct Case {
        const char*       name;
        bool              add;
        std::vector<Pick> expected;
    };
    // Adding moves the current single pick to the front of picks and appends the new hit. Without
    // it the old pick is dropped and the lone hit becomes pick, so the empty list of the second
    // row isn't compared.
    const Case cases[] = {{"added after the current pick", true, {first, second}},
                          {"replacing it", false, {}}};
    for (const Case& c : cases) {
        st().picks.clear();
        st().pick = first;
        game->boxSelect({55.0f, 55.0f}, {65.0f, 65.0f}, c.add);
        if (c.add) {
            EXPECT_EQ(st().picks, c.expected) << c.name;
            EXPECT_EQ(st().pick, Pick{}) << c.name;
        } else {
            EXPECT_EQ(st().pick, second) << c.name;
        }
    }
    // A member already in the list is not added twice.
    st().pick = Pick{};
    // second is already a member and lies in the box again, so the list must come out with the
    // same two entries in the same order.
    st().picks = {first, second};
    game->boxSelect({55.0f, 55.0f}, {65.0f, 65.0f}, true);
    EXPECT_EQ(st().picks, (std::vector<Pick>{first, second}));
}

//-----------------------------------------------------------------------------
// Delete
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, DeletingThreePickedUnitsIsOneStep) {
    const Entity a = unit("Tank", {60.0f, 60.0f}), b = unit("Tank", {70.0f, 60.0f}), c = unit("Tank", {80.0f, 60.0f});
    const Entity kept = unit("Tank", {90.0f, 60.0f});
    st().picks = {{PickKind::Unit, 0, a}, {PickKind::Unit, 0, b}, {PickKind::Unit, 0, c}};
    game->deletePicked();
    EXPECT_EQ(game->toastText, "Removed 3");
    EXPECT_EQ(undos(), 1u);
    EXPECT_EQ(alive(a) + alive(b) + alive(c), 0u);
    EXPECT_EQ(alive(kept), 1u);
    EXPECT_TRUE(st().picks.empty());
    // The argument false means undo. Undoing doesn't promise the old handles back, so the units
    // are counted in the captured map: three restored and the one that was kept.
    game->undoOrRedo(false);
    EXPECT_EQ(game->captureEditorDoc().units.size(), 4u);
}

TEST_F(SelectionOps, DeletingPickedPropsAndStructuresKeepsTheRest) {
    // Picks 0 and 2 go while 1 stays. Erasing index 0 first would shift the third prop to index 1,
    // so the deletion has to allow for indices that move; the prop at x = 30 must be the survivor.
    const Pick p0 = prop({20.0f, 20.0f});
    prop({30.0f, 20.0f});
    const Pick p2 = prop({40.0f, 20.0f});
    const Entity depot = structure("Depot", {100.0f, 100.0f}, 0);
    const Entity gone = unit("Tank", {60.0f, 60.0f});
    // Leaves a dead entity among the picks. It must be skipped and not counted, which is why four
    // members give "Removed 3".
    registry().destroy(gone);
    st().picks = {p0, {PickKind::Unit, 0, gone}, p2, {PickKind::Structure, 0, depot}};
    game->deletePicked();
    EXPECT_EQ(game->toastText, "Removed 3");
    ASSERT_EQ(world().decorProps.size(), 1u);
    EXPECT_EQ(world().decorProps[0].x, 30.0f);
    EXPECT_EQ(alive(depot), 0u);
    // A new map without buildings shows that the depot's cells were all freed.
    test::EditorGame fresh;
    EXPECT_EQ(world().navGrid.occupancy, fresh->world->navGrid.occupancy);
}

TEST_F(SelectionOps, AMapKeepsTwoStarts) {
    // The new map has just two starts, so this one can't go, and the refusal comes before any
    // snapshot.
    st().pick = {PickKind::Start, 1, kNullEntity};
    game->deletePick();
    EXPECT_EQ(game->toastText, "A map needs at least two starts");
    EXPECT_EQ(world().seatsInPlay(), 2);
    EXPECT_EQ(undos(), 0u);

    // A third start makes the deletion possible. Removing seat 1 closes the gap: start 2 moves to
    // index 1, and chosenStart goes from 2 to 1 so that it still means the same start.
    world().playerCount = 3;
    world().starts[2] = {200.0f, 50.0f};
    st().chosenStart = 2;
    st().pick = {PickKind::Start, 1, kNullEntity};
    game->deletePick();
    EXPECT_EQ(world().seatsInPlay(), 2);
    EXPECT_EQ(world().starts[1], glm::vec2(200.0f, 50.0f));
    EXPECT_EQ(st().chosenStart, 1);
    EXPECT_EQ(st().pick, Pick{});
    EXPECT_EQ(undos(), 1u);
}

TEST_F(SelectionOps, DeletingEachKindOfPick) {
    world().farms.push_back({.outline = {{90.0f, 90.0f}, {110.0f, 90.0f}, {110.0f, 110.0f}}});
    world().fields.push_back({});
    world().areas.emplace_back().points = {{20.0f, 20.0f}, {30.0f, 20.0f}, {30.0f, 30.0f}};
    world().boundaries.emplace_back().points = {{20.0f, 40.0f}, {30.0f, 40.0f}};
    world().powerLines.emplace_back().points = {{20.0f, 50.0f}, {60.0f, 50.0f}};
    // Each row pairs a kind with a way to count its list. The lambdas capture nothing, so they
    // convert to plain function pointers and take the world as an argument.
    struct Case {
        PickKind kind;
        size_t (*count)(MatchWorld&);
    };
    const Case cases[] = {
        {PickKind::Farm, [](MatchWorld& w) { return w.farms.size(); }},
        {PickKind::Field, [](MatchWorld& w) { return w.fields.size(); }},
        {PickKind::LotArea, [](MatchWorld& w) { return w.areas.size(); }},
        {PickKind::Boundary, [](MatchWorld& w) { return w.boundaries.size(); }},
        {PickKind::PowerLine, [](MatchWorld& w) { return w.powerLines.size(); }},
    };
    for (const Case& c : cases) {
        const size_t before = undos();
        st().pick = {c.kind, 0, kNullEntity};
        // Index 0 is the single member of each list, so a count of zero shows the right list was
        // changed. One step is added and the pick is emptied, since its index no longer names
        // anything.
        game->deletePick();
        EXPECT_EQ(c.count(world()), 0u) << int(c.kind);
        EXPECT_EQ(undos(), before + 1) << int(c.kind);
        EXPECT_EQ(st().pick, Pick{}) << int(c.kind);
    }
    const Entity e = cache({50.0f, 50.0f});
    st().pick = {PickKind::SupplyCache, 0, e};
    game->deletePick();
    EXPECT_EQ(alive(e), 0u);
}

//-----------------------------------------------------------------------------
// Drag and drop
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, AHalfMetreDragMovesNothing) {
    const Pick tree = prop({50.0f, 50.0f});
    st().pick = tree;
    // Half a metre is within the slack for a shaky click. Neither the prop nor the undo list may
    // change, and the same holds for the group drag below.
    dragCurrent({50.0f, 50.0f}, {50.5f, 50.0f});
    EXPECT_EQ(world().decorProps[0].x, 50.0f);
    EXPECT_EQ(undos(), 0u);

    const Entity a = unit("Tank", {60.0f, 60.0f}), b = unit("Tank", {70.0f, 60.0f});
    st().pick = Pick{};
    st().picks = {{PickKind::Unit, 0, a}, {PickKind::Unit, 0, b}};
    dragPicks({60.0f, 60.0f}, {60.0f, 60.5f});
    EXPECT_EQ(at(a), glm::vec2(60.0f, 60.0f));
    EXPECT_EQ(undos(), 0u);
}

TEST_F(SelectionOps, APropFollowsTheDragInOneStep) {
    st().pick = prop({50.0f, 50.0f});
    // The press is 1 m to the right of the prop's centre, and that offset is kept. With the cursor
    // at (60, 53) the way from the press is (9, 3), which puts the prop at (59, 53).
    st().pressPoint = {51.0f, 50.0f};
    st().pickOrigin = {50.0f, 50.0f};
    st().draggingPick = true;
    st().undoTakenThisDrag = false;
    // Five moves in one drag. Each is measured from the press and not from the move before, and
    // together they take a single snapshot.
    for (float x = 52.0f; x <= 60.0f; x += 2.0f) game->dragPick({x, 53.0f});
    EXPECT_EQ(world().decorProps[0].x, 59.0f);
    EXPECT_EQ(world().decorProps[0].z, 53.0f);
    // Held 8 m inside the map.
    game->dragPick({1000.0f, 53.0f});
    EXPECT_EQ(world().decorProps[0].x, 248.0f);
    game->dropPick();
    EXPECT_EQ(undos(), 1u);
    // Both flags must be reset on release; otherwise the next drag would go on from this one or
    // miss its own snapshot.
    EXPECT_FALSE(st().draggingPick);
    EXPECT_FALSE(st().undoTakenThisDrag);
}

TEST_F(SelectionOps, ARoadIsReshapedByItsPointsNotDragged) {
    world().roads.emplace_back().points = {{20.0f, 20.0f}, {80.0f, 20.0f}};
    st().pick = {PickKind::Road, 0, kNullEntity};
    st().pressPoint = {50.0f, 20.0f};
    st().pickOrigin = {50.0f, 20.0f};
    st().draggingPick = true;
    game->dragPick({60.0f, 30.0f});
    EXPECT_EQ(game->toastText, "Drag a road's points (the white rings) to reshape it; Ctrl+click adds one");
    // dragPick itself ends the drag, so the message isn't repeated on every further movement of
    // the cursor.
    EXPECT_FALSE(st().draggingPick);
    EXPECT_EQ(world().roads[0].points[0].x, 20.0f);
    EXPECT_EQ(undos(), 0u);
}

TEST_F(SelectionOps, AUnitDroppedOnACliffGoesBack) {
    makeCliff({140.0f, 90.0f}, {180.0f, 130.0f});
    // Checks the set-up first: if the slope were not blocked for ground movement, the refusal
    // tested below would prove nothing.
    ASSERT_TRUE(world().navGrid.isBlocked(world().navGrid.cellOf({160.0f, 110.0f}), MoveGround));
    const Entity tank = unit("Tank", {100.0f, 110.0f});
    const glm::vec2 origin = at(tank);
    st().pick = {PickKind::Unit, 0, tank};
    st().pressPoint = origin;
    st().pickOrigin = origin;
    st().draggingPick = true;
    // 60 m to the right ends at (160, 110), in the middle of the cliff. The ground is judged on
    // release and not during the drag.
    game->dragPick(origin + glm::vec2(60.0f, 0.0f));
    EXPECT_EQ(at(tank), origin + glm::vec2(60.0f, 0.0f));  // it follows the cursor until let go
    game->toastText.clear();
    game->dropPick();
    EXPECT_EQ(game->toastText, "It can't stand there");
    EXPECT_EQ(at(tank), origin);
    // The previous transform has to go back as well, or it would still hold the spot on the cliff.
    EXPECT_EQ(registry().get<PrevTransform>(tank).x, origin.x);
}

TEST_F(SelectionOps, AnImmobileUnitIsHeldWhereItIsDropped) {
    const Entity gun = unit("Tank", {100.0f, 100.0f}, 0, true);
    st().pick = {PickKind::Unit, 0, gun};
    dragCurrent({100.0f, 100.0f}, {120.0f, 90.0f});
    EXPECT_EQ(at(gun), glm::vec2(120.0f, 90.0f));
    // The hold stores its own position. Had it stayed at (100, 100), it would disagree with the
    // place where the unit was dropped, so x, z and height must all follow.
    const Immobile& hold = registry().get<Immobile>(gun);
    EXPECT_EQ(glm::vec2(hold.x, hold.z), glm::vec2(120.0f, 90.0f));
    EXPECT_EQ(hold.y, registry().get<Transform>(gun).y);
}

TEST_F(SelectionOps, ADroppedStructureStandsLevelInTheGrid) {
    Terrain& terrain = world().terrain;
    // The ground rises 0.1 m per 2 m column. At x = 140, column 70, it is 7.0 m high, which is
    // also the mean under a footprint centred there.
    for (int32_t r = 0; r <= terrain.depth; ++r)
        for (int32_t c = 0; c <= terrain.width; ++c)
            terrain.heights[size_t(terrain.vertexIndex(c, r))] = 0.1f * static_cast<float>(c);
    terrain.surfaceHeights = terrain.heights;
    const Entity depot = structure("Depot", {100.0f, 100.0f}, 0);
    st().pick = {PickKind::Structure, 0, depot};
    dragCurrent({100.0f, 100.0f}, {140.0f, 120.0f});
    EXPECT_EQ(at(depot), glm::vec2(140.0f, 120.0f));
    // Flat under its footprint, at its mean height.
    const float level = terrain.heightAt(140.0f, 120.0f);
    for (const glm::vec2 offset : {glm::vec2(-4.0f, -2.0f), glm::vec2(4.0f, 2.0f), glm::vec2(-4.0f, 2.0f)})
        EXPECT_NEAR(terrain.heightAt(140.0f + offset.x, 120.0f + offset.y), level, 1e-4f);
    EXPECT_NEAR(level, 7.0f, 0.01f);
    // 4 m further out it meets the old ground.
    EXPECT_NEAR(terrain.heightAt(150.0f, 120.0f), 7.5f, 1e-4f);
    EXPECT_FLOAT_EQ(registry().get<Transform>(depot).y, level);
    // The grid must have moved with the structure: the new place is taken and the old one is free
    // again.
    EXPECT_FALSE(world().navGrid.isFootprintFree(*rules().findBuilding("Depot"), {140.0f, 120.0f}, 0.0f));
    EXPECT_TRUE(world().navGrid.isFootprintFree(*rules().findBuilding("Depot"), {100.0f, 100.0f}, 0.0f));
}

TEST_F(SelectionOps, AStructureDroppedOnAnotherGoesBack) {
    const Entity depot = structure("Depot", {100.0f, 100.0f}, 0);
    structure("HQ", {140.0f, 100.0f}, 1);
    st().pick = {PickKind::Structure, 0, depot};
    // Two metres from the HQ's centre, so the footprints overlap and the drop is refused.
    dragCurrent({100.0f, 100.0f}, {138.0f, 100.0f});
    EXPECT_EQ(game->toastText, "Something is already there");
    EXPECT_EQ(at(depot), glm::vec2(100.0f, 100.0f));
    // Going back includes taking the old cells again; a structure at its old position with free
    // cells below it could be built over.
    EXPECT_FALSE(world().navGrid.isFootprintFree(*rules().findBuilding("Depot"), {100.0f, 100.0f}, 0.0f));
}

TEST_F(SelectionOps, AGroupDragLeavesTheGridAsPlacingThemThereWould) {
    const Entity a = structure("Depot", {60.0f, 60.0f}, 0);
    const Entity b = structure("HQ", {80.0f, 70.0f}, 1);
    const Entity c = house({101.0f, 60.0f});
    st().picks = {{PickKind::Structure, 0, a}, {PickKind::Structure, 0, b}, {PickKind::Structure, 0, c}};
    // Every member moves by the same (40, 30), so the depot goes from (60, 60) to (100, 90), the
    // HQ to (120, 100) and the house to (141, 90).
    dragPicks({70.0f, 70.0f}, {110.0f, 100.0f});
    EXPECT_EQ(undos(), 1u);
    EXPECT_EQ(st().pick, Pick{});
    EXPECT_EQ(at(a), glm::vec2(100.0f, 90.0f));
    EXPECT_EQ(at(c), glm::vec2(141.0f, 90.0f));
    // The depot stands on levelled ground where it was let go.
    const Terrain& terrain = world().terrain;
    // Columns 48 to 52 and rows 44 to 46 at 2 m each are x 96 to 104 and z 88 to 92, the depot's 8
    // x 4 m around (100, 90). Each vertex must be exactly at the depot's own height.
    for (int32_t row = 44; row <= 46; ++row)
        for (int32_t col = 48; col <= 52; ++col)
            EXPECT_EQ(terrain.groundVertexHeight(col, row), registry().get<Transform>(a).y) << col << " " << row;

    // A second game in which the three are placed at their final positions from the start. Equal
    // grids show that the group drag left no old cells taken and missed no new ones.
    test::EditorGame placed;
    auto place = [&](const char* id, glm::vec2 where, int32_t seat) {
        MapUnit line;
        line.player = seat;
        line.id = id;
        line.isUnit = false;
        line.x = where.x;
        line.z = where.y;
        placed->world->spawnMapObjects(line);
    };
    place("Depot", {100.0f, 90.0f}, 0);
    place("HQ", {120.0f, 100.0f}, 1);
    placed->world->placeCivilianBuilding(*rules().findBuilding("House"), {141.0f, 90.0f}, 0.0f);
    EXPECT_EQ(world().navGrid.occupancy, placed->world->navGrid.occupancy);
}

TEST_F(SelectionOps, AFieldDragCarriesItsShape) {
    MapField field;
    field.x = 100.0f;
    field.z = 100.0f;
    field.halfLength = 10.0f;
    field.halfWidth = 5.0f;
    field.trackOneSide = true;
    field.shape = {{90.0f, 95.0f}, {110.0f, 95.0f}, {100.0f, 105.0f}};
    world().fields.push_back(field);
    st().pick = {PickKind::Field, 0, kNullEntity};
    dragCurrent({100.0f, 100.0f}, {120.0f, 90.0f});
    const MapField& moved = world().fields[0];
    EXPECT_EQ(glm::vec2(moved.x, moved.z), glm::vec2(120.0f, 90.0f));
    // The shape is stored in map coordinates, so each point needs the same move of (20, -10):
    // (100, 105) becomes (120, 95). As with scaling, the track is dropped.
    EXPECT_EQ(moved.shape[2], (MapPoint{120.0f, 95.0f}));
    EXPECT_FALSE(moved.trackOneSide);
}

//-----------------------------------------------------------------------------
// Duplicate
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, NoRoomBesideATankTakesNoSnapshot) {
    makeCliff({70.0f, 90.0f}, {130.0f, 110.0f});
    // The tank is spawned immobile and the hold is removed at once, so an ordinary unit is
    // duplicated from the middle of ground that is too steep on every side.
    const Entity tank = unit("Tank", {100.0f, 100.0f}, 0, true);
    registry().remove<Immobile>(tank);
    st().pick = {PickKind::Unit, 0, tank};
    game->duplicatePick();
    EXPECT_EQ(game->toastText, "No room beside it for a copy");
    // The place for the copy is looked for before the snapshot is taken. When none is found, the
    // pick and the tool also stay as they were.
    EXPECT_EQ(undos(), 0u);
    EXPECT_EQ(st().pick.entity, tank);
    EXPECT_EQ(st().tool, EditorTool::Select);
}

TEST_F(SelectionOps, ADuplicatedUnitStandsBesideItReadyForMore) {
    MapUnit line;
    line.player = 1;
    line.id = "Tank";
    line.x = 100.0f;
    line.z = 100.0f;
    line.heading = kSelectQuarterTurn;
    line.tag = "Column";
    const Entity tank = world().spawnMapObjects(line);
    st().pick = {PickKind::Unit, 0, tank};
    game->duplicatePick();
    EXPECT_EQ(undos(), 1u);
    const Entity copy = st().pick.entity;
    ASSERT_NE(copy, tank);
    // Spacing 3 + 2 m along (cos h, -sin h): the first side lies to the north.
    EXPECT_NEAR(at(copy).x, 100.0f, 1e-3f);
    // At a heading of a quarter turn the direction (cos h, -sin h) is (0, -1), so 5 m along it
    // leads from z = 100 to 95.
    EXPECT_NEAR(at(copy).y, 95.0f, 1e-3f);
    EXPECT_EQ(lineOf(copy).tag, "Column");
    // Duplicating also loads the placing tool with the copy's type, owner, tag and heading, so the
    // next click can set down another one like it.
    EXPECT_EQ(st().tool, EditorTool::Unit);
    EXPECT_EQ(st().chosenOwner, 1);
    EXPECT_EQ(st().placeTag, "Column");
    EXPECT_FLOAT_EQ(st().placeHeading, kSelectQuarterTurn);
    // Stops the test before the index is used on the next line, in case the chosen item is not in
    // the list.
    ASSERT_LT(st().chosenItem, st().toolLists.units.size());
    EXPECT_EQ(st().toolLists.units[st().chosenItem]->id, "Tank");
}

TEST_F(SelectionOps, ADuplicatedStructureTakesTheFirstFreeSide) {
    const Entity depot = structure("Depot", {100.0f, 100.0f}, 0);
    structure("HQ", {110.0f, 100.0f}, 1);  // the east side is taken
    st().pick = {PickKind::Structure, 0, depot};
    game->duplicatePick();
    EXPECT_EQ(undos(), 1u);
    ASSERT_NE(st().pick.entity, depot);
    // Sides are tried at the footprint's width plus 2 m: 8 + 2 = 10 m. East at x = 110 holds the
    // HQ, so the copy goes west to x = 90.
    EXPECT_EQ(at(st().pick.entity), glm::vec2(90.0f, 100.0f));
    EXPECT_EQ(st().tool, EditorTool::Building);
    EXPECT_EQ(st().chosenOwner, 0);
    EXPECT_EQ(st().toolLists.ownedStructures[st().chosenItem]->id, "Depot");

    const Entity home = house({51.0f, 150.0f});
    st().pick = {PickKind::Structure, 0, home};
    game->duplicatePick();
    EXPECT_TRUE(registry().allOf<Civilian>(st().pick.entity));
    // The east side is free here, so the first try succeeds: 51 + 6 + 2 = 59.
    EXPECT_EQ(at(st().pick.entity), glm::vec2(59.0f, 150.0f));
    EXPECT_EQ(st().chosenOwner, -1);
    // chosenItem is an index into a list that depends on the kind: civilian buildings have their
    // own, with owner -1, while owned ones use ownedStructures. Read against the wrong list it
    // would name another building.
    EXPECT_EQ(st().toolLists.civilianBuildings[st().chosenItem]->id, "House");
}

//-----------------------------------------------------------------------------
// Every change is one step that Ctrl+Z takes back exactly
//-----------------------------------------------------------------------------

TEST_F(SelectionOps, UndoGivesEveryChangeBackByteForByte) {
    // The operation gets the fixture as an argument because its lambda captures nothing. It finds
    // its objects with pickAt at known positions, since their handles differ from game to game.
    struct Case {
        const char* name;
        void (*operate)(SelectionOps& t);
    };
    // Each case on a fresh map holding a tree at (40, 40), a depot at (100, 100)
    // and tanks at (150, 150) and (170, 150).
    const Case cases[] = {
        {"scale a prop", [](SelectionOps& t) { t.st().pick = t.game->pickAt({40.0f, 40.0f}); t.game->transformPicked(0.5f, 1.0f, 2.0f); }},
        {"turn a structure", [](SelectionOps& t) { t.st().pick = t.game->pickAt({100.0f, 100.0f}); t.game->transformPicked(kSelectQuarterTurn, 0.0f, 1.0f); }},
        {"turn the picked", [](SelectionOps& t) {
             // Picks a prop and a unit together, which turn in one step though one is found by
             // index and the other by entity.
             t.st().picks = {t.game->pickAt({40.0f, 40.0f}), t.game->pickAt({150.0f, 150.0f})};
             t.game->turnPick(0.26f);
         }},
        {"drag a prop", [](SelectionOps& t) { t.st().pick = t.game->pickAt({40.0f, 40.0f}); t.dragCurrent({40.0f, 40.0f}, {60.0f, 30.0f}); }},
        {"drag a structure", [](SelectionOps& t) { t.st().pick = t.game->pickAt({100.0f, 100.0f}); t.dragCurrent({100.0f, 100.0f}, {120.0f, 60.0f}); }},
        {"drag a unit", [](SelectionOps& t) { t.st().pick = t.game->pickAt({150.0f, 150.0f}); t.dragCurrent({150.0f, 150.0f}, {150.0f, 190.0f}); }},
        {"drag the picked", [](SelectionOps& t) {
             // Mixes all three ways of moving: a prop by index, a structure that changes the grid
             // and the ground, and a unit. One undo has to take back all of it.
             t.st().picks = {t.game->pickAt({40.0f, 40.0f}), t.game->pickAt({100.0f, 100.0f}), t.game->pickAt({150.0f, 150.0f})};
             t.dragPicks({100.0f, 100.0f}, {110.0f, 120.0f});
         }},
        {"duplicate a unit", [](SelectionOps& t) { t.st().pick = t.game->pickAt({150.0f, 150.0f}); t.game->duplicatePick(); }},
        {"duplicate a structure", [](SelectionOps& t) { t.st().pick = t.game->pickAt({100.0f, 100.0f}); t.game->duplicatePick(); }},
        {"delete a prop", [](SelectionOps& t) { t.st().pick = t.game->pickAt({40.0f, 40.0f}); t.game->deletePick(); }},
        {"delete a structure", [](SelectionOps& t) { t.st().pick = t.game->pickAt({100.0f, 100.0f}); t.game->deletePick(); }},
        {"delete the picked", [](SelectionOps& t) {
             t.st().picks = {t.game->pickAt({40.0f, 40.0f}), t.game->pickAt({100.0f, 100.0f}), t.game->pickAt({170.0f, 150.0f})};
             t.game->deletePicked();
         }},
    };
    for (const Case& c : cases) {
        // Replacing the game drops the world and the undo list of the case before, so a failure
        // can't carry over. Handles and picks from the old game must not be used after this.
        game = test::EditorGame();
        prop({40.0f, 40.0f});
        structure("Depot", {100.0f, 100.0f}, 0);
        unit("Tank", {150.0f, 150.0f});
        unit("Tank", {170.0f, 150.0f}, 1);
        // The operation runs inside the helper, which compares the map's bytes around it and the
        // undo, so any leftover in heights, grid data or object order that reaches those bytes
        // fails the case named here.
        EXPECT_TRUE(test::undoRestoresBytes(*game, scratch.path(), [&] { c.operate(*this); })) << c.name;
    }
}

}  // namespace
}  // namespace bkn
