#pragma once
// What one computer seat knows of the match, seen through its own fog.

#include "ecs/registry.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class MatchWorld;
struct BuildingDef;
struct UnitDef;

// One enemy unit as last seen.
struct Sighting {
    const UnitDef* def    = nullptr;
    float          x      = 0.0f;
    float          z      = 0.0f;
    uint64_t       tick   = 0;     // when last seen
    float          health = 1.0f;  // hit points over the maximum then
};

// One enemy structure the seat knows of.
struct KnownStructure {
    Entity             entity = kNullEntity;
    const BuildingDef* def    = nullptr;
    float              x      = 0.0f;
    float              z      = 0.0f;
    int32_t            owner  = -1;
    float              health = 1.0f;
};

// Target classes of threatAt.
enum ThreatClass : int32_t { ThreatGround = 0, ThreatHelicopter = 1, ThreatJet = 2, ThreatMissile = 3, ThreatSubmarine = 4 };

struct Perception {
    std::map<Entity, Sighting>  recent;  // forgotten after [AI] Memory seconds
    std::map<Entity, Sighting>  memory;  // kept up to 9000 ticks
    std::vector<KnownStructure> knownStructures;
    float                       enemyLosses = 0.0f;
    float                       ownLosses   = 0.0f;
    std::map<Entity, float>     ownCombatUnits;  // Cost of each own combat unit at the last think
    float                       enemyStrength = 0.0f;
    float                       ownStrength   = 0.0f;
    float                       incomeRate    = 0.0f;  // money earned per 60 thinks, smoothed
    uint64_t                    thinkTick     = 0;
    int64_t                     lastAttackTick = -1;
    int64_t                     hiddenHitTick  = -1;
    glm::vec2                   hiddenHitPos   = glm::vec2(0.0f);
    std::map<Entity, int32_t>   hitCounts;  // submarine hits of each own unit at the last think
    glm::vec2                   lastAttackPos   = glm::vec2(0.0f);
    float                       lastAttackValue = 0.0f;
    int64_t                     lastEarned      = -1;
    int64_t                     baseSeenTick    = -1;
    std::array<float, 8>        pressure        = {};  // by compass sector

    // Rebuilds what the seat knows; the first stage of every think.
    void update(MatchWorld& world, int32_t seat, int32_t enemy);
    // An attack on the point, seen from `from`, worth `value`.
    void noteAttack(glm::vec2 from, glm::vec2 at, float value);
    // A unit vector toward the sector of highest pressure; none below 0.5.
    std::optional<glm::vec2> threatDirection() const;
    // Remembered enemy value within radius of the point able to hit the class (a ThreatClass).
    float threatAt(const MatchWorld& world, glm::vec2 point, float radius, int32_t targetClass) const;
    // The current tick less baseSeenTick, or the current tick before the base was ever seen.
    uint64_t ticksSinceBaseSeen(const MatchWorld& world) const;
};

}  // namespace bkn
