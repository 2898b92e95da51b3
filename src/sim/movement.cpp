// The movement phase: records, each unit's step, separation and the final pass.
//
// [SECTION] Helpers
// [SECTION] Records and the formation pace
// [SECTION] Attack and move orders
// [SECTION] Service pads, facing, hovering and broadsides
// [SECTION] Water and speed
// [SECTION] Final pass
// [SECTION] The phase and its queries

#include "sim/movement.h"

#include "base/det_math.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/footprint.h"
#include "sim/group_move.h"
#include "sim/jets.h"
#include "sim/targets.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

constexpr float   kMoveArrival        = 0.7f;    // metres from the goal that count as there
constexpr int32_t kMovePatience       = 90;      // ticks without progress before a move ends
constexpr int32_t kMoveStuckNearGoal  = 16;      // ticks without progress within Radius of the goal
constexpr float   kMoveProgress       = 0.5f;    // metres the remaining distance must shrink by
constexpr float   kPaceHoldAhead      = 2.0f;    // metres ahead of the median from which the pace holds a member
constexpr float   kPaceRunBehind      = 4.0f;    // metres behind the median from which a member runs
constexpr float   kMoveLongRemaining  = 30.0f;   // from here on the path's length counts, not the beeline
constexpr int32_t kMoveReusePathAge   = 30;      // ticks an approach keeps its path
constexpr float   kMoveReuseGoalGap   = 6.0f;    // metres a target may move from the path's goal
constexpr float   kMoveWaterBrake     = 25.0f;   // m/s^2 when water slows a unit
constexpr float   kMoveMapMargin      = 4.0f;    // metres kept from the map's edge
constexpr float   kMoveClimbRate      = 6.0f;    // m/s a helicopter climbs or sinks
constexpr float   kMoveSwimDepth      = 0.4f;    // water deeper than this over the surface floats a swimmer
constexpr float   kMovePadReach       = 2.5f;    // metres from the repair spot that count as on the pad
constexpr float   kMovePadSpeed       = 2.0f;    // m/s below which a helicopter settles on its pad
constexpr float   kMoveSpotReach      = 0.4f;    // metres within which a helicopter stops at its spot
constexpr float   kMoveLandingSpeed   = 1.0f;    // m/s below which a transport may land
constexpr float   kMoveFacingDone     = 0.02f;   // radians: close enough to the formation's facing
constexpr float   kMoveRightAngle     = 1.5708f;
constexpr float   kMovePi             = 3.1416f;

glm::vec2 moveForward(float yaw) { return {detSin(yaw), detCos(yaw)}; }

// Heading from one point to another: 0 toward +z, growing toward +x.
float moveBearing(glm::vec2 from, glm::vec2 to) { return detAtan2(to.x - from.x, to.y - from.y); }

float moveTurnToward(float yaw, float heading, float maxTurn) {
    const float diff = wrapAngle(heading - yaw);
    return wrapAngle(yaw + std::clamp(diff, -maxTurn, maxTurn));
}

// The loader does not bound these; below 0 they read as 0.
float moveTurnRate(const UnitDef& def) { return std::max(0.0f, def.TurnRate); }
float moveAcceleration(const UnitDef& def) { return std::max(0.0f, def.Acceleration); }

bool moveHasPosition(const Registry& registry, Entity e) {
    return registry.valid(e) && registry.allOf<Transform>(e);
}

glm::vec2 movePositionOf(const Registry& registry, Entity e) {
    const Transform& t = registry.get<Transform>(e);
    return {t.x, t.z};
}

// The service structure's RepairSpot in the world; false when it has none to give.
bool moveRepairSpot(const Registry& registry, Entity structure, glm::vec3& spot) {
    if (!registry.valid(structure)) return false;
    const Transform* t = registry.tryGet<Transform>(structure);
    const Building*  b = registry.tryGet<Building>(structure);
    if (!t || !b || !b->def) return false;
    spot = defOffsetPoint(*t, *b->def);
    return true;
}

// What one unit's step decides: the speed it wants and whether it stopped to fight.
struct MoveStepResult {
    float speed   = 0.0f;
    bool  holding = false;
};

// ---------------------------------------------------------------------------
// [SECTION] Records and the formation pace
// ---------------------------------------------------------------------------

void buildFormationPaces(MovementContext& context) {
    MovementScratch& s = context.scratch;
    s.paceEntries.clear();
    s.paces.clear();
    context.registry.view<MoveOrder, Transform>().each([&](Entity, MoveOrder& order, Transform& t) {
        if (order.formationId == 0) return;
        float d = glm::distance(glm::vec2(t.x, t.z), order.goal);
        if (std::isnan(d)) d = std::numeric_limits<float>::infinity();  // keeps the sort's order strict
        s.paceEntries.emplace_back(order.formationId, d);
    });
    std::sort(s.paceEntries.begin(), s.paceEntries.end());
    for (size_t first = 0; first < s.paceEntries.size();) {
        size_t end = first;
        while (end < s.paceEntries.size() && s.paceEntries[end].first == s.paceEntries[first].first) ++end;
        s.paces.push_back({s.paceEntries[first].first, s.paceEntries[first + (end - first) / 2].second});
        first = end;
    }
}

const FormationPace* findFormationPace(const MovementScratch& s, uint32_t formationId) {
    const auto found = std::lower_bound(s.paces.begin(), s.paces.end(), formationId,
                                        [](const FormationPace& p, uint32_t id) { return p.formationId < id; });
    return found != s.paces.end() && found->formationId == formationId ? &*found : nullptr;
}

// The share of the group's speed the pace allows a member `ahead` metres nearer its goal
// than the median: all of it up to 2 m ahead, then one eighth less per metre, down to 0.2.
float paceShare(float ahead) { return std::clamp(1.0f - (ahead - kPaceHoldAhead) * 0.125f, 0.2f, 1.0f); }

// Flags the members the pace holds below the group's speed at the start of the tick:
// the units behind them go at their own pace instead of theirs.
void markPacedMembers(MovementContext& context) {
    MovementScratch& s = context.scratch;
    for (size_t i = 0; i < s.firstCache; ++i) {
        MovementRecord&  r     = s.records[i];
        const MoveOrder* order = context.registry.tryGet<MoveOrder>(r.entity);
        if (!order || order->formationId == 0) continue;
        const FormationPace* pace = findFormationPace(s, order->formationId);
        if (!pace) continue;
        const float ahead = pace->median - glm::distance(glm::vec2(r.x, r.z), order->goal);
        r.paced           = ahead > kPaceHoldAhead ? 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Attack and move orders
// ---------------------------------------------------------------------------

void approachAttackTarget(MovementContext& context, Entity e, Transform& t, const UnitDef& def,
                          MoveStepResult& step) {
    Registry&    registry = context.registry;
    const Entity target   = registry.get<AttackOrder>(e).target;
    // A target without a position is as gone as a destroyed one.
    if (!moveHasPosition(registry, target)) {
        registry.remove<Path, AttackOrder>(e);
        return;
    }
    const glm::vec2 position(t.x, t.z);
    const glm::vec2 aim = movePositionOf(registry, target);
    const float     d   = glm::distance(position, aim);

    bool engaged = false;
    if (const Turret* turret = registry.tryGet<Turret>(e)) {
        engaged = turret->target == target && turret->engaged;
        for (const TurretExtra& extra : turret->extra) engaged = engaged || (extra.target == target && extra.engaged);
    }
    const WeaponDef* weapon = def.weaponFor(targetClass(registry, target));
    if (!weapon) weapon = def.weapon(0);
    if (!weapon || !(d > 0.9f * weapon->Range || (!engaged && d >= weapon->MinRange))) {
        step.holding = true;
        return;
    }

    if (def.Air) {
        step.speed = steerTowards(t, def, aim, d, context.dt);
        return;
    }
    const Path* path  = registry.tryGet<Path>(e);
    const bool  reuse = path && path->age <= kMoveReusePathAge &&
                       glm::distance(path->goal, aim) <= kMoveReuseGoalGap && !pathNeedsReplan(*path, position);
    if (!reuse && context.navGrid.expandedNodes < kSearchBudget) planUnitPath(registry, context.navGrid, e, aim);
    Path* current = registry.tryGet<Path>(e);
    if (!current) return;
    const glm::vec2 point = nextPathPoint(context.navGrid, position, *current);
    step.speed            = steerTowards(t, def, point, d, context.dt);
}

// Length from the position through the waypoints still ahead, and on to the
// goal when the path stops short of it.
float remainingAlongPath(glm::vec2 position, const Path& path, glm::vec2 goal) {
    float length = glm::distance(position, path.points[path.next]);
    for (size_t i = static_cast<size_t>(path.next); i + 1 < path.points.size(); ++i)
        length += glm::distance(path.points[i], path.points[i + 1]);
    if (path.partial) length += glm::distance(path.points.back(), goal);
    return length;
}

// A weapon whose magazine is empty cannot fire at what it aims at: an
// attack-move does not halt for it, or a unit out of rounds would stand forever.
bool engagedOnTheWay(const Registry& registry, Entity e, glm::vec2 position, const Unit& unit) {
    const Turret* turret = registry.tryGet<Turret>(e);
    if (!turret) return false;
    if (turret->engaged && turret->magazine[0] != 0 && turretTargetInRange(registry, position, unit, turret->target))
        return true;
    for (size_t k = 0; k < turret->extra.size(); ++k)
        if (turret->extra[k].engaged && turret->magazine[k + 1] != 0) return true;
    return false;
}

int32_t movePatience(const UnitDef& def) {
    if (!def.Naval) return kMovePatience;
    // A ship gets the time to turn about as well.
    return std::max(kMovePatience, static_cast<int32_t>((kMovePi / std::max(def.TurnRate, 0.05f) + 1.0f) * 30.0f));
}

// Within 0.7 m of the point, or (on the ground) within Radius of it with the point
// behind or no progress for a while.
bool arrivedAt(const UnitDef& def, const Transform& t, glm::vec2 position, glm::vec2 point, int32_t stuckTicks) {
    const float d = glm::distance(position, point);
    if (d < kMoveArrival) return true;
    const bool behind = glm::dot(moveForward(t.yaw), point - position) < 0.0f;
    return !def.Air && d < def.Radius && (behind || stuckTicks >= kMoveStuckNearGoal);
}

// The unit heads for the last point of a path that stops short of its goal.
bool onLastLegShort(const Path& path) { return path.partial && path.next + 1 >= path.points.size(); }

// The new path stops short of the goal within a cell of where the last partial path did.
bool sameStop(const Path* path, bool wasPartial, glm::vec2 lastEnd, float cellSize) {
    return wasPartial && path && path->partial && !path->points.empty() &&
           glm::distance(path->points.back(), lastEnd) <= cellSize;
}

void followMoveOrder(MovementContext& context, Entity e, Transform& t, Unit& unit, MoveStepResult& step) {
    Registry&       registry = context.registry;
    const UnitDef&  def      = *unit.def;
    const glm::vec2 position(t.x, t.z);
    MoveOrder*      order = &registry.get<MoveOrder>(e);
    const glm::vec2 goal  = order->goal;
    const float     g     = glm::distance(position, goal);

    float cap          = def.MaxSpeed;
    bool  lastLegShort = false;
    if (order->formationId != 0)
        if (const FormationPace* pace = findFormationPace(context.scratch, order->formationId)) {
            // Ahead of the median the unit eases off; more than 4 m behind it runs.
            const float ahead = pace->median - g;
            if (ahead >= -kPaceRunBehind) cap = paceShare(ahead) * order->groupSpeed;
        }

    float remaining = g;
    if (const Path* path = registry.tryGet<Path>(e);
        !def.Air && g >= kMoveLongRemaining && path && path->next < path->points.size())
        remaining = remainingAlongPath(position, *path, goal);
    if (def.Naval)
        remaining += std::abs(wrapAngle(moveBearing(position, goal) - t.yaw)) * def.MaxSpeed /
                     std::max(def.TurnRate, 0.05f);
    if (remaining < order->bestRemaining - kMoveProgress) {
        order->bestRemaining = remaining;
        order->stuckTicks    = 0;
    } else {
        ++order->stuckTicks;
    }

    if (arrivedAt(def, t, position, goal, order->stuckTicks) || order->stuckTicks > movePatience(def)) {
        registry.remove<Path, MoveOrder>(e);
        return;
    }

    if (order->attackMove && engagedOnTheWay(registry, e, position, unit)) {
        order->stuckTicks = 0;
        step.holding      = true;
    } else if (def.Air) {
        step.speed = steerTowards(t, def, goal, g, context.dt);
    } else {
        const Path* path      = registry.tryGet<Path>(e);
        bool        replanned = false;
        if ((!path || pathNeedsReplan(*path, position)) && context.navGrid.expandedNodes < kSearchBudget) {
            const bool      wasPartial = path && path->partial && !path->points.empty();
            const glm::vec2 lastEnd    = wasPartial ? path->points.back() : glm::vec2(0.0f);
            planUnitPath(registry, context.navGrid, e, goal);
            order     = &registry.get<MoveOrder>(e);
            replanned = true;
            // A new plan that stops where the last one did has brought the goal no nearer:
            // progress is still measured against the best so far.
            if (!sameStop(registry.tryGet<Path>(e), wasPartial, lastEnd, context.navGrid.cellSize))
                order->bestRemaining = 1e30f;
        }
        Path* current = registry.tryGet<Path>(e);
        if (!current) {
            // The tick's search budget is spent: wait without counting it as stuck.
            order->stuckTicks = 0;
            return;
        }
        const glm::vec2 point = nextPathPoint(context.navGrid, position, *current);
        // Short of a goal it cannot reach: when a plan made now still stops here, the move
        // ends as it would at the goal.
        if (replanned && onLastLegShort(*current) &&
            arrivedAt(def, t, position, current->points.back(), order->stuckTicks)) {
            registry.remove<Path, MoveOrder>(e);
            return;
        }
        lastLegShort = onLastLegShort(*current);
        if (order->attackMove) {
            step.speed = steerTowards(t, def, point, g, context.dt);
        } else {
            bool giveUp = false;
            step.speed  = steerWithAvoidance(context, t, unit, point, g, goal, giveUp);
            if (giveUp) {
                registry.remove<Path, MoveOrder>(e);
                step.speed = 0.0f;
                return;
            }
            order = &registry.get<MoveOrder>(e);
        }
        if (unit.followingLeader) order->stuckTicks = 0;
    }

    if (cap < step.speed) {
        step.speed = cap;
        // Waiting for the formation is not being stuck; heading for where the path stops
        // short of the goal, the unit gets no nearer by waiting, and its patience runs.
        if (cap < 0.9f * order->groupSpeed && !lastLegShort) order->stuckTicks = 0;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Service pads, facing, hovering and broadsides
// ---------------------------------------------------------------------------

void flyToServicePad(MovementContext& context, Entity e, Transform& t, const UnitDef& def, MoveStepResult& step) {
    if (!def.Air) return;
    const Patient* patient = context.registry.tryGet<Patient>(e);
    glm::vec3      spot(0.0f);
    if (!patient || !moveRepairSpot(context.registry, patient->structure, spot)) return;
    const glm::vec2 pad(spot.x, spot.z);
    const float     distance = glm::distance(glm::vec2(t.x, t.z), pad);
    if (distance > kMoveSpotReach)
        step.speed = std::min(steerTowards(t, def, pad, distance, context.dt), 1.5f * distance);
}

void faceFormation(MovementContext& context, Entity e, Transform& t, const UnitDef& def) {
    Registry&            registry = context.registry;
    const FaceOnArrival* face     = registry.tryGet<FaceOnArrival>(e);
    if (!face || hasMoveOrAttackOrder(registry, e)) return;
    if (def.Naval || registry.allOf<Immobile>(e)) {
        registry.remove<FaceOnArrival>(e);
        return;
    }
    t.yaw = moveTurnToward(t.yaw, face->heading, moveTurnRate(def) * context.dt);
    if (std::abs(wrapAngle(face->heading - t.yaw)) < kMoveFacingDone) registry.remove<FaceOnArrival>(e);
}

// A hovering helicopter faces what its guns aim at.
void turnHoveringHelicopter(MovementContext& context, Entity e, Transform& t, const UnitDef& def) {
    const Registry& registry = context.registry;
    const Turret*   turret   = registry.tryGet<Turret>(e);
    if (!turret) return;
    Entity aim = kNullEntity;
    if (const AttackOrder* order = registry.tryGet<AttackOrder>(e)) {
        const bool aimedAt = std::any_of(turret->extra.begin(), turret->extra.end(),
                                         [&](const TurretExtra& x) { return x.target == order->target; });
        if (aimedAt && moveHasPosition(registry, order->target)) aim = order->target;
    }
    if (aim == kNullEntity && moveHasPosition(registry, turret->target)) aim = turret->target;
    for (const TurretExtra& extra : turret->extra)
        if (aim == kNullEntity && moveHasPosition(registry, extra.target)) aim = extra.target;
    if (aim == kNullEntity) return;
    const float bearing = moveBearing({t.x, t.z}, movePositionOf(registry, aim));
    t.yaw               = moveTurnToward(t.yaw, bearing, moveTurnRate(def) * context.dt);
}

bool hasPrimaryTurretLine(const UnitDef& def) {
    return std::any_of(def.turrets.begin(), def.turrets.end(),
                       [](const TurretDef& line) { return line.isTurret && line.weapon == 0; });
}

// A stopped ship turns its side to the target, unless that would bring fewer guns to bear.
void turnBroadside(MovementContext& context, Entity e, Transform& t, const UnitDef& def) {
    const Registry& registry = context.registry;
    if (registry.allOf<MoveOrder>(e) || !hasPrimaryTurretLine(def)) return;
    Entity aim = kNullEntity;
    if (const AttackOrder* order = registry.tryGet<AttackOrder>(e)) aim = order->target;
    else if (const Turret* turret = registry.tryGet<Turret>(e)) aim = turret->target;
    if (!moveHasPosition(registry, aim)) return;

    const float bearing   = moveBearing({t.x, t.z}, movePositionOf(registry, aim));
    const float starboard = wrapAngle(bearing + kMoveRightAngle);
    const float port      = wrapAngle(bearing - kMoveRightAngle);
    float       heading   = std::abs(wrapAngle(port - t.yaw)) < std::abs(wrapAngle(starboard - t.yaw)) ? port : starboard;
    if (broadsideLinesBearing(def, bearing, heading) < broadsideLinesBearing(def, bearing, t.yaw)) heading = t.yaw;
    t.yaw = moveTurnToward(t.yaw, heading, moveTurnRate(def) * context.dt);
}

// ---------------------------------------------------------------------------
// [SECTION] Water and speed
// ---------------------------------------------------------------------------

bool isWading(const MovementContext& context, const Transform& t, const Unit& unit) {
    const UnitDef& def = *unit.def;
    if (unit.swimming || def.Naval || def.Hover) return false;
    const NavGrid& grid = context.navGrid;
    if (grid.width <= 0 || grid.depth <= 0) return false;
    const NavCell cell  = grid.cellOf({t.x, t.z});
    const size_t  index = static_cast<size_t>(cell.row) * static_cast<size_t>(grid.width) + static_cast<size_t>(cell.col);
    if (index >= grid.ford.size() || !grid.ford[index]) return false;
    return context.terrain.groundHeightAt(t.x, t.z) < context.terrain.waterLevelAt(t.x, t.z);
}

void accelerateAndMove(MovementContext& context, Transform& t, Unit& unit, float desired) {
    const UnitDef& def      = *unit.def;
    const bool     swimming = unit.swimming != 0;
    const bool     wading   = isWading(context, t, unit);
    float          v        = std::isnan(desired) ? 0.0f : desired;
    if (swimming) v = std::min(v, def.SwimSpeed);
    if (wading) v = std::min(v, def.MaxSpeed * context.settings.FordSpeed);

    const float rate = (swimming || wading) && unit.speed > v ? kMoveWaterBrake : moveAcceleration(def);
    unit.speed = v > unit.speed ? std::min(unit.speed + rate * context.dt, v) : std::max(unit.speed - rate * context.dt, v);
    const glm::vec2 step = moveForward(t.yaw) * (unit.speed * context.dt);
    t.x += step.x;
    t.z += step.y;
}

void stepUnit(MovementContext& context) {
    Registry&             registry = context.registry;
    const MovementRecord& record   = context.scratch.records[context.record];
    const Entity          e        = record.entity;
    Transform&            t        = *record.transform;
    Unit&                 unit     = registry.get<Unit>(e);
    const UnitDef&        def      = *unit.def;

    registry.get<PrevTransform>(e) = PrevTransform{t.x, t.y, t.z, t.yaw};
    if (Path* path = registry.tryGet<Path>(e)) ++path->age;
    if (record.jet) {
        moveJet(registry, context.terrain, e, t, unit, registry.get<Jet>(e), context.dt);
        return;
    }
    const float startYaw = t.yaw;

    MoveStepResult step;
    if (registry.allOf<AttackOrder>(e)) approachAttackTarget(context, e, t, def, step);
    else if (registry.allOf<MoveOrder>(e)) followMoveOrder(context, e, t, unit, step);
    else flyToServicePad(context, e, t, def, step);

    faceFormation(context, e, t, def);
    if (def.Air && step.speed == 0.0f) turnHoveringHelicopter(context, e, t, def);
    if (def.Naval && step.speed == 0.0f) turnBroadside(context, e, t, def);

    unit.holding = step.holding ? 1 : 0;
    const Carrier* carrier = registry.tryGet<Carrier>(e);
    if ((carrier && carrier->deckBusy) || !std::isfinite(t.yaw)) t.yaw = startYaw;

    accelerateAndMove(context, t, unit, step.speed);
}

// ---------------------------------------------------------------------------
// [SECTION] Final pass
// ---------------------------------------------------------------------------

float helicopterHeight(const MovementContext& context, Entity e, const Transform& t, const Unit& unit, glm::vec2 p) {
    const Registry& registry = context.registry;
    const Terrain&  terrain  = context.terrain;
    const UnitDef&  def      = *unit.def;
    float           floor    = std::max(terrain.waterLevelAt(p.x, p.y), terrain.heightAt(p.x, p.y));

    bool landed = false;
    if (const Cargo* cargo = registry.tryGet<Cargo>(e))
        landed = !context.navGrid.blockedAt(p, MoveGround) && std::abs(unit.speed) < kMoveLandingSpeed &&
                 (cargo->unload || !hasMoveOrAttackOrder(registry, e));
    float     flying = landed ? 0.0f : def.FlyHeight;
    glm::vec3 spot(0.0f);
    if (const Patient* patient = registry.tryGet<Patient>(e);
        patient && moveRepairSpot(registry, patient->structure, spot) &&
        glm::distance(p, glm::vec2(spot.x, spot.z)) <= kMovePadReach && std::abs(unit.speed) < kMovePadSpeed) {
        flying = 0.0f;
        floor  = spot.y;
    }
    const float climb = kMoveClimbRate * context.dt;
    return std::max(floor, t.y + std::clamp(floor + flying - t.y, -climb, climb));
}

// A vehicle hanging over a deck's edge is pushed back onto the deck, where the
// ground a cell beyond the edge is blocked for it. Toward the ends of a ramp the
// deck stands too little above the ground for the navigation grid to wall it
// off: paths leave it sideways there, and a push would pin a unit on them.
glm::vec2 keepOnDeck(const Terrain& terrain, const NavGrid& grid, const UnitDef& def, glm::vec2 p) {
    const float halfWidth = def.Width * 0.5f;
    const float distance  = terrain.deckEdgeDistanceAt(p.x, p.y);
    if (!(halfWidth > distance)) return p;
    // Samples 1 m apart: their differences are the gradient.
    const glm::vec2 gradient(terrain.deckEdgeDistanceAt(p.x + 0.5f, p.y) - terrain.deckEdgeDistanceAt(p.x - 0.5f, p.y),
                             terrain.deckEdgeDistanceAt(p.x, p.y + 0.5f) - terrain.deckEdgeDistanceAt(p.x, p.y - 0.5f));
    const float length = glm::length(gradient);
    if (length < 0.1f || length > 2.0f) return p;
    const glm::vec2 inward = gradient / length;
    const glm::vec2 beyond = p - inward * (std::max(distance, 0.0f) + grid.cellSize);
    if (!grid.blockedAt(beyond, def.moveClass())) return p;
    return p + inward * std::min(1.0f, halfWidth - distance);
}

// Off a blocked cell: back to the start's row or column where that is open, else to the start.
glm::vec2 slideOffBlocked(const NavGrid& grid, MoveClass moveClass, glm::vec2 p, glm::vec2 start) {
    if (!grid.blockedAt(p, moveClass) || grid.blockedAt(start, moveClass)) return p;
    if (const glm::vec2 alongX(p.x, start.y); !grid.blockedAt(alongX, moveClass)) return alongX;
    if (const glm::vec2 alongZ(start.x, p.y); !grid.blockedAt(alongZ, moveClass)) return alongZ;
    return start;
}

// A ship with one end aground steps off along its heading.
glm::vec2 backOffGround(const MovementContext& context, Transform& t, Unit& unit, MoveClass moveClass, glm::vec2 p) {
    const UnitDef&  def     = *unit.def;
    const NavGrid&  grid    = context.navGrid;
    const glm::vec2 forward = moveForward(t.yaw);
    const float     reach   = std::max(def.Width * 0.5f, def.Length * 0.5f);
    const bool      bow     = grid.blockedAt(p + forward * reach, moveClass);
    const bool      stern   = grid.blockedAt(p - forward * reach, moveClass);
    if (bow == stern) return p;
    const float     stepLength = std::min(std::max(def.MaxSpeed, 2.0f) * context.dt, grid.cellSize);
    const glm::vec2 stepped    = p + forward * (bow ? -stepLength : stepLength);
    if (bow) unit.speed = std::min(unit.speed, 0.0f);
    return grid.blockedAt(stepped, moveClass) ? p : stepped;
}

void finishUnit(MovementContext& context) {
    const MovementRecord& record = context.scratch.records[context.record];
    if (record.jet) return;
    Registry&      registry = context.registry;
    const Terrain& terrain  = context.terrain;
    const Entity   e        = record.entity;
    Transform&     t        = *record.transform;
    Unit&          unit     = registry.get<Unit>(e);
    const UnitDef& def      = *unit.def;

    glm::vec2 p = terrain.clampToMap(t.x, t.z, kMoveMapMargin);
    float     y = t.y;
    if (def.Air) {
        y = helicopterHeight(context, e, t, unit, p);
    } else {
        const MoveClass      moveClass = def.moveClass();
        const PrevTransform& start     = registry.get<PrevTransform>(e);
        if (!def.Naval) p = keepOnDeck(terrain, context.navGrid, def, p);
        p = slideOffBlocked(context.navGrid, moveClass, p, {start.x, start.z});
        if (def.Naval) {
            p = backOffGround(context, t, unit, moveClass, p);
            y = terrain.waterLevelAt(p.x, p.y) - (def.Submarine ? def.Dive : 0.0f);
        } else {
            const float h = terrain.heightAt(p.x, p.y);
            const float w = terrain.waterLevelAt(p.x, p.y);
            unit.swimming = def.Swims && h < w - kMoveSwimDepth ? 1 : 0;
            y             = def.Swims ? std::max(h, w - def.Draft) : h;
        }
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(y)) return;
    t.x = p.x;
    t.y = y;
    t.z = p.y;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The phase and its queries
// ---------------------------------------------------------------------------

MovementScratch& movementScratch() {
    thread_local MovementScratch scratch;
    return scratch;
}

void buildMovementRecords(MovementContext& context) {
    Registry&        registry = context.registry;
    MovementScratch& s        = context.scratch;
    s.records.clear();
    float extent = 0.0f;
    registry.view<Transform, PrevTransform, Unit>().each([&](Entity e, Transform& t, PrevTransform&, Unit& unit) {
        if (!unit.def) return;
        const UnitDef&  def      = *unit.def;
        const glm::vec2 position(t.x, t.z);
        const Capsule   capsule = footprintSegment(def, position, t.yaw);

        MovementRecord r;
        r.transform   = &t;
        r.entity      = e;
        r.x           = t.x;
        r.z           = t.z;
        r.sin         = capsule.sin;
        r.cos         = capsule.cos;
        r.halfSegment = capsule.halfSegment;
        r.radius      = capsule.radius;
        r.vx          = capsule.sin * unit.speed;
        r.vz          = capsule.cos * unit.speed;
        r.jet         = registry.allOf<Jet>(e) ? 1 : 0;
        r.airborne    = r.jet || def.Air ? 1 : 0;
        r.parked      = std::abs(unit.speed) < 0.5f && (unit.holding || !hasMoveOrAttackOrder(registry, e)) ? 1 : 0;
        r.afloat      = def.Naval || unit.swimming ? 1 : 0;
        r.height      = t.y;

        if (const MoveOrder* order = registry.tryGet<MoveOrder>(e)) {
            glm::vec2 toward = order->goal;
            if (const Path* path = registry.tryGet<Path>(e); path && path->next < path->points.size())
                toward = path->points[path->next];
            const glm::vec2 d      = toward - position;
            const float     length = glm::length(d);
            if (length > 0.1f) {
                r.dx = d.x / length;
                r.dz = d.y / length;
            }
        } else if (!r.parked) {
            const float speed = std::max(std::abs(unit.speed), 0.01f);
            r.dx              = r.vx / speed;
            r.dz              = r.vz / speed;
        }
        if (!r.airborne) extent = std::max(extent, r.radius + r.halfSegment);
        s.records.push_back(r);
    });

    s.firstCache = s.records.size();
    registry.view<Transform, SupplyPile>().each([&](Entity e, Transform& t, SupplyPile&) {
        MovementRecord r;
        r.entity = e;
        r.x      = t.x;
        r.z      = t.z;
        r.radius = context.settings.CacheRadius;
        r.parked = 1;
        r.height = t.y;
        s.records.push_back(r);
    });
    s.lookAheadExtent = extent;
    s.lookAheadBuilt  = false;
}

void updateMovement(Registry& registry, const Terrain& terrain, NavGrid& navGrid, const Rules& rules, float dt,
                    uint64_t tick) {
    MovementContext context{
        .registry = registry,
        .terrain  = terrain,
        .navGrid  = navGrid,
        .settings = rules.game,
        .scratch  = movementScratch(),
        .dt       = dt,
        .tick     = tick,
        .mapSize  = static_cast<float>(std::max(terrain.width, terrain.depth)) * terrain.cellSize,
    };
    buildMovementRecords(context);
    indexJetsByHome(registry);
    buildFormationPaces(context);
    markPacedMembers(context);
    const size_t units = context.scratch.firstCache;
    for (size_t i = 0; i < units; ++i) {
        context.record = i;
        stepUnit(context);
    }
    separateUnits(context);
    for (size_t i = 0; i < units; ++i) {
        context.record = i;
        finishUnit(context);
    }
    placeJetsOnDecks(registry);
    dropJetsByHome(registry);
}

bool hasMoveOrAttackOrder(const Registry& registry, Entity e) { return registry.anyOf<MoveOrder, AttackOrder>(e); }

bool turretTargetInRange(const Registry& registry, glm::vec2 position, const Unit& unit, Entity target) {
    const WeaponDef* weapon = unit.def ? unit.def->weapon(0) : nullptr;
    if (!weapon || !moveHasPosition(registry, target)) return false;
    return glm::distance(position, movePositionOf(registry, target)) <= weapon->Range;
}

int32_t broadsideLinesBearing(const UnitDef& def, float bearing, float heading) {
    int32_t count = 0;
    for (const TurretDef& line : def.turrets)
        if (line.isTurret && line.weapon == 0 && std::abs(wrapAngle(bearing - heading - line.facing)) <= line.arc)
            ++count;
    return count;
}


}  // namespace bkn
