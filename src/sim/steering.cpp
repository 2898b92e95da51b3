// Steering: turning and speed, path following, look-ahead avoidance.
//
// [SECTION] Turning and speed
// [SECTION] Path following
// [SECTION] Avoidance with caching
// [SECTION] Look-ahead grid
// [SECTION] Detour

#include "sim/movement.h"

#include "base/det_math.h"
#include "data/game_rules_settings.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

float steerDot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }
float steerLength(glm::vec2 v) { return std::sqrt(steerDot(v, v)); }

// asin through atan2, so every machine gets the same bits; x in [0, 1].
float steerAsin(float x) { return detAtan2(x, std::sqrt(std::max(0.0f, 1.0f - x * x))); }

constexpr float kSteerMaxTurn = 1.4f;  // radians: a detour never leads backwards

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Turning and speed

float steerTowards(Transform& transform, const UnitDef& def, glm::vec2 point, float distance, float dt) {
    // The loader lets both go below 0; a negative rate would cross the clamp
    // bounds and make the braking speed NaN.
    const float acceleration = std::max(0.0f, def.Acceleration);
    const float turnRate     = std::max(0.0f, def.TurnRate);

    const glm::vec2 toPoint(point.x - transform.x, point.y - transform.z);
    float           diff = wrapAngle(detAtan2(toPoint.x, toPoint.y) - transform.yaw);
    if (!std::isfinite(diff)) diff = 0.0f;  // a NaN must never reach the heading
    const float maxTurn = turnRate * dt;
    transform.yaw       = wrapAngle(transform.yaw + std::clamp(diff, -maxTurn, maxTurn));

    const float alignment = std::clamp(detCos(diff), 0.0f, 1.0f);
    const float keepWay   = def.Naval ? std::sqrt(0.3f) : 0.0f;  // ships keep way on while turning

    const float braking  = std::sqrt(2.0f * acceleration * std::max(0.0f, distance - 0.5f));
    const float stopping = 1.3f * def.MaxSpeed * def.MaxSpeed / (2.0f * std::max(0.1f, acceleration));
    const float aligned  = std::max(keepWay, alignment);
    const float cruise =
        def.MaxSpeed * aligned * aligned * std::clamp(distance / std::max(stopping, 8.0f), 0.2f, 1.0f);
    float speed = std::min(braking, cruise);

    if (def.Naval) {
        // The speed whose turning circle still passes through the point.
        const float sinDiff = std::abs(detSin(diff));
        if (sinDiff > 0.05f)
            speed = std::min(speed, std::max(1.0f, steerLength(toPoint) * turnRate / (2.0f * sinDiff)));
    }
    return speed;
}

// ---------------------------------------------------------------------------
// [SECTION] Path following

glm::vec2 nextPathPoint(const NavGrid& navGrid, glm::vec2 position, Path& path) {
    if (path.points.empty()) return position;
    constexpr float kReachedSq = 2.5f * 2.5f;
    while (path.next + 1 < path.points.size()) {
        const glm::vec2 toWaypoint = path.points[path.next] - position;
        if (steerDot(toWaypoint, toWaypoint) > kReachedSq &&
            !navGrid.straightLineClear(position, path.points[path.next + 1], path.moveClass))
            break;
        ++path.next;
    }
    return path.points[std::min<size_t>(path.next, path.points.size() - 1)];
}

bool pathNeedsReplan(const Path& path, glm::vec2 position) {
    if (!path.partial || path.points.empty() || path.next + 1 < path.points.size()) return false;
    const glm::vec2 toLast = path.points.back() - position;
    return steerDot(toLast, toLast) <= 30.0f * 30.0f;
}

// ---------------------------------------------------------------------------
// [SECTION] Avoidance with caching

float steerWithAvoidance(MovementContext& context, Transform& transform, Unit& unit, glm::vec2 point,
                         float goalDistance, glm::vec2 goal, bool& giveUp) {
    MovementScratch& scratch = context.scratch;
    const UnitDef&   def     = *unit.def;
    // Stamped with the tick after the one that weighed, so each result serves two ticks.
    if (unit.avoidTick != static_cast<int32_t>(context.tick)) {
        if (!scratch.lookAheadBuilt) buildLookAheadGrid(scratch, context.mapSize);
        unit.avoidTick = static_cast<int32_t>(context.tick + 1);
        bool stopHere  = false;
        bool following = false;
        // The cap starts at MaxSpeed there.
        unit.detour          = avoidanceDetour(scratch.records, scratch.firstCache, scratch.lookAheadGrid,
                                               scratch.lookAheadExtent, context.record, def, context.settings, point,
                                               goal, unit.avoidCap, stopHere, following);
        unit.giveUp          = stopHere ? 1 : 0;
        unit.followingLeader = following ? 1 : 0;
        unit.detouring       = unit.detour != point ? 1 : 0;
    }
    giveUp            = unit.giveUp != 0;
    const float speed = steerTowards(transform, def, unit.detouring ? unit.detour : point, goalDistance, context.dt);
    return std::min(speed, unit.avoidCap);
}

// ---------------------------------------------------------------------------
// [SECTION] Look-ahead grid

void buildLookAheadGrid(MovementScratch& scratch, float mapSize) {
    const float cellSize = std::max(1.0f, 2.0f * scratch.lookAheadExtent);
    scratch.lookAheadGrid.reset(mapSize, cellSize);
    const size_t units = std::min(scratch.firstCache, scratch.records.size());
    for (size_t i = 0; i < units; ++i) {
        const MovementRecord& r = scratch.records[i];
        if (!r.airborne) scratch.lookAheadGrid.insert(glm::vec2(r.x, r.z), static_cast<uint32_t>(i));
    }
    scratch.lookAheadGrid.finalize();
    scratch.lookAheadBuilt = true;
}

// ---------------------------------------------------------------------------
// [SECTION] Detour

// obstacleInReach has passed: ahead, within reach of the look-ahead, and beside the course.
void weighObstacleInReach(ObstacleWeighing& w, const MovementRecord& o) {
    const MovementRecord& self = *w.self;
    const glm::vec2       rel   = glm::vec2(o.x, o.z) - w.position;
    const float           ahead = steerDot(w.forward, rel);
    const glm::vec2       axis(o.sin, o.cos);
    const float           reach     = std::abs(steerDot(w.forward, axis)) * o.halfSegment + o.radius;  // eo
    const float           sideReach = std::abs(steerDot(w.side, axis)) * o.halfSegment + o.radius + self.radius + 0.6f;
    const float           lateral   = steerDot(w.side, rel);

    const float gap = ahead - (reach + w.extent);

    if (o.parked && gap < 2.0f) {
        // Its segment's point nearest the goal: the goal is taken.
        const glm::vec2 centre(o.x, o.z);
        const float     t       = std::clamp(steerDot(w.goal - centre, axis), -o.halfSegment, o.halfSegment);
        const glm::vec2 nearest = centre + axis * t;
        if (steerLength(w.goal - nearest) <= o.radius + self.radius + 0.5f) w.giveUp = true;
    }

    const glm::vec2 velocity(o.vx, o.vz);
    const glm::vec2 desired(o.dx, o.dz);
    const float     followSpeed =
        std::max(0.0f, 1.5f * (gap - w.followGap) + std::max(0.0f, steerDot(w.forward, velocity)));

    if (o.parked || steerDot(w.forward, desired) <= 0.5f) {
        // An obstacle: slow down while it overlaps the unit's own course.
        const glm::vec2 heading(self.sin, self.cos);
        const glm::vec2 across(self.cos, -self.sin);
        const float     overlap = std::abs(steerDot(across, axis)) * o.halfSegment + o.radius + self.radius -
                              std::abs(steerDot(across, rel));
        const float along = steerDot(heading, rel);
        if (overlap > 0.0f && along > 0.0f) {
            const float clear =
                along - w.extent - std::abs(steerDot(heading, axis)) * o.halfSegment - o.radius;
            const float slow = std::clamp(clear / (4.0f * overlap + 1.0f), 0.25f, 1.0f) * w.maxSpeed;
            w.speedCap       = std::min(w.speedCap, std::max(slow, followSpeed));
        }
        // Steer past the nearest one, away from it; one dead ahead is passed on the right.
        if (ahead < w.best && ahead <= reach + w.distance) {
            w.best              = ahead;
            const float bearing = detAtan2(lateral, ahead);
            const float spread  = steerAsin(std::min(1.0f, sideReach / steerLength(rel)));
            const float turn    = lateral <= 0.4f ? bearing + spread : bearing - spread;
            w.turn              = std::clamp(turn, -kSteerMaxTurn, kSteerMaxTurn);
        }
        return;
    }
    // A leader moving the unit's way: keep behind it at its pace. A leader its formation
    // holds back for the rest to catch up sets no pace: the unit takes its own, else the
    // members behind would crawl with it and never catch up.
    if (o.paced) return;
    if (ahead > w.extent && followSpeed < w.speedCap) {
        w.speedCap  = followSpeed;
        w.following = steerDot(w.position - glm::vec2(o.x, o.z), desired) < 0.0f;
    }
}

void weighCaches(ObstacleWeighing& w, const std::vector<MovementRecord>& records, size_t firstCache) {
    // In reach: 0 < ahead <= reach + lookAhead and |lateral| < sideReach, so the distance is
    // under their sum, which is under this bound; the metre on top outweighs any rounding.
    const float           base = w.lookAhead + w.self->radius + 1.6f;
    const glm::vec2       at   = w.position;
    const MovementRecord* end  = records.data() + records.size();
    for (const MovementRecord* o = records.data() + firstCache; o < end; ++o) {
        const float dx    = o->x - at.x;
        const float dz    = o->z - at.y;
        const float bound = base + 2.0f * (o->halfSegment + o->radius);
        if (dx * dx + dz * dz > bound * bound) continue;
        weighObstacle(w, *o);
    }
}

glm::vec2 avoidanceDetour(const std::vector<MovementRecord>& records, size_t firstCache, const UniformGrid& lookAhead,
                          float largestExtent, size_t self, const UnitDef& def, const GameRulesSettings& settings,
                          glm::vec2 point, glm::vec2 goal, float& speedCap, bool& giveUp, bool& following) {
    speedCap  = def.MaxSpeed;
    giveUp    = false;
    following = false;

    const MovementRecord& r = records[self];
    const glm::vec2       position(r.x, r.z);
    const float           distance = steerLength(point - position);
    if (!(distance >= 0.1f)) return point;

    ObstacleWeighing w;
    w.self      = &r;
    w.position  = position;
    w.forward   = (point - position) / distance;
    w.side      = glm::vec2(w.forward.y, -w.forward.x);
    w.goal      = goal;
    w.distance  = distance;
    w.extent    = r.halfSegment + r.radius;
    w.lookAhead = settings.GiveWayTime * def.MaxSpeed + w.extent + settings.FollowGap;
    w.maxSpeed  = def.MaxSpeed;
    w.followGap = settings.FollowGap;
    w.speedCap  = speedCap;

    const float halfWidth = r.radius + 2.6f;
    // No unit weighs on the course unless it lies between the unit and the look-ahead's end
    // (its extent, at most largestExtent, on top): the corridor holds every one that does.
    lookAhead.forEachInCorridor(position, position + w.forward * (w.lookAhead + largestExtent), halfWidth,
                                static_cast<uint32_t>(self), [&](uint32_t item) { weighObstacle(w, records[item]); });
    weighCaches(w, records, firstCache);

    speedCap  = w.speedCap;
    giveUp    = w.giveUp;
    following = w.following;
    if (w.best >= 1e30f) return point;
    const glm::vec2 direction = w.forward * detCos(w.turn) + w.side * detSin(w.turn);
    return position + direction * std::max(w.best, distance);
}

}  // namespace bkn
