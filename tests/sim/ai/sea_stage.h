#pragma once
// A 256 m world for the raid, fleet and landing stages: dry, or cut by a deep
// channel, with the unit kinds those stages tell apart and the context they get.

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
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

struct Stage : test::AiStage {
    WeaponDef&   cannon          = weapon("Cannon", {.Range = 40.0f});  // ground
    WeaponDef&   flak            = weapon("Flak", {.hitsGround = false, .hitsHelicopters = true});
    WeaponDef&   howitzer        = weapon("Howitzer", {.Range = 90.0f, .MinRange = 20.0f});  // ground
    WeaponDef&   torpedo         = weapon("Torpedo", {.Range = 30.0f});  // ships only
    UnitDef&     tank            = unitDef("Tank", armed(&cannon, 500, 8.0f));
    UnitDef&     buggy           = unitDef("Buggy", armed(&cannon, 300, 12.0f));
    UnitDef&     flakTruck       = unitDef("FlakTruck", armed(&flak, 300, 12.0f));
    UnitDef&     gun             = unitDef("Gun", armed(&howitzer, 300, 12.0f));  // artillery, fast
    UnitDef&     rifleman        = unitDef("Rifleman", armed(&cannon, 100, 4.0f));
    UnitDef&     harvester       = unitDef("Harvester", armed(nullptr, 800, 6.0f));
    UnitDef&     ship            = unitDef("Ship", armed(&cannon, 600, 8.0f));      // shallow draught
    UnitDef&     cruiser         = unitDef("Cruiser", armed(&cannon, 1200, 8.0f));  // deep draught
    UnitDef&     carrier         = unitDef("Carrier", armed(nullptr, 2000, 6.0f));  // jet slots, deep draught
    UnitDef&     sonarHelicopter = unitDef("SonarHelicopter", armed(&torpedo, 700, 20.0f));
    UnitDef&     sonarBoat       = unitDef("SonarBoat", armed(&torpedo, 400, 9.0f));
    UnitDef&     hovercraft      = unitDef("Hovercraft", armed(nullptr, 900, 10.0f));  // 4 deck spaces, 6 seats
    BuildingDef& hq              = buildingDef("Hq", 10.0f, 10.0f);  // the start structure
    BuildingDef& depot           = buildingDef("Depot", 8.0f, 8.0f);
    BuildingDef& bunker          = buildingDef("Bunker", 4.0f, 4.0f, 800);  // armed
    FactionDef&  faction         = s.rules.factions.findOrAdd("Side");

    // Every unit here has 100 hp.
    static test::UnitSpec armed(WeaponDef* gun, int32_t cost, float speed) {
        return {.Cost = cost, .MaxHealth = 100.0f, .MaxSpeed = speed, .weapon = gun};
    }

    explicit Stage(Water water = Water::None) : AiStage(128, kSeat, kEnemy) {
        torpedo.hitsShips          = true;
        torpedo.shipsOnly          = true;
        rifleman.Infantry          = true;
        harvester.HarvestLoad      = 10;
        ship.Naval                 = true;
        cruiser.Naval              = true;
        cruiser.deepWater          = true;
        carrier.Naval              = true;
        carrier.deepWater          = true;
        carrier.JetSlot            = {{0.0f, 0.0f}};
        sonarHelicopter.Air        = true;
        sonarHelicopter.Sonar      = 40.0f;
        sonarBoat.Naval            = true;
        sonarBoat.Sonar            = 40.0f;
        hovercraft.Hover           = true;
        hovercraft.Swims           = true;
        hovercraft.VehicleCapacity = 4;
        hovercraft.Capacity        = 6;
        hq.SupplyDepot             = true;  // a start structure that takes deliveries too
        depot.SupplyDepot          = true;
        bunker.Weapon              = &cannon;
        faction.StartBuilding      = &hq;
        world.seats[kEnemy].faction = &faction;
        starts({40.0f, 40.0f}, {216.0f, 216.0f});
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
