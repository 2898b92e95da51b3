// The scripted test options on a small flat world: structures and units placed,
// health, supplies, ammunition and town ruins set, the orders handed to the
// world, the shell's modes, the recording switched off, and the camera path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/sound_def.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "game/game.h"
#include "log_lines.h"
#include "sim/bridges.h"
#include "sim/components.h"
#include "sim/town_records.h"
#include "test_support.h"

namespace bkn {
namespace {

// Each ordered comparison with NaN is false, so it shows which way an option's range check falls
// when the value is no number.
constexpr float kTestOptNaN = std::numeric_limits<float>::quiet_NaN();

// A 128 m flat world; seat 0 is the local player's, seat 1 another's.
struct TestOptWorld {
    // Declared before game and so destroyed after it: the world is laid from these rules, and the
    // pointers below lead into them.
    Rules        data;
    Game         game;
    BuildingDef* hut      = nullptr;  // 4 x 4, quarter turns
    BuildingDef* mast     = nullptr;  // 4 x 4, turns freely
    BuildingDef* fortress = nullptr;  // larger than the map
    BuildingDef* airfield = nullptr;  // one jet slot 3 m east of its middle
    UnitDef*     tank     = nullptr;
    UnitDef*     engineer = nullptr;
    UnitDef*     jet      = nullptr;  // six rounds of stores

    // The definitions are filled in before the world is laid from them. Each pointer is kept while
    // further entries are added, so findOrAdd must not move the earlier ones.
    TestOptWorld() {
        hut = &data.buildings.findOrAdd("Hut");
        hut->Size = {4.0f, 4.0f};
        mast = &data.buildings.findOrAdd("Mast");
        mast->Size = {4.0f, 4.0f};
        mast->FreeTurn = true;
        fortress = &data.buildings.findOrAdd("Fortress");
        // 200 m a side on a 128 m map, so no point or rotation can make it fit.
        fortress->Size = {200.0f, 200.0f};
        airfield = &data.buildings.findOrAdd("Airfield");
        airfield->JetSlot = {{3.0f, 0.0f}};
        // Runs parallel to JetSlot: one yaw for each slot, in radians.
        airfield->jetSlotYaws = {0.5f};
        tank = &data.units.findOrAdd("Tank");
        engineer = &data.units.findOrAdd("Engineer");
        engineer->Builder = true;
        jet = &data.units.findOrAdd("Striker");
        jet->Jet = true;
        jet->Air = true;
        jet->Ammo = 6;
        test::layDrawnWorld(game, data);
        game.localSeat = 0;
    }

    MatchWorld& world() { return *game.world; }
    Registry&   registry() { return game.world->registry; }

    // Replaces the whole options struct, so nothing carries over from an earlier call; what that
    // call did to the world and the game stays.
    void apply(const GameOptions& options) {
        game.options = options;
        game.applyTestOptions();
    }
    // Gives copies in the order they were queued, for tests that care about one kind and not about
    // what else the options issued.
    std::vector<Command> commandsOf(CommandKind kind) const {
        std::vector<Command> found;
        for (const Command& c : game.world->pendingCommands)
            if (c.kind == kind) found.push_back(c);
        return found;
    }
    // Puts a structure down directly through the world, bypassing the options, so a test can
    // prepare its scene before apply runs.
    Entity building(const BuildingDef& def, int32_t seat, glm::vec2 at) {
        return world().createStructure(seat, def, at, true, 0);
    }
    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at) { return world().createUnit(def, seat, at, 0.0f); }
    // The seat's entities with health, in the order the registry visits them.
    std::vector<Entity> thingsWithHealth(int32_t seat) {
        // The order matters to the callers: which step of the health cycle a thing gets depends on
        // its place in this view.
        std::vector<Entity> found;
        registry().view<Owner, Health>().each([&](Entity e, const Owner& o, const Health&) {
            if (o.seat == seat) found.push_back(e);
        });
        return found;
    }
};

// For structures, where rotation counts and heading stays 0. A negative rotation lets the
// placement pick any that fits.
TestPlacement testOptEntry(int32_t seat, const std::string& id, float x, float z, int32_t rotation = 0) {
    return TestPlacement{.seat = seat, .id = id, .x = x, .z = z, .heading = 0.0f, .rotation = rotation};
}

// Takes structures of all seats, so a test that counts them also notices one built for the wrong
// seat.
std::vector<Entity> testOptStructures(Registry& registry) {
    std::vector<Entity> found;
    registry.view<Building>().each([&](Entity e) { found.push_back(e); });
    return found;
}

//-----------------------------------------------------------------------------
// Structures and units
//-----------------------------------------------------------------------------

TEST(TestOptions, BuildStandsAtItsOwnPointWhenItFits) {
    TestOptWorld   f;
    test::LogLines log("--build");
    GameOptions    options;
    // The Mast turns freely, so its rotation of 45 is read as degrees and becomes a yaw of 45 x pi
    // / 180 = 0.785. For the Hut the number would be quarter turns.
    options.testBuilds = {testOptEntry(0, "Hut", 40.0f, 40.0f), testOptEntry(1, "Mast", 80.0f, 60.0f, 45)};
    f.apply(options);

    const std::vector<Entity> built = testOptStructures(f.registry());
    ASSERT_EQ(built.size(), 2u);
    struct Case {
        const BuildingDef* def;
        int32_t            seat;
        float              x, z, yaw;
    };
    const Case cases[] = {{f.hut, 0, 40.0f, 40.0f, 0.0f}, {f.mast, 1, 80.0f, 60.0f, 0.78539819f}};
    for (const Case& c : cases) {
        // The structures are matched by definition because the registry doesn't visit them in the
        // order of the entries. The flag catches a definition that never turns up, which the loop
        // would otherwise pass over silently.
        bool seen = false;
        for (const Entity e : built) {
            if (f.registry().get<Building>(e).def != c.def) continue;
            seen = true;
            const Transform& t = f.registry().get<Transform>(e);
            EXPECT_EQ(t.x, c.x) << c.def->id;
            EXPECT_EQ(t.z, c.z) << c.def->id;
            EXPECT_NEAR(t.yaw, c.yaw, 1e-5f) << c.def->id;
            EXPECT_EQ(f.registry().get<Owner>(e).seat, c.seat);
            EXPECT_FALSE(f.registry().allOf<Construction>(e)) << "built complete";
        }
        EXPECT_TRUE(seen) << c.def->id;
    }
    // The log follows the order of the entries, and each line gives the point where the building
    // stands.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"--build: Hut at 40 40", "--build: Mast at 80 60"}));
}

TEST(TestOptions, BuildMovesOffATakenPointOrLogsTheEntrysPoint) {
    TestOptWorld f;
    // Occupies the first entry's own point before the options run, which forces that Hut to look
    // elsewhere.
    f.building(*f.hut, 0, {40.0f, 40.0f});
    test::LogLines log("--build");
    GameOptions    options;
    // Four outcomes in one run: a taken point, a building too large for the map, an unknown id,
    // and a free point with any rotation. A failed entry must not keep the later ones from being
    // built.
    options.testBuilds = {testOptEntry(0, "Hut", 40.0f, 40.0f), testOptEntry(0, "Fortress", 33.4f, 70.6f),
                          testOptEntry(0, "Shed", 50.0f, 50.0f), testOptEntry(0, "Hut", 80.0f, 80.0f, -1)};
    f.apply(options);

    std::vector<Entity> huts;
    for (const Entity e : testOptStructures(f.registry())) {
        // Only Huts may stand: neither the Fortress nor the unknown Shed leaves anything behind.
        EXPECT_EQ(f.registry().get<Building>(e).def, f.hut);
        huts.push_back(e);
    }
    ASSERT_EQ(huts.size(), 3u);  // newest first: the any-rotation one, the moved one, the one there
    const Transform& moved = f.registry().get<Transform>(huts[1]);
    const float      away  = std::hypot(moved.x - 40.0f, moved.z - 40.0f);
    // Above 0 proves that it moved; 60 m is the limit of the search, the same figure the failure
    // line names.
    EXPECT_GT(away, 0.0f);
    EXPECT_LE(away, 60.0f);
    const Transform& any = f.registry().get<Transform>(huts[0]);
    EXPECT_EQ(any.x, 80.0f);
    EXPECT_EQ(any.z, 80.0f);

    // The test bounds the new place without fixing it, so the expected line is made from the
    // transform, rounded to whole metres as in the log. The Fortress line has the entry's own
    // point instead: 33.4 and 70.6 become 33 and 71.
    char movedLine[64];
    std::snprintf(movedLine, sizeof movedLine, "--build: Hut at %.0f %.0f", double(moved.x), double(moved.z));
    EXPECT_EQ(log.lines, (std::vector<std::string>{movedLine, "--build: Fortress doesn't fit within 60 m of 33 71",
                                                   "--build: no building 'Shed'", "--build: Hut at 80 80"}));
}

TEST(TestOptions, BuildAtAPointThatIsNotANumberEndsUnbuilt) {
    TestOptWorld   f;
    test::LogLines log("--build");
    GameOptions    options;
    // One entry has NaN in x with a fixed rotation, the other NaN in z with any rotation, so both
    // coordinates and both ways of placing are tried.
    options.testBuilds = {testOptEntry(0, "Hut", kTestOptNaN, 40.0f), testOptEntry(0, "Hut", 40.0f, kTestOptNaN, -1)};
    f.apply(options);
    EXPECT_TRUE(testOptStructures(f.registry()).empty());
    ASSERT_EQ(log.lines.size(), 2u);
    // rfind from position 0 can only match at the start of the line. The coordinates after the
    // prefix are left out because the C library decides how NaN is printed.
    for (const std::string& line : log.lines) EXPECT_EQ(line.rfind("--build: Hut doesn't fit within 60 m of ", 0), 0u);
}

TEST(TestOptions, SpawnsStandOnPassableGroundFacingTheirHeading) {
    TestOptWorld f;
    f.building(*f.hut, 0, {40.0f, 40.0f});
    test::LogLines log("--spawn");
    GameOptions    options;
    // Of five entries two can stand: the first at its own point and the second next to the hut,
    // which covers 38 to 42 m on both axes.
    options.testSpawns = {TestPlacement{.seat = 1, .id = "Tank", .x = 70.0f, .z = 30.0f, .heading = 90.0f},
                          TestPlacement{.seat = 0, .id = "Tank", .x = 40.0f, .z = 40.0f},  // inside the hut
                          TestPlacement{.seat = 0, .id = "Ghost", .x = 20.0f, .z = 20.0f},
                          TestPlacement{.seat = 0, .id = "Tank", .x = kTestOptNaN, .z = 20.0f},
                          TestPlacement{.seat = 9, .id = "Tank", .x = 20.0f, .z = 20.0f}};
    f.apply(options);

    std::vector<Entity> units;
    f.registry().view<Unit>().each([&](Entity e) { units.push_back(e); });
    ASSERT_EQ(units.size(), 2u);  // neither the unknown id, nor the point that is no number, nor seat 9
    // The view meets the newest first, so index 1 is the first entry and index 0 the one moved out
    // of the hut.
    const Transform& turned = f.registry().get<Transform>(units[1]);
    EXPECT_EQ(f.registry().get<Owner>(units[1]).seat, 1);
    EXPECT_EQ(turned.x, 70.0f);
    EXPECT_EQ(turned.z, 30.0f);
    // A heading is given in degrees and stored in radians: 90 becomes pi / 2.
    EXPECT_NEAR(turned.yaw, 1.5707963f, 1e-5f);
    const Transform& moved = f.registry().get<Transform>(units[0]);
    // The exact place is left to the search; what counts is that ground units can pass there and
    // that it isn't the blocked point itself.
    EXPECT_FALSE(f.world().navGrid.blockedAt({moved.x, moved.z}, MoveGround));
    EXPECT_GT(std::hypot(moved.x - 40.0f, moved.z - 40.0f), 1.0f);
    // Only the unknown id is reported. The NaN point and the seat that doesn't exist are dropped
    // without a line.
    EXPECT_EQ(log.lines, std::vector<std::string>{"--spawn: no unit 'Ghost'"});
}

TEST(TestOptions, SpawnedJetParksOnAnAirfieldSlotWithin80m) {
    struct Case {
        glm::vec2 spawn;
        bool      homed;
    };
    const Case cases[] = {{{100.0f, 100.0f}, true}, {{20.0f, 20.0f}, false}};  // 28 m and 85 m away
    for (const Case& c : cases) {
        TestOptWorld f;
        const Entity field = f.building(*f.airfield, 0, {80.0f, 80.0f});
        GameOptions  options;
        options.testSpawns = {TestPlacement{.seat = 0, .id = "Striker", .x = c.spawn.x, .z = c.spawn.y}};
        f.apply(options);

        Entity jet = kNullEntity;
        // There is a single jet in the world, so the last entity seen is the one spawned.
        f.registry().view<Jet>().each([&](Entity e) { jet = e; });
        ASSERT_NE(jet, kNullEntity);
        const Jet&       state = f.registry().get<Jet>(jet);
        const Transform& t     = f.registry().get<Transform>(jet);
        // Out of reach of the airfield the jet has no home and stays at the point it was given.
        if (!c.homed) {
            EXPECT_EQ(state.home, kNullEntity);
            EXPECT_EQ(t.x, c.spawn.x);
            continue;
        }
        EXPECT_EQ(state.home, field);
        EXPECT_EQ(state.mode, JetParked);
        // The airfield's middle is at x = 80 and its slot lies 3 m east, which gives 83; the yaw
        // is the slot's own 0.5, as the airfield isn't turned.
        EXPECT_EQ(t.x, 83.0f);
        EXPECT_EQ(t.z, 80.0f);
        EXPECT_EQ(t.yaw, 0.5f);
        // The previous transform must hold the slot too. If it kept the spawn point, a blend
        // between the two would slide the jet across the map.
        const PrevTransform& prev = f.registry().get<PrevTransform>(jet);
        EXPECT_EQ(prev.x, t.x);
        EXPECT_EQ(prev.y, t.y);
        EXPECT_EQ(prev.z, t.z);
    }
}

//-----------------------------------------------------------------------------
// Health, supplies, ammunition, bridges and town ruins
//-----------------------------------------------------------------------------

TEST(TestOptions, HealthCyclesFourStepsAboveTheFraction) {
    struct Case {
        float              fraction;
        std::vector<float> percent;  // of the local things in view order
    };
    const float kInf = std::numeric_limits<float>::infinity();
    const Case  cases[] = {
        {0.5f, {50.0f, 57.5f, 65.0f, 72.5f, 50.0f, 57.5f}},
        {0.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {-kInf, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {0.8f, {80.0f, 92.0f, 100.0f, 100.0f, 80.0f, 92.0f}},
        {kTestOptNaN, {100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f}},  // not below 1: left alone
    };
    for (const Case& c : cases) {
        TestOptWorld f;
        // Five huts and a tank make six things, two more than the cycle has steps, so the fifth
        // and sixth show it starting over.
        for (int32_t i = 0; i < 5; ++i) f.building(*f.hut, 0, {20.0f + 12.0f * float(i), 30.0f});
        f.unit(*f.tank, 0, {60.0f, 60.0f});
        const Entity enemy = f.building(*f.hut, 1, {60.0f, 100.0f});
        GameOptions  options;
        options.healthFraction = c.fraction;
        // Keeps repair orders out of this test, which is about health alone.
        options.noRepair = true;
        f.apply(options);

        const std::vector<Entity> own = f.thingsWithHealth(0);
        ASSERT_EQ(own.size(), c.percent.size());
        for (size_t n = 0; n < own.size(); ++n) {
            const Health& h = f.registry().get<Health>(own[n]);
            // Compared as a share of each thing's own maximum, since huts and the tank needn't
            // have the same one.
            EXPECT_NEAR(h.hp, c.percent[n] / 100.0f * h.maxHp, 1e-3f * h.maxHp) << c.fraction << " thing " << n;
        }
        // The other seat's hut keeps full health and doesn't use up a step of the cycle.
        EXPECT_EQ(f.registry().get<Health>(enemy).hp, f.hut->MaxHealth);
    }
}

// An order needs both a local builder and leave to repair: the second case refuses it by option,
// the third has a tank where the engineer would be.
TEST(TestOptions, RepairGoesToTheMostDamagedBuildingUnlessRefused) {
    struct Case {
        bool noRepair;
        bool builder;
        bool ordered;
    };
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        TestOptWorld f;
        const Entity engineer = f.unit(c.builder ? *f.engineer : *f.tank, 0, {100.0f, 20.0f});
        std::vector<Entity> huts;
        // Counted from the newest, huts 4, 3, 2, 1 and 0 get 50, 57.5, 65, 72.5 and 50 %. The
        // local unit was created before them and so comes after them in the view.
        for (int32_t i = 0; i < 5; ++i) huts.push_back(f.building(*f.hut, 0, {20.0f + 12.0f * float(i), 30.0f}));
        f.unit(*f.engineer, 1, {100.0f, 100.0f});  // another seat's builder never comes
        GameOptions options;
        options.healthFraction = 0.5f;
        options.noRepair = c.noRepair;
        f.apply(options);

        const std::vector<Command> repairs = f.commandsOf(CommandKind::Repair);
        if (!c.ordered) {
            EXPECT_TRUE(repairs.empty()) << c.noRepair;
            continue;
        }
        // One order in all, not one per damaged building. On a tie the building met first keeps
        // its place, so a later one must be strictly worse off to replace it.
        ASSERT_EQ(repairs.size(), 1u);
        // The last hut and the first stand at 50 %; the view meets the last first.
        EXPECT_EQ(repairs[0].target, huts[4]);
        EXPECT_EQ(repairs[0].seat, 0);
        // Only the local builder is sent; the second engineer belongs to seat 1.
        EXPECT_EQ(repairs[0].units, std::vector<Entity>{engineer});
    }
}

TEST(TestOptions, SuppliesBecomeTheirCapacityTimesTheFraction) {
    struct Case {
        float   fraction;
        int32_t capacity;
        int32_t supplies;
    };
    // The share is cut to a whole number, so half of 7 gives 3, and a negative fraction gives 0.
    // NaN and 1 aren't below 1 and leave the pile with its 600.
    const Case cases[] = {{0.25f, 1000, 250}, {0.5f, 7, 3}, {-2.0f, 1000, 0}, {kTestOptNaN, 1000, 600},
                          {1.0f, 1000, 600}};
    for (const Case& c : cases) {
        TestOptWorld f;
        const Entity cache = f.registry().create();
        // The amount starts at 600, not at the capacity, to tell the two apart: a quarter of the
        // capacity is 250, a quarter of the amount would be 150. The pile has no owner, so the
        // option isn't tied to a seat.
        f.registry().emplace<SupplyPile>(cache, SupplyPile{600, c.capacity});
        GameOptions options;
        options.supplyFraction = c.fraction;
        f.apply(options);
        EXPECT_EQ(f.registry().get<SupplyPile>(cache).amount, c.supplies) << c.fraction;
    }
}

// Local jets in view order get the share, nothing, a full load, then the share again. With six
// rounds, 0.7 makes 4.2 and is cut to 4; a negative fraction counts as 0 for the share but still
// leaves the third jet full. NaN changes no jet.
TEST(TestOptions, JetStoresCycleShareNoneFull) {
    struct Case {
        float                fraction;
        std::vector<int32_t> stores;
    };
    const Case cases[] = {{0.5f, {3, 0, 6, 3}},
                          {0.0f, {0, 0, 6, 0}},
                          {-1.0f, {0, 0, 6, 0}},
                          {0.7f, {4, 0, 6, 4}},
                          {kTestOptNaN, {6, 6, 6, 6}}};
    for (const Case& c : cases) {
        TestOptWorld f;
        // The fourth jet is there to show that the cycle restarts after three.
        for (int32_t i = 0; i < 4; ++i) f.unit(*f.jet, 0, {20.0f + 10.0f * float(i), 20.0f});
        const Entity enemy = f.unit(*f.jet, 1, {100.0f, 100.0f});
        GameOptions  options;
        options.jetAmmoFraction = c.fraction;
        f.apply(options);

        std::vector<int32_t> stores;
        f.registry().view<Jet, Owner>().each([&](Entity, const Jet& jet, const Owner& o) {
            // Collected through a view of jets and owners, newest first, so the expected lists
            // read in the order the cycle runs.
            if (o.seat == 0) stores.push_back(jet.stores);
        });
        EXPECT_EQ(stores, c.stores) << c.fraction;
        EXPECT_EQ(f.registry().get<Jet>(enemy).stores, 6);
    }
}

TEST(TestOptions, BridgeNearThePointFalls) {
    struct Case {
        MapPoint at;
        bool     falls;
    };
    // The deck runs from x = 10 to 30 along z = 50. The first point is 5 m from that line and
    // brings it down; the second is 20 m off, the third 11 m beyond the west end, and the last has
    // no usable distance.
    const Case cases[] = {{{20.0f, 55.0f}, true}, {{20.0f, 70.0f}, false}, {{-1.0f, 50.0f}, false},
                          {{kTestOptNaN, 50.0f}, false}};
    for (const Case& c : cases) {
        TestOptWorld f;
        BridgeState& state = f.registry().ctx().emplace<BridgeState>();
        Bridge       bridge;
        // Deck points are x, height, z: the middle number is the height of 2 m and takes no part
        // in where the bridge lies on the map.
        bridge.deck = {{10.0f, 2.0f, 50.0f}, {30.0f, 2.0f, 50.0f}};
        bridge.halfWidth = 3.0f;
        bridge.hitPoints = bridge.maxHitPoints = 500.0f;
        state.bridges = {bridge};
        GameOptions options;
        options.dropBridgeAt = c.at;
        f.apply(options);
        EXPECT_EQ(state.bridges[0].hitPoints, c.falls ? 0.0f : 500.0f) << c.at.x << " " << c.at.z;
        // The list holds indices into bridges. It must gain the fallen one along with the loss of
        // its hit points, and stay empty when nothing falls.
        EXPECT_EQ(state.fallen, c.falls ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    }
}

TEST(TestOptions, EverySecondTownBuildingInTheCircleFalls) {
    TestOptWorld f;
    // Six buildings along z = 50; the last lies outside the 25 m circle round (50, 50),
    // the third (counted, already down) is not queued again.
    const float xs[] = {40.0f, 45.0f, 50.0f, 55.0f, 60.0f, 90.0f};
    // Its arrays run parallel to the world's townBuildings: one index means the same building in
    // all of them, so each building adds an entry to each.
    CityState   city;
    for (const float x : xs) {
        TownBuilding b;
        b.x = x;
        b.z = 50.0f;
        f.world().townBuildings.push_back(b);
        city.hitPoints.push_back(100.0f);
        city.maxHitPoints.push_back(100.0f);
    }
    city.hitPoints[2] = 0.0f;
    // The state is moved into the registry's context, so the local city must not be read
    // afterwards; the checks fetch the stored one.
    f.registry().ctx().insertOrAssign(std::move(city));
    GameOptions options;
    options.ruinRadius = 25.0f;
    options.ruinPoint = {50.0f, 50.0f};
    f.apply(options);

    const CityState& after = *f.registry().ctx().find<CityState>();
    // Buildings 0 to 4 are inside the circle and every second one, 0, 2 and 4, ends at zero.
    // Building 5 is 40 m away.
    EXPECT_EQ(after.hitPoints, (std::vector<float>{0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 100.0f}));
    // The ruined building 2 still takes its turn in the count. Were it skipped, the live ones 0,
    // 1, 3, 4 would be counted instead, and 3 would fall in place of 4.
    EXPECT_EQ(after.fallen, (std::vector<int32_t>{0, 4}));
}

//-----------------------------------------------------------------------------
// The recording
//-----------------------------------------------------------------------------

TEST(TestOptions, SetUpsThatChangeTheMatchStopTheRecording) {
    // The set-ups that place things or change their health, supplies, ammunition or town ruins end
    // the recording. Pings and orders, which go to the world as commands, leave it running.
    struct Case {
        const char*                       name;
        std::function<void(GameOptions&)> set;
        bool                              recorded;
    };
    // The ids Ghost and Shed don't exist, so those two cases prove that giving the option is
    // enough to stop the recording, whether or not anything gets placed. A health fraction of NaN
    // isn't below 1 and counts as not given.
    const std::vector<Case> cases = {
        {"nothing", [](GameOptions&) {}, true},
        {"spawn", [](GameOptions& o) { o.testSpawns = {TestPlacement{.id = "Ghost"}}; }, false},
        {"build", [](GameOptions& o) { o.testBuilds = {TestPlacement{.id = "Shed"}}; }, false},
        {"supplies", [](GameOptions& o) { o.supplyFraction = 0.5f; }, false},
        {"health", [](GameOptions& o) { o.healthFraction = 0.5f; }, false},
        {"ammunition", [](GameOptions& o) { o.jetAmmoFraction = 0.5f; }, false},
        {"ruins", [](GameOptions& o) { o.ruinRadius = 10.0f; }, false},
        {"ping", [](GameOptions& o) { o.testPings = {TestPing{.seat = 0, .x = 5.0f, .z = 5.0f, .kind = 1}}; }, true},
        {"queue", [](GameOptions& o) { o.testQueue = {"Tank"}; }, true},
        {"move", [](GameOptions& o) { o.moveAll = true; }, true},
        {"formation", [](GameOptions& o) { o.formation = "Line"; }, true},
        {"guard", [](GameOptions& o) { o.guardOrder = 1.0f; }, true},
        {"bridge", [](GameOptions& o) { o.dropBridgeAt = {10.0f, 10.0f}; }, true},
        {"health NaN", [](GameOptions& o) { o.healthFraction = kTestOptNaN; }, true},
    };
    for (const Case& c : cases) {
        TestOptWorld f;
        // The world only points at the game's recording; a null pointer afterwards means that it
        // no longer records. A fresh world for each case is needed, because the pointer isn't set
        // again.
        f.world().recorder = &f.game.recording;
        GameOptions options;
        c.set(options);
        f.apply(options);
        EXPECT_EQ(f.world().recorder != nullptr, c.recorded) << c.name;
    }
}

//-----------------------------------------------------------------------------
// Orders
//-----------------------------------------------------------------------------

TEST(TestOptions, PingsQueuesMovesAndSalesBecomeCommands) {
    TestOptWorld f;
    const Entity tank = f.unit(*f.tank, 0, {30.0f, 30.0f});
    f.unit(*f.tank, 1, {90.0f, 90.0f});
    f.building(*f.hut, 0, {20.0f, 80.0f});
    // The sale is aimed at (66, 72). This hut is 10 m away and the other local one about 47 m;
    // seat 1's hut is nearest at 4.5 m but isn't the local player's to sell.
    const Entity near = f.building(*f.hut, 0, {60.0f, 80.0f});
    f.building(*f.hut, 1, {70.0f, 70.0f});
    test::LogLines log("--queue");
    GameOptions    options;
    options.testPings = {TestPing{.seat = 1, .x = 12.0f, .z = 34.0f, .kind = 2}};
    options.testQueue = {"Tank", "Ghost"};
    options.moveAll = true;
    options.moveTarget = {100.0f, 20.0f};
    options.sellOrder = 1.0f;
    options.sellPoint = {66.0f, 72.0f};
    f.apply(options);

    const std::vector<Command>& all = f.world().pendingCommands;
    // The order of the commands is fixed by the options' handling, not by the order they are set
    // in above: the queue comes last although it was set second.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].kind, CommandKind::Ping);
    // A ping carries the seat written in its entry; the other commands go out for the local seat,
    // as the loop below checks.
    EXPECT_EQ(all[0].seat, 1);
    EXPECT_EQ(all[0].point, glm::vec2(12.0f, 34.0f));
    EXPECT_EQ(all[0].ping, 2);
    EXPECT_EQ(all[1].kind, CommandKind::Move);
    EXPECT_EQ(all[1].units, std::vector<Entity>{tank});
    EXPECT_EQ(all[1].point, glm::vec2(100.0f, 20.0f));
    EXPECT_EQ(all[2].kind, CommandKind::Sell);
    EXPECT_EQ(all[2].target, near);
    // A sale names only the building as its target and takes no units.
    EXPECT_TRUE(all[2].units.empty());
    EXPECT_EQ(all[3].kind, CommandKind::QueueUnit);
    EXPECT_EQ(all[3].unit, f.tank);
    for (const Command& c : all) {
        if (c.kind == CommandKind::Ping) continue;
        EXPECT_EQ(c.seat, 0);
    }
    // An unknown id in the queue is logged and skipped, and the Tank before it is still queued.
    EXPECT_EQ(log.lines, std::vector<std::string>{"--queue: no unit 'Ghost'"});
}

// The index is the name's place in the list Block, Line, Column, Wedge, Spread, starting at 0.
// Names must match exactly, so "line" is refused just like "Ring".
TEST(TestOptions, FormationNamesGiveTheirIndexAndTheMoveFollows) {
    struct Case {
        const char* name;
        int32_t     index;  // -1: logged, no Formation command
    };
    const Case cases[] = {{"Block", 0}, {"Line", 1}, {"Column", 2}, {"Wedge", 3}, {"Spread", 4}, {"line", -1},
                          {"Ring", -1}};
    for (const Case& c : cases) {
        TestOptWorld f;
        const Entity a = f.unit(*f.tank, 0, {30.0f, 30.0f});
        const Entity b = f.unit(*f.tank, 0, {40.0f, 30.0f});
        f.unit(*f.tank, 1, {90.0f, 90.0f});
        test::LogLines log("--formation");
        GameOptions    options;
        options.formation = c.name;
        options.moveAll = true;
        options.moveTarget = {70.0f, 20.0f};
        f.apply(options);

        const std::vector<Command>& all = f.world().pendingCommands;
        // A refused name costs only the Formation command: the move is still issued, and once, not
        // a second time for the formation.
        ASSERT_EQ(all.size(), c.index >= 0 ? 2u : 1u) << c.name;  // one Move only
        if (c.index >= 0) {
            // The formation has to be queued ahead of the move, so that the units already have it
            // when the move is handled.
            EXPECT_EQ(all[0].kind, CommandKind::Formation);
            EXPECT_EQ(all[0].formation, c.index);
            // Both local tanks, newest first; the other seat's tank is left out.
            EXPECT_EQ(all[0].units, (std::vector<Entity>{b, a}));
            EXPECT_TRUE(log.lines.empty());
        } else {
            EXPECT_EQ(log.lines, std::vector<std::string>{std::string("--formation: no formation '") + c.name +
                                                          "' (Block, Line, Column, Wedge, Spread)"});
        }
        EXPECT_EQ(all.back().kind, CommandKind::Move);
        EXPECT_EQ(all.back().units, (std::vector<Entity>{b, a}));
        EXPECT_EQ(all.back().point, glm::vec2(70.0f, 20.0f));
    }
}

TEST(TestOptions, GuardTargetsTheNearestUnselectedThingAndLeavesItOut) {
    struct Case {
        bool selectNearest;
        int  guarded;  // index into things
    };
    // The first two tanks are 0 m and 6 m from the guard point. With the nearest one selected, the
    // target passes to the second; with nothing selected, the nearest itself is guarded.
    const Case cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        TestOptWorld f;
        const Entity things[] = {f.unit(*f.tank, 0, {50.0f, 50.0f}), f.unit(*f.tank, 0, {56.0f, 50.0f}),
                                 f.unit(*f.tank, 0, {90.0f, 90.0f})};
        f.unit(*f.tank, 1, {51.0f, 50.0f});  // nearer, but another seat's
        if (c.selectNearest) f.registry().emplace<Selected>(things[0]);
        GameOptions options;
        options.guardOrder = 1.0f;
        options.guardPoint = {50.0f, 50.0f};
        f.apply(options);

        const std::vector<Command> guards = f.commandsOf(CommandKind::Guard);
        ASSERT_EQ(guards.size(), 1u);
        const Entity target = things[c.guarded];
        EXPECT_EQ(guards[0].target, target) << c.selectNearest;
        EXPECT_EQ(guards[0].point, glm::vec2(50.0f, 50.0f));
        // A unit can't guard itself, so the target must be missing from the units that get the
        // order.
        EXPECT_EQ(std::count(guards[0].units.begin(), guards[0].units.end(), target), 0);
        // Leaving out the target must not empty the order, and with nothing selected it must still
        // find units to send.
        EXPECT_FALSE(guards[0].units.empty());
    }
}

TEST(TestOptions, PatrolPointsQueueAfterTheFirstAndHoldFollows) {
    TestOptWorld f;
    const Entity a = f.unit(*f.tank, 0, {30.0f, 30.0f});
    GameOptions  options;
    // Three points become three Patrol commands for the same units, in the order given.
    options.patrolPoints = {{10.0f, 20.0f}, {30.0f, 40.0f}, {50.0f, 60.0f}};
    options.hold = true;
    f.apply(options);

    const std::vector<Command>& all = f.world().pendingCommands;
    ASSERT_EQ(all.size(), 4u);
    const glm::vec2 points[] = {{10.0f, 20.0f}, {30.0f, 40.0f}, {50.0f, 60.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].kind, CommandKind::Patrol);
        EXPECT_EQ(all[i].point, points[i]);
        // The first point isn't queued and so starts a new route; the others are, or each would
        // replace the one before it and only the last would remain.
        EXPECT_EQ(all[i].queued, i > 0 ? 1 : 0) << i;
        EXPECT_EQ(all[i].units, std::vector<Entity>{a});
    }
    EXPECT_EQ(all[3].kind, CommandKind::Hold);
    // Hold acts on the units where they are, so it has no target.
    EXPECT_EQ(all[3].target, kNullEntity);
    EXPECT_EQ(all[3].units, std::vector<Entity>{a});
}

TEST(TestOptions, IssuedCommandLeavesOutEveryOccurrenceOfItsTarget) {
    TestOptWorld f;
    // A seat other than 0, to show that the command takes its seat from the game's localSeat.
    f.game.localSeat = 2;
    const Entity a = f.unit(*f.tank, 2, {30.0f, 30.0f});
    const Entity b = f.unit(*f.tank, 2, {40.0f, 30.0f});
    // The target is in the list twice and must go both times; removing only the first match would
    // leave it guarding itself. The null entity stays, since only the target is filtered out.
    f.game.issueTestCommand({a, b, a, kNullEntity}, CommandKind::Guard, {5.0f, 6.0f}, a, true);
    ASSERT_EQ(f.world().pendingCommands.size(), 1u);
    const Command& c = f.world().pendingCommands[0];
    EXPECT_EQ(c.units, (std::vector<Entity>{b, kNullEntity}));
    EXPECT_EQ(c.seat, 2);
    EXPECT_EQ(c.target, a);
    EXPECT_EQ(c.point, glm::vec2(5.0f, 6.0f));
    EXPECT_EQ(c.queued, 1);
    // These two are the values for a command that carries no building and no formation.
    EXPECT_EQ(c.building, nullptr);
    EXPECT_EQ(c.formation, -1);
}

TEST(TestOptions, SelectAreasMarkOwnThingsWithinTheirRadius) {
    TestOptWorld f;
    const Entity inside = f.unit(*f.tank, 0, {40.0f, 40.0f});
    // The radius is inclusive: a thing whose middle lies exactly on the circle is still selected.
    const Entity rim = f.building(*f.hut, 0, {50.0f, 40.0f});  // exactly 10 m away
    // About 11 m from the area's middle, just beyond the rim.
    const Entity outside = f.unit(*f.tank, 0, {51.0f, 40.5f});
    // Only 1 m from the middle, so its seat is the one reason for leaving it out.
    const Entity enemy = f.unit(*f.tank, 1, {41.0f, 40.0f});
    test::LogLines log("--select");
    GameOptions    options;
    options.selectAreas = {SelectArea{40.0f, 40.0f, 10.0f}};
    f.apply(options);

    EXPECT_TRUE(f.registry().allOf<Selected>(inside));
    EXPECT_TRUE(f.registry().allOf<Selected>(rim));
    EXPECT_FALSE(f.registry().allOf<Selected>(outside));
    EXPECT_FALSE(f.registry().allOf<Selected>(enemy));
    // One line for each thing selected, newest first, with the thing's own position and not the
    // area's.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"--select: Hut at 50 40", "--select: Tank at 40 40"}));
}

//-----------------------------------------------------------------------------
// The shell's modes and the camera path
//-----------------------------------------------------------------------------

TEST(TestOptions, PlaceRotationWrapsIntoTheBuildingsSteps) {
    struct Case {
        const char* id;
        int32_t     rotation;
        int32_t     quarterTurns, degrees;
    };
    // The Hut wraps at 4 quarter turns and the Mast at 360 degrees; the count the building doesn't
    // use stays 0. C++'s % keeps the sign, so -1 % 4 is -1, and the wrap has to add the full turn
    // to reach 3.
    const Case cases[] = {{"Hut", -1, 3, 0}, {"Hut", 5, 1, 0}, {"Hut", -8, 0, 0},
                          {"Mast", -1, 0, 359}, {"Mast", 725, 0, 5}, {"Mast", -720, 0, 0}};
    for (const Case& c : cases) {
        TestOptWorld f;
        GameOptions  options;
        options.placeBuilding = c.id;
        options.placeRotation = c.rotation;
        options.sellMode = true;
        f.apply(options);
        EXPECT_EQ(f.game.placing, f.data.findBuilding(c.id));
        EXPECT_EQ(f.game.placeQuarterTurns, c.quarterTurns) << c.id << " " << c.rotation;
        EXPECT_EQ(f.game.placeDegrees, c.degrees) << c.id << " " << c.rotation;
        // Sell mode was asked for in the same options and is set as well, even with a building
        // being placed.
        EXPECT_TRUE(f.game.sellMode);
    }

    TestOptWorld f;
    // A building is already being placed, so the check shows that an unknown name clears it and
    // doesn't leave the old one in hand.
    f.game.placing = f.hut;
    test::LogLines log("--place");
    GameOptions    options;
    options.placeBuilding = "Nope";
    f.apply(options);
    EXPECT_EQ(f.game.placing, nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"--place: no building 'Nope'"});
}

TEST(TestOptions, BuildTabAndOrdersPanel) {
    struct Case {
        bool        open;
        const char* standing;
        int32_t     mode;
    };
    // "guard" gives mode 1 and "patrol" mode 2. Another text, even "Guard" with a capital, gives
    // 0, as does none.
    const Case cases[] = {{true, "guard", 1}, {false, "patrol", 2}, {true, "Guard", 0}, {false, "", 0}};
    for (const Case& c : cases) {
        TestOptWorld f;
        const BuildTabDef* tab = &f.data.buildTabs.findOrAdd("Armour");
        GameOptions        options;
        options.buildTab = "Armour";
        options.ordersPanelOpen = c.open;
        options.standingOrder = c.standing;
        f.apply(options);
        EXPECT_EQ(f.game.currentBuildTab, tab);
        EXPECT_EQ(f.game.hud.ordersPanelOpen, c.open);
        // The slide jumps straight to its end value, so the panel is fully open or shut at once,
        // with no animation to wait for.
        EXPECT_EQ(f.game.hud.ordersPanelSlide, c.open ? 1.0f : 0.0f);
        EXPECT_EQ(f.game.hud.ordersMode, c.mode) << c.standing;

        // A second run on the same game: the unknown tab must clear the one chosen before, not
        // leave Armour showing.
        options.buildTab = "Navy";
        f.apply(options);
        EXPECT_EQ(f.game.currentBuildTab, nullptr);
    }
}

TEST(TestOptions, WithoutAWorldOnlyTheShellsModesAreSet) {
    // A default Game has no world, and the options below that need one must be passed over without
    // touching it.
    Game        game;
    GameOptions options;
    options.testSpawns = {TestPlacement{.id = "Tank"}};
    options.healthFraction = 0.5f;
    options.moveAll = true;
    options.formation = "Line";
    options.guardOrder = 1.0f;
    options.ordersPanelOpen = true;
    options.standingOrder = "patrol";
    options.sellMode = true;
    // The bare prefix catches a line from whichever option might complain, as skipped options are
    // to stay silent.
    test::LogLines log("--");
    game.options = options;
    game.applyTestOptions();
    // Called directly too, because with no world the options may never reach it; it has to return
    // without issuing anything.
    game.issueTestCommand({}, CommandKind::Hold, glm::vec2(0.0f), kNullEntity, false);
    EXPECT_EQ(game.world, nullptr);
    EXPECT_TRUE(game.hud.ordersPanelOpen);
    EXPECT_EQ(game.hud.ordersPanelSlide, 1.0f);
    EXPECT_EQ(game.hud.ordersMode, 2);
    EXPECT_TRUE(game.sellMode);
    EXPECT_TRUE(log.lines.empty());
}

TEST(TestOptions, CameraPathNeedsTwoShots) {
    struct Case {
        const char* text;
        bool        plays;
        const char* line;  // after the path
    };
    // A "seconds" line sets the time between shots, and without one it is 5 s. Lines starting with
    // # aren't shots, so the last file has none and fails like the file with one.
    const Case cases[] = {
        {"seconds 4\n10 20 80 45 0\n30 40 60 90 5\n", true, ": 2 shots, 4 s apart"},
        {"10 20 80 45 0\n30 40 60 90 5\n50 60 70 0 0\n", true, ": 3 shots, 5 s apart"},
        {"10 20 80 45 0\n", false, ": needs two shots or more (x z distance yaw tilt per line)"},
        {"# nothing here\n", false, ": needs two shots or more (x z distance yaw tilt per line)"},
    };
    for (const Case& c : cases) {
        // Lives to the end of the iteration, which keeps the file there while the game reads it.
        test::TempDir     dir;
        const std::string path = dir.write("shots.txt", c.text);
        Game              game;
        game.options.shotsPath = path;
        test::LogLines log("--shots");
        game.startShotsPath();
        // The three flags change together: a path that can't play must leave the camera to the
        // player and the cinematic option off.
        EXPECT_EQ(game.camera.scripted, c.plays) << c.text;
        EXPECT_EQ(game.camera.pathPlaying, c.plays) << c.text;
        EXPECT_EQ(game.options.cinematic, c.plays) << c.text;
        EXPECT_EQ(log.lines, std::vector<std::string>{"--shots " + path + c.line});
    }

    Game           game;
    test::LogLines log("--shots");
    game.startShotsPath();  // no path: nothing
    EXPECT_FALSE(game.camera.scripted);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace bkn
