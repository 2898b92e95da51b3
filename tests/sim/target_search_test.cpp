// The target search of one weapon, the engagement test, lines of fire and the
// grids of targets and solid structure boxes.

#include "sim/target_search.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/air_picture.h"
#include "sim/components.h"
#include "sim/town_records.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A 128 m square of flat ground 1 m high; seats 0 and 2 are allies, 1 and 3 enemies.
// Fog is off unless a test turns it on.
struct SearchWorld {
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    // world and reg are references into sim, each initialised from the member before it, so this
    // order of declaration has to stay.
    Registry&      reg   = world.registry;
    WeaponDef&     gun   = sim.rules.weapons.findOrAdd("Gun");
    UnitDef&       tank  = test::addUnit(sim.rules, "Tank");
    BuildingDef&   wall  = test::addBuilding(sim.rules, "Wall", 2.0f, 8.0f);
    // Both grids are empty until rebuild() fills them.
    TargetGrid     targets;
    SolidGrid      solids;

    SearchWorld() {
        world.levelsGround = false;
        world.fog.reset({128.0f, 128.0f}, false);
        // The index is the seat and the value its group. Seats 0 and 2 share group 0, while every
        // other seat has a group to itself and so is hostile to both.
        reg.ctx().insertOrAssign(Alliances{.group = {0, 1, 0, 3, 4, 5, 6, 7}});
        gun.Range           = 40.0f;
        // The gun starts out able to hit ground targets alone. Tests that need helicopters, ships
        // or missiles as targets switch those on or bring a weapon of their own.
        gun.hitsGround      = true;
        gun.hitsHelicopters = false;
        gun.hitsJets        = false;
        wall.Cover          = 6.0f;
        // On ground 1 m high the wall reaches up to 7 m, well above the muzzle at 3 m of a unit
        // with the mount from searchMount.
        wall.Height         = 6.0f;
    }

    // A unit made by hand, standing on the ground.
    Entity unit(const UnitDef& def, int32_t seat, float x, float z, float y = 1.0f) {
        const Entity e = reg.create();
        reg.emplace<Transform>(e, x, y, z, 0.0f);
        reg.emplace<Owner>(e, seat);
        reg.emplace<Health>(e, 100.0f, 100.0f);
        // The component keeps a pointer to the def, so the def must outlive the entity. The tests
        // pass defs held by the rules.
        reg.emplace<Unit>(e, Unit{.def = &def});
        return e;
    }
    // Created through the world, which also stamps the footprint on the navigation grid, unlike an
    // entity put together by hand. The rotation counts quarter turns, or degrees for a def with
    // FreeTurn.
    Entity structure(const BuildingDef& def, int32_t seat, float x, float z, int32_t rotation = 0) {
        return world.createStructure(seat, def, {x, z}, true, rotation);
    }
    // The grids are snapshots: an entity made, moved or killed later shows up after the next
    // rebuild. engage() and choose() rebuild first, but a test that asks a grid directly has to
    // call this itself.
    void rebuild() {
        buildTargetGrid(targets, reg, sim.rules, world.terrain.longestSide());
        buildSolidGrid(solids, reg, world.navGrid, world.terrain.longestSide());
    }
    // Tests one given target and does not use the target grid, so it can be set against choose(),
    // which searches that grid for the target itself.
    bool engage(Entity shooter, const WeaponMount& mount, Entity target, int32_t owner = 0) {
        rebuild();
        return canEngage(reg, world.terrain, solids, world.fog, owner, shooter, reg.get<Transform>(shooter), mount,
                         target);
    }
    // The owner is passed apart from the shooter's Owner component, so a test can ask on behalf of
    // no seat with -1. Without a target to hit, the result is the null entity with a score of 0.
    TargetChoice choose(Entity shooter, const WeaponMount& mount, int32_t owner = 0) {
        rebuild();
        return chooseTarget(reg, world.terrain, solids, world.fog, targets, shooter, reg.get<Transform>(shooter), mount,
                            owner);
    }
};

// The muzzle sits 2 m above the middle of its carrier. The factor multiplies the weapon's Range,
// so 1.5 turns the gun's 40 m into 60 m.
WeaponMount searchMount(const WeaponDef& weapon, float rangeFactor = 1.0f) {
    return {.weapon = &weapon, .height = 2.0f, .forward = 0.0f, .side = 0.0f, .aircraft = false,
            .rangeFactor = rangeFactor};
}

// ---------------------------------------------------------------------------

TEST(TargetSearch, EqualScoresAreTriedInGatheringOrder) {
    SearchWorld w;
    const Entity shooter = w.unit(w.tank, 0, 64.0f, 64.0f);
    // All 20 m from the shooter, made in an order unlike the cells': (col 4, row 5)
    // twice, (5, 4), (2, 4), (4, 2).
    const Entity d = w.unit(w.tank, 1, 64.0f, 84.0f);
    // The cells named above fit a size of 16 m: 76 / 16 = 4.75 and 80 / 16 = 5 give column 4, row
    // 5, the same cell as d.
    const Entity e = w.unit(w.tank, 1, 76.0f, 80.0f);
    const Entity c = w.unit(w.tank, 1, 84.0f, 64.0f);
    const Entity b = w.unit(w.tank, 1, 44.0f, 64.0f);
    const Entity a = w.unit(w.tank, 1, 64.0f, 44.0f);
    w.rebuild();

    // Rows first, then columns, then the order the registry's view gave within a cell.
    std::vector<Entity> sameCell;
    // The order of d and e in their shared cell is the registry's affair, so it is read from a
    // view over the same components and not assumed.
    w.reg.view<Transform, Health, Owner>().each([&](Entity x) {
        if (x == d || x == e) sameCell.push_back(x);
    });
    // Row 2 holds a, row 4 holds b in column 2 before c in column 5, and row 5 holds the pair.
    const std::vector<Entity> expected = {a, b, c, sameCell[0], sameCell[1]};

    std::vector<ScoredTarget> found;
    w.targets.gatherCandidates(found, {64.0f, 64.0f}, 40.0f, searchMount(w.gun), 0);
    std::vector<Entity> order;
    for (const ScoredTarget& s : found) {
        order.push_back(s.entity);
        // 20 m is half the Range and adds half of that again to the divisor: 1 / (1 + 0.25) = 0.8.
        // With all five equal, the gathering order alone decides.
        EXPECT_FLOAT_EQ(s.score, 1.0f / 1.25f);
    }
    EXPECT_EQ(order, expected);

    // Walls in front of the earlier ones pass the choice down the same order.
    for (size_t blocked = 0; blocked < expected.size(); ++blocked) {
        const TargetChoice choice = w.choose(shooter, searchMount(w.gun));
        EXPECT_EQ(choice.entity, expected[blocked]) << blocked << " walled off";
        EXPECT_FLOAT_EQ(choice.score, 0.8f);
        const Transform& t = w.reg.get<Transform>(expected[blocked]);
        const glm::vec2  mid((t.x + 64.0f) * 0.5f, (t.z + 64.0f) * 0.5f);
        // A wall across the line, turned by a quarter when the line runs along z.
        const bool alongX = std::fabs(t.x - 64.0f) > std::fabs(t.z - 64.0f);
        // The wall belongs to the shooter's seat, so it blocks the line without becoming a target
        // itself. Its centre is rounded to the 2 m grid. For e the midpoint is (70, 72), and since
        // that line runs more along z than x, the wall is turned.
        w.structure(w.wall, 0, std::round(mid.x / 2.0f) * 2.0f, std::round(mid.y / 2.0f) * 2.0f, alongX ? 0 : 1);
    }
    const TargetChoice none = w.choose(shooter, searchMount(w.gun));
    EXPECT_EQ(none.entity, kNullEntity);
    EXPECT_EQ(none.score, 0.0f);
}

TEST(TargetSearch, CrowdKeepsGatheringOrderAmongTheBest) {
    // 44 enemies on rings of 20, 25 and 30 m, so the long list's sort has to move them.
    SearchWorld w;
    const Entity shooter = w.unit(w.tank, 0, 64.0f, 64.0f);
    const std::vector<glm::vec2> offsets = {
        {20, 0}, {-20, 0}, {0, 20}, {0, -20}, {12, 16}, {-12, 16}, {12, -16}, {-12, -16}, {16, 12}, {-16, 12},
        {16, -12}, {-16, -12}, {30, 0}, {-30, 0}, {0, 30}, {0, -30}, {18, 24}, {-18, 24}, {18, -24}, {-18, -24},
        {24, 18}, {-24, 18}, {24, -18}, {-24, -18}, {25, 0}, {-25, 0}, {0, 25}, {0, -25}, {7, 24}, {-7, 24},
        {7, -24}, {-7, -24}, {24, 7}, {-24, 7}, {24, -7}, {-24, -7}, {15, 20}, {-15, 20}, {15, -20}, {-15, -20},
        {20, 15}, {-20, 15}, {20, -15}, {-20, -15}};
    // Made from last to first, so the order of creation is not that of the table.
    for (size_t i = offsets.size(); i-- > 0;) w.unit(w.tank, 1, 64.0f + offsets[i].x, 64.0f + offsets[i].y);
    w.rebuild();
    std::vector<ScoredTarget> found;
    w.targets.gatherCandidates(found, {64.0f, 64.0f}, 40.0f, searchMount(w.gun), 0);
    ASSERT_EQ(found.size(), offsets.size());
    Entity firstBest = kNullEntity;
    // The twelve targets at 20 m score 0.8, those at 25 m about 0.76 and those at 30 m about 0.73.
    // The first of the twelve as gathered is the one to choose, so a sort that mixed up equal
    // scores would be noticed.
    for (const ScoredTarget& s : found)
        if (s.score == 0.8f) {
            firstBest = s.entity;
            break;
        }
    EXPECT_EQ(w.choose(shooter, searchMount(w.gun)).entity, firstBest);
}

TEST(TargetSearch, ChoiceTakesTheBestHostileTargetItCanHit) {
    SearchWorld w;
    UnitDef& heli = test::addUnit(w.sim.rules, "Heli");
    heli.Air      = true;
    BuildingDef& depot = test::addBuilding(w.sim.rules, "Depot", 4.0f, 4.0f);
    depot.Cover        = 0.0f;
    const Entity shooter = w.unit(w.tank, 0, 64.0f, 64.0f);
    // Nearer than the enemy tank, each passed over for its own reason.
    w.unit(w.tank, 0, 66.0f, 64.0f);          // own
    w.unit(w.tank, 2, 64.0f, 66.0f);          // allied
    w.unit(w.tank, -1, 62.0f, 64.0f);         // no seat
    w.unit(heli, 1, 64.0f, 62.0f, 20.0f);     // the gun cannot hit helicopters
    w.unit(w.tank, 1, 64.0f + 45.0f, 64.0f);  // beyond the reach
    const Entity depotEntity = w.structure(depot, 1, 64.0f, 74.0f);  // unarmed: 0.3 / (1 + 0.125)
    const Entity enemy       = w.unit(w.tank, 3, 34.0f, 64.0f);      // 1 / (1 + 0.375)

    // The depot is only 10 m away but scores about 0.27, against about 0.73 for the tank at 30 m:
    // the factor of 0.3 for an unarmed structure outweighs the distance.
    TargetChoice choice = w.choose(shooter, searchMount(w.gun));
    EXPECT_EQ(choice.entity, enemy);
    EXPECT_FLOAT_EQ(choice.score, 1.0f / 1.375f);

    w.reg.get<Health>(enemy).hp = 0.0f;  // the dead leave the grid
    choice = w.choose(shooter, searchMount(w.gun));
    EXPECT_EQ(choice.entity, depotEntity);
    EXPECT_FLOAT_EQ(choice.score, 0.3f / 1.125f);

    // A reach of 1.5 x Range finds the tank beyond it.
    w.reg.get<Health>(depotEntity).hp = 0.0f;
    // With these two dead, the hostile tank left is the one 45 m away, past 40 m but within 1.5 x
    // 40 = 60 m.
    EXPECT_EQ(w.choose(shooter, searchMount(w.gun)).entity, kNullEntity);
    EXPECT_NE(w.choose(shooter, searchMount(w.gun, 1.5f)).entity, kNullEntity);
    // A shooter without a seat has no enemies.
    EXPECT_EQ(w.choose(shooter, searchMount(w.gun, 1.5f), -1).entity, kNullEntity);
}

TEST(TargetSearch, ScoreFavoursNearWeaklyArmouredArmedTargets) {
    SearchWorld w;
    ArmorDef& plate    = w.sim.rules.armors.findOrAdd("Plate");
    plate.multipliers  = {0.5f};
    ArmorDef& missiles = w.sim.rules.armors.findOrAdd("Missile");
    missiles.multipliers = {0.25f};
    // A projectile has no unit or building def to take an armour from, so the rules name one for
    // all missiles.
    w.sim.rules.missileArmor = &missiles;
    UnitDef& heavy = test::addUnit(w.sim.rules, "Heavy");
    heavy.Armor    = &plate;
    BuildingDef& store = test::addBuilding(w.sim.rules, "Store", 4.0f, 4.0f);
    store.Armor        = &plate;
    // The damage type picks the entry in an armour's multipliers. Both lists hold one entry, so 0
    // gives 0.5 for Plate and 0.25 for Missile.
    w.gun.DamageType   = 0;

    const Entity tankE    = w.unit(w.tank, 1, 40.0f, 0.0f);
    const Entity heavyE   = w.unit(heavy, 1, 10.0f, 10.0f);
    const Entity storeE   = w.structure(store, 1, 20.0f, 20.0f);
    const Entity towerE   = w.structure(store, 1, 40.0f, 40.0f);
    // The same def as storeE, so the Turret component alone makes this one count as armed.
    w.reg.emplace<Turret>(towerE);
    // Made without Owner and Health, so the score has to be worked out without them.
    const Entity missileE = w.reg.create();
    w.reg.emplace<Transform>(missileE, 0.0f, 30.0f, 20.0f, 0.0f);
    w.reg.emplace<Projectile>(missileE);

    struct Case {
        const char* name;
        Entity      target;
        glm::vec3   from;
        float       score;
    };
    // The divisor is 1 plus half of distance over Range, with the distance taken in the ground
    // plane. Rows that start at the target's feet have a divisor of 1 and show the armour and the
    // 0.3 for unarmed structures bare. The missile is 20 m away along the ground: 0.25 / (1 + 0.5
    // x 20 / 40) = 0.2.
    const Case cases[] = {
        {"a tank at the weapon's feet", tankE, {40.0f, 0.0f, 0.0f}, 1.0f},
        {"a tank at the full Range", tankE, {0.0f, 0.0f, 0.0f}, 1.0f / 1.5f},
        {"height does not count", tankE, {40.0f, 500.0f, 0.0f}, 1.0f},
        {"armour halves the score", heavyE, {10.0f, 0.0f, 10.0f}, 0.5f},
        {"an unarmed structure", storeE, {20.0f, 0.0f, 20.0f}, 0.3f * 0.5f},
        {"an armed structure, same armour", towerE, {40.0f, 0.0f, 40.0f}, 0.5f},
        {"a missile takes the Missile armour", missileE, {0.0f, 0.0f, 0.0f}, 0.25f / 1.25f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(targetScore(w.reg, w.sim.rules, w.gun, c.from, c.target), c.score) << c.name;
}

// ---------------------------------------------------------------------------

TEST(LineOfFire, StructuresBlockUnlessArcTargetOrLastStretch) {
    // Shooter at x 20, target 40 m east at x 60; the wall (2 x 8, Cover 6) stands at x.
    struct Case {
        const char* name;
        float       wallX;  // 0: no wall
        bool        arc;
        bool        wallIsTarget;
        bool        expected;
    };
    const Case cases[] = {
        {"open ground", 0.0f, false, false, true},
        {"a wall halfway", 40.0f, false, false, false},
        {"a wall halfway, lobbed shell", 40.0f, true, false, true},
        {"a wall 3 m short of the aim point", 57.0f, false, false, false},
        {"a wall within the last 1.5 m", 59.0f, false, false, true},
        {"the wall is the target", 0.0f, false, true, true},
    };
    for (const Case& c : cases) {
        SearchWorld  w;
        // More than the 40 m to the target, so that reach does not decide the outcome and the line
        // of fire does.
        w.gun.Range          = 60.0f;
        w.gun.Arc            = c.arc;
        const Entity shooter = w.unit(w.tank, 0, 20.0f, 64.0f);
        // Its footprint spans x 50 to 70, so the line to its centre crosses about 10 m of the
        // target itself. That stretch must not count as an obstacle.
        BuildingDef& fort    = test::addBuilding(w.sim.rules, "Fort", 20.0f, 20.0f);
        const Entity target  = c.wallIsTarget ? w.structure(fort, 1, 60.0f, 64.0f) : w.unit(w.tank, 1, 60.0f, 64.0f);
        // This wall belongs to an enemy seat, while the search test above uses the shooter's own.
        // Both block the line.
        if (c.wallX > 0.0f) w.structure(w.wall, 3, c.wallX, 64.0f);
        EXPECT_EQ(w.engage(shooter, searchMount(w.gun), target), c.expected) << c.name;
    }
}

TEST(LineOfFire, WalkOverGroundSitesAndTownBuildings) {
    SearchWorld  w;
    BuildingDef& site = test::addBuilding(w.sim.rules, "Site", 2.0f, 8.0f);
    site.Cover        = 6.0f;
    site.BuildTime    = 20.0f;
    BuildingDef& flat = test::addBuilding(w.sim.rules, "Pad", 2.0f, 8.0f);
    flat.Cover        = 0.0f;
    // Created unfinished, so it carries a Construction whose progress can be set. 10 s of a
    // BuildTime of 20 s give half of the Cover, 3 m above the ground at 1 m.
    const Entity siteE = w.world.createStructure(0, site, {40.0f, 20.0f}, false, 0);
    w.reg.get<Construction>(siteE).progress = 10.0f;  // half built: covers 1 .. 4 m
    w.structure(flat, 0, 40.0f, 100.0f);

    // One town building 2 x 8 m at (40, 64), 1 .. 7 m high, on navigation cells x 19..20, z 30..33.
    TownBuildings layout;
    TownBuilding  house;
    house.x = 40.0f, house.z = 64.0f, house.width = 2.0f, house.depth = 8.0f, house.base = 1.0f, house.eaves = 6.0f;
    layout.buildings = {house};
    // One entry for each navigation cell: 64 x 64 cells of 2 m cover the 128 m square.
    layout.footprint.assign(64 * 64, 0);
    // Building i owns the cells from cellStart[i] up to, but not including, cellStart[i + 1], so
    // the list needs one closing entry. Here it ends as {0, 8}, from 2 columns x 4 rows.
    layout.cellStart = {0};
    for (int32_t row = 30; row <= 33; ++row)
        for (int32_t col = 19; col <= 20; ++col) {
            // A cell's index is its column plus its row times the 64 cells of a row. The cell list
            // and the footprint describe the same eight cells and have to agree.
            layout.cells.push_back(col + row * 64);
            layout.footprint[static_cast<size_t>(col + row * 64)] = 1;
        }
    layout.cellStart.push_back(static_cast<int32_t>(layout.cells.size()));
    w.world.storeTownBuildings(layout, true);

    struct Case {
        const char* name;
        glm::vec3   from, to;
        int32_t     ignoredTown;
        float       houseHitPoints;  // below 1: fallen
        bool        clear;
    };
    // The city state is looked up after the buildings are stored. Its full value is kept so that
    // the other rows can put it back after a fallen one.
    const float hp = w.reg.ctx().find<CityState>()->hitPoints[0];
    // The first two rows mark the 2 m below which a line counts as clear whatever lies across it,
    // even under the ground. The next two place the clearance needed over the ground between 0.1 m
    // and 0.3 m. The NaN start checks that a line which cannot be measured counts as blocked,
    // since comparisons with NaN come out false and could let it slip through.
    const Case  cases[] = {
        {"a line 1.9 m long under the ground", {10.0f, 0.5f, 10.0f}, {11.9f, 0.5f, 10.0f}, -1, hp, true},
        {"a line 2 m long under the ground", {10.0f, 0.5f, 10.0f}, {12.0f, 0.5f, 10.0f}, -1, hp, false},
        {"0.1 m above the ground", {10.0f, 1.1f, 10.0f}, {30.0f, 1.1f, 10.0f}, -1, hp, false},
        {"0.3 m above the ground", {10.0f, 1.3f, 10.0f}, {30.0f, 1.3f, 10.0f}, -1, hp, true},
        {"a line 1.9 m long through a site", {39.0f, 2.0f, 20.0f}, {40.9f, 2.0f, 20.0f}, -1, hp, true},
        {"below a half-built site's cover", {20.0f, 3.5f, 20.0f}, {60.0f, 3.5f, 20.0f}, -1, hp, false},
        {"above a half-built site's cover", {20.0f, 4.5f, 20.0f}, {60.0f, 4.5f, 20.0f}, -1, hp, true},
        {"across a structure of Cover 0", {20.0f, 2.0f, 100.0f}, {60.0f, 2.0f, 100.0f}, -1, hp, true},
        {"through a standing town building", {20.0f, 3.0f, 64.0f}, {60.0f, 3.0f, 64.0f}, -1, hp, false},
        {"over its top", {20.0f, 7.5f, 64.0f}, {60.0f, 7.5f, 64.0f}, -1, hp, true},
        {"through the building the target stands for", {20.0f, 3.0f, 64.0f}, {60.0f, 3.0f, 64.0f}, 0, hp, true},
        {"through a fallen town building", {20.0f, 3.0f, 64.0f}, {60.0f, 3.0f, 64.0f}, -1, 0.0f, true},
        {"a line from nowhere", {NAN, 3.0f, 64.0f}, {60.0f, 3.0f, 64.0f}, -1, hp, false},
    };
    for (const Case& c : cases) {
        // Written for every row, because all rows share one world and the fallen building would
        // otherwise stay fallen.
        w.reg.ctx().find<CityState>()->hitPoints[0] = c.houseHitPoints;
        w.rebuild();
        // The two null entities mean that no structure is passed over. The last argument is the
        // index of the town building the target stands for, or -1 for none.
        EXPECT_EQ(lineOfFireClear(w.world.terrain, w.solids, c.from, c.to, kNullEntity, kNullEntity, c.ignoredTown),
                  c.clear)
            << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(LineOfFire, ThinStructureBlocksWhereverItFallsAmongTheSamples) {
    SearchWorld w;
    w.structure(w.wall, 1, 40.0f, 64.0f);  // 2 m thick along the line, Cover 6 on ground 1 m high
    w.rebuild();
    // Each start shifts the samples that land in the wall; above its cover every line passes.
    for (int32_t k = 0; k < 16; ++k) {
        // The start moves from 20.0 m to 24.5 m in steps of 0.3 m, so the samples fall differently
        // around the wall in each pass. A step long enough to jump over it would show up as a
        // clear line.
        const float x = 20.0f + 0.3f * static_cast<float>(k);
        EXPECT_FALSE(lineOfFireClear(w.world.terrain, w.solids, {x, 3.0f, 64.0f}, {70.0f, 3.0f, 64.0f}, kNullEntity,
                                     kNullEntity, -1))
            << x;
        EXPECT_TRUE(lineOfFireClear(w.world.terrain, w.solids, {x, 7.5f, 64.0f}, {70.0f, 7.5f, 64.0f}, kNullEntity,
                                    kNullEntity, -1))
            << x;
    }
}

TEST(SolidGrid, BoxesFollowFootprintCoverAndFoundation) {
    SearchWorld  w;
    BuildingDef& block = test::addBuilding(w.sim.rules, "Block", 8.0f, 4.0f);
    block.Cover        = 6.0f;
    BuildingDef& turned = test::addBuilding(w.sim.rules, "Turned", 12.0f, 8.0f);
    turned.FreeTurn     = true;
    turned.Cover        = 6.0f;
    // Half of 0.4 m less the inset of 0.3 m would be -0.1 m, so the half-size is held at 0.1 m.
    // The row for the post tests a point 0.05 m off its centre on both axes.
    BuildingDef& post   = test::addBuilding(w.sim.rules, "Post", 0.4f, 0.4f);
    post.Cover          = 6.0f;

    // Half the footprint less the inset of 0.3 m on every side: 8 / 2 - 0.3 = 3.7 and 4 / 2 - 0.3
    // = 1.7.
    const Entity flatE  = w.structure(block, 0, 20.0f, 20.0f, 0);   // x 16.3..23.7, z 18.3..21.7
    w.structure(block, 0, 60.0f, 20.0f, 1);  // x 58.3..61.7, z 16.3..23.7
    w.structure(turned, 0, 80.0f, 80.0f, 45);
    w.structure(post, 0, 20.0f, 100.0f);
    const Entity sunk = w.structure(block, 0, 100.0f, 20.0f, 0);
    // The base stays at 1 m and the box now goes down to -1 m. The rows at -0.5 m and -1.5 m lie
    // on either side of that.
    w.reg.get<Building>(sunk).groundRelief = 2.0f;  // reaches 2 m below its base
    const Entity dead = w.structure(block, 0, 100.0f, 60.0f, 0);
    w.reg.get<Health>(dead).hp = 0.0f;
    // A box with no footprint stamped: found by boxContains, but isInside only looks over occupied cells.
    const Entity unstamped = w.reg.create();
    w.reg.emplace<Transform>(unstamped, 20.0f, 1.0f, 60.0f, 0.0f);
    w.reg.emplace<Health>(unstamped, 10.0f, 10.0f);
    w.reg.emplace<Building>(unstamped, Building{.def = &block});
    w.rebuild();

    // Block: (3.7, 1.7); turned at 45 degrees: unturned size swapped, (3.7, 5.7).
    EXPECT_FLOAT_EQ(w.solids.queryRadius, std::sqrt(3.7f * 3.7f + 5.7f * 5.7f));
    // The two blocks, the turned box, the post, the sunk block and the one made by hand.
    EXPECT_EQ(w.solids.boxes.size(), 6u);  // not the dead one

    struct Case {
        const char* name;
        glm::vec3   p;
        Entity      ignore;
        bool        contains;
        bool        inside;
    };
    // The turned box is 5.7 m long from its centre to each end, so the row's point at 5.5 m along
    // this axis lies just inside.
    const glm::vec2 along(0.70710677f, -0.70710677f);  // the turned box's length axis
    // A box includes its base but not its top: 1 m is inside and 7 m is not. The point (86, 86) is
    // 6 m off the turned box's centre on both axes, within its bounds of (5.7 + 3.7) x 0.707 =
    // 6.65 m. It still lies 8.49 m across the box's length, where the half-width is 3.7 m.
    const Case      cases[] = {
        {"inside an unturned box", {23.6f, 2.0f, 20.0f}, kNullEntity, true, true},
        {"in the 0.3 m inset of its footprint", {23.8f, 2.0f, 20.0f}, kNullEntity, false, false},
        {"at its base", {20.0f, 1.0f, 20.0f}, kNullEntity, true, true},
        {"at its top", {20.0f, 7.0f, 20.0f}, kNullEntity, false, false},
        {"the box of an ignored entity", {20.0f, 2.0f, 20.0f}, flatE, false, false},
        {"a quarter turn swaps the sides", {60.0f, 2.0f, 23.6f}, kNullEntity, true, true},
        {"... and loses the old long side", {63.6f, 2.0f, 20.0f}, kNullEntity, false, false},
        {"along a turned box's length", {80.0f + 5.5f * along.x, 2.0f, 80.0f + 5.5f * along.y}, kNullEntity, true,
         true},
        {"in its bounds but off the turned box", {86.0f, 2.0f, 86.0f}, kNullEntity, false, false},
        {"a tiny post keeps 0.1 m", {20.05f, 2.0f, 100.05f}, kNullEntity, true, true},
        {"below the base, within the foundation", {100.0f, -0.5f, 20.0f}, kNullEntity, true, true},
        {"below the foundation", {100.0f, -1.5f, 20.0f}, kNullEntity, false, false},
        {"a dead structure", {100.0f, 2.0f, 60.0f}, kNullEntity, false, false},
        {"over a cell without occupancy", {20.0f, 2.0f, 60.0f}, kNullEntity, true, false},
        {"off the map", {-1.0f, 2.0f, 20.0f}, kNullEntity, false, false},
    };
    for (const Case& c : cases) {
        // The query radius is half the diagonal of the largest box, about 6.8 m, so a point inside
        // a box is at most that far from its centre.
        EXPECT_EQ(w.solids.boxContains(c.p, w.solids.queryRadius, c.ignore, kNullEntity), c.contains) << c.name;
        EXPECT_EQ(w.solids.isInside(c.p, c.ignore, kNullEntity, -1), c.inside) << c.name;
    }
}

TEST(TargetGrid, HoldsLiveOwnedEntitiesWithTheirClasses) {
    SearchWorld w;
    UnitDef& heli = test::addUnit(w.sim.rules, "Heli");
    heli.Air      = true;
    const Entity tankE = w.unit(w.tank, 1, 10.0f, 10.0f);
    // An Owner of seat -1 is still an Owner, so this helicopter gets an entry. The loose entity
    // below has no such component and is left out, although it is alive and has a place.
    const Entity heliE = w.unit(heli, -1, 20.0f, 10.0f, 30.0f);
    w.reg.get<Health>(w.unit(w.tank, 1, 30.0f, 10.0f)).hp = 0.0f;  // dead
    const Entity loose = w.reg.create();                               // no Owner
    w.reg.emplace<Transform>(loose, 40.0f, 1.0f, 10.0f, 0.0f);
    w.reg.emplace<Health>(loose, 10.0f, 10.0f);
    w.rebuild();

    ASSERT_EQ(w.targets.entries.size(), 2u);
    for (const TargetEntry& e : w.targets.entries) {
        // The checks below treat whatever is not the helicopter as the tank, so a stray entry has
        // to stop the test first.
        ASSERT_TRUE(e.entity == tankE || e.entity == heliE) << "an entry for an entity the grid skips";
        const bool heliEntry = e.entity == heliE;
        EXPECT_EQ(e.cls, heliEntry ? TargetClass::Helicopter : TargetClass::Ground);
        EXPECT_EQ(e.owner, heliEntry ? -1 : 1);
        EXPECT_EQ(e.y, heliEntry ? 30.0f : 1.0f);
    }
}

// A world all in fog, a gun that hits helicopters and ships, and a helicopter,
// a boat and a submarine to place.
struct FoggedKinds {
    // These point to defs held by the rules of the world given to setUpFog, so they are good for
    // as long as that SearchWorld exists.
    UnitDef* heli;
    UnitDef* boat;
    UnitDef* sub;
};

// Resetting the fog hides the whole map again, so this has to run before any disc is revealed. The
// gun's extra target kinds are switched on so that a refusal comes from the fog and not from what
// the weapon can hit.
FoggedKinds setUpFog(SearchWorld& w) {
    w.world.fog.reset({128.0f, 128.0f}, true);
    w.gun.hitsHelicopters = true;
    w.gun.hitsShips       = true;
    UnitDef& heli         = test::addUnit(w.sim.rules, "Heli");
    heli.Air              = true;
    UnitDef& boat         = test::addUnit(w.sim.rules, "Boat");
    boat.Naval            = true;
    UnitDef& sub          = test::addUnit(w.sim.rules, "Sub");
    sub.Naval = sub.Submarine = true;
    return {&heli, &boat, &sub};
}

TEST(TargetGrid, FogLeavesOutHiddenGroundTargetsNoPictureShows) {
    // Seat 0 sees only round (40, 60); every target stands 20 m from the centre searched.
    enum Kind { Tank, Structure, Ship, Sub, Heli };
    struct Case {
        const char* name;
        Kind        kind;
        bool        seen;
        bool        gathered;  // with the fog given; without it every one is
    };
    const Case cases[] = {
        {"a vehicle in sight", Tank, true, true},
        {"a vehicle in the fog", Tank, false, false},
        {"a structure in the fog", Structure, false, true},
        {"a ship in the fog", Ship, false, true},
        {"a submarine in the fog", Sub, false, true},
        {"a helicopter in the fog", Heli, false, true},
    };
    for (const Case& c : cases) {
        SearchWorld w;
        const FoggedKinds kinds = setUpFog(w);
        UnitDef &heli = *kinds.heli, &boat = *kinds.boat, &sub = *kinds.sub;
        // A target in sight stands at the centre of the disc revealed below. The other place is 40
        // m from it, far outside its radius of 8 m.
        const glm::vec2 at        = c.seen ? glm::vec2(40.0f, 60.0f) : glm::vec2(80.0f, 60.0f);
        Entity          target    = kNullEntity;
        switch (c.kind) {
            case Tank: target = w.unit(w.tank, 1, at.x, at.y); break;
            case Structure: target = w.structure(w.wall, 1, at.x, at.y); break;
            case Ship: target = w.unit(boat, 1, at.x, at.y); break;
            case Sub: target = w.unit(sub, 1, at.x, at.y); break;
            case Heli: target = w.unit(heli, 1, at.x, at.y, 10.0f); break;
        }
        w.world.fog.revealDisc(0, {40.0f, 60.0f}, 8.0f);
        w.rebuild();
        const glm::vec2           centre = {at.x, at.y - 20.0f};
        std::vector<ScoredTarget> found;
        // Given the fog, the gathering drops a hidden vehicle at once, since no picture could show
        // it. Aircraft, ships, submarines and structures stay in the list, and whether they are
        // really seen is left to the test of each target.
        w.targets.gatherCandidates(found, centre, 40.0f, searchMount(w.gun), 0, &w.world.fog);
        // A wrong count stops the test here, before the first entry is read.
        ASSERT_EQ(found.size(), c.gathered ? 1u : 0u) << c.name;
        if (c.gathered) {
            EXPECT_EQ(found[0].entity, target) << c.name;
        }
        // The list still holds the result of the call before, and one entry is expected again, so
        // gatherCandidates has to replace what it is given and not add to it.
        w.targets.gatherCandidates(found, centre, 40.0f, searchMount(w.gun), 0);
        EXPECT_EQ(found.size(), 1u) << c.name << ": without the fog";
    }
}

// ---------------------------------------------------------------------------

TEST(Engagement, ShipsOnlyWeaponsTakeShipsAndSwimmers) {
    struct Case {
        const char* name;
        int         kind;  // 0 ship, 1 swimming tank, 2 tank on land, 3 structure
        bool        expected;
    };
    const Case cases[] = {
        {"a ship", 0, true},
        {"a swimming unit", 1, true},
        {"a vehicle on land", 2, false},
        {"a structure", 3, false},
    };
    for (const Case& c : cases) {
        SearchWorld w;
        WeaponDef&  torpedo = w.sim.rules.weapons.findOrAdd("Torpedo");
        // Ground targets are allowed as well, so shipsOnly alone turns down the vehicle on land
        // and the structure.
        torpedo.hitsGround  = true;
        torpedo.hitsShips   = true;
        torpedo.shipsOnly   = true;
        UnitDef& boat       = test::addUnit(w.sim.rules, "Boat");
        boat.Naval          = true;
        const Entity shooter = w.unit(w.tank, 0, 20.0f, 64.0f);
        Entity       target  = kNullEntity;
        if (c.kind == 0) target = w.unit(boat, 1, 40.0f, 64.0f);
        if (c.kind == 1 || c.kind == 2) target = w.unit(w.tank, 1, 40.0f, 64.0f);
        // The same tank as on land but for this mark, which makes it count as a ship for the
        // weapon.
        if (c.kind == 1) w.reg.get<Unit>(target).swimming = 1;
        if (c.kind == 3) target = w.structure(w.wall, 1, 40.0f, 64.0f);
        EXPECT_EQ(w.engage(shooter, searchMount(torpedo), target), c.expected) << c.name;
    }
}

TEST(Engagement, SubmergedSubmarineOnlyForTeamsInItsMask) {
    SearchWorld w;
    w.world.fog.reset({128.0f, 128.0f}, true);
    // A radius of 200 m clears the fog from the whole 128 m square, so the submarine is hidden by
    // its Submerged component and nothing else.
    w.world.fog.revealDisc(0, {64.0f, 64.0f}, 200.0f);
    w.gun.hitsShips = true;
    UnitDef& sub    = test::addUnit(w.sim.rules, "Sub");
    sub.Naval = sub.Submarine = true;
    const Entity shooter = w.unit(w.tank, 0, 20.0f, 64.0f);
    const Entity subE    = w.unit(sub, 1, 40.0f, 64.0f);
    w.reg.emplace<Submerged>(subE);

    struct Case {
        const char* name;
        uint8_t     seenBy;
        bool        expected;
    };
    const Case cases[] = {
        {"seen by no team", 0, false},
        {"seen by another team", 1u << 1, false},
        {"seen by the shooter's team", 1u << 0, true},
    };
    for (const Case& c : cases) {
        // One bit for each team, with bit 0 for the shooter's. The bit of another team must not
        // help, so a test for any value other than zero would fail the second row.
        w.reg.get<Submerged>(subE).seenBy = c.seenBy;
        EXPECT_EQ(w.engage(shooter, searchMount(w.gun), subE), c.expected) << c.name;
    }
}

TEST(Engagement, FoggedTargetsSeenOnlyThroughTheSeatsPictures) {
    // Nothing is visible to seat 0; seat 2 is its ally, seat 3 an enemy.
    enum Kind { Heli, Tank, Structure, Ship, Sub };
    enum List { NoPicture, AirList, SeaList, SurfaceList };
    struct Case {
        const char* name;
        Kind        kind;
        List        list;
        int32_t     discOwner;
        float       discRadius;
        bool        expected;
    };
    // Each list shows one kind of target: air discs aircraft, sea discs ships and surface discs
    // structures. Vehicles and submarines are shown by none of the lists tried here. An ally's
    // disc serves as well as an own one.
    const Case cases[] = {
        {"an aircraft with no picture", Heli, NoPicture, 0, 0.0f, false},
        {"an aircraft under an own air disc", Heli, AirList, 0, 30.0f, true},
        {"an aircraft under an ally's air disc", Heli, AirList, 2, 30.0f, true},
        {"an aircraft under an enemy's air disc", Heli, AirList, 3, 30.0f, false},
        {"an aircraft outside the own air disc", Heli, AirList, 0, 10.0f, false},
        {"an aircraft under an own surface disc", Heli, SurfaceList, 0, 30.0f, false},
        {"a structure under an ally's surface disc", Structure, SurfaceList, 2, 30.0f, true},
        {"a structure under an own air disc", Structure, AirList, 0, 30.0f, false},
        {"a ship under an own sea disc", Ship, SeaList, 0, 30.0f, true},
        {"a ship under an own surface disc", Ship, SurfaceList, 0, 30.0f, false},
        {"a vehicle under an own surface disc", Tank, SurfaceList, 0, 30.0f, false},
        {"a submarine under an own sea disc", Sub, SeaList, 0, 30.0f, false},
        {"a submarine under an own air disc", Sub, AirList, 0, 30.0f, false},
    };
    for (const Case& c : cases) {
        SearchWorld w;
        const FoggedKinds kinds = setUpFog(w);
        UnitDef &heli = *kinds.heli, &boat = *kinds.boat, &sub = *kinds.sub;
        const Entity shooter      = w.unit(w.tank, 0, 20.0f, 64.0f);
        Entity       target       = kNullEntity;
        switch (c.kind) {
            case Heli: target = w.unit(heli, 1, 40.0f, 64.0f, 10.0f); break;
            case Tank: target = w.unit(w.tank, 1, 40.0f, 64.0f); break;
            case Structure: target = w.structure(w.wall, 1, 40.0f, 64.0f); break;
            case Ship: target = w.unit(boat, 1, 40.0f, 64.0f); break;
            case Sub: target = w.unit(sub, 1, 40.0f, 64.0f); break;
        }
        // Without a list the context holds no AirPicture at all, so the first row also checks that
        // the engagement test copes with its absence.
        if (c.list != NoPicture) {
            AirPicture&        picture = w.reg.ctx().emplace<AirPicture>();
            // The target stands at x = 40, 20 m from the disc's centre: a radius of 30 m covers it
            // and one of 10 m does not.
            const CoverageDisc disc{.x = 60.0f, .z = 64.0f, .radius = c.discRadius, .owner = c.discOwner};
            (c.list == AirList ? picture.airDiscs : c.list == SeaList ? picture.seaDiscs : picture.surfaceDiscs)
                .push_back(disc);
        }
        EXPECT_EQ(w.engage(shooter, searchMount(w.gun), target), c.expected) << c.name;
        // The search, which leaves some fogged targets out before it tests any, agrees.
        EXPECT_EQ(w.choose(shooter, searchMount(w.gun)).entity, c.expected ? target : kNullEntity) << c.name;
    }
}

TEST(Engagement, ReachBandWithRangeFactorAndSeaSkimmers) {
    enum Kind { Tank, Skimmer, Missile };
    struct Case {
        const char*    name;
        Kind           kind;
        ProjectileKind projectile;
        float          rangeFactor;
        float          distance;
        bool           expected;
    };
    // Range 80, MinRange 10.
    const Case cases[] = {
        {"inside the band", Tank, ProjectileKind::Shell, 1.0f, 60.0f, true},
        {"at the full Range", Tank, ProjectileKind::Shell, 1.0f, 80.0f, true},
        {"past the Range", Tank, ProjectileKind::Shell, 1.0f, 81.0f, false},
        {"past it, boosted by 1.5", Tank, ProjectileKind::Shell, 1.5f, 110.0f, true},
        {"at MinRange", Tank, ProjectileKind::Shell, 1.0f, 10.0f, true},
        {"closer than MinRange", Tank, ProjectileKind::Shell, 1.0f, 9.0f, false},
        {"a rocket, a sea skimmer within half", Skimmer, ProjectileKind::Rocket, 1.0f, 35.0f, true},
        {"a rocket, a sea skimmer past half", Skimmer, ProjectileKind::Rocket, 1.0f, 45.0f, false},
        {"a shell, a sea skimmer past half", Skimmer, ProjectileKind::Shell, 1.0f, 45.0f, true},
        {"a rocket, another missile past half", Missile, ProjectileKind::Rocket, 1.0f, 45.0f, true},
    };
    for (const Case& c : cases) {
        SearchWorld w;
        WeaponDef&  sam = w.sim.rules.weapons.findOrAdd("Sam");
        sam.Range       = 80.0f;
        sam.MinRange    = 10.0f;
        sam.hitsGround  = true;
        sam.hitsMissiles = true;
        sam.Projectile   = c.projectile;
        WeaponDef& cruise = w.sim.rules.weapons.findOrAdd("Cruise");
        // Against a sea skimmer a rocket has half its reach, 80 / 2 = 40 m, so it engages at 35 m
        // but not at 45 m. A shell keeps the full 80 m, and so does a rocket against any other
        // missile.
        cruise.SeaSkim    = c.kind == Skimmer;
        // Placed near the edge to leave room for the longest row: 110 m away is x = 112, still on
        // the map and within the boosted reach of 80 x 1.5 = 120 m.
        const Entity shooter = w.unit(w.tank, 0, 2.0f, 64.0f);
        Entity       target  = kNullEntity;
        if (c.kind == Tank) {
            target = w.unit(w.tank, 1, 2.0f + c.distance, 64.0f);
        } else {
            target = w.reg.create();
            w.reg.emplace<Transform>(target, 2.0f + c.distance, 4.0f, 64.0f, 0.0f);
            w.reg.emplace<Owner>(target, 1);
            w.reg.emplace<Health>(target, 10.0f, 10.0f);
            // It is the weapon that the target missile came from which says whether it skims the
            // sea, not the weapon that shoots at it.
            w.reg.emplace<Projectile>(target, Projectile{.weapon = &cruise, .owner = 1});
        }
        EXPECT_EQ(w.engage(shooter, searchMount(sam, c.rangeFactor), target), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(TargetValidity, AttackOnOrderAndAutomaticChoice) {
    SearchWorld  w;
    BuildingDef& hut = test::addBuilding(w.sim.rules, "Hut", 4.0f, 4.0f);
    hut.Civilian     = true;
    enum Extra { None, Civ, Town, Bridge, NoOwner, NoTransform, Dead, Gone };
    struct Case {
        const char* name;
        int32_t     seat;
        Extra       extra;
        bool        attack;
        bool        automatic;
    };
    // An order may name more than the search picks by itself. Unowned civilian buildings and the
    // proxies of town buildings and bridges can be attacked on order but are not chosen
    // automatically. In these rows nothing is chosen automatically that an order could not name.
    const Case cases[] = {
        {"an enemy unit", 1, None, true, true},
        {"an own unit", 0, None, false, false},
        {"an allied unit", 2, None, false, false},
        {"a unit of no seat", -1, None, false, false},
        {"an unowned civilian building", 0, Civ, true, false},
        {"an enemy's civilian building", 1, Civ, true, true},
        {"a town building's proxy", 0, Town, true, false},
        {"a bridge's proxy", 0, Bridge, true, false},
        {"an enemy without Owner", 0, NoOwner, false, false},
        {"an enemy without Transform", 1, NoTransform, false, false},
        {"a dead enemy", 1, Dead, false, false},
        {"a destroyed enemy", 1, Gone, false, false},
    };
    for (const Case& c : cases) {
        Entity e = w.unit(w.tank, c.seat, 10.0f, 10.0f);
        switch (c.extra) {
            case None: break;
            case Civ:
                w.reg.remove<Unit>(e);
                w.reg.emplace<Civilian>(e);
                // The row for seat 0 stands for a building that nobody holds. The one for seat 1
                // keeps its Owner and is therefore an enemy's.
                if (c.seat == 0) w.reg.remove<Owner>(e);
                break;
            case Town:
                // A proxy has neither Unit nor Owner and is known by its CityTarget or
                // BridgeTarget alone. That sets it apart from the plain unit without Owner, which
                // is no target at all.
                w.reg.remove<Unit, Owner>(e);
                w.reg.emplace<CityTarget>(e, 0);
                break;
            case Bridge:
                w.reg.remove<Unit, Owner>(e);
                w.reg.emplace<BridgeTarget>(e, 0);
                break;
            case NoOwner: w.reg.remove<Owner>(e); break;
            case NoTransform: w.reg.remove<Transform>(e); break;
            case Dead: w.reg.get<Health>(e).hp = 0.0f; break;
            // The handle is stale from here on, so both functions have to find out that the entity
            // is gone before they read its components.
            case Gone: w.reg.destroy(e); break;
        }
        EXPECT_EQ(isValidAttackTarget(w.reg, e, 0), c.attack) << c.name;
        EXPECT_EQ(isValidAutoTarget(w.reg, e, 0), c.automatic) << c.name;
    }
}

TEST(MountPoint, MuzzleTurnsWithTheYaw) {
    const Transform   t{.x = 10.0f, .y = 1.0f, .z = 20.0f, .yaw = 2.0f};  // the body's own yaw plays no part
    const WeaponMount mount{.height = 2.0f, .forward = 3.0f, .side = 1.0f};
    struct Case {
        float     yaw;
        glm::vec3 expected;
    };
    // At yaw 0 forward is +z and side is +x: (10 + 1, 1 + 2, 20 + 3). A quarter turn brings
    // forward to +x and side to -z: (10 + 3, 3, 20 - 1). In general x gains 3 x sin + 1 x cos and
    // z gains 3 x cos - 1 x sin, while the height does not depend on the yaw.
    const Case cases[] = {
        {0.0f, {11.0f, 3.0f, 23.0f}},
        {1.5707964f, {13.0f, 3.0f, 19.0f}},
        {-1.5707964f, {7.0f, 3.0f, 21.0f}},
        {3.1415927f, {9.0f, 3.0f, 17.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 p = mountPoint(t, mount, c.yaw);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.yaw;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.yaw;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.yaw;
    }
}

}  // namespace
}  // namespace bkn
