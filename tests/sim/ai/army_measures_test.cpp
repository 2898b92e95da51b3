// The army's measures: the free army, strength and threat, the staging point,
// centroids and orderings, and where water and ground routes lie.

#include "sim/ai/army_state.h"

#include "sim/ai/army_stage.h"
#include "terrain/nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::army_measures_test {

using test::ArmyStage;

// Deep water below z = 30 m, land 2 m high elsewhere.
void floodSouth(MatchWorld& world) {
    // The strip is 15 rows of 2 m cells over the whole width. Ground at -4 under water at 0 makes
    // it 4 m deep.
    Terrain t = test::flatTerrain(128, 128, 2.0f);
    test::setGround(t, 0, 0, 128, 15, -4.0f);
    test::setWater(t, 0, 0, 128, 15, 0.0f);
    world.terrain = t;
    // Ship water and routes are read from the grid, so the rebuild has to follow the change of
    // terrain.
    world.navGrid.build(world.terrain, {});
}

// ---------------------------------------------------------------------------
// The free army
// ---------------------------------------------------------------------------

TEST(ArmyMeasuresFreeArmy, WhoIsFree) {
    // The underscore in Patient_ keeps the enumerator from hiding the Patient component, which the
    // switch below needs as a type.
    enum Setup { Plain, InGroup, Reserved, Errand, Held, Patient_, Attacking, AttackMoving, Moving, Enemy };
    struct Case {
        const char* name;
        const char* def;  // a definition made below
        Setup       setup;
        bool        free;
    };
    // Each case differs from an armed, idle tank in one respect: its definition, its state or its
    // owner. The pairs that end differently show where the line runs, such as the two hovering
    // vehicles or attack-moving against a plain move.
    const Case cases[] = {
        {"an armed tank", "Tank", Plain, true},
        {"unarmed", "Jeep", Plain, false},
        {"a harvester", "Truck", Plain, false},
        {"a builder", "Dozer", Plain, false},
        {"a jet", "JetFighter", Plain, false},
        {"a ship", "Boat", Plain, false},
        {"every weapon for ships only", "Torpedo", Plain, false},
        {"a ships-only gun and a ground gun", "Mixed", Plain, true},
        {"a scout", "Scout", Plain, false},
        {"a long-range launcher", "Launcher", Plain, false},
        {"a hovering vehicle carrier", "Hovercraft", Plain, false},
        {"a hovering gun boat without deck", "HoverGun", Plain, true},
        {"in a group", "Tank", InGroup, false},
        {"reserved for a landing", "Tank", Reserved, false},
        {"the errand unit", "Tank", Errand, false},
        {"held for repair", "Tank", Held, false},
        {"a patient", "Tank", Patient_, false},
        {"attacking", "Tank", Attacking, false},
        {"attack-moving", "Tank", AttackMoving, false},
        {"on a plain move", "Tank", Moving, true},
        {"the enemy's", "Tank", Enemy, false},
    };
    for (const Case& c : cases) {
        ArmyStage  st(64, {20.0f, 20.0f}, {100.0f, 100.0f});
        Rules&     rules = st.s.rules;
        WeaponDef& torpedo = rules.weapons.findOrAdd("TorpedoTube");
        torpedo.shipsOnly  = true;
        WeaponDef& rockets = rules.weapons.findOrAdd("Rockets");
        rockets.Interceptable = true;
        rockets.Range         = 150.0f;
        // Gives each definition the same cost and the wanted weapon, then returns it so that the
        // caller can set the one property under test.
        auto armed = [&](const char* id, WeaponDef* weapon) -> UnitDef& {
            UnitDef& def      = test::addUnit(rules, id);
            def.Cost          = 300;
            def.primaryWeapon = weapon;
            return def;
        };
        // Without a weapon the unit is no part of the army, whatever it costs.
        armed("Jeep", nullptr);
        armed("Truck", &st.cannon).HarvestLoad = 50;
        armed("Dozer", &st.cannon).Builder     = true;
        UnitDef& jet = armed("JetFighter", &st.cannon);
        jet.Jet = jet.Air = true;
        armed("Boat", &st.cannon).Naval = true;
        // Both weapons are for ships only here, while the next definition adds a cannon. The
        // difference shows that the extra weapons are looked at and not just the primary one.
        armed("Torpedo", &torpedo).extraWeapons = {&torpedo};
        armed("Mixed", &torpedo).extraWeapons   = {&st.cannon};
        armed("Scout", &st.cannon).Scout        = true;
        armed("Launcher", &rockets);
        UnitDef& hovercraft = armed("Hovercraft", &st.cannon);
        hovercraft.Hover = hovercraft.Swims = true;
        // The hovering gun boat has the same Hover and Swims flags and is free. The room for
        // vehicles is what rules this one out.
        hovercraft.VehicleCapacity          = 2;
        UnitDef& hoverGun = armed("HoverGun", &st.cannon);
        hoverGun.Hover = hoverGun.Swims = true;

        // A plain tank that must be free in every case, which shows that one unit's state does not
        // spill over to another. It also serves as the target for the attacking case.
        const Entity other = st.unit(st.tank, {30.0f, 30.0f});
        const Entity e     = st.unit(*rules.findUnit(c.def), {40.0f, 40.0f}, c.setup == Enemy ? 1 : 0);
        Registry&    registry = st.world.registry;
        switch (c.setup) {
        case InGroup: st.army.formGroup(st.context, GroupKind::Wave, {e}, {{90.0f, 90.0f}}); break;
        // A bare entry with -1 and no group behind it. Any entry in groupOf therefore makes a unit
        // unavailable, not just the id of a living group.
        case Reserved: st.army.groupOf[e] = -1; break;
        case Errand: st.army.errandUnit = e; break;
        case Held: st.army.held[e] = HeldEntry{e, kNullEntity, 9000}; break;
        case Patient_: registry.emplace<Patient>(e); break;
        case Attacking: registry.emplace<AttackOrder>(e, AttackOrder{other}); break;
        // The attackMove flag is the sole difference from the next case. With it the unit is
        // engaged, without it the unit may still be called on.
        case AttackMoving: registry.emplace<MoveOrder>(e, MoveOrder{.goal = {90.0f, 90.0f}, .attackMove = 1}); break;
        case Moving: registry.emplace<MoveOrder>(e, MoveOrder{.goal = {90.0f, 90.0f}}); break;
        default: break;
        }
        const std::vector<Entity> free = st.army.freeArmyUnits(st.context);
        EXPECT_EQ(std::find(free.begin(), free.end(), e) != free.end(), c.free) << c.name;
        EXPECT_NE(std::find(free.begin(), free.end(), other), free.end()) << c.name;
    }
}

// The free army comes in the view order of units and owners.
TEST(ArmyMeasuresFreeArmy, InViewOrder) {
    ArmyStage                 st(64, {20.0f, 20.0f}, {100.0f, 100.0f});
    const std::vector<Entity> made = st.units(st.tank, 5, {20.0f, 40.0f}, {6.0f, 0.0f});
    // Destroying one tank and adding another can leave the walk in an order unlike that of
    // creation, so a list sorted by age would not do.
    st.world.registry.destroy(made[1]);
    st.unit(st.tank, {60.0f, 60.0f});
    std::vector<Entity> walked;
    st.world.registry.view<Unit, Owner>().each([&](Entity e, const Unit&, const Owner&) { walked.push_back(e); });
    // Compares whole lists, order included. All units here are plain tanks of the seat, so the raw
    // walk needs no filter.
    EXPECT_EQ(st.army.freeArmyUnits(st.context), walked);
    // Five made, one destroyed and one added. This also rules out two empty lists passing as
    // equal.
    EXPECT_EQ(walked.size(), 5u);
}

// ---------------------------------------------------------------------------
// Strength and threat
// ---------------------------------------------------------------------------

TEST(ArmyMeasuresStrength, GroupStrengthAndStructureThreat) {
    ArmyStage st(64, {20.0f, 20.0f}, {100.0f, 100.0f});
    UnitDef&  jeep   = test::addUnit(st.s.rules, "Jeep");
    // The jeep has a cost but no weapon, so it adds nothing to the strength.
    jeep.Cost        = 200;
    const Entity a   = st.unit(st.tank, {10.0f, 10.0f});
    const Entity b   = st.unit(st.tank, {20.0f, 10.0f});
    const Entity c   = st.unit(st.tank, {30.0f, 10.0f});
    const Entity d   = st.unit(jeep, {40.0f, 10.0f});
    // An entity with none of the unit components. It must count as 0 and not be read as a unit.
    const Entity pole = st.world.registry.create();
    st.world.registry.get<Health>(b).hp    = 50.0f;  // a quarter
    // A maximum of 0 would mean a division by zero in the health share, so such a unit is taken at
    // full health.
    st.world.registry.get<Health>(c).maxHp = 0.0f;   // counts as whole
    struct Case {
        std::vector<Entity> units;
        float               strength;
    };
    // Strength is cost times health share, summed: 500 + 500 x 0.25 + 500 + 0 = 1125. An empty
    // list gives 0.
    const Case cases[] = {{{}, 0.0f},         {{a}, 500.0f}, {{b}, 125.0f},
                          {{c}, 500.0f},      {{d}, 0.0f},   {{pole}, 0.0f},
                          {{a, b, c, d}, 1125.0f}};
    for (const Case& k : cases) EXPECT_EQ(st.world.groupStrength(k.units), k.strength) << k.units.size();

    // Plain local definitions are enough, because the value depends on the definition and the
    // health passed in, not on the rules or the world.
    BuildingDef tower, shed;
    tower.Cost   = 1000;
    tower.Weapon = &st.cannon;
    shed.Cost    = 1000;
    // An armed structure counts 1.5 x cost x health: 1.5 x 1000 x 0.5 = 750. One without a weapon,
    // or no definition at all, counts 0.
    EXPECT_EQ(structureThreatValue(&tower, 0.5f), 750.0f);
    EXPECT_EQ(structureThreatValue(&tower, 1.0f), 1500.0f);
    EXPECT_EQ(structureThreatValue(&shed, 1.0f), 0.0f);
    EXPECT_EQ(structureThreatValue(nullptr, 1.0f), 0.0f);
}

// At (100, 100), radius 50 m, 120 s: remembered units and known armed structures.
TEST(ArmyMeasuresStrength, ThreatNear) {
    struct Case {
        const char* name;
        int32_t     kind;  // 0 a tank (500), 1 a jet (900), 2 a tower (1000, range 20), 3 an anti-air tower,
                           // 4 a tower for ships only
        glm::vec2   at;
        uint64_t    age;   // ticks before the think
        float       health;
        float       rangeScale;
        float       threat;
    };
    // Units count up to and including 50 m, and the range scale stretches that: 51 m is inside at
    // scale 2. A tower must be closer than the radius plus its gun's range, so 69 m counts and 70
    // m does not. The window of 120 s is 120 x 30 = 3600 ticks, the last one included.
    const Case cases[] = {
        {"a tank 50 m off", 0, {150.0f, 100.0f}, 0, 1.0f, 1.0f, 500.0f},
        {"a tank 51 m off", 0, {151.0f, 100.0f}, 0, 1.0f, 1.0f, 0.0f},
        {"a tank 51 m off, range scale 2", 0, {151.0f, 100.0f}, 0, 1.0f, 2.0f, 500.0f},
        {"a tank at half health", 0, {100.0f, 110.0f}, 0, 0.5f, 1.0f, 250.0f},
        {"a tank seen 3600 ticks ago", 0, {100.0f, 110.0f}, 3600, 1.0f, 1.0f, 500.0f},
        {"a tank seen 3601 ticks ago", 0, {100.0f, 110.0f}, 3601, 1.0f, 1.0f, 0.0f},
        {"a jet", 1, {100.0f, 110.0f}, 0, 1.0f, 1.0f, 0.0f},
        {"a tower in reach of its gun", 2, {169.0f, 100.0f}, 0, 1.0f, 1.0f, 1500.0f},
        {"a tower at 70 m: not closer than 50 + 20", 2, {170.0f, 100.0f}, 0, 1.0f, 1.0f, 0.0f},
        {"a damaged tower", 2, {100.0f, 100.0f}, 0, 0.2f, 1.0f, 300.0f},
        {"an anti-air tower", 3, {100.0f, 100.0f}, 0, 1.0f, 1.0f, 0.0f},
        {"a tower for ships only", 4, {100.0f, 100.0f}, 0, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ArmyStage st(128, {20.0f, 20.0f}, {230.0f, 230.0f});
        st.s.rules.game.RangeScale = c.rangeScale;
        // Late enough that the oldest memory, 9000 - 3601 = 5399, stays above tick 0.
        st.now(9000);
        UnitDef& jet      = test::addUnit(st.s.rules, "Jet");
        jet.Cost          = 900;
        jet.Jet = jet.Air = true;
        jet.primaryWeapon = &st.cannon;
        WeaponDef& gun    = st.s.rules.weapons.findOrAdd("TowerGun");
        gun.Range         = 20.0f;
        WeaponDef& flak   = st.s.rules.weapons.findOrAdd("Flak");
        // This gun cannot hit the ground, so a tower that carries it is no threat to ground units.
        flak.hitsGround   = false;
        flak.Range        = 20.0f;
        WeaponDef& torpedo = st.s.rules.weapons.findOrAdd("Torpedo");
        torpedo.shipsOnly  = true;
        torpedo.Range      = 20.0f;
        BuildingDef& tower = test::addBuilding(st.s.rules, "Tower", 4, 4);
        tower.Cost         = 1000;
        tower.Weapon       = c.kind == 2 ? &gun : (c.kind == 3 ? &flak : &torpedo);
        if (c.kind <= 1) {
            // Entity{5} is merely a key into the memory. The threat has to come from what is
            // remembered, with no living unit needed.
            st.remember(Entity{5}, c.kind == 0 ? st.tank : jet, c.at);
            // The age and health are written over the entry that remember() has just made, so they
            // must come after it.
            st.perception.memory[Entity{5}].tick   = 9000 - c.age;
            st.perception.memory[Entity{5}].health = c.health;
        } else {
            // Structures carry no age in these cases, and their health is passed in directly: 1.5
            // x 1000 x 0.2 = 300 for the damaged tower.
            st.know(tower, c.at, 1, c.health);
        }
        EXPECT_EQ(threatNear(st.world, st.perception, {100.0f, 100.0f}, 50.0f, 120.0f), c.threat) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Points and orderings
// ---------------------------------------------------------------------------

TEST(ArmyMeasuresPoints, StagingPoint) {
    struct Case {
        const char* name;
        glm::vec2   own, enemy;
        float       distance;
        glm::vec2   point;
    };
    // 30 m along a diagonal is 30 x 0.7071, about 21.2 m on each axis.
    const float d = 30.0f * 0.70710677f;
    // The direction is nudged by 0.01 m on both axes. Over 160 m that shifts a point 50 m out by
    // 50 x 0.01 / 160 = 0.003125 in z. When both starts are the same, the nudge is all that is
    // left of the direction, and the point goes out along the diagonal.
    const Case  cases[] = {
        {"30 m toward the enemy", {40.0f, 40.0f}, {220.0f, 220.0f}, 30.0f, {40.0f + d, 40.0f + d}},
        {"along x, nudged 0.01 m to z", {40.0f, 100.0f}, {200.0f, 100.0f}, 50.0f, {90.0f, 100.003125f}},
        {"one start for both: along the diagonal", {100.0f, 100.0f}, {100.0f, 100.0f}, 30.0f,
         {100.0f + d, 100.0f + d}},
    };
    for (const Case& c : cases) {
        ArmyStage st(128, c.own, c.enemy);
        st.s.rules.ai.StagingDistance = c.distance;
        const glm::vec2 p             = stagingPoint(st.context);
        EXPECT_NEAR(p.x, c.point.x, 1e-3f) << c.name;
        EXPECT_NEAR(p.y, c.point.y, 1e-3f) << c.name;
    }
    // A walled-off point moves to the nearest open ground.
    ArmyStage st(128, {40.0f, 100.0f}, {200.0f, 100.0f});
    st.s.rules.ai.StagingDistance = 50.0f;
    // Blocks the exact spot 50 m along the line, so the plain result can no longer be used.
    st.world.navGrid.addOccupancyRect({90.0f, 100.0f}, {8.0f, 8.0f}, 1);
    const glm::vec2 p = stagingPoint(st.context);
    EXPECT_FALSE(st.world.navGrid.blockedAt(p, MoveGround));
    // The two bounds belong together: more than 3 m off shows that the point left the block's
    // middle, and less than 8 m shows that nearby ground was taken.
    EXPECT_LT(glm::length(p - glm::vec2(90.0f, 100.0f)), 8.0f);
    EXPECT_GT(glm::length(p - glm::vec2(90.0f, 100.0f)), 3.0f);
}

TEST(ArmyMeasuresPoints, CentroidAndOrderings) {
    ArmyStage    st(64, {20.0f, 20.0f}, {100.0f, 100.0f});
    const Entity a = st.unit(st.tank, {10.0f, 10.0f});
    const Entity b = st.unit(st.tank, {30.0f, 10.0f});
    const Entity c = st.unit(st.tank, {20.0f, 40.0f});
    // a, b and e are each about 14.1 m from (20, 20) and c is 20 m away, which gives the orderings
    // a three-way tie to keep in place.
    const Entity e = st.unit(st.tank, {10.0f, 30.0f});  // as far from (20, 20) as a and b
    // An empty list gives the origin, not a division by zero. Callers cannot tell that from a
    // group standing at (0, 0).
    EXPECT_EQ(centroidOf(st.world, {}), glm::vec2(0.0f));
    // (10 + 30 + 20) / 3 = 20 in x and (10 + 10 + 40) / 3 = 20 in z.
    EXPECT_EQ(centroidOf(st.world, {a, b, c}), glm::vec2(20.0f, 20.0f));

    struct Case {
        const char*         name;
        bool                projection;
        glm::vec2           point, direction;
        std::vector<Entity> input, sorted;
    };
    // Measured along x from (20, 20), a and e lie at -10, c at 0 and b at 10. Along z from the
    // origin, a and b lie at 10, e at 30 and c at 40. Tied units keep the order of the input,
    // which is why the inputs list them in different orders.
    const Case cases[] = {
        {"nearest first, ties in place", false, {20.0f, 20.0f}, {}, {c, e, b, a}, {e, b, a, c}},
        {"ties in place, the other way", false, {20.0f, 20.0f}, {}, {a, b, e, c}, {a, b, e, c}},
        {"smallest projection first", true, {20.0f, 20.0f}, {1.0f, 0.0f}, {b, c, a, e}, {a, e, c, b}},
        {"along z, ties in place", true, {0.0f, 0.0f}, {0.0f, 1.0f}, {c, b, e, a}, {b, a, e, c}},
    };
    for (const Case& k : cases) {
        std::vector<Entity> units = k.input;
        // The sort is stable, so ties hold their place as long as the comparison calls neither of
        // two equal units smaller.
        if (k.projection)
            std::stable_sort(units.begin(), units.end(), byProjection(st.world, k.point, k.direction));
        else
            std::stable_sort(units.begin(), units.end(), byDistanceTo(st.world, k.point));
        EXPECT_EQ(units, k.sorted) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Water and ground routes
// ---------------------------------------------------------------------------

TEST(ArmyMeasuresWater, ShipWaterNear) {
    ArmyStage st(128, {40.0f, 100.0f}, {200.0f, 100.0f});
    floodSouth(st.world);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        glm::vec2 point;
        float     radius;
        bool      near;
    };
    // The shore at z = 30 is 30 m from (100, 60), so 28 m falls short and 36 m reaches it. A
    // radius of 0 still looks at the point itself, which is in the water at z = 20. Negative and
    // NaN radii find nothing, and a radius far larger than the map must still come to an end.
    const Case cases[] = {
        {{100.0f, 60.0f}, 20.0f, false}, {{100.0f, 60.0f}, 28.0f, false}, {{100.0f, 60.0f}, 36.0f, true},
        {{100.0f, 20.0f}, 0.0f, true},   {{100.0f, 60.0f}, -5.0f, false}, {{100.0f, 60.0f}, nan, false},
        {{100.0f, 60.0f}, 1.0e9f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(st.world.hasShipWaterNear(c.point, c.radius), c.near) << c.point.y << ", radius " << c.radius;
    // The radius covers the whole 128 m map, so the answer rests on there being no water and not
    // on the search stopping early.
    ArmyStage dry(64, {20.0f, 20.0f}, {100.0f, 100.0f});
    EXPECT_FALSE(dry.world.hasShipWaterNear({60.0f, 60.0f}, 200.0f));
}

// Worked out once: a seat that found a ground route keeps it. Structures on the
// enemy start do not put it across water.
TEST(ArmyMeasuresWater, EnemyAcrossWaterOnce) {
    struct Case {
        const char* name;
        bool        channel;  // deep water right across x = 140..160 m, between the starts
        bool        ringed;   // the enemy's structures cover 80 m round its start
        int32_t     known;    // noGroundRoute before
        bool        across;
        int32_t     after;
    };
    // noGroundRoute is -1 while unknown, 0 once a route was found and 1 when there is none. The
    // two known cases contradict the terrain on purpose: the stored answer wins and stays as it
    // was.
    const Case cases[] = {
        {"both on one land", false, false, -1, false, 0},
        {"the enemy beyond the water", true, false, -1, true, 1},
        {"known to be reachable", true, false, 0, false, 0},
        {"known to be across", false, false, 1, true, 1},
        {"the enemy start built over", false, true, -1, false, 0},
        {"built over and beyond the water", true, true, -1, true, 1},
    };
    for (const Case& c : cases) {
        ArmyStage st(128, {40.0f, 100.0f}, {200.0f, 100.0f});
        if (c.channel) {
            Terrain t = test::flatTerrain(128, 128, 2.0f);
            // Columns 70 to 80 of 2 m cells are x = 140 to 160 m. The channel runs through all 128
            // rows, so there is no way round it.
            test::setGround(t, 70, 0, 80, 128, -4.0f);
            test::setWater(t, 70, 0, 80, 128, 0.0f);
            st.world.terrain = t;
            st.world.navGrid.build(st.world.terrain, {});
        }
        // Added after any rebuild, so that it lies on the grid the question is put to. With the
        // enemy start itself blocked, a plain search to it would fail, yet on one land the answer
        // must still be reachable.
        if (c.ringed) st.world.navGrid.addOccupancyRect({200.0f, 100.0f}, {80.0f, 80.0f}, 1);
        st.army.noGroundRoute = c.known;
        EXPECT_EQ(st.army.enemyAcrossWater(st.context), c.across) << c.name;
        // The stored value is checked along with the answer, since later calls rely on it.
        EXPECT_EQ(st.army.noGroundRoute, c.after) << c.name;
    }
}

}  // namespace bkn::army_measures_test
