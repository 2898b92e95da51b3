#pragma once
// The air wing's test world: three seats on 1024 m of flat ground, the seat's
// aircraft and infantry, the enemy's tanks, gunships and anti-air.

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/army_state.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bkn::air_wing_test {

constexpr int32_t kSeat  = 0;
constexpr int32_t kEnemy = 1;
constexpr int32_t kAlly  = 2;

// A 1024 m world: the seat starts at (100, 100), its enemy at (900, 900); seat 2
// is the seat's ally. Fighters, strikers, a radar plane, a transport helicopter
// and infantry for the seat; tanks, gunships and anti-air for the enemy. The fog starts dark.
struct Stage : test::AiStage {
    WeaponDef&   missile = weapon("Missile", {.hitsGround = false, .hitsHelicopters = true});
    WeaponDef&   bomb    = weapon("Bomb", {.hitsGround = true});
    WeaponDef&   cannon  = weapon("Cannon");
    WeaponDef&   flak    = weapon("Flak", {.hitsGround = false, .hitsHelicopters = true, .Range = 20.0f});
    UnitDef&     fighter = unitDef("Fighter", {.Cost = 700, .MaxHealth = 100.0f, .weapon = &missile, .Jet = true});
    UnitDef&     striker = unitDef("Striker", {.Cost = 500, .MaxHealth = 100.0f, .weapon = &bomb, .Jet = true});
    UnitDef&     radar   = unitDef("Radar", {.MaxHealth = 100.0f, .Jet = true});
    UnitDef&     lifter  = unitDef("Lifter", {.Cost = 1000, .MaxHealth = 100.0f, .Air = true});
    UnitDef&     rifle   = unitDef("Rifle", {.Cost = 100, .weapon = &cannon});
    UnitDef&     tank    = unitDef("Tank", {.Cost = 300, .weapon = &cannon});
    UnitDef&     gunship = unitDef("Gunship", {.Cost = 800, .weapon = &cannon, .Air = true});
    UnitDef&     aa      = unitDef("AA", {.weapon = &flak});
    UnitDef&     gunboat = unitDef("Gunboat", {.weapon = &cannon});
    BuildingDef& yard    = buildingDef("Yard", 10.0f, 10.0f);
    AirWing      wing;

    Stage() : AiStage(512, kSeat, kEnemy) {
        missile.Ammo     = 2;
        bomb.Damage      = 100.0f;
        bomb.DamageType  = 0;
        flak.hitsJets    = true;
        striker.Ammo     = 2;
        radar.RadarSight = 200.0f;
        lifter.Capacity  = 6;
        rifle.Infantry   = true;
        gunboat.Naval    = true;
        starts({100.0f, 100.0f}, {900.0f, 900.0f});
        world.starts[kAlly] = {100.0f, 900.0f};
        teams(3, {{kSeat, 1}, {kAlly, 1}, {kEnemy, 2}});
        now(1000);
    }

    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 p) { return world.createUnit(def, seat, p, 0.0f); }
    Entity parked(const UnitDef& def, glm::vec2 p) {
        const Entity e                       = unit(def, kSeat, p);
        world.registry.get<Jet>(e).mode = JetParked;
        return e;
    }
    void reveal(glm::vec2 p, float radius = 20.0f) { world.fog.revealDisc(kSeat, p, radius); }
    // A remembered enemy at the point, seen now at full health.
    void sight(const UnitDef& def, glm::vec2 p) {
        const Entity e = unit(def, kEnemy, p);
        perception.memory[e] = Sighting{&def, p.x, p.y, world.tickCount, 1.0f};
    }
    std::vector<Command> commandsOf(CommandKind kind) const {
        std::vector<Command> found;
        for (const Command& c : world.pendingCommands)
            if (c.kind == kind) found.push_back(c);
        return found;
    }
};

// Every field a command does not name is left empty.
inline void expectPlain(const Command& c, bool target) {
    EXPECT_EQ(c.seat, kSeat);
    if (!target) {
        EXPECT_EQ(c.target, kNullEntity);
    }
    EXPECT_EQ(c.building, nullptr);
    EXPECT_EQ(c.unit, nullptr);
    EXPECT_EQ(c.city, -1);
    EXPECT_EQ(c.ping, -1);
    EXPECT_EQ(c.formation, -1);
    EXPECT_EQ(c.queued, 0);
}

}  // namespace bkn::air_wing_test
