#pragma once
// A 256 m world for the raid, fleet and landing stages: dry, or cut by a deep
// channel, with the unit kinds those stages tell apart and the context they get.

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"
#include "terrain/nav_test_terrain.h"

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn::sea_stage {

constexpr int32_t kSeat  = 0;
constexpr int32_t kEnemy = 1;

// None: dry ground 2 m high. Channel: deep water across the map, open to
// ships from z = 100 to 149 m, firm ground up to z = 95 and from z = 154.
// ChannelAndPond: also a pond of its own in the south-west corner, ships from
// (12, 12) to (56, 36). Beaches: the channel's banks slope 8 m over 20 m, gently
// enough for a hovercraft to go ashore.
enum class Water { None, Channel, ChannelAndPond, Beaches };

inline void flood(MatchWorld& world, Water water) {
    if (water == Water::None) return;
    Terrain t = test::flatTerrain(128, 128, 2.0f);
    test::setGround(t, 0, 50, 128, 75, -6.0f);
    test::setWater(t, 0, 50, 128, 75, 0.0f);
    if (water == Water::Beaches) {
        for (int32_t step = 1; step < 10; ++step) {
            const float height = 2.0f - 0.8f * static_cast<float>(step);
            test::setGround(t, 0, 40 + step, 128, 40 + step, height);
            test::setGround(t, 0, 85 - step, 128, 85 - step, height);
        }
        test::setWater(t, 0, 40, 128, 85, 0.0f);
    }
    if (water == Water::ChannelAndPond) {
        test::setGround(t, 5, 5, 29, 19, -6.0f);
        test::setWater(t, 5, 5, 29, 19, 0.0f);
    }
    world.terrain = t;
    world.navGrid.build(world.terrain, {});
}

struct Stage {
    test::SimWorld   s{128, 128};
    MatchWorld&      world = *s.world;
    WeaponDef&       cannon;   // ground, 40 m
    WeaponDef&       flak;     // helicopters only
    WeaponDef&       howitzer; // ground, with a least range
    WeaponDef&       torpedo;  // ships only
    UnitDef&         tank;     // 500, slow
    UnitDef&         buggy;    // 300, fast
    UnitDef&         flakTruck;
    UnitDef&         gun;      // artillery, fast
    UnitDef&         rifleman;
    UnitDef&         harvester;
    UnitDef&         ship;      // armed, shallow draught
    UnitDef&         cruiser;   // armed, deep draught
    UnitDef&         carrier;   // jet slots, deep draught
    UnitDef&         sonarHelicopter;
    UnitDef&         sonarBoat;
    UnitDef&         hovercraft;  // 4 deck spaces, 6 seats
    BuildingDef&     hq;          // the start structure
    BuildingDef&     depot;
    BuildingDef&     bunker;      // armed
    FactionDef&      faction;
    DifficultyValues difficulty;
    PersonaValues    persona;
    AiContext        context{world, kSeat, kEnemy, difficulty, persona};
    ArmyState        army;
    Perception       perception;

    explicit Stage(Water water = Water::None)
        : cannon(s.rules.weapons.findOrAdd("Cannon")), flak(s.rules.weapons.findOrAdd("Flak")),
          howitzer(s.rules.weapons.findOrAdd("Howitzer")), torpedo(s.rules.weapons.findOrAdd("Torpedo")),
          tank(test::addUnit(s.rules, "Tank")), buggy(test::addUnit(s.rules, "Buggy")),
          flakTruck(test::addUnit(s.rules, "FlakTruck")), gun(test::addUnit(s.rules, "Gun")),
          rifleman(test::addUnit(s.rules, "Rifleman")), harvester(test::addUnit(s.rules, "Harvester")),
          ship(test::addUnit(s.rules, "Ship")), cruiser(test::addUnit(s.rules, "Cruiser")),
          carrier(test::addUnit(s.rules, "Carrier")), sonarHelicopter(test::addUnit(s.rules, "SonarHelicopter")),
          sonarBoat(test::addUnit(s.rules, "SonarBoat")), hovercraft(test::addUnit(s.rules, "Hovercraft")),
          hq(test::addBuilding(s.rules, "Hq", 10.0f, 10.0f)), depot(test::addBuilding(s.rules, "Depot", 8.0f, 8.0f)),
          bunker(test::addBuilding(s.rules, "Bunker", 4.0f, 4.0f)), faction(s.rules.factions.findOrAdd("Side")) {
        cannon.Range         = 40.0f;
        flak.hitsGround      = false;
        flak.hitsHelicopters = true;
        howitzer.MinRange    = 20.0f;
        howitzer.Range       = 90.0f;
        torpedo.Range        = 30.0f;
        torpedo.hitsShips    = true;
        torpedo.shipsOnly    = true;
        const auto armed     = [](UnitDef& def, WeaponDef* weapon, int32_t cost, float speed) {
            def.primaryWeapon = weapon;
            def.Cost          = cost;
            def.MaxSpeed      = speed;
            def.MaxHealth     = 100.0f;
        };
        armed(tank, &cannon, 500, 8.0f);
        armed(buggy, &cannon, 300, 12.0f);
        armed(flakTruck, &flak, 300, 12.0f);
        armed(gun, &howitzer, 300, 12.0f);
        armed(rifleman, &cannon, 100, 4.0f);
        rifleman.Infantry = true;
        armed(harvester, nullptr, 800, 6.0f);
        harvester.HarvestLoad = 10;
        armed(ship, &cannon, 600, 8.0f);
        ship.Naval = true;
        armed(cruiser, &cannon, 1200, 8.0f);
        cruiser.Naval     = true;
        cruiser.deepWater = true;
        armed(carrier, nullptr, 2000, 6.0f);
        carrier.Naval     = true;
        carrier.deepWater = true;
        carrier.JetSlot   = {{0.0f, 0.0f}};
        armed(sonarHelicopter, &torpedo, 700, 20.0f);
        sonarHelicopter.Air   = true;
        sonarHelicopter.Sonar = 40.0f;
        armed(sonarBoat, &torpedo, 400, 9.0f);
        sonarBoat.Naval = true;
        sonarBoat.Sonar = 40.0f;
        armed(hovercraft, nullptr, 900, 10.0f);
        hovercraft.Hover           = true;
        hovercraft.Swims           = true;
        hovercraft.VehicleCapacity = 4;
        hovercraft.Capacity        = 6;
        hq.SupplyDepot              = true;  // a start structure that takes deliveries too
        depot.SupplyDepot           = true;
        bunker.Weapon               = &cannon;
        bunker.Cost                 = 800;
        faction.StartBuilding       = &hq;
        world.seats[kEnemy].faction = &faction;
        world.starts[kSeat]         = {40.0f, 40.0f};
        world.starts[kEnemy]        = {216.0f, 216.0f};
        flood(world, water);
    }

    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = kSeat) {
        return world.createUnit(def, seat, at, 0.0f);
    }
    std::vector<Entity> units(const UnitDef& def, int32_t count, glm::vec2 first, glm::vec2 step,
                              int32_t seat = kSeat) {
        std::vector<Entity> made;
        for (int32_t i = 0; i < count; ++i) made.push_back(unit(def, first + step * static_cast<float>(i), seat));
        return made;
    }
    // An enemy unit seen at the point at the tick, in both of the perception's maps.
    Entity see(const UnitDef& def, glm::vec2 at, uint64_t tick) {
        const Entity e = unit(def, at, kEnemy);
        const Sighting sighting{&def, at.x, at.y, tick, 1.0f};
        perception.recent[e] = sighting;
        perception.memory[e] = sighting;
        return e;
    }
    // A complete enemy structure the seat knows of.
    Entity know(const BuildingDef& def, glm::vec2 at, int32_t owner = kEnemy) {
        const Entity e = world.createStructure(owner, def, at, true, 0);
        perception.knownStructures.push_back(KnownStructure{e, &def, at.x, at.y, owner, 1.0f});
        return e;
    }
    const TaskGroup* groupOfKind(GroupKind kind, size_t nth = 0) const {
        for (const TaskGroup& group : army.groups)
            if (group.kind == kind && nth-- == 0) return &group;
        return nullptr;
    }
    size_t countOfKind(GroupKind kind) const {
        size_t n = 0;
        for (const TaskGroup& group : army.groups) n += group.kind == kind ? 1 : 0;
        return n;
    }
};

}  // namespace bkn::sea_stage
