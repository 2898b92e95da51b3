#pragma once
// The air wing's test world: three seats on 1024 m of flat ground, the seat's
// aircraft and infantry, the enemy's tanks, gunships and anti-air.

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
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
struct Stage {
    test::SimWorld   s{512, 512};
    MatchWorld&      world = *s.world;
    WeaponDef&       missile;
    WeaponDef&       bomb;
    WeaponDef&       cannon;
    WeaponDef&       flak;
    UnitDef&         fighter;
    UnitDef&         striker;
    UnitDef&         radar;
    UnitDef&         lifter;
    UnitDef&         rifle;
    UnitDef&         tank;
    UnitDef&         gunship;
    UnitDef&         aa;
    UnitDef&         gunboat;
    BuildingDef&     yard;
    DifficultyValues difficulty;
    PersonaValues    persona;
    AiContext        context{world, kSeat, kEnemy, difficulty, persona};
    Perception       perception;
    ArmyState        army;
    AirWing          wing;

    Stage()
        : missile(s.rules.weapons.findOrAdd("Missile")), bomb(s.rules.weapons.findOrAdd("Bomb")),
          cannon(s.rules.weapons.findOrAdd("Cannon")), flak(s.rules.weapons.findOrAdd("Flak")),
          fighter(test::addUnit(s.rules, "Fighter")), striker(test::addUnit(s.rules, "Striker")),
          radar(test::addUnit(s.rules, "Radar")), lifter(test::addUnit(s.rules, "Lifter")),
          rifle(test::addUnit(s.rules, "Rifle")), tank(test::addUnit(s.rules, "Tank")),
          gunship(test::addUnit(s.rules, "Gunship")), aa(test::addUnit(s.rules, "AA")),
          gunboat(test::addUnit(s.rules, "Gunboat")), yard(test::addBuilding(s.rules, "Yard", 10.0f, 10.0f)) {
        missile.hitsGround      = false;
        missile.hitsHelicopters = true;
        missile.Ammo            = 2;
        bomb.hitsGround         = true;
        bomb.Damage             = 100.0f;
        bomb.DamageType         = 0;
        flak.hitsGround         = false;
        flak.hitsHelicopters    = true;
        flak.hitsJets           = true;
        flak.Range              = 20.0f;
        for (UnitDef* jet : {&fighter, &striker, &radar}) {
            jet->Jet       = true;
            jet->Air       = true;
            jet->MaxHealth = 100.0f;
        }
        fighter.primaryWeapon = &missile;
        fighter.Cost          = 700;
        striker.primaryWeapon = &bomb;
        striker.Cost          = 500;
        striker.Ammo          = 2;
        radar.RadarSight      = 200.0f;
        lifter.Air            = true;
        lifter.Capacity       = 6;
        lifter.Cost           = 1000;
        lifter.MaxHealth      = 100.0f;
        rifle.Infantry        = true;
        rifle.primaryWeapon   = &cannon;
        rifle.Cost            = 100;
        tank.primaryWeapon    = &cannon;
        tank.Cost             = 300;
        gunship.Air           = true;
        gunship.primaryWeapon = &cannon;
        gunship.Cost          = 800;
        aa.primaryWeapon      = &flak;
        gunboat.Naval         = true;
        gunboat.primaryWeapon = &cannon;
        world.playerCount     = 3;
        world.starts[kSeat]   = {100.0f, 100.0f};
        world.starts[kEnemy]  = {900.0f, 900.0f};
        world.starts[kAlly]   = {100.0f, 900.0f};
        world.seats[kSeat].team  = 1;
        world.seats[kAlly].team  = 1;
        world.seats[kEnemy].team = 2;
        world.updateAlliances();
        at(1000);
    }

    void   at(uint64_t tick) { world.tickCount = perception.thinkTick = tick; }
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
