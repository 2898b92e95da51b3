// The army check: its period, which stages run before the first wave, the wave
// test's unit count, the scouts, the coastal launchers and reinforcement.

#include "sim/ai/army_state.h"

#include "sim/ai/army_stage.h"
#include "terrain/nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::army_management_test {

// Own start (40, 40), the enemy's (220, 220) on 256 m of flat ground; the
// staging point lies 30 m toward the enemy, near (61, 61).
struct ManageStage : test::ArmyStage {
    // These refer into the rules owned by the base stage, so a test can change a definition after
    // its units are made. They have to stay valid while tests add further weapons and units to the
    // same rules.
    WeaponDef& rockets;
    UnitDef&   launcher;
    UnitDef&   scout;

    // The stage is 128 cells of 2 m on a side. The base is built first, because the three
    // references are bound to entries added to its rules.
    explicit ManageStage(glm::vec2 own = {40.0f, 40.0f}, glm::vec2 enemy = {220.0f, 220.0f})
        : ArmyStage(128, own, enemy), rockets(s.rules.weapons.findOrAdd("Rockets")),
          launcher(test::addUnit(s.rules, "Launcher")), scout(test::addUnit(s.rules, "Scout")) {
        // An interceptable weapon with a range of 150 m is what sets this unit apart as a
        // launcher. It also keeps launchers out of the free army, so they add nothing to the wave
        // test's count.
        rockets.Interceptable  = true;
        rockets.Range          = 150.0f;
        launcher.Cost          = 900;
        launcher.primaryWeapon = &rockets;
        // The cost matters to the scout goals: anti-air is weighed against 0.6 x 500 = 300.
        scout.Cost             = 500;
        scout.Scout            = true;
        scout.Sight            = 40.0f;
        scout.primaryWeapon    = &cannon;
        // At 30 ticks a second this is 100 s into the match. Tests that leave the clock alone
        // think at tick 3000, so their first-wave ticks are chosen around it.
        now(3000);
    }
    // Runs one check on the stage's context and perception. The orders it gives are read
    // afterwards with take(), and nothing here carries them out, so units stay where the test put
    // them.
    void check() { army.manageArmy(context, perception); }
    // The units among `some` in the order the seat's units are walked.
    std::vector<Entity> walkOrder(const std::vector<Entity>& some) const {
        // The registry's walk need not follow the order of creation, while goals and slots are
        // handed out along the walk. Expected values are therefore matched to this order and not
        // to the order in which the units were made.
        std::vector<Entity> order;
        world.registry.view<Unit, Owner>().each([&](Entity e, const Unit&, const Owner&) {
            if (std::find(some.begin(), some.end(), e) != some.end()) order.push_back(e);
        });
        return order;
    }
    // The point of the one Move command for the unit; none when it has none.
    std::optional<glm::vec2> movedTo(const std::vector<Command>& commands, Entity unit) const {
        std::optional<glm::vec2> point;
        for (const Command& c : commands) {
            // The unit list has to equal exactly this one unit. An attack-move, or a move shared
            // with other units, does not count as the unit's own move.
            if (c.kind != CommandKind::Move || c.units != std::vector<Entity>{unit}) continue;
            // A second move fails the test without stopping it, and the later point is the one
            // returned.
            EXPECT_FALSE(point.has_value()) << "two moves for one unit";
            point = c.point;
        }
        return point;
    }
    // Asks the same function the army uses, so tests that place units around the staging point
    // follow it if the distance in the rules changes.
    glm::vec2 staging() const { return stagingPoint(context); }
};

// Every field a command of the army leaves unnamed stays empty.
void expectPlain(const Command& c) {
    EXPECT_EQ(c.seat, test::kArmySeat);
    EXPECT_EQ(c.target, kNullEntity);
    EXPECT_EQ(c.city, -1);
    EXPECT_EQ(c.ping, -1);
    EXPECT_EQ(c.building, nullptr);
    EXPECT_EQ(c.unit, nullptr);
}

// ---------------------------------------------------------------------------
// The check
// ---------------------------------------------------------------------------

TEST(ArmyManagementCheck, RunsEveryFiveSeconds) {
    // One stage serves all the steps, so the due tick set by one check decides whether the next
    // one runs. The scout is the witness: it stays far from its goal and gets a fresh move
    // whenever a check really runs.
    ManageStage  st;
    const Entity scout = st.unit(st.scout, {40.0f, 40.0f});
    struct Step {
        uint64_t tick;
        bool     runs;
        uint64_t next;
    };
    // The next check is due 150 ticks after the one that ran, not after the one that was due. The
    // check due at 3300 runs late at 3400 and sets 3550, not 3450, so missed periods are not made
    // up.
    const Step steps[] = {{3000, true, 3150}, {3001, false, 3150}, {3149, false, 3150}, {3150, true, 3300},
                          {3400, true, 3550}};
    for (const Step& step : steps) {
        st.now(step.tick);
        st.check();
        const std::vector<Command> commands = st.take();
        // Both halves are needed: the move shows that the stages ran, and the due tick shows that
        // a skipped check leaves the schedule untouched.
        EXPECT_EQ(st.movedTo(commands, scout).has_value(), step.runs) << step.tick;
        EXPECT_EQ(st.army.nextArmyCheckTick, step.next) << step.tick;
    }
}

// A scout, a launcher, five free tanks at the staging point and a wave far
// out: before the first-wave tick only the scout and the launcher are ordered.
TEST(ArmyManagementCheck, BeforeTheFirstWaveTickOnlyScoutsAndLaunchers) {
    struct Case {
        const char* name;
        uint64_t    firstWave;
        bool        strong;
        bool        reinforced, launched;
    };
    // The think is at tick 3000, so 3001 is one tick too early and 3000 itself already counts as
    // reached. Strength then decides between launching a new wave and feeding the one that is out.
    const Case cases[] = {
        {"before, a weak seat", 3001, false, false, false},
        {"before, a strong seat", 3001, true, false, false},
        {"at the first-wave tick, a weak seat reinforces", 3000, false, true, false},
        {"at the first-wave tick, a strong seat launches", 3000, true, false, true},
    };
    for (const Case& c : cases) {
        ManageStage st;
        BuildingDef& plant = test::addBuilding(st.s.rules, "Plant", 8, 8);
        plant.Power        = 10;
        st.know(plant, {220.0f, 220.0f});
        st.army.firstWaveTick        = c.firstWave;
        // 100000 passes the strength part of the wave test by far and 0 fails it. The unit count
        // is the same in all four cases, so strength alone separates them.
        st.perception.ownStrength    = c.strong ? 100000.0f : 0.0f;
        const Entity scout           = st.unit(st.scout, {40.0f, 40.0f});
        const Entity launcher        = st.unit(st.launcher, {20.0f, 20.0f});
        // The seven tanks stand in a line through the staging point, from (-6, 6) to (6, -6) off
        // it. Seven is just enough for a new wave, and it is also enough to send five as
        // reinforcement.
        const std::vector<Entity> at = st.units(st.tank, 7, st.staging() + glm::vec2(-6.0f, 6.0f), {2.0f, -2.0f});
        // This wave becomes groups[0]. It stands about 226 m from the own start, which is beyond
        // the 200 m within which a wave is passed over for reinforcement.
        st.army.formGroup(st.context, GroupKind::Wave, st.units(st.tank, 2, {200.0f, 200.0f}, {4.0f, 0.0f}),
                          {{225.0f, 225.0f}});
        // Drops whatever orders forming the group gave, so that the count below covers the check
        // alone.
        st.take();

        st.check();
        const std::vector<Command> commands = st.take();
        EXPECT_TRUE(st.movedTo(commands, scout).has_value()) << c.name;
        EXPECT_TRUE(st.movedTo(commands, launcher).has_value()) << c.name;
        // Reinforcing sends five of the seven, so the group grows from 2 to 7. A launch puts the
        // tanks into a new group and leaves this one at 2.
        EXPECT_EQ(st.army.groups[0].members.size(), c.reinforced ? 7u : 2u) << c.name;
        EXPECT_EQ(st.army.wavesLaunched, c.launched ? 1 : 0) << c.name;
        // The scout and the launcher get one move each. Launching or reinforcing adds one command
        // for all its units together, not one for each unit.
        EXPECT_EQ(commands.size(), 2u + (c.reinforced || c.launched ? 1u : 0u)) << c.name;
        for (const Command& command : commands) expectPlain(command);
    }
}

// The wave test needs floor(3 x WaveBase / 2) free units and the strength ratio.
TEST(ArmyManagementCheck, TheWaveTest) {
    // The cases walk both sides of each limit. Where the count is tested, strength is far above
    // the need, and where strength is tested, the count is exactly enough.
    struct Case {
        const char* name;
        int32_t     waveBase;
        int32_t     units;
        float       own, enemy;
        bool        launches;
    };
    // The count is an integer division: 3 x 5 / 2 = 7 and 3 x 3 / 2 = 4. Own strength must reach
    // 1.5 times the enemy's, equality included: 2000 asks for 3000, 2001 for 3001.5. An enemy of
    // which nothing is seen is taken as 1000, so 1500 is the least that launches.
    const Case cases[] = {
        {"WaveBase 5: 6 free units are too few", 5, 6, 100000.0f, 0.0f, false},
        {"WaveBase 5 needs 7 free units", 5, 7, 100000.0f, 0.0f, true},
        {"WaveBase 3 needs 4 (floor of 4.5)", 3, 4, 100000.0f, 0.0f, true},
        {"WaveBase 3: 3 are too few", 3, 3, 100000.0f, 0.0f, false},
        {"own 1500 against nothing seen: 1000 x 1.5", 5, 7, 1500.0f, 0.0f, true},
        {"own 1499 against nothing seen", 5, 7, 1499.0f, 0.0f, false},
        {"own 3000 against 2001", 5, 7, 3000.0f, 2001.0f, false},
        {"own 3000 against 2000", 5, 7, 3000.0f, 2000.0f, true},
    };
    for (const Case& c : cases) {
        ManageStage  st;
        BuildingDef& plant = test::addBuilding(st.s.rules, "Plant", 8, 8);
        plant.Power        = 10;
        st.know(plant, {220.0f, 220.0f});
        // Set before the check, which reads it from the rules. Each case has its own stage, so the
        // value does not leak into the next one.
        st.s.rules.ai.WaveBase        = c.waveBase;
        st.perception.ownStrength     = c.own;
        st.perception.enemyStrength   = c.enemy;
        // No other group is out, so these tanks can join nothing and a case that fails the wave
        // test leaves them idle.
        st.units(st.tank, c.units, {40.0f, 60.0f}, {4.0f, 0.0f});
        st.check();
        EXPECT_EQ(st.army.wavesLaunched, c.launches ? 1 : 0) << c.name;
        // A wave check that ran and held would have counted itself.
        EXPECT_EQ(st.army.waveChecksWaiting, 0) << c.name;
    }
}

// The submarine hunt runs only while a hidden hit is fresh, the first wave or not.
TEST(ArmyManagementCheck, HuntOnlyAfterAHiddenHit) {
    struct Case {
        const char* name;
        int64_t     hitAge;  // ticks before the think; -1 never hit
        uint64_t    firstWave;
        bool        hunts;
    };
    // SubHuntMemory of 180 s is 180 x 30 = 5400 ticks. A hit is fresh while its age is below that,
    // so 5399 hunts and 5400 does not. The case with first-wave tick 99999 shows that this stage
    // does not wait for the first wave.
    const Case cases[] = {
        {"never hit", -1, 0, false},
        {"hit 100 ticks ago", 100, 0, true},
        {"hit 100 ticks ago, before the first-wave tick", 100, 99999, true},
        {"hit 5399 ticks ago", 5399, 0, true},
        {"hit 5400 ticks ago: SubHuntMemory 180 s is over", 5400, 0, false},
    };
    for (const Case& c : cases) {
        ManageStage st;
        // The later clock keeps the oldest hit at a positive tick: 9000 - 5400 = 3600. With the
        // stage's usual 3000 it would be negative and could be mistaken for no hit.
        st.now(9000);
        st.army.firstWaveTick = c.firstWave;
        // The helicopter carries a sonar and a weapon that hits ships. It is the seat's one unit
        // on the stage, so a hunt that appears was formed from it alone.
        WeaponDef& depthCharge = st.s.rules.weapons.findOrAdd("DepthCharge");
        depthCharge.hitsShips  = true;
        UnitDef& sonar         = test::addUnit(st.s.rules, "SonarHelicopter");
        sonar.Cost             = 800;
        sonar.Air              = true;
        sonar.Sonar            = 40.0f;
        sonar.primaryWeapon    = &depthCharge;
        st.unit(sonar, {50.0f, 50.0f});
        // Without a hit the perception keeps its initial values, which have to read as never hit.
        if (c.hitAge >= 0) {
            // The think tick is made signed before the subtraction, because the hit tick is a
            // signed value that may lie below zero.
            st.perception.hiddenHitTick = int64_t(st.perception.thinkTick) - c.hitAge;
            st.perception.hiddenHitPos  = {120.0f, 30.0f};
        }
        st.check();
        const bool hunt = std::any_of(st.army.groups.begin(), st.army.groups.end(),
                                      [](const TaskGroup& g) { return g.kind == GroupKind::Hunt; });
        EXPECT_EQ(hunt, c.hunts) << c.name;
    }
}

// Eight fast tanks by the base and a known enemy depot: a raid is tried from
// tick 10800 on, RaidEvery after the last, and never with RaidEvery 0.
TEST(ArmyManagementCheck, RaidsWhenDue) {
    struct Case {
        const char* name;
        uint64_t    tick;
        float       raidEvery;
        uint64_t    lastRaid;
        bool        beforeFirstWave;
        bool        raids;
    };
    // Raids open at tick 10800, which is 360 s. With a last raid at 0 the interval of 5400 ticks
    // has long passed there, so the first two cases test the opening tick alone. RaidEvery 10
    // after 1800 ticks would fail if the interval were fixed at 180 s.
    const Case cases[] = {
        {"tick 10799", 10799, 180.0f, 0, false, false},
        {"tick 10800", 10800, 180.0f, 0, false, true},
        {"RaidEvery 0", 20000, 0.0f, 0, false, false},
        {"179 s after the last raid", 20000, 180.0f, 20000 - 5370, false, false},
        {"180 s after the last raid", 20000, 180.0f, 20000 - 5400, false, true},
        {"RaidEvery 10 a minute after the last", 20000, 10.0f, 20000 - 1800, false, true},
        {"before the first-wave tick", 20000, 180.0f, 0, true, false},
    };
    for (const Case& c : cases) {
        ManageStage st;
        st.now(c.tick);
        // One tick in the future is enough to hold raids back, even though the clock and the
        // interval would both allow one.
        st.army.firstWaveTick = c.beforeFirstWave ? c.tick + 1 : 0;
        st.army.lastRaidTick  = c.lastRaid;
        st.persona.raidEvery  = c.raidEvery;
        // Changes the tank's definition on this stage, so all eight tanks made below are fast.
        st.tank.MaxSpeed      = 12.0f;
        BuildingDef& depot    = test::addBuilding(st.s.rules, "Depot", 8, 8);
        // This flag marks the building as a supply depot, the known target the raid is given here.
        depot.SupplyDepot     = true;
        st.know(depot, {200.0f, 220.0f});
        st.units(st.tank, 8, {50.0f, 70.0f}, {4.0f, 0.0f});
        st.check();
        const bool raid = std::any_of(st.army.groups.begin(), st.army.groups.end(),
                                      [](const TaskGroup& g) { return g.kind == GroupKind::Raid; });
        EXPECT_EQ(raid, c.raids) << c.name;
        // The time of the last raid moves to the think tick when a raid is formed. When none is
        // formed it must stay as it was, or a refused raid would restart the interval.
        EXPECT_EQ(st.army.lastRaidTick, c.raids ? c.tick : c.lastRaid) << c.name;
    }
}

// A sweep once the enemy is beaten: a wave out, own strength above 3000, the
// enemy below a quarter of it, its known ground defences below 0.3 of it, and
// its base seen within 2700 ticks.
TEST(ArmyManagementCheck, SweepsWhenTheEnemyIsBeaten) {
    struct Case {
        const char* name;
        int32_t     waves;
        float       own, enemy;
        float       towerHealth;  // a known tower of 1000: 1500 x health of ground defence; 0 none
        uint64_t    seenAgo;
        bool        beforeFirstWave;
        bool        sweeps;
    };
    // With own strength 4000 the enemy must be below 1000 and its ground defences below 0.3 x 4000
    // = 1200. A tower at health 0.79 counts 1500 x 0.79 = 1185 and passes, while 0.8 gives exactly
    // 1200 and does not. Every limit is strict: own strength 3000, a quarter, 0.3 and 2700 ticks
    // all refuse.
    const Case cases[] = {
        {"beaten", 1, 4000.0f, 999.0f, 0.0f, 100, false, true},
        {"no wave out yet", 0, 4000.0f, 999.0f, 0.0f, 100, false, false},
        {"own strength 3000", 1, 3000.0f, 0.0f, 0.0f, 100, false, false},
        {"the enemy at a quarter", 1, 4000.0f, 1000.0f, 0.0f, 100, false, false},
        {"defences below 0.3 of own", 1, 4000.0f, 0.0f, 0.79f, 100, false, true},
        {"defences at 0.3 of own", 1, 4000.0f, 0.0f, 0.8f, 100, false, false},
        {"the base seen 2699 ticks ago", 1, 4000.0f, 0.0f, 0.0f, 2699, false, true},
        {"the base seen 2700 ticks ago", 1, 4000.0f, 0.0f, 0.0f, 2700, false, false},
        {"before the first-wave tick", 1, 4000.0f, 0.0f, 0.0f, 100, true, false},
    };
    for (const Case& c : cases) {
        ManageStage st;
        st.now(6000);
        st.army.firstWaveTick       = c.beforeFirstWave ? 6001 : 0;
        // The count is set by hand and no wave group exists on the stage. The condition therefore
        // rests on waves having been launched, not on one still being alive.
        st.army.wavesLaunched       = c.waves;
        st.perception.ownStrength   = c.own;
        st.perception.enemyStrength = c.enemy;
        // The largest age is 2700, so the unsigned subtraction from 6000 cannot wrap before it is
        // made signed.
        st.perception.baseSeenTick  = int64_t(6000 - c.seenAgo);
        BuildingDef& plant          = test::addBuilding(st.s.rules, "Plant", 8, 8);
        plant.Power                 = 10;
        st.know(plant, {200.0f, 220.0f});
        // With health 0 no tower is made known at all, which leaves the enemy's ground defences at
        // nothing.
        if (c.towerHealth > 0.0f) {
            BuildingDef& tower = test::addBuilding(st.s.rules, "Tower", 4, 4);
            tower.Cost         = 1000;
            tower.Weapon       = &st.cannon;
            st.know(tower, {220.0f, 200.0f}, test::kArmyEnemy, c.towerHealth);
        }
        st.units(st.tank, 5, {50.0f, 70.0f}, {4.0f, 0.0f});  // fewer than the wave test's 7
        st.check();
        const bool sweep = std::any_of(st.army.groups.begin(), st.army.groups.end(),
                                       [](const TaskGroup& g) { return g.kind == GroupKind::Sweep; });
        EXPECT_EQ(sweep, c.sweeps) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Scouts
// ---------------------------------------------------------------------------

TEST(ArmyManagementScouts, GoalsAheadOfTheWavesNearestFirst) {
    const glm::vec2 own(40.0f, 40.0f), enemy(220.0f, 220.0f);
    // The nudge of 0.001 in both coordinates matches the army's own direction and keeps the
    // normalization away from a zero vector. Negative metres give a point behind the base, as the
    // anti-air case uses.
    auto ahead = [](glm::vec2 base, glm::vec2 target, float metres) {
        const glm::vec2 u = glm::normalize(target - base + glm::vec2(0.001f));
        return base + u * metres;
    };
    // Without a wave the scout leads from a point on the line between the starts: 40 + 0.35 x 180
    // = 103 on each axis. 30 m farther along the diagonal is about (124.2, 124.2).
    const glm::vec2 idleBase = own + 0.35f * (enemy - own);
    struct Case {
        const char*             name;
        int32_t                 scouts;
        std::vector<glm::vec2>  waves;  // each a wave of one tank at the point toward (220, 220)
        float                   flak;   // cost of a remembered anti-helicopter unit at the first goal; 0 none
        std::vector<glm::vec2>  goals;  // by scout in walk order; (-1, -1): no move
    };
    // From (200, 210) the target is 22.4 m away, so 30 m ahead would overshoot; stopping 16 m
    // short leaves about 6.4 m. In the three-scout case the waves are formed with the farther one
    // first, so the result depends on sorting and not on group order. Anti-air of 300 equals the
    // limit and is ignored, 301 sends the scout behind the wave.
    const Case cases[] = {
        {"no wave: 30 m on from 35 % of the way", 1, {}, 0.0f, {ahead(idleBase, enemy, 30.0f)}},
        {"a wave: 30 m ahead of it", 1, {{100.0f, 100.0f}}, 0.0f, {ahead({100, 100}, enemy, 30.0f)}},
        {"a wave near its target: 16 m short of the target", 1, {{200.0f, 210.0f}}, 0.0f,
         {enemy - glm::normalize(enemy - glm::vec2(200.0f, 210.0f) + glm::vec2(0.001f)) * 16.0f}},
        {"the nearer wave first, the last shared", 3, {{100.0f, 100.0f}, {160.0f, 150.0f}}, 0.0f,
         {ahead({160, 150}, enemy, 30.0f), ahead({100, 100}, enemy, 30.0f), ahead({100, 100}, enemy, 30.0f)}},
        {"weak anti-air at the goal: no change", 1, {{100.0f, 100.0f}}, 300.0f, {ahead({100, 100}, enemy, 30.0f)}},
        {"anti-air over 0.6 x the scout: 20 m back", 1, {{100.0f, 100.0f}}, 301.0f,
         {ahead({100, 100}, enemy, -20.0f)}},
    };
    for (const Case& c : cases) {
        ManageStage st(own, enemy);
        // Far in the future, so that the wave stages stay out and the commands taken below come
        // from the scouts.
        st.army.firstWaveTick = 99999;
        // Each wave has two waypoints, (120, 120) and then the enemy start. The expected goals
        // point at the last one: from (160, 150) the first waypoint would lead backwards.
        for (const glm::vec2 at : c.waves)
            st.army.formGroup(st.context, GroupKind::Wave, {st.unit(st.tank, at)}, {{120.0f, 120.0f}, enemy});
        if (c.flak > 0.0f) {
            WeaponDef& flak      = st.s.rules.weapons.findOrAdd("Flak");
            flak.hitsHelicopters = true;
            UnitDef& gun         = test::addUnit(st.s.rules, "Gun");
            // The gun is remembered at full health, so its cost is its strength when weighed
            // against the scout's 300.
            gun.Cost             = int32_t(c.flak);
            gun.primaryWeapon    = &flak;
            // Beside the goal 30 m ahead of the wave at (100, 100).
            st.remember(Entity{900}, gun, ahead({100.0f, 100.0f}, enemy, 30.0f) + glm::vec2(10.0f, -10.0f));
        }
        std::vector<Entity> made;
        // The scouts start close to home, far from every goal in the table, so none is left
        // standing because it has already arrived.
        for (int32_t i = 0; i < c.scouts; ++i) made.push_back(st.unit(st.scout, {30.0f + 2.0f * float(i), 30.0f}));
        st.take();
        st.check();
        const std::vector<Command> commands = st.take();
        const std::vector<Entity>  order    = st.walkOrder(made);
        for (size_t i = 0; i < order.size(); ++i) {
            const std::optional<glm::vec2> goal = st.movedTo(commands, order[i]);
            // This has to stop the test, because the lines after it read the point.
            ASSERT_TRUE(goal.has_value()) << c.name << ", scout " << i;
            EXPECT_NEAR(goal->x, c.goals[i].x, 1e-3f) << c.name << ", scout " << i;
            EXPECT_NEAR(goal->y, c.goals[i].y, 1e-3f) << c.name << ", scout " << i;
        }
    }
}

TEST(ArmyManagementScouts, OnlyFreeScoutsAwayFromTheirGoalMove) {
    struct Case {
        const char* name;
        int32_t     kind;  // 0 free, 1 in a group, 2 the errand unit, 3 held, 4 a patient, 5 11 m from the goal
        bool        moves;
    };
    // The first case is the control: the same stage with nothing done to the scout. Each other
    // case changes one thing, so a missing move can be laid to that alone.
    const Case cases[] = {{"a free scout", 0, true},   {"in a group", 1, false}, {"the errand unit", 2, false},
                          {"held for repair", 3, false}, {"a patient", 4, false}, {"11 m from its goal", 5, false}};
    for (const Case& c : cases) {
        ManageStage     st;
        // Rebuilds the goal of a seat without a wave: base (103, 103), then 30 m along the
        // diagonal. The last case needs it to place the scout 11 m away, which is near enough to
        // count as arrived.
        const glm::vec2 base = glm::vec2(40.0f) + 0.35f * glm::vec2(180.0f);
        const glm::vec2 goal = base + glm::normalize(glm::vec2(180.001f)) * 30.0f;
        const Entity    scout = st.unit(st.scout, c.kind == 5 ? goal + glm::vec2(11.0f, 0.0f) : glm::vec2(30.0f));
        // An entry in groupOf is enough to take the scout out, even with an id of -1 that belongs
        // to no group.
        if (c.kind == 1) st.army.groupOf[scout] = -1;
        if (c.kind == 2) st.army.errandUnit = scout;
        if (c.kind == 3) st.army.held[scout] = HeldEntry{scout, kNullEntity, 99999};
        // Being a patient is a component on the unit itself, unlike the three marks above, which
        // live in the army's state.
        if (c.kind == 4) st.world.registry.emplace<Patient>(scout);
        st.check();
        EXPECT_EQ(st.movedTo(st.take(), scout).has_value(), c.moves) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Coastal launchers
// ---------------------------------------------------------------------------

// Slots in rows of three: the park, 10 m to one side, 10 m to the other, then a row 8 m back.
TEST(ArmyManagementLaunchers, ParkAndSlots) {
    struct Case {
        const char* name;
        bool        sea;  // deep water below z = 30 m
        glm::vec2   own, enemy;
        glm::vec2   park;
    };
    // The starts of the first case are 40 m apart, which is under 50 m. In the coast case the park
    // lies 30 m toward the enemy at z = 48, and the water's edge at z = 30 is 18 m from it.
    const Case cases[] = {
        {"starts within 50 m: the own start", false, {60.0f, 60.0f}, {100.0f, 60.0f}, {60.0f, 60.0f}},
        {"no water: the own start", false, {40.0f, 60.0f}, {200.0f, 60.0f}, {40.0f, 60.0f}},
        {"a coast on the way: the first ring", true, {40.0f, 48.0f}, {200.0f, 48.0f}, {70.0f, 48.0f}},
    };
    for (const Case& c : cases) {
        ManageStage st(c.own, c.enemy);
        if (c.sea) {
            // Fifteen rows of 2 m cells make the 30 m strip. Ground at -4 with water at 0 leaves
            // it 4 m deep.
            Terrain t = test::flatTerrain(128, 128, 2.0f);
            test::setGround(t, 0, 0, 128, 15, -4.0f);
            test::setWater(t, 0, 0, 128, 15, 0.0f);
            st.world.terrain = t;
            // The grid is worked out from the terrain, so it has to be rebuilt after the terrain
            // is replaced, or the search would still see dry land.
            st.world.navGrid.build(st.world.terrain, {});
            // Checks the ground the case stands on: without ship water within 20 m of the expected
            // park, a failure further down would say nothing about the choice.
            ASSERT_TRUE(st.world.hasShipWaterNear(c.park, 20.0f)) << c.name;
        }
        // All four are placed far from any park in the table, so each one needs a move.
        const std::vector<Entity> made  = st.units(st.launcher, 4, {150.0f, 200.0f}, {5.0f, 0.0f});
        const std::vector<Entity> order = st.walkOrder(made);
        st.check();
        EXPECT_NEAR(st.army.batteryPark.x, c.park.x, 1e-2f) << c.name;
        EXPECT_NEAR(st.army.batteryPark.y, c.park.y, 1e-2f) << c.name;

        const glm::vec2 ahead  = glm::normalize(c.enemy - c.own + glm::vec2(0.001f));
        // A quarter turn of the heading. With the enemy along +x, ahead is (1, 0) and side is (0,
        // -1), toward lower z.
        const glm::vec2 side   = glm::vec2(ahead.y, -ahead.x);
        const glm::vec2 park   = st.army.batteryPark;
        // Slot 3 opens the second row: it is back on the centre line and 8 m behind the park.
        const glm::vec2 slots[] = {park, park + side * 10.0f, park - side * 10.0f, park - ahead * 8.0f};
        const std::vector<Command> commands = st.take();
        ASSERT_EQ(commands.size(), 4u) << c.name;
        for (size_t i = 0; i < order.size(); ++i) {
            const std::optional<glm::vec2> to = st.movedTo(commands, order[i]);
            ASSERT_TRUE(to.has_value()) << c.name << ", slot " << i;
            EXPECT_NEAR(to->x, slots[i].x, 1e-3f) << c.name << ", slot " << i;
            EXPECT_NEAR(to->y, slots[i].y, 1e-3f) << c.name << ", slot " << i;
        }

        // The park is chosen once.
        st.world.starts[test::kArmySeat] = {100.0f, 100.0f};
        // The first check at 3000 made 3150 the next due tick. Any earlier, the second check would
        // return at once and prove nothing.
        st.now(3150);
        st.check();
        EXPECT_EQ(st.army.batteryPark, park) << c.name;
    }
}

// Slots are counted over the launchers free for them, whether or not they move.
TEST(ArmyManagementLaunchers, SlotsCountFreeLaunchersMovingOrNot) {
    ManageStage st({60.0f, 60.0f}, {100.0f, 60.0f});  // parks at the own start; ahead +x, side -z
    const std::vector<Entity> order = st.walkOrder(st.units(st.launcher, 6, {150.0f, 200.0f}, {5.0f, 0.0f}));
    // A grouped launcher is skipped before slots are counted, so order[1] gets slot 0 and not slot
    // 1.
    st.army.groupOf[order[0]] = 4;                                     // no slot
    // 7 m from the park at (60, 60). The launcher holds slot 0 but gets no order, and the slot is
    // not passed on.
    st.world.registry.get<Transform>(order[1]).x = 67.0f;              // slot 0, within 8 m: stays
    st.world.registry.get<Transform>(order[1]).z = 60.0f;
    st.world.registry.emplace<MoveOrder>(order[2], MoveOrder{.goal = {0.0f, 0.0f}});  // slot 1, busy
    st.world.registry.emplace<AttackOrder>(order[3], AttackOrder{order[0]});          // slot 2, busy
    st.check();
    const std::vector<Command> commands = st.take();
    // Of the six, one is grouped, one is in place and two are busy, which leaves two to move.
    ASSERT_EQ(commands.size(), 2u);
    const std::optional<glm::vec2> fourth = st.movedTo(commands, order[4]);  // row 1
    const std::optional<glm::vec2> fifth  = st.movedTo(commands, order[5]);  // row 1, to the side
    ASSERT_TRUE(fourth.has_value());
    ASSERT_TRUE(fifth.has_value());
    // Slot 3 is 8 m behind the park, 60 - 8 = 52. Slot 4 is also 10 m to the side, 60 - 10 = 50 in
    // z. The nudge in the heading shifts these by well under the tolerance.
    EXPECT_NEAR(fourth->x, 52.0f, 1e-3f);
    EXPECT_NEAR(fourth->y, 60.0f, 1e-3f);
    EXPECT_NEAR(fifth->x, 52.0f, 1e-3f);
    EXPECT_NEAR(fifth->y, 50.0f, 1e-3f);
}

// ---------------------------------------------------------------------------
// Reinforcement
// ---------------------------------------------------------------------------

TEST(ArmyManagementReinforce, FreeUnitsAtTheStagingPointJoinTheFirstWaveOut) {
    struct Case {
        const char* name;
        int32_t     atStaging;
        int32_t     busy;     // of those, with a plain move order
        int32_t     beyond;   // more free units 90 m and more from the staging point
        int32_t     groups;   // 0 a far wave; 1 a near wave, then a far one; 2 a withdrawing wave, then a far one;
                              // 3 a far raid, then a far wave
        int32_t     joiners;
        int32_t     joined;   // index of the group reinforced
    };
    // At least five idle units must be waiting, and two of them stay behind: five send three,
    // seven send five. The busy case has 5 - 1 = 4 left, and the distant case has 4 near and 3 too
    // far, so neither reaches five.
    const Case cases[] = {
        {"four do not reinforce", 4, 0, 0, 0, 0, 0},
        {"five send three", 5, 0, 0, 0, 3, 0},
        {"seven send five", 7, 0, 0, 0, 5, 0},
        {"one on the move does not count", 5, 1, 0, 0, 0, 0},
        {"units beyond 80 m do not count", 4, 0, 3, 0, 0, 0},
        {"a wave within 200 m of home is passed over", 5, 0, 0, 1, 3, 1},
        {"a withdrawing wave is passed over", 5, 0, 0, 2, 3, 1},
        {"a raid is passed over", 5, 0, 0, 3, 3, 1},
    };
    for (const Case& c : cases) {
        ManageStage st;
        st.army.firstWaveTick = 3000;
        const glm::vec2 staging = st.staging();
        // Up to seven tanks in a line across the staging point, the last about 10 m from it, so
        // all lie well inside the 80 m.
        std::vector<Entity> waiting = st.units(st.tank, c.atStaging, staging + glm::vec2(-5.0f, 5.0f), {2.0f, -2.0f});
        // A unit on a plain move still belongs to the free army, so reinforcement has to leave it
        // out by itself.
        for (int32_t i = 0; i < c.busy; ++i)
            st.world.registry.emplace<MoveOrder>(waiting[size_t(i)], MoveOrder{.goal = staging});
        st.units(st.tank, c.beyond, staging + glm::vec2(90.0f, 0.0f), {0.0f, 3.0f});

        // Every group gets two tanks and the same destination. Its members belong to a group and
        // so are not free to join another one.
        auto addGroup = [&](GroupKind kind, glm::vec2 at) {
            st.army.formGroup(st.context, kind, st.units(st.tank, 2, at, {4.0f, 0.0f}), {{225.0f, 225.0f}});
        };
        // From the own start at (40, 40), far is about 226 m away and near about 141 m, on either
        // side of the 200 m limit.
        const glm::vec2 far(200.0f, 200.0f), near(140.0f, 140.0f);
        if (c.groups == 1) addGroup(GroupKind::Wave, near);
        if (c.groups == 2) {
            addGroup(GroupKind::Wave, far);
            // State 1 marks the wave as withdrawing. It stands at the far point, so its distance
            // would not rule it out.
            st.army.groups.back().state = 1;
        }
        if (c.groups == 3) addGroup(GroupKind::Raid, far);
        // The wave that may be reinforced is added last. It has index 0 when it is alone and 1
        // when a group to be passed over comes before it.
        addGroup(GroupKind::Wave, far);
        st.take();
        // A copy, because the call below changes the groups in place.
        const std::vector<TaskGroup> before = st.army.groups;

        // Who stays: the last two of the waiting units in the free army's order.
        std::vector<Entity> expected;
        // This must be worked out before reinforcing: units that join a group leave the free army
        // and could no longer be found here.
        for (const Entity e : st.army.freeArmyUnits(st.context))
            if (std::find(waiting.begin() + c.busy, waiting.end(), e) != waiting.end()) expected.push_back(e);
        // Cuts the two who stay off the end, 5 to 3 or 7 to 5, and empties the list where nobody
        // joins.
        expected.resize(size_t(c.joiners));

        // Called directly and not through the check, so neither the period nor the wave test has a
        // say.
        st.army.reinforceWave(st.context);
        const std::vector<Command> commands = st.take();
        for (size_t g = 0; g < before.size(); ++g) {
            std::vector<Entity> members = before[g].members;
            if (c.joiners > 0 && int32_t(g) == c.joined)
                members.insert(members.end(), expected.begin(), expected.end());
            // Checks every group, so a unit added to the wrong one is caught too. Joiners come
            // after the old members, in the free army's order.
            EXPECT_EQ(st.army.groups[g].members, members) << c.name << ", group " << g;
        }
        if (c.joiners == 0) {
            EXPECT_TRUE(commands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(commands[0].units, expected) << c.name;
        // The joiners are sent to the wave's destination, not to the place where the wave stands
        // now.
        EXPECT_EQ(commands[0].point, glm::vec2(225.0f, 225.0f)) << c.name;
        expectPlain(commands[0]);
        // The unit is entered under the group's id, which need not equal its index in the list.
        for (const Entity e : expected) EXPECT_EQ(st.army.groupOf.at(e), before[size_t(c.joined)].id) << c.name;
    }
}

}  // namespace bkn::army_management_test
