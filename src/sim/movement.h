#pragma once
// The movement phase of the tick: every unit steps along its orders, bodies are
// pushed apart and off supply caches, and units are held on passable ground at
// the right height. Steering (how a unit turns, how fast it may go, how it gives
// way) and separation are the phase's parts, each in its own source:
//   movement.cpp        the phase, its records, the formation pace and the final pass
//   steering.cpp        turning and speed, path following, look-ahead avoidance
//   body_separation.cpp capsules, separation and caches
// Every list lives in per-thread scratch storage, cleared and reused each tick.

#include "ecs/registry.h"
#include "sim/components.h"
#include "sim/uniform_grid.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class Rules;
struct GameRulesSettings;
struct NavGrid;
struct Terrain;
struct UnitDef;

// One per unit with Transform, PrevTransform and Unit (view order), then one
// per supply cache; made at the start of the phase.
struct MovementRecord {
    Transform* transform   = nullptr;  // null for a supply cache
    Entity     entity      = kNullEntity;
    float      x           = 0.0f;  // at the start of the tick
    float      z           = 0.0f;
    float      sin         = 0.0f;  // of the heading at the start of the tick
    float      cos         = 1.0f;
    float      halfSegment = 0.0f;
    float      radius      = 0.0f;
    float      vx          = 0.0f;  // (sin, cos) times the current speed
    float      vz          = 0.0f;
    float      dx          = 0.0f;  // desired direction
    float      dz          = 0.0f;
    uint8_t    airborne    = 0;  // a jet, or an Air definition
    uint8_t    jet         = 0;
    uint8_t    parked      = 0;
    uint8_t    afloat      = 0;  // Naval, or swimming
    uint8_t    paced       = 0;  // its formation's pace holds it below the group's speed
    float      height      = 0.0f;
};

// A formation's pace: the upper median of its members' distances to their goals.
struct FormationPace {
    uint32_t formationId = 0;
    float    median      = 0.0f;
};

struct MovementScratch {
    std::vector<MovementRecord>            records;
    size_t                                 firstCache = 0;  // index of the first cache record
    std::vector<BodyRecord>                bodies;
    UniformGrid                            bodyGrid;
    UniformGrid                            lookAheadGrid;
    bool                                   lookAheadBuilt = false;
    float                                  lookAheadExtent = 0.0f;  // E of the look-ahead grid
    std::vector<std::pair<uint32_t, float>> paceEntries;            // (formation id, distance), sorted
    std::vector<FormationPace>             paces;                   // by formation id
    std::vector<glm::vec2>                 route;                   // a path search's waypoints
};

// The per-thread scratch of the movement phase.
MovementScratch& movementScratch();

// What the steps of one unit need of the phase.
struct MovementContext {
    Registry&                registry;
    const Terrain&           terrain;
    NavGrid&                 navGrid;
    const GameRulesSettings& settings;
    MovementScratch&         scratch;
    float                    dt      = 0.0f;
    uint64_t                 tick    = 0;
    float                    mapSize = 0.0f;  // max(terrain width, depth) in metres
    size_t                   record  = 0;     // the stepping unit's movement record
};

// ---- the phase (movement.cpp)
void updateMovement(Registry& registry, const Terrain& terrain, NavGrid& navGrid, const Rules& rules, float dt,
                    uint64_t tick);
bool hasMoveOrAttackOrder(const Registry& registry, Entity e);
// The definition has a primary weapon and the target, a valid entity with a
// Transform, lies within its Range of the position.
bool turretTargetInRange(const Registry& registry, glm::vec2 position, const Unit& unit, Entity target);
// How many of the definition's primary-weapon Turret lines bear on the bearing.
int32_t broadsideLinesBearing(const UnitDef& def, float bearing, float heading);
// The movement records and the cache records of the tick, in view order.
void buildMovementRecords(MovementContext& context);

// ---- steering (steering.cpp)
// Turns the heading toward the point; returns the desired speed. `distance` is
// to the goal of the move, not to the point.
float     steerTowards(Transform& transform, const UnitDef& def, glm::vec2 point, float distance, float dt);
glm::vec2 nextPathPoint(const NavGrid& navGrid, glm::vec2 position, Path& path);
bool      pathNeedsReplan(const Path& path, glm::vec2 position);
float     steerWithAvoidance(MovementContext& context, Transform& transform, Unit& unit, glm::vec2 point,
                             float goalDistance, glm::vec2 goal, bool& giveUp);
void      buildLookAheadGrid(MovementScratch& scratch, float mapSize);

// One unit's look-ahead: what weighObstacle reads and writes.
struct ObstacleWeighing {
    const MovementRecord* self       = nullptr;
    glm::vec2             position   = glm::vec2(0.0f);
    glm::vec2             forward    = glm::vec2(0.0f, 1.0f);  // f
    glm::vec2             side       = glm::vec2(1.0f, 0.0f);  // s = (f.z, -f.x)
    glm::vec2             goal       = glm::vec2(0.0f);
    float                 distance   = 0.0f;  // L, to the point steered at
    float                 extent     = 0.0f;  // halfSegment + radius
    float                 lookAhead  = 0.0f;
    float                 maxSpeed   = 0.0f;
    float                 followGap  = 0.0f;
    float                 best       = 1e30f;
    float                 turn       = 0.0f;
    float                 speedCap   = 0.0f;
    bool                  giveUp     = false;
    bool                  following  = false;
};
// Whether the other lies where it can weigh on the course at all: most neighbours and caches
// do not, which a unit learns here inline, without a call.
inline bool obstacleInReach(const ObstacleWeighing& w, const MovementRecord& o) {
    const MovementRecord& self = *w.self;
    if (o.afloat != self.afloat || !(std::abs(o.height - self.height) < 4.0f)) return false;
    const glm::vec2 rel   = glm::vec2(o.x, o.z) - w.position;
    const float     ahead = w.forward.x * rel.x + w.forward.y * rel.y;
    if (!(ahead > 0.0f)) return false;
    const float reach = std::abs(w.forward.x * o.sin + w.forward.y * o.cos) * o.halfSegment + o.radius;
    if (ahead > reach + w.lookAhead) return false;
    const float sideReach = std::abs(w.side.x * o.sin + w.side.y * o.cos) * o.halfSegment + o.radius + self.radius + 0.6f;
    return std::abs(w.side.x * rel.x + w.side.y * rel.y) < sideReach;
}
// The weighing of one in reach.
void weighObstacleInReach(ObstacleWeighing& weighing, const MovementRecord& other);
inline void weighObstacle(ObstacleWeighing& weighing, const MovementRecord& other) {
    if (obstacleInReach(weighing, other)) weighObstacleInReach(weighing, other);
}
// Weighs the supply caches (the records from firstCache on) in order. A cache is rarely near a
// unit's course, so each is first held against a distance no cache in reach exceeds.
void weighCaches(ObstacleWeighing& weighing, const std::vector<MovementRecord>& records, size_t firstCache);
glm::vec2 avoidanceDetour(const std::vector<MovementRecord>& records, size_t firstCache, const UniformGrid& lookAhead,
                          float largestExtent, size_t self, const UnitDef& def, const GameRulesSettings& settings,
                          glm::vec2 point, glm::vec2 goal, float& speedCap, bool& giveUp, bool& following);

// ---- separation (body_separation.cpp)
// Body records from the movement records, separation, caches, positions written back.
void separateUnits(MovementContext& context);

}  // namespace bkn
