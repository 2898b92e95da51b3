/*
 * Exercises how entities enter the match world: structures placed directly, units created from
 * definitions, and objects spawned from map lines. Each test builds its own simulated world, adds
 * unit, building or weapon definitions to the rules first, then calls the world and reads the
 * outcome back from the registry, the navigation grid, the terrain heights or the event list.
 * Structures have side effects beyond their own components: they occupy grid cells, discard
 * planned paths, push ground units aside and may level the terrain. Map lines use the same
 * definitions, found by name, and add tags, health overrides and power flags. Positions count in
 * metres on 2 m cells, so vertex column 20 lies at x = 40.
 */
#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "sim/footprint.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bkn {
namespace {

using test::SimWorld;

// Counts cells rather than summing their counters, so a cell claimed by several footprints still
// adds one.
int32_t occupiedCells(const NavGrid& grid) {
    int32_t n = 0;
    for (const int16_t c : grid.occupancy) n += c > 0 ? 1 : 0;
    return n;
}

TEST(CreateStructure, ComponentsAndHealthOfSitesAndFinishedStructures) {
    SimWorld     s;
    WeaponDef&   gun = s.rules.weapons.findOrAdd("Gun");
    BuildingDef& def = test::addBuilding(s.rules, "Works", 8.0f, 6.0f);
    def.producesUnits = true;
    def.Weapon        = &gun;
    def.Height        = 7.0f;
    MatchWorld& w     = *s.world;
    // A bare entity with nothing but a path is enough to show that placing a structure drops paths
    // of entities unrelated to it.
    const Entity moving = w.registry.create();
    w.registry.emplace<Path>(moving);

    // The fourth argument chooses between a site under construction and a finished structure, and
    // the last is the number of quarter turns, where -1 stands for no placement test.
    const Entity site = w.createStructure(2, def, {40.0f, 41.0f}, false, -1);
    EXPECT_EQ(w.registry.get<Transform>(site).yaw, 0.0f);  // no placement test: rotation 0
    // A site starts with a tenth of its full health, here 100 of 1000, while the maximum is
    // already the finished value.
    EXPECT_EQ(w.registry.get<Health>(site).hp, 100.0f);
    EXPECT_EQ(w.registry.get<Health>(site).maxHp, 1000.0f);
    EXPECT_EQ(w.registry.get<Owner>(site).seat, 2);
    EXPECT_EQ(w.registry.get<Construction>(site).builder, kNullEntity);
    EXPECT_TRUE(w.registry.allOf<ProductionQueue>(site));
    EXPECT_FALSE(w.registry.allOf<SuperCharge>(site));
    // The countdown is derived from the entity index so that weapons do not all look for targets
    // on the same tick. The range is 1 to 10: index 23 gives 23 % 10 + 1 = 4.
    EXPECT_EQ(w.registry.get<Turret>(site).retargetTicks, static_cast<int32_t>(entityIndex(site) % 10) + 1);
    // The radius is 0.8 of the half diagonal: half sides 4 and 3 give a diagonal of 5, hence 4 m.
    EXPECT_FLOAT_EQ(w.registry.get<Body>(site).radius, 0.8f * 5.0f);  // half footprint (4, 3)
    EXPECT_EQ(w.registry.get<Body>(site).height, 7.0f);
    EXPECT_EQ(w.registry.get<Building>(site).seenBy, (std::array<uint8_t, 8>{}));
    // An unfinished site already blocks the ground. It spans x 36 to 44 and z 38 to 44, which is
    // four cells by three.
    EXPECT_EQ(occupiedCells(w.navGrid), 4 * 3);
    EXPECT_FALSE(w.registry.allOf<Path>(moving));  // every path is planned again

    // With one quarter turn the 8 by 6 m footprint measures 6 m along x and 8 m along z, so x = 81
    // centres it on three whole cells and z = 80 on four.
    const Entity done = w.createStructure(0, def, {81.0f, 80.0f}, true, 1);
    EXPECT_EQ(w.registry.get<Health>(done).hp, 1000.0f);
    EXPECT_FALSE(w.registry.allOf<Construction>(done));
    EXPECT_FLOAT_EQ(w.registry.get<Transform>(done).yaw, 1.5707963f);
}

TEST(CreateStructure, EditorWorldKeepsTheSlopeAndMatchWorldLevelsIt) {
    for (const bool levels : {false, true}) {
        SimWorld     s;
        BuildingDef& def = test::addBuilding(s.rules, "Depot", 8.0f, 8.0f);
        MatchWorld&  w   = *s.world;
        // The flag must be set before the structure is created, because creation decides there
        // whether to reshape the ground.
        w.levelsGround   = levels;
        // Ground rising 0.5 m per metre along x.
        for (int32_t r = 0; r <= w.terrain.depth; ++r)
            for (int32_t c = 0; c <= w.terrain.width; ++c)
                w.terrain.heights[w.terrain.vertexIndex(c, r)] = static_cast<float>(c);
        w.terrain.surfaceHeights.clear();
        const Entity e = w.createStructure(0, def, {40.0f, 40.0f}, true, 0);
        const float  y = w.registry.get<Transform>(e).y;
        if (!levels) {
            EXPECT_FLOAT_EQ(y, 22.0f);  // the highest sample, at x = 44
            // Relief is the highest minus the lowest ground under the footprint: x = 44 gives 22,
            // x = 36 gives 18, leaving 4.
            EXPECT_FLOAT_EQ(w.registry.get<Building>(e).groundRelief, 4.0f);
            EXPECT_TRUE(w.events.empty());
            EXPECT_EQ(w.terrain.groundVertexHeight(20, 20), 20.0f);
        } else {
            EXPECT_FLOAT_EQ(y, 20.0f);  // the mean under the footprint grown by 1 m
            EXPECT_EQ(w.registry.get<Building>(e).groundRelief, 0.0f);
            // Stops the test here if no event was queued, since the next line indexes the list.
            ASSERT_EQ(w.events.size(), 1u);
            const MatchEvent& ev = w.events[0];
            EXPECT_EQ(ev.kind, EventGroundLevelled);
            EXPECT_EQ(ev.buildingDef, &def);
            EXPECT_EQ(ev.spot, glm::vec2(40.0f, 40.0f));
            EXPECT_EQ(ev.position.y, 20.0f);
            // The event carries the bounds of the changed ground, low corner in position and high
            // corner in direction. The footprint grown by 1 m spans x 35 to 45, and the blend
            // reaches past both ends.
            EXPECT_LT(ev.position.x, 35.0f);
            EXPECT_GT(ev.direction.x, 45.0f);
            // This vertex lies at x = 44 and stood at 22 before, so it shows ground being cut down
            // to the mean.
            EXPECT_EQ(w.terrain.groundVertexHeight(22, 20), 20.0f);  // under the footprint
            EXPECT_EQ(w.terrain.groundVertexHeight(2, 20), 2.0f);    // beyond the blend
        }
    }
}

TEST(LevelGround, FlatGroundChangesNothingAndWaterRaisesTheTarget) {
    SimWorld     s;
    BuildingDef& def  = test::addBuilding(s.rules, "Hut", 6.0f, 6.0f);
    MatchWorld&  w    = *s.world;
    const float  flat = w.terrain.groundHeightAt(40.0f, 40.0f);
    // Ground that is already level must return its own height exactly and queue no event, which
    // also leaves the next call a flat start.
    EXPECT_EQ(w.levelGroundForStructure(def, {41.0f, 41.0f}, 0.0f), flat);
    EXPECT_TRUE(w.events.empty());

    for (int32_t r = 0; r <= w.terrain.depth; ++r)
        for (int32_t c = 0; c <= w.terrain.width; ++c) w.terrain.setVertexWaterLevel(c, r, flat + 1.0f);
    // The target may not sink below 0.4 m above the water. With water 1 m over the flat ground,
    // the site is raised by 1.4 m.
    EXPECT_FLOAT_EQ(w.levelGroundForStructure(def, {41.0f, 41.0f}, 0.0f), flat + 1.4f);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_FLOAT_EQ(w.terrain.groundHeightAt(41.0f, 41.0f), flat + 1.4f);
}

TEST(LevelGround, ProtectedFootprintsAndDecksKeepTheirHeights) {
    SimWorld     s;
    BuildingDef& def = test::addBuilding(s.rules, "Hut", 6.0f, 6.0f);
    MatchWorld&  w   = *s.world;
    // Creating the older hut must not reshape the ground. The later direct call to
    // levelGroundForStructure works regardless of this flag.
    w.levelsGround   = false;
    const Entity old = w.createStructure(0, def, {51.0f, 41.0f}, true, 0);
    ASSERT_TRUE(w.registry.valid(old));
    w.terrain.surfaceHeights = w.terrain.heights;
    w.terrain.deckMask.assign(static_cast<size_t>(w.terrain.vertexCount()), 0);
    w.terrain.deckMask[static_cast<size_t>(w.terrain.vertexIndex(20, 24))] = 1;
    for (float& h : w.terrain.heights) h += 3.0f;  // the new site sits in a raised patch...
    // Columns and rows 18 to 23 cover 36 to 46 m, which holds the new footprint grown by 1 m (37
    // to 45). The target is therefore the old height, 3 m below the surroundings, so blending
    // pulls neighbouring vertices down.
    for (int32_t r = 18; r <= 23; ++r)
        for (int32_t c = 18; c <= 23; ++c) w.terrain.heights[w.terrain.vertexIndex(c, r)] -= 3.0f;
    // Both within the blend ring of the new site.
    const float oldCorner = w.terrain.groundVertexHeight(24, 20);  // inside the old footprint grown by 1 m
    const float deck      = w.terrain.groundVertexHeight(20, 24);
    // The rim vertex and the two protected ones all lie 3 m outside the grown footprint, so
    // distance alone cannot explain why only the rim changes.
    const float rim       = w.terrain.groundVertexHeight(21, 24);
    w.levelGroundForStructure(def, {41.0f, 41.0f}, 0.0f);
    EXPECT_EQ(w.terrain.groundVertexHeight(24, 20), oldCorner);
    EXPECT_EQ(w.terrain.groundVertexHeight(20, 24), deck);
    EXPECT_LT(w.terrain.groundVertexHeight(21, 24), rim);  // ... whose rim is blended
}

TEST(CreateStructure, GroundUnitsStepOutOfANewFootprintAndAircraftStay) {
    SimWorld     s;
    BuildingDef& def  = test::addBuilding(s.rules, "Block", 12.0f, 12.0f);
    UnitDef&     tank = test::addUnit(s.rules, "Tank");
    UnitDef&     heli = test::addUnit(s.rules, "Heli");
    heli.Air          = true;
    MatchWorld&  w    = *s.world;
    // Both units stand at the centre of the coming footprint, so they differ only in whether they
    // fly.
    const Entity t    = w.createUnit(tank, 0, {60.0f, 60.0f}, 0.0f);
    const Entity h    = w.createUnit(heli, 0, {60.0f, 60.0f}, 0.0f);
    w.createStructure(1, def, {60.0f, 60.0f}, true, 0);
    const Transform& moved = w.registry.get<Transform>(t);
    EXPECT_FALSE(w.navGrid.blockedAt({moved.x, moved.z}, MoveGround));
    // The block spans 54 to 66 on both axes, so being 6 m or more from the centre along at least
    // one axis means standing outside it.
    EXPECT_GE(std::max(std::fabs(moved.x - 60.0f), std::fabs(moved.z - 60.0f)), 6.0f);
    // The previous position moves along with the current one; otherwise the sidestep would look
    // like one tick of very fast travel.
    EXPECT_EQ(w.registry.get<PrevTransform>(t).x, moved.x);
    EXPECT_EQ(w.registry.get<PrevTransform>(t).z, moved.z);
    EXPECT_EQ(w.registry.get<Transform>(h).x, 60.0f);
}

TEST(CreateUnit, HeightsOnLandAndWater) {
    struct Case {
        const char* name;
        bool        naval;
        bool        submarine;
        float       dive;
        float       belowWater;  // expected depth under the water level; negative: on the ground
    };
    // Water stands at 3 m throughout. The submarine ends at 3 - 8 = -5, a dive depth counts only
    // together with the submarine flag, and the tank stays on the ground even under water. The
    // draft of 0.6 m does not lower any of them.
    const Case cases[] = {
        {"destroyer", true, false, 0.0f, 0.0f},
        {"submarine", true, true, 8.0f, 8.0f},
        {"dive without submarine", true, false, 5.0f, 0.0f},
        {"tank", false, false, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SimWorld    s;
        UnitDef&    def = test::addUnit(s.rules, "U");
        def.Naval       = c.naval;
        def.Submarine   = c.submarine;
        def.Dive        = c.dive;
        def.Draft       = 0.6f;
        MatchWorld& w   = *s.world;
        for (int32_t r = 0; r <= w.terrain.depth; ++r)
            for (int32_t col = 0; col <= w.terrain.width; ++col) w.terrain.setVertexWaterLevel(col, r, 3.0f);
        const Entity e = w.createUnit(def, 0, {30.0f, 30.0f}, 0.25f);
        const float  y = w.registry.get<Transform>(e).y;
        if (c.belowWater >= 0.0f)
            EXPECT_FLOAT_EQ(y, 3.0f - c.belowWater) << c.name;
        else
            EXPECT_FLOAT_EQ(y, w.terrain.heightAt(30.0f, 30.0f)) << c.name;
        EXPECT_EQ(w.registry.allOf<Submerged>(e), c.submarine) << c.name;
        EXPECT_EQ(w.registry.get<PrevTransform>(e).y, y) << c.name;
    }
}

TEST(CreateUnit, TurretsRetargetCountdownsAndRoleComponents) {
    SimWorld   s;
    WeaponDef& gun     = s.rules.weapons.findOrAdd("Gun");
    // The reference to the first weapon is still used after this one is added, so adding a
    // definition must leave earlier ones where they are in memory.
    WeaponDef& missile = s.rules.weapons.findOrAdd("Missile");
    gun.Ammo           = 4;
    missile.Ammo       = 2;
    UnitDef& armed     = test::addUnit(s.rules, "Armed");
    armed.primaryWeapon = &gun;
    armed.magazines     = {6, 0, 0, 0};
    for (int i = 0; i < 18; ++i) {
        TurretDef line;
        line.isTurret = i != 3;  // one launcher line among them
        line.facing   = 0.1f * static_cast<float>(i);
        armed.turrets.push_back(line);
    }
    UnitDef& plain = test::addUnit(s.rules, "Plain");
    MatchWorld& w  = *s.world;
    // These fill indices 0 to 19, so the armed units below start at 20 and run through one full
    // countdown cycle, from 1 at index 20 to 10 at index 29.
    for (int i = 0; i < 20; ++i) w.createUnit(plain, 0, {20.0f, 20.0f}, 0.0f);
    for (uint32_t index = 20; index < 30; ++index) {
        const Entity e = w.createUnit(armed, 0, {20.0f, 20.0f}, 0.0f);
        ASSERT_EQ(entityIndex(e), index);
        const Turret& t = w.registry.get<Turret>(e);
        EXPECT_EQ(t.retargetTicks, static_cast<int32_t>(index - 19));
        // A magazine size of 0 in the definition becomes -1 in the component, which keeps a slot
        // without a magazine distinct from an empty one.
        EXPECT_EQ(t.magazine, (std::array<int32_t, 4>{6, -1, -1, -1}));
        EXPECT_EQ(t.target, kNullEntity);
        EXPECT_FLOAT_EQ(t.lines[2].yaw, 0.2f);
        EXPECT_FLOAT_EQ(t.lines[3].yaw, 0.4f);   // the launcher line is not counted
        EXPECT_FLOAT_EQ(t.lines[15].yaw, 1.6f);  // the 16th turret line; the 17th is left out
    }
    // Index 0 belongs to the first plain unit, which has no weapon and so gets no turret
    // component.
    EXPECT_FALSE(w.registry.allOf<Turret>(makeEntity(0, 0)));

    // Switches on each optional role at once, to show that the components do not exclude one
    // another.
    UnitDef& all      = test::addUnit(s.rules, "All");
    all.primaryWeapon = &gun;
    all.extraWeapons  = {&missile};
    all.HarvestLoad   = 10;
    all.Builder       = true;
    all.Capacity      = 4;
    all.Jet           = true;
    all.Ammo          = 9;
    all.JetSlot       = {{0.0f, 0.0f}};
    all.Chaff         = 0.5f;
    all.producesUnits = true;
    const Entity e    = w.createUnit(all, 3, {20.0f, 20.0f}, 0.0f);
    EXPECT_TRUE((w.registry.allOf<Harvester, Builder, Cargo, Jet, Carrier, Chaff, ProductionQueue>(e)));
    EXPECT_EQ(w.registry.get<Builder>(e).bridge, -1);
    EXPECT_EQ(w.registry.get<Builder>(e).site, kNullEntity);
    const Jet& jet = w.registry.get<Jet>(e);
    EXPECT_EQ(jet.mode, JetAirborne);
    EXPECT_EQ(jet.stores, 9);
    // Rounds follow weapon order, primary first and then the extras: 4 from the gun, 2 from the
    // missile, and 0 for unused slots. The unit's own ammunition of 9 goes to stores instead.
    EXPECT_EQ(jet.rounds, (std::array<int32_t, 4>{4, 2, 0, 0}));
    EXPECT_EQ(jet.slot, -1);
    EXPECT_EQ(jet.fuelTimer, -1.0f);
    const Entity bare = w.createUnit(plain, 3, {20.0f, 20.0f}, 0.0f);
    EXPECT_FALSE((w.registry.anyOf<Harvester, Builder, Cargo, Jet, Carrier, Chaff, ProductionQueue, Turret>(bare)));
}

TEST(SpawnMapObjects, StructuresTagsHealthAndUnknownIds) {
    SimWorld     s;
    BuildingDef& hall = test::addBuilding(s.rules, "Hall", 8.0f, 4.0f);
    test::addUnit(s.rules, "Tank");
    MatchWorld& w = *s.world;

    const float  heading = 100.0f * kDegreesToRadians;
    // The lower-case name must still find the definition "Hall", so lookup ignores case.
    MapUnit      line    = test::mapLine(1, "hall", false, 40.3f, 40.6f, heading);
    line.tag             = "HQ";
    line.nopower         = true;
    const Entity e       = w.spawnMapObjects(line);
    const Transform& t   = w.registry.get<Transform>(e);
    EXPECT_EQ(t.yaw, heading);  // drawn at 100 degrees
    // The footprint uses the nearest quarter turn, since 100 degrees rounds to 90, while the drawn
    // heading keeps its exact angle.
    EXPECT_EQ(glm::vec2(t.x, t.z), snapStructurePosition(hall, {40.3f, 40.6f}, 1.5707963f, 2.0f));
    // Quarter turn 1: 4 m along x, 8 m along z.
    int32_t minCol = 1000, maxCol = -1, minRow = 1000, maxRow = -1;
    for (int32_t r = 0; r < w.navGrid.depth; ++r)
        for (int32_t c = 0; c < w.navGrid.width; ++c)
            if (w.navGrid.occupancy[static_cast<size_t>(r * w.navGrid.width + c)] > 0) {
                minCol = std::min(minCol, c), maxCol = std::max(maxCol, c);
                minRow = std::min(minRow, r), maxRow = std::max(maxRow, r);
            }
    EXPECT_EQ(maxCol - minCol + 1, 2);
    EXPECT_EQ(maxRow - minRow + 1, 4);
    EXPECT_TRUE(w.registry.allOf<SelfPowered>(e));
    EXPECT_EQ(w.registry.get<FromMap>(e).tag, 0);

    MapUnit second = test::mapLine(2, "Tank", true, 20.0f, 20.0f);
    second.tag     = "Reserve";
    second.hp      = 250.0f;
    MapUnit third  = test::mapLine(2, "Tank", true, 24.0f, 20.0f);
    third.tag      = "HQ";
    const Entity a = w.spawnMapObjects(second);
    const Entity b = w.spawnMapObjects(third);
    const Entity c = w.spawnMapObjects(test::mapLine(2, "Tank", true, 28.0f, 20.0f));
    // Health given on a map line replaces the maximum as well, so the unit starts undamaged at
    // 250. The next unit gives none and keeps its definition's 100.
    EXPECT_EQ(w.registry.get<Health>(a).hp, 250.0f);
    EXPECT_EQ(w.registry.get<Health>(a).maxHp, 250.0f);
    EXPECT_EQ(w.registry.get<Health>(b).maxHp, 100.0f);
    // Tags are numbered by first appearance and shared: "HQ" is 0 from the hall, "Reserve" becomes
    // 1, the later "HQ" reuses 0, and a line without a tag gets -1.
    EXPECT_EQ(w.registry.get<FromMap>(a).tag, 1);
    EXPECT_EQ(w.registry.get<FromMap>(b).tag, 0);
    EXPECT_EQ(w.registry.get<FromMap>(c).tag, -1);
    EXPECT_EQ(w.tagNames, (std::vector<std::string>{"HQ", "Reserve"}));

    // Taken just before the failing calls, so a half-built entity left behind by an unknown name
    // would show up in the count.
    const size_t alive = w.registry.aliveCount();
    EXPECT_EQ(w.spawnMapObjects(test::mapLine(0, "Nothing", true, 20.0f, 20.0f)), kNullEntity);
    EXPECT_EQ(w.spawnMapObjects(test::mapLine(0, "Nothing", false, 20.0f, 20.0f)), kNullEntity);
    EXPECT_EQ(w.registry.aliveCount(), alive);
}

}  // namespace
}  // namespace bkn
