#pragma once
// The ground every stage test of the computer player stands on: a flat world,
// the seat's values and context, its army and perception, short makers for the
// definitions a test sets, and the seats' starts and teams.

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/army_state.h"
#include "sim/ai/computer_player.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

namespace bkn::test {

// The weapon fields stage tests set; an empty one keeps WeaponDef's value.
struct WeaponSpec {
    std::optional<bool>  hitsGround      = std::nullopt;
    std::optional<bool>  hitsHelicopters = std::nullopt;
    std::optional<float> Range           = std::nullopt;
    std::optional<float> MinRange        = std::nullopt;
};

// The unit fields stage tests set; an empty one keeps UnitDef's value. Jet
// makes the unit an aircraft too, as the reader does.
struct UnitSpec {
    std::optional<int32_t> Cost      = std::nullopt;
    std::optional<float>   MaxHealth = std::nullopt;
    std::optional<float>   MaxSpeed  = std::nullopt;
    WeaponDef*             weapon    = nullptr;  // the primary weapon, when given
    bool                   Air       = false;
    bool                   Jet       = false;
};

struct SeatTeam {
    int32_t seat = 0;
    int32_t team = 1;  // seats of one team are allies
};

struct AiStage {
    float            mapSize;  // metres a side
    SimWorld         s;
    MatchWorld&      world;
    DifficultyValues difficulty;
    PersonaValues    persona;
    AiContext        context;
    ArmyState        army;
    Perception       perception;

    // cells x cells of 2 m; the context plays `seat` against `enemy`.
    AiStage(int32_t cells, int32_t seat, int32_t enemy)
        : mapSize(2.0f * static_cast<float>(cells)), s(cells, cells), world(*s.world),
          context{world, seat, enemy, difficulty, persona} {}

    WeaponDef& weapon(const std::string& id, const WeaponSpec& spec = {}) {
        WeaponDef& def = s.rules.weapons.findOrAdd(id);
        if (spec.hitsGround) def.hitsGround = *spec.hitsGround;
        if (spec.hitsHelicopters) def.hitsHelicopters = *spec.hitsHelicopters;
        if (spec.Range) def.Range = *spec.Range;
        if (spec.MinRange) def.MinRange = *spec.MinRange;
        return def;
    }
    UnitDef& unitDef(const std::string& id, const UnitSpec& spec = {}) {
        UnitDef& def = addUnit(s.rules, id);
        if (spec.Cost) def.Cost = *spec.Cost;
        if (spec.MaxHealth) def.MaxHealth = *spec.MaxHealth;
        if (spec.MaxSpeed) def.MaxSpeed = *spec.MaxSpeed;
        if (spec.weapon) def.primaryWeapon = spec.weapon;
        if (spec.Air || spec.Jet) def.Air = true;
        if (spec.Jet) def.Jet = true;
        return def;
    }
    BuildingDef& buildingDef(const std::string& id, float width, float depth, std::optional<int32_t> cost = {}) {
        BuildingDef& def = addBuilding(s.rules, id, width, depth);
        if (cost) def.Cost = *cost;
        return def;
    }

    // `players` seats, the listed ones on their teams, the rest on none.
    void teams(int32_t players, std::initializer_list<SeatTeam> placed) {
        world.playerCount = players;
        for (const SeatTeam& p : placed) world.seats[p.seat].team = p.team;
        world.updateAlliances();
    }
    void starts(glm::vec2 own, glm::vec2 enemy) {
        world.starts[context.seat]  = own;
        world.starts[context.enemy] = enemy;
    }
    // Fog over the whole map, dark or lifted.
    void fog(bool dark) { world.fog.reset({mapSize, mapSize}, dark); }
    void now(uint64_t tick) {
        world.tickCount      = tick;
        perception.thinkTick = tick;
    }
};

}  // namespace bkn::test
