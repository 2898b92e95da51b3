// The attack-wave check: when a wave goes, who goes and who stays home, its
// target, the risk that holds it back and its split into two prongs.

#include "sim/ai/army_state.h"

#include "sim/ai/army_stage.h"
#include "terrain/nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::army_waves_test {

// Own start (40, 40), the enemy's (220, 220) on 256 m of flat ground, an enemy
// power plant known at the enemy start, tick 3000, past the first-wave tick.
struct WaveStage : test::ArmyStage {
    // Bound in the constructor's initialiser list, after the base has set up the rules that hold
    // the definition. `know` stores its address in the known structure.
    BuildingDef& plant;

    // The think tick and the first-wave tick are both 3000, which already counts as reached, so a
    // periodic check may launch at once. No enemy is known yet: a test that wants a target calls
    // `knowThePlant` itself.
    WaveStage() : ArmyStage(128, {40.0f, 40.0f}, {220.0f, 220.0f}), plant(test::addBuilding(s.rules, "Plant", 8, 8)) {
        plant.Power = 10;
        now(3000);
        army.firstWaveTick = 3000;
    }
    void knowThePlant() { know(plant, {220.0f, 220.0f}); }
    // An armed unit like the tank, of its own definition.
    UnitDef& armed(const char* id, int32_t cost) {
        // Shares the cannon and health of the tank, so only the cost differs until the caller sets
        // flags such as `Scout` or `HarvestLoad` through the returned reference.
        UnitDef& def      = test::addUnit(s.rules, id);
        def.Cost          = cost;
        def.MaxHealth     = 200.0f;
        def.primaryWeapon = &cannon;
        return def;
    }
    // Tanks in a row going out from (40, 60), 4 m apart.
    std::vector<Entity> tanks(int32_t count) { return units(tank, count, {40.0f, 60.0f}, {4.0f, 0.0f}); }
    // Each call is one full check and changes the army: it launches a wave and returns its group,
    // or returns null and may raise the counters for waiting or risky checks. Tests that loop over
    // it are therefore counting checks.
    TaskGroup* check(bool counter = false) { return army.considerWave(context, perception, counter); }
    std::vector<size_t> groupSizes() const {
        std::vector<size_t> sizes;
        for (const TaskGroup& g : army.groups) sizes.push_back(g.members.size());
        return sizes;
    }
};

// ---------------------------------------------------------------------------
// When a wave goes
// ---------------------------------------------------------------------------

TEST(ArmyWavesLaunch, NothingGoesOverWater) {
    struct Case {
        const char* name;
        bool        sea;
        bool        counter;
        bool        launches;
    };
    const Case cases[] = {
        {"a periodic check over land", false, false, true},
        {"a counter-attack over land", false, true, true},
        {"a periodic check across the sea", true, false, false},
        {"a counter-attack across the sea", true, true, false},
    };
    for (const Case& c : cases) {
        WaveStage st;
        if (c.sea) {
            // Deep water right across the map between the starts.
            Terrain t = test::flatTerrain(128, 128, 2.0f);
            // The ditch covers cells 60 to 70, which is 120 to 140 m, over the full width of the
            // map. Its floor lies at -4 and the water at 0, so it is 4 m deep and cuts the start
            // at 40 m off from the one at 220 m.
            test::setGround(t, 0, 60, 128, 70, -4.0f);
            test::setWater(t, 0, 60, 128, 70, 0.0f);
            st.world.terrain = t;
            // The grid still describes the flat ground it was built from, so it must be built
            // again after the terrain is replaced. Without this the check would find a land route
            // through the water.
            st.world.navGrid.build(st.world.terrain, {});
        }
        st.knowThePlant();
        // Five tanks are exactly the first wave's size, so only the water can hold the wave back.
        st.tanks(5);
        const TaskGroup* group = st.check(c.counter);
        EXPECT_EQ(group != nullptr, c.launches) << c.name;
        EXPECT_EQ(st.army.wavesLaunched, c.launches ? 1 : 0) << c.name;
        // The counter rises for a counter-attack as well as for a periodic check, and a launch
        // leaves it at 0.
        EXPECT_EQ(st.army.noGroundRoute, c.sea ? 1 : 0) << c.name;
        EXPECT_EQ(st.world.pendingCommands.empty(), !c.launches) << c.name;
    }
}

TEST(ArmyWavesLaunch, BeforeTheFirstWaveTickOnlyACounterAttack) {
    struct Case {
        bool counter;
        bool launches;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        WaveStage st;
        // One tick after the think at 3000, the smallest delay that still holds a periodic wave
        // back.
        st.army.firstWaveTick = 3001;
        st.knowThePlant();
        st.tanks(5);
        EXPECT_EQ(st.check(c.counter) != nullptr, c.launches) << "counter " << c.counter;
        // A check that comes too early is not a waiting check. If it counted, the seat would reach
        // the sixth-check allowance before its first wave was even due.
        EXPECT_EQ(st.army.waveChecksWaiting, 0) << "counter " << c.counter;
    }
}

// The size wanted grows by WaveGrowth from WaveBase to WaveMax, times the factor:
// one unit short holds the wave, the full size sends it.
TEST(ArmyWavesLaunch, WaveSizes) {
    struct Case {
        int32_t launched;
        float   factor;
        int32_t size;
    };
    // With factor 1 the size runs 5, 7, 9, 11, 13 and then stays at 13. The factor is applied
    // after that limit, and the result is rounded with a floor of 2: 5 x 0.2 = 1 becomes 2, 11 x
    // 0.2 = 2.2 gives 2, and 13 x 0.2 = 2.6 gives 3.
    const Case cases[] = {
        {0, 1.0f, 5},  {1, 1.0f, 7},  {2, 1.0f, 9},  {3, 1.0f, 11}, {4, 1.0f, 13}, {5, 1.0f, 13}, {6, 1.0f, 13},
        {0, 0.2f, 2},  {1, 0.2f, 2},  {2, 0.2f, 2},  {3, 0.2f, 2},  {4, 0.2f, 3},  {5, 0.2f, 3},
    };
    for (const Case& c : cases) {
        for (const int32_t units : {c.size - 1, c.size}) {
            WaveStage st;
            // The known structure matters to the short rows. After a first wave with no enemy
            // known, any single unit may go, and one unit too few would then launch anyway.
            st.knowThePlant();
            st.army.wavesLaunched  = c.launched;
            st.army.waveSizeFactor = c.factor;
            // Asserted first, so that a wrong size is reported as such and not as a launch that
            // came or failed for no visible reason.
            ASSERT_EQ(st.army.waveSize(st.s.rules.ai), c.size) << c.launched << " launched, factor " << c.factor;
            st.tanks(units);
            const TaskGroup* group = st.check();
            EXPECT_EQ(group != nullptr, units == c.size)
                << units << " units, " << c.launched << " launched, factor " << c.factor;
            if (group != nullptr) {
                EXPECT_EQ(group->members.size(), size_t(units));
            }
        }
    }
}

// A seat too weak for the strength test, after one wave (so the next wants 7).
TEST(ArmyWavesLaunch, AWeakSeatWaitsSixOrTenChecks) {
    struct Case {
        const char* name;
        int32_t     units;
        float       ownStrength;
        int32_t     launchCheck;  // 0: not within 12 checks
    };
    // Waiting lowers the number asked for: from 7 to WaveBase (5) on the 6th check and to half of
    // it (2, in whole numbers) on the 10th. Strength replaces only the first wait: five units of a
    // strong seat go at once, but four are below WaveBase and wait as long as a weak seat's two.
    const Case cases[] = {
        {"WaveBase units go on the 6th check", 5, 0.0f, 6},
        {"half of WaveBase on the 10th", 2, 0.0f, 10},
        {"fewer than half never", 1, 0.0f, 0},
        {"a strong seat's WaveBase units at once", 5, 5000.0f, 1},
        {"a strong seat's four units wait for the 10th", 4, 5000.0f, 10},
    };
    for (const Case& c : cases) {
        WaveStage st;
        st.knowThePlant();
        st.army.wavesLaunched     = 1;
        st.perception.ownStrength = c.ownStrength;
        st.tanks(c.units);
        int32_t launchedAt = 0;
        // Twelve checks pass both limits, so a result of 0 means that the wave still did not go
        // after the last allowance. The loop stops at the first launch, before another check could
        // change the counters.
        for (int32_t check = 1; check <= 12 && launchedAt == 0; ++check) {
            if (st.check() != nullptr) launchedAt = check;
            if (launchedAt == 0) {
                // Every check that holds the wave adds exactly one; the launch then sets the count
                // back to 0, so the next wave starts its wait from the beginning.
                EXPECT_EQ(st.army.waveChecksWaiting, check) << c.name;
            }
        }
        EXPECT_EQ(launchedAt, c.launchCheck) << c.name;
        if (launchedAt != 0) {
            EXPECT_EQ(st.army.waveChecksWaiting, 0) << c.name;
        }
    }
}

TEST(ArmyWavesLaunch, NoEnemyKnownAfterAWaveAnyUnitGoes) {
    struct Case {
        const char* name;
        int32_t     launched;
        bool        structure, sighting;
        bool        launches;
    };
    // The exception needs both conditions: a wave has gone before, and neither a structure nor a
    // recent sighting is known. Either piece of knowledge brings the normal size of 7 back.
    const Case cases[] = {
        {"nothing known after a wave", 1, false, false, true},
        {"nothing known before any wave", 0, false, false, false},
        {"a structure known", 1, true, false, false},
        {"a unit seen lately", 1, false, true, false},
    };
    for (const Case& c : cases) {
        WaveStage st;
        if (c.structure) st.knowThePlant();
        // The entity number is made up and nothing is created in the world for it; the sighting
        // exists only in the perception.
        if (c.sighting) st.remember(Entity{900}, st.tank, {200.0f, 200.0f});
        st.army.wavesLaunched = c.launched;
        // A single tank is below every normal wave size, so a launch here can only come from the
        // exception.
        st.tanks(1);
        EXPECT_EQ(st.check() != nullptr, c.launches) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Who goes
// ---------------------------------------------------------------------------

TEST(ArmyWavesUnits, CandidatesAreTheFreeArmedUnits) {
    WaveStage st;
    st.knowThePlant();
    // The scout and the truck carry the same cannon as the others, so they show that a weapon
    // alone does not make a candidate. The jeep shows the opposite case, a plain unit without one.
    UnitDef& scout    = st.armed("Scout", 300);
    scout.Scout       = true;
    UnitDef& truck    = st.armed("Truck", 300);
    truck.HarvestLoad = 10;
    UnitDef& jeep    = test::addUnit(st.s.rules, "Jeep");  // unarmed: no turret
    jeep.Cost        = 100;
    const std::vector<Entity> free = st.tanks(5);
    const Entity grouped = st.unit(st.tank, {80.0f, 40.0f});
    const Entity held    = st.unit(st.tank, {80.0f, 44.0f});
    const Entity errand  = st.unit(st.tank, {80.0f, 48.0f});
    const Entity busy    = st.unit(st.tank, {80.0f, 52.0f});
    const Entity charging = st.unit(st.tank, {80.0f, 56.0f});
    const Entity moving  = st.unit(st.tank, {80.0f, 60.0f});
    st.unit(scout, {84.0f, 40.0f});
    st.unit(truck, {84.0f, 44.0f});
    st.unit(jeep, {84.0f, 48.0f});
    st.unit(st.tank, {84.0f, 52.0f}, test::kArmyEnemy);
    // As in the town pass, the entry alone marks the unit as grouped, even with a value of -1.
    st.army.groupOf[grouped] = -1;
    st.army.held[held]       = HeldEntry{held, kNullEntity, 99999};
    st.army.errandUnit       = errand;
    // The target is one of the seat's own tanks; only the presence of the order matters, since no
    // tick is run.
    st.world.registry.emplace<AttackOrder>(busy, AttackOrder{free[0]});
    // Its goal lies far from the own start, and this is a periodic check, so the rule that lets
    // home defenders join a counter-attack does not bring it in.
    st.world.registry.emplace<MoveOrder>(charging, MoveOrder{.goal = {200.0f, 200.0f}, .attackMove = 1});
    st.world.registry.emplace<MoveOrder>(moving, MoveOrder{.goal = {200.0f, 200.0f}, .attackMove = 0});

    // Five free tanks and the one on a plain move: a wave of 5 wanted.
    const TaskGroup* group = st.check();
    ASSERT_NE(group, nullptr);
    std::vector<Entity> members = group->members, expected = free;
    expected.push_back(moving);
    // Sorted on both sides because the test is about who goes, not in which order. Six units go
    // although five are wanted: the size is a threshold for launching, and the wave then takes
    // every candidate.
    std::sort(members.begin(), members.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
}

// Candidates that stay home after a recent attack on the seat: the nearest to
// the own start, k = min(n - h, round(n x HomeGuard)), never fewer than none.
TEST(ArmyWavesUnits, HomeGuard) {
    struct Case {
        const char* name;
        int32_t     units;
        float       homeGuard;
        int64_t     attackAge;  // ticks before the think; -1 never attacked
        int32_t     waveBase;
        float       factor;  // of the wave size
        int32_t     stay;
    };
    // h is half of WaveBase in whole numbers. Ten units at 0.8 give min(10 - 2, 8) = 8, so two
    // still attack. With WaveBase 20, h is 10: thirteen units give min(3, 2.6 rounded to 3) = 3,
    // and six give 6 - 10 = -4, which must become 0. The guard lapses at 5400 ticks after the
    // attack, so 5399 still keeps two home.
    const Case cases[] = {
        {"HomeGuard 0.2 keeps 2 of 10", 10, 0.2f, 100, 5, 1.0f, 2},
        {"3 candidates: none", 3, 0.2f, 100, 5, 0.6f, 0},
        {"6 candidates: one", 6, 0.2f, 100, 5, 1.0f, 1},
        {"no attack: none", 10, 0.2f, -1, 5, 1.0f, 0},
        {"an attack 5399 ticks ago", 10, 0.2f, 5399, 5, 1.0f, 2},
        {"an attack 5400 ticks ago: none", 10, 0.2f, 5400, 5, 1.0f, 0},
        {"HomeGuard 0: none", 10, 0.0f, 100, 5, 1.0f, 0},
        {"HomeGuard 0.8 leaves half a wave", 10, 0.8f, 100, 5, 1.0f, 8},
        {"WaveBase 20, 6 candidates: none, not -4", 6, 0.2f, 100, 20, 0.4f, 0},
        {"WaveBase 20, 13 candidates: 3", 13, 0.2f, 100, 20, 1.0f, 3},
    };
    for (const Case& c : cases) {
        WaveStage st;
        st.knowThePlant();
        // The base is changed in this stage's own rules. The factor then lowers the wanted size so
        // that small rows still launch: 5 x 0.6 = 3 for the three candidates.
        st.s.rules.ai.WaveBase = c.waveBase;
        st.army.waveSizeFactor = c.factor;
        st.persona.homeGuard   = c.homeGuard;
        // Late enough that an attack 5400 ticks ago falls at tick 3600 and not below zero, where
        // it could be taken for no attack at all.
        st.now(9000);
        // The think tick is converted to signed before the subtraction because the age is signed
        // too, with -1 meaning that the field is left untouched.
        if (c.attackAge >= 0) st.perception.lastAttackTick = int64_t(st.perception.thinkTick) - c.attackAge;
        // The row runs away from the own start: the first made are the nearest.
        const std::vector<Entity> made = st.tanks(c.units);
        const TaskGroup*          group = st.check();
        ASSERT_NE(group, nullptr) << c.name;
        std::vector<Entity> members = group->members;
        std::sort(members.begin(), members.end());
        // The first tank stands 20 m from the own start and each later one is farther away, so
        // those that stay are the first `stay` entries and the rest must march.
        std::vector<Entity> expected(made.begin() + c.stay, made.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(members, expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Prongs
// ---------------------------------------------------------------------------

TEST(ArmyWavesProngs, LargeWavesSplitAcrossTheWay) {
    struct Case {
        const char*         name;
        int32_t             units;
        int32_t             prongs;
        bool                counter;
        std::vector<size_t> sizes;
    };
    // Ten candidates are the fewest that split. With an odd number the second prong gets the extra
    // unit, so 11 becomes 5 and 6.
    const Case cases[] = {
        {"10 candidates, Prongs 2: 5 and 5", 10, 2, false, {5, 5}},
        {"11: 5 and 6", 11, 2, false, {5, 6}},
        {"9 stay one group", 9, 2, false, {9}},
        {"Prongs 1 never splits", 12, 1, false, {12}},
        {"a counter-attack never splits", 12, 2, true, {12}},
    };
    for (const Case& c : cases) {
        WaveStage st;
        st.knowThePlant();
        st.persona.prongs = c.prongs;
        st.army.wavesLaunched = 4;  // a wave of 13 wanted; the strength test sends fewer
        // Fewer than 13 units would otherwise be held back, because four earlier waves raise the
        // wanted size to its limit.
        st.perception.ownStrength = 100000.0f;
        // A row across the way to the target.
        const std::vector<Entity> made = st.units(st.tank, c.units, {20.0f, 80.0f}, {3.0f, -3.0f});
        const TaskGroup* first = st.check(c.counter);
        ASSERT_NE(first, nullptr) << c.name;
        // The caller receives the first prong, and the pointer must still be good after the second
        // prong has been added to the same container.
        EXPECT_EQ(first, &st.army.groups.front()) << c.name;
        EXPECT_EQ(st.groupSizes(), c.sizes) << c.name;
        // Two prongs are one wave. Counting them separately would make the wanted size grow twice
        // as fast.
        EXPECT_EQ(st.army.wavesLaunched, 5) << c.name;
        if (c.sizes.size() != 2) continue;

        // The first prong holds the units on the side of (-d.z, d.x), and detours on side -1.
        const glm::vec2 centroid = centroidOf(st.world, made);
        const glm::vec2 d        = glm::vec2(220.0f, 220.0f) - centroid;
        const glm::vec2 across   = glm::vec2(-d.y, d.x) / glm::length(d);
        // Start values beyond any distance on the map, so the first unit looked at always replaces
        // them.
        float           firstMost = -1e30f, secondLeast = 1e30f;
        for (const Entity e : st.army.groups[0].members)
            firstMost = std::max(firstMost, glm::dot(centroidOf(st.world, {e}) - centroid, across));
        for (const Entity e : st.army.groups[1].members)
            secondLeast = std::min(secondLeast, glm::dot(centroidOf(st.world, {e}) - centroid, across));
        // Every unit of the first prong must lie lower on the `across` axis than every unit of the
        // second. Comparing the highest of one with the lowest of the other proves that in one
        // step, whatever the order inside the groups.
        EXPECT_LT(firstMost, secondLeast) << c.name;
        // The expected route comes from the same planner with the side as its last argument: -1
        // for the first prong and 1 for the second. This checks which side each prong is given,
        // not the shape of the detour.
        EXPECT_EQ(st.army.groups[0].waypoints,
                  planRoute(st.army, st.context, st.perception, centroid, {220.0f, 220.0f}, -1))
            << c.name;
        EXPECT_EQ(st.army.groups[1].waypoints,
                  planRoute(st.army, st.context, st.perception, centroid, {220.0f, 220.0f}, 1))
            << c.name;
        // The detour is one stop ahead of the target. A direct route would have a single waypoint,
        // and the comparison above would not notice that the detour was missing.
        EXPECT_EQ(st.army.groups[0].waypoints.size(), 2u) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Targets and routes
// ---------------------------------------------------------------------------

TEST(ArmyWavesTargets, StructureThenLatestSightingThenTurnsThenTheEnemyStart) {
    struct Case {
        const char* name;
        bool        structure;
        // 1: (160, 160); 2: and (150, 150), both at the think; 3: (170, 170) too, the other two older
        int32_t     sightings;
        int32_t     launched;
        int32_t     rotation;
        glm::vec2   target;
        int32_t     rotationAfter;
    };
    // The x and y parts of a 45 m step along a diagonal, about 31.8 m each. Even the farthest
    // point, near (251.8, 251.8), stays inside the 256 m map.
    const float     r = 45.0f * 0.70710677f;
    const glm::vec2 e(220.0f, 220.0f);
    // The turns repeat after six: the enemy start, four points round it, then the one supply pile.
    // The stored rotation itself is not wrapped, so 6 picks the start again and becomes 7. It
    // advances only when a turn is used; a known structure, a sighting or the time before the
    // first wave leaves it as it was.
    const Case      cases[] = {
        {"a known structure", true, 3, 1, 0, e, 0},
        {"the unit seen last", false, 3, 0, 0, {150.0f, 150.0f}, 0},
        {"equal ticks: the later in entity order", false, 2, 0, 0, {150.0f, 150.0f}, 0},
        {"nothing known before a wave: the enemy start", false, 0, 0, 3, e, 3},
        {"after a wave: the enemy start first", false, 0, 1, 0, e, 1},
        {"then 45 degrees round it", false, 0, 1, 1, e + glm::vec2(r, r), 2},
        {"then 135", false, 0, 1, 2, e + glm::vec2(-r, r), 3},
        {"then 225", false, 0, 1, 3, e + glm::vec2(-r, -r), 4},
        {"then 315", false, 0, 1, 4, e + glm::vec2(r, -r), 5},
        {"then the supply pile", false, 0, 1, 5, {100.0f, 180.0f}, 6},
        {"and round again", false, 0, 1, 6, e, 7},
    };
    for (const Case& c : cases) {
        WaveStage st;
        if (c.structure) st.knowThePlant();
        const uint64_t think = st.perception.thinkTick;
        if (c.sightings >= 1) st.remember(Entity{901}, st.tank, {160.0f, 160.0f});
        if (c.sightings >= 2) st.remember(Entity{902}, st.tank, {150.0f, 150.0f});
        if (c.sightings >= 3) {
            st.remember(Entity{903}, st.tank, {170.0f, 170.0f});
            // All three were written with the think tick. Making the first and the last of them
            // older leaves the middle entity as the newest, so neither the first nor the last in
            // entity order can win by position alone.
            st.perception.recent[Entity{901}].tick = think - 10;
            st.perception.recent[Entity{903}].tick = think - 20;
        }
        // Only the target matters here: nobody else in memory adds risk.
        st.perception.memory.clear();
        const Entity pile = st.world.registry.create();
        st.world.registry.emplace<SupplyPile>(pile, SupplyPile{500, 500});
        // The second value is the height, so the pile's map point is (100, 180).
        st.world.registry.emplace<Transform>(pile, Transform{100.0f, 0.0f, 180.0f, 0.0f});
        st.army.wavesLaunched  = c.launched;
        st.army.targetRotation = c.rotation;
        // Thirteen is the largest size a wave can want, so each row launches whatever its number
        // of earlier waves.
        st.tanks(13);

        ASSERT_NE(st.check(), nullptr) << c.name;
        // The points round the enemy start come from rounded trigonometry, so they are compared
        // with a small tolerance.
        EXPECT_NEAR(st.army.lastWaveTarget.x, c.target.x, 1e-3f) << c.name;
        EXPECT_NEAR(st.army.lastWaveTarget.y, c.target.y, 1e-3f) << c.name;
        // The last waypoint must be the target exactly, since both come from the same choice.
        EXPECT_EQ(st.army.groups.back().waypoints.back(), st.army.lastWaveTarget) << c.name;
        EXPECT_EQ(st.army.targetRotation, c.rotationAfter) << c.name;
    }
}

// A counter-attack goes straight at its target; a periodic wave takes the planned route.
TEST(ArmyWavesTargets, RoutesOfWavesAndCounterAttacks) {
    for (const bool counter : {false, true}) {
        WaveStage st;
        st.knowThePlant();
        // The centre of the five tanks is (48, 60), about 235 m from the target and so well past
        // the 100 set here. That gives the periodic route a stop before the target, and its two
        // waypoints can be told from the single one of the counter-attack.
        st.s.rules.ai.GatherBeyond = 100.0f;
        st.s.rules.ai.GatherShort  = 50.0f;
        const std::vector<Entity> made = st.tanks(5);
        // Taken before the check so that it describes the wave as it stood when the route was
        // planned.
        const glm::vec2           c    = centroidOf(st.world, made);
        const TaskGroup*          g    = st.check(counter);
        ASSERT_NE(g, nullptr);
        const std::vector<glm::vec2> expected =
            counter ? std::vector<glm::vec2>{{220.0f, 220.0f}}
                    : planRoute(st.army, st.context, st.perception, c, {220.0f, 220.0f}, 0);
        EXPECT_EQ(g->waypoints, expected) << "counter " << counter;
        EXPECT_EQ(g->waypoints.size(), counter ? 1u : 2u) << "counter " << counter;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u);
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::AttackMove);
        // Only the first leg is ordered at launch. The second waypoint of a periodic wave stays in
        // the group and has no command yet.
        EXPECT_EQ(st.world.pendingCommands[0].point, g->waypoints.front());
    }
}

// ---------------------------------------------------------------------------
// Risk
// ---------------------------------------------------------------------------

// Five tanks (2500) against 10000 remembered by the target: a risky route.
TEST(ArmyWavesRisk, RiskyChecksHoldTheWave) {
    struct Case {
        const char* name;
        float       own, enemy;
        bool        risky;
        bool        counter;
        int32_t     holdsBefore;
        int32_t     launchCheck;  // 0: not within 6 checks
    };
    // The fourth risky check in a row may go, but only with at least 1.5 times the enemy's
    // strength: 1500 against 1000 passes and 1499 does not, however long it waits. Two earlier
    // holds count towards the four, so that wave goes on the second check. A wave without risk
    // needs no strength at all.
    const Case cases[] = {
        {"the 4th risky check goes at 1.5 x the enemy", 1500.0f, 1000.0f, true, false, 0, 4},
        {"below 1.5 x the enemy it never goes", 1499.0f, 1000.0f, true, false, 0, 0},
        {"held twice before: the 2nd check goes", 1500.0f, 1000.0f, true, false, 2, 2},
        {"a safe wave goes at once and clears the holds", 0.0f, 1000.0f, false, false, 3, 1},
        {"a risky counter-attack is dropped", 1500.0f, 1000.0f, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        WaveStage st;
        st.knowThePlant();
        st.perception.ownStrength   = c.own;
        st.perception.enemyStrength = c.enemy;
        st.army.riskyHolds          = c.holdsBefore;
        if (c.risky) {
            const UnitDef& guard = st.armed("Guard", 10000);
            // Kept out of `recent`, so it is remembered as a danger about 7 m from the target
            // without counting as a fresh sighting.
            st.remember(Entity{900}, guard, {215.0f, 215.0f}, false);
        }
        st.tanks(5);
        int32_t launchedAt = 0;
        for (int32_t check = 1; check <= 6 && launchedAt == 0; ++check) {
            if (st.check(c.counter) != nullptr) launchedAt = check;
            if (launchedAt == 0 && !c.counter) {
                // Each held check adds one to the holds it started with, and this goes on past
                // four when the strength is too low.
                EXPECT_EQ(st.army.riskyHolds, c.holdsBefore + check) << c.name;
            }
            if (launchedAt == 0 && c.counter) {
                // A dropped counter-attack must not raise the count, or it would bring a risky
                // periodic wave closer to its release.
                EXPECT_EQ(st.army.riskyHolds, 0) << c.name;
            }
        }
        EXPECT_EQ(launchedAt, c.launchCheck) << c.name;
        if (launchedAt != 0) {
            EXPECT_EQ(st.army.riskyHolds, 0) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Counter-attacks
// ---------------------------------------------------------------------------

// With the base clear, units attack-moving to within 2.5 x DefendRadius of home join the counter-attack.
TEST(ArmyWavesCounter, HomeDefendersJoinWhenTheBaseIsClear) {
    struct Case {
        const char* name;
        glm::vec2   defenderGoal;
        int32_t     intruder;  // 0 none, 1 seen, 2 in the fog, 3 a seen jet, 4 seen beyond 125 m
        bool        joins;
    };
    // Both the goal and the intruder are measured against 125 m from the start at (40, 40). The
    // goal (100, 100) is about 85 m away and (130, 140) about 135 m. The near intruder at (100,
    // 80) is about 72 m away and the far one at (140, 120) about 128 m, just outside.
    const Case cases[] = {
        {"a clear base", {100.0f, 100.0f}, 0, true},
        {"a goal beyond 125 m", {130.0f, 140.0f}, 0, false},
        {"a seen enemy by the base", {100.0f, 100.0f}, 1, false},
        {"an enemy in the fog", {100.0f, 100.0f}, 2, true},
        {"a seen jet", {100.0f, 100.0f}, 3, true},
        {"a seen enemy farther off", {100.0f, 100.0f}, 4, true},
    };
    for (const Case& c : cases) {
        WaveStage st;
        st.knowThePlant();
        st.perception.enemyLosses = 5000.0f;
        const std::vector<Entity> made     = st.tanks(3);
        // An attack-move would normally make this unit busy, so it can be in the group only
        // through the rule for home defenders.
        const Entity              defender = st.unit(st.tank, {60.0f, 90.0f});
        st.world.registry.emplace<MoveOrder>(defender, MoveOrder{.goal = c.defenderGoal, .attackMove = 1});
        if (c.intruder != 0) {
            UnitDef& jet = st.armed("Jet", 500);
            // Given both flags, so it is an aircraft while its weapon, health and cost match the
            // tank's.
            jet.Jet = jet.Air = true;
            const glm::vec2 at = c.intruder == 4 ? glm::vec2(140.0f, 120.0f) : glm::vec2(100.0f, 80.0f);
            st.unit(c.intruder == 3 ? jet : st.tank, at, test::kArmyEnemy);
            // Lifts the fog for the own seat in a 6 m disc round the intruder. Without it the
            // enemy stands in the world unseen, and the base must count as clear.
            if (c.intruder != 2) st.world.fog.revealDisc(test::kArmySeat, at, 6.0f);
        }
        // Half a wave (2) is enough for a counter-attack.
        const TaskGroup* g = st.check(true);
        ASSERT_NE(g, nullptr) << c.name;
        const bool joined = std::find(g->members.begin(), g->members.end(), defender) != g->members.end();
        EXPECT_EQ(joined, c.joins) << c.name;
        // The exact count shows that the three free tanks go in every row and that nobody else
        // slips in. They already exceed the two required, so the launch never depends on the
        // defender.
        EXPECT_EQ(g->members.size(), made.size() + (c.joins ? 1u : 0u)) << c.name;
        // The launch uses up the recorded losses; left at 5000, they would still be there for the
        // next decision.
        EXPECT_EQ(st.perception.enemyLosses, 0.0f) << c.name;
        EXPECT_EQ(st.army.waveChecksWaiting, 0) << c.name;
    }
}

}  // namespace bkn::army_waves_test
