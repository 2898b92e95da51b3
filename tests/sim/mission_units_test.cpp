// The ceiling on the units a mission makes for one seat: huge waves and spawns
// stop at it, the log says so once per seat, units that die or leave free room
// again, and every way a mission makes units keeps to it.

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "game/log_lines.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t kCeiling = 2000;  // the units a mission may make for one seat

// A mission on 256 m of flat ground with two areas and two tags; nothing runs yet.
struct CeilingScene : test::SimWorld {
    MatchWorld&     w     = *world;
    Registry&       r     = world->registry;
    MissionRuntime& rt    = world->missionRuntime;
    UnitDef&        rifle = test::addUnit(rules, "Rifle");
    UnitDef&        truck = test::addUnit(rules, "Truck");
    UnitDef&        jet   = test::addUnit(rules, "Jet");
    BuildingDef&    depot = test::addBuilding(rules, "Depot", 10.0f, 10.0f);
    MissionDef      mission;

    CeilingScene() : SimWorld(128, 128) {
        rifle.Infantry  = true;
        rifle.Radius    = 0.5f;
        rifle.MaxHealth = 50.0f;
        truck.Capacity  = 4;
        truck.MaxHealth = 200.0f;
        jet.Jet         = true;
        jet.Air         = true;
        jet.MaxHealth   = 100.0f;
        mission.tags    = {"Wave", "Drop"};
        mission.areas   = {area("Base", 128.0f, 128.0f), area("Gate", 10.0f, 128.0f)};
        rt.mission      = &mission;
        rt.tagCounts    = {0, 0};
        // The human player's own unit, far off: without one the mission is lost at once.
        w.createUnit(truck, 0, {240.0f, 240.0f}, 0.0f);
    }

    static MissionArea area(const char* name, float x, float z) {
        MissionArea a;
        a.name    = name;
        a.centreX = x;
        a.centreZ = z;
        a.radius  = 10.0f;
        return a;
    }
    static MissionAction action(ActionKind kind, int32_t seat, const UnitDef& unit, int32_t count) {
        MissionAction a;
        a.kind   = kind;
        a.player = seat;
        a.unit   = &unit;
        a.count  = count;
        a.area   = 0;
        a.tag    = 1;
        return a;
    }
    // Living units of the seat on foot, and riders in its living transports.
    int32_t living(int32_t seat) const {
        int32_t n = 0;
        r.view<Unit, Owner>().each([&](Entity e, const Unit&, const Owner& o) {
            if (o.seat != seat || !w.isAlive(e)) return;
            ++n;
            if (const Cargo* cargo = r.tryGet<Cargo>(e)) n += static_cast<int32_t>(cargo->items.size());
        });
        return n;
    }
    // Kills count living units of the seat, of that kind when one is given.
    void kill(int32_t seat, int32_t count, const UnitDef* only = nullptr) {
        for (const Entity e : r.view<Unit, Owner>().entities()) {
            if (count == 0) return;
            if (r.get<Owner>(e).seat != seat || !w.isAlive(e)) continue;
            if (only != nullptr && r.get<Unit>(e).def != only) continue;
            r.get<Health>(e).hp = 0.0f;
            --count;
        }
    }
    // Waves of seat 1 every second with more rifles than a batch, and seat 2's
    // trigger spawning a full batch every second.
    void huge() {
        MissionWaves& waves = mission.waves;
        waves.player        = 1;
        waves.area          = 0;
        waves.tag           = 0;
        waves.fromAreas     = {1};
        waves.firstAt       = 0.0f;
        waves.rest          = 0.0f;
        waves.longest       = 1.0f;
        waves.units         = {WaveUnitRow{.unit = &rifle, .count = 2147483647.0f}};
        MissionTrigger drop;
        drop.id            = "Drop";
        drop.repeatSeconds = 1.0f;
        drop.actions       = {action(ActionKind::Spawn, 2, rifle, kMaxMissionBatch)};
        mission.triggers   = {drop};
    }
};

std::vector<std::string> ceilingLines() {
    return {"Mission: player 1 holds 2000 units the mission made; it makes no more for that player until some are gone",
            "Mission: player 2 holds 2000 units the mission made; it makes no more for that player until some are gone"};
}

TEST(MissionUnitCeiling, HugeWavesAndSpawnsStopAtTheCeilingOfEachSeatAndSayItOnce) {
    test::LogLines log("Mission: ");
    CeilingScene s;
    s.huge();
    for (int32_t second = 0; second < 4; ++second) {
        s.w.updateMission(1.0f);
        EXPECT_LE(s.living(1), kCeiling) << second;
        EXPECT_LE(s.living(2), kCeiling) << second;
    }
    EXPECT_EQ(s.rt.wave, 4);
    EXPECT_EQ(s.living(1), kCeiling);
    EXPECT_EQ(s.living(2), kCeiling);
    EXPECT_EQ(log.lines, ceilingLines());

    // A few whole ticks: the mission phase makes nothing more, the rest of the tick runs as ever.
    for (int32_t tick = 0; tick < 3; ++tick) s.w.tick(kTickSeconds);
    EXPECT_EQ(s.living(1), kCeiling);
    EXPECT_EQ(s.living(2), kCeiling);

    // The dead free their room: the next wave and drop make up for them, and the log stays quiet.
    s.kill(1, 300);
    s.kill(2, 50);
    EXPECT_EQ(s.living(1), kCeiling - 300);
    s.w.updateMission(1.0f);
    EXPECT_EQ(s.living(1), kCeiling);
    EXPECT_EQ(s.living(2), kCeiling);
    EXPECT_EQ(log.lines, ceilingLines());
}

TEST(MissionUnitCeiling, TheSameMissionGivesTheSameWorld) {
    uint64_t digests[2] = {};
    for (uint64_t& digest : digests) {
        CeilingScene s;
        s.huge();
        for (int32_t second = 0; second < 3; ++second) s.w.updateMission(1.0f);
        s.kill(1, 10);
        s.w.updateMission(1.0f);
        digest = stateDigest(s.w);
    }
    EXPECT_EQ(digests[0], digests[1]);
}

// Each way a mission makes units, for a seat 5 short of the ceiling: it makes
// those 5 (riders aboard count as units), then nothing until some are gone.
TEST(MissionUnitCeiling, EveryWayAMissionMakesUnitsKeepsToIt) {
    enum class Way { Spawn, SpawnAboard, Reinforce, JetsFlownIn, Convoy, WaveRow, WaveRiders };
    struct Case {
        const char* name;
        Way         way;
    };
    const Case cases[] = {
        {"Spawn", Way::Spawn},           {"Spawn aboard", Way::SpawnAboard}, {"Reinforce", Way::Reinforce},
        {"jets flown in", Way::JetsFlownIn}, {"Convoy", Way::Convoy},     {"wave row", Way::WaveRow},
        {"wave riders", Way::WaveRiders},
    };
    constexpr int32_t kSeat = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogLines log("Mission: ");
        CeilingScene s;
        // Transports standing ready, made by the map, not by the mission.
        for (int32_t i = 0; i < 4; ++i) s.w.tagUnit(s.w.createUnit(s.truck, kSeat, {100.0f + 8.0f * i, 60.0f}, 0.0f), 1);
        const int32_t mapUnits = 4;
        for (int32_t i = 0; i < kCeiling - 5; ++i)
            s.w.markMissionMade(s.w.createUnit(s.rifle, kSeat, {20.0f + float(i % 100) * 2.0f, 200.0f + float(i / 100)}, 0.0f));
        ASSERT_EQ(s.w.missionUnitsHeld(kSeat), kCeiling - 5);

        auto run = [&](int32_t count) {
            MissionAction a = CeilingScene::action(ActionKind::Spawn, kSeat, s.rifle, count);
            switch (c.way) {
            case Way::Spawn: spawnGroup(s.w, a, {128.0f, 128.0f}, 0.0f); break;
            case Way::SpawnAboard:
                a.aboardTag = 1;
                spawnGroup(s.w, a, {128.0f, 128.0f}, 0.0f);
                break;
            case Way::Reinforce:
                a.kind = ActionKind::Reinforce;
                s.w.reinforce(a);
                break;
            case Way::JetsFlownIn:
                a.kind = ActionKind::Reinforce;
                a.unit = &s.jet;
                s.w.reinforce(a);
                break;
            case Way::Convoy:
                a.kind     = ActionKind::Convoy;
                a.building = &s.depot;
                for (int32_t i = 0; i < count; ++i) s.w.startConvoy(a);
                break;
            case Way::WaveRow:
            case Way::WaveRiders: {
                MissionWaves& waves = s.mission.waves;
                waves.player        = kSeat;
                waves.area          = 0;
                waves.tag           = 0;
                waves.fromAreas     = {1};
                waves.units         = {WaveUnitRow{.unit = &s.truck, .count = 0.0f},
                                       WaveUnitRow{.unit = &s.rifle, .count = float(count)}};
                if (c.way == Way::WaveRiders) {
                    waves.units[0].count  = 2.0f;
                    waves.units[1].aboard = &s.truck;
                }
                s.rt.wave = 0;
                s.w.launchWave();
                break;
            }
            }
        };
        run(50);
        EXPECT_EQ(s.w.missionUnitsHeld(kSeat), kCeiling);
        EXPECT_EQ(s.living(kSeat), kCeiling + mapUnits);
        run(50);
        EXPECT_EQ(s.living(kSeat), kCeiling + mapUnits);
        EXPECT_EQ(log.lines.size(), 1u);

        s.kill(kSeat, 3, &s.rifle);
        EXPECT_EQ(s.w.missionUnitsHeld(kSeat), kCeiling - 3);
        run(50);
        EXPECT_EQ(s.w.missionUnitsHeld(kSeat), kCeiling);
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// A mission's unit stays counted aboard a transport and after it comes out again.
TEST(MissionUnitCeiling, RidersStayCountedThroughBoardingAndUnloading) {
    CeilingScene s;
    const Entity truck = s.w.createUnit(s.truck, 1, {100.0f, 100.0f}, 0.0f);
    const Entity rifle = s.w.createUnit(s.rifle, 1, {101.0f, 100.0f}, 0.0f);
    s.w.markMissionMade(rifle);
    s.r.emplace<BoardOrder>(rifle, BoardOrder{.transport = truck});
    updateBoarding(s.w);
    ASSERT_FALSE(s.r.valid(rifle));
    ASSERT_EQ(s.r.get<Cargo>(truck).items.size(), 1u);
    EXPECT_TRUE(s.r.get<Cargo>(truck).items[0].missionMade);
    EXPECT_EQ(s.w.missionUnitsHeld(1), 1);
    s.r.get<Cargo>(truck).unload = true;
    updateBoarding(s.w);
    EXPECT_TRUE(s.r.get<Cargo>(truck).items.empty());
    EXPECT_EQ(s.w.missionUnitsHeld(1), 1);
    EXPECT_EQ(s.r.view<MissionMade>().entities().size(), 1u);
}

}  // namespace
}  // namespace bkn
