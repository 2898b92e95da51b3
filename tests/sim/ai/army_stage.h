#pragma once
// A small world for the army stages: flat ground, a seat with armed tanks, an
// enemy seat, and the context, army and perception a stage is given.

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <cstdint>
#include <vector>

namespace bkn::test {

constexpr int32_t kArmySeat  = 0;
constexpr int32_t kArmyEnemy = 1;

struct ArmyStage : AiStage {
    WeaponDef& cannon = weapon("Cannon", {.hitsGround = true});
    UnitDef&   tank   = unitDef("Tank", {.Cost = 500, .MaxHealth = 200.0f, .weapon = &cannon});

    // cells x cells of 2 m; the starts at `own` and `enemy`.
    ArmyStage(int32_t cells, glm::vec2 own, glm::vec2 enemy) : AiStage(cells, kArmySeat, kArmyEnemy) {
        starts(own, enemy);
    }

    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = kArmySeat) {
        return world.createUnit(def, seat, at, 0.0f);
    }
    std::vector<Entity> units(const UnitDef& def, int32_t count, glm::vec2 at, glm::vec2 step) {
        std::vector<Entity> made;
        for (int32_t i = 0; i < count; ++i) made.push_back(unit(def, at + step * static_cast<float>(i)));
        return made;
    }
    // A remembered enemy of the definition at the point, seen at the think.
    void remember(Entity entity, const UnitDef& def, glm::vec2 at, bool recent = true) {
        Sighting sighting{&def, at.x, at.y, perception.thinkTick, 1.0f};
        perception.memory[entity] = sighting;
        if (recent) perception.recent[entity] = sighting;
    }
    void know(const BuildingDef& def, glm::vec2 at, int32_t owner = kArmyEnemy, float health = 1.0f) {
        perception.knownStructures.push_back(
            KnownStructure{Entity{static_cast<uint32_t>(1000 + perception.knownStructures.size())}, &def, at.x, at.y,
                           owner, health});
    }
    std::vector<Command> take() {
        std::vector<Command> commands = std::move(world.pendingCommands);
        world.pendingCommands.clear();
        return commands;
    }
};

}  // namespace bkn::test
