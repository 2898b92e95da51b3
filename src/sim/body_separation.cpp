// Capsules of units, separation of overlapping bodies and supply caches.
//
// [SECTION] Capsules
// [SECTION] Separation
// [SECTION] Supply caches
// [SECTION] The phase's step

#include "sim/movement.h"

#include "base/det_math.h"
#include "data/game_rules_settings.h"
#include "data/unit_def.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Compared with the squared full length, so the limit is 0.001 in length. Segments at or under it
// never reach the divisions by squared length below.
constexpr float kSeparationPointSq    = 1e-6f;  // a segment this short (squared) is a point
constexpr float kSeparationHeightApart = 4.0f;   // metres: a deck above a road keeps its units apart

float separationDot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }

// Half of the segment as a vector from the centre to its forward end.
glm::vec2 separationHalfAxis(const Capsule& c) { return glm::vec2(c.sin, c.cos) * c.halfSegment; }

// Built afresh from the record for each test, so it carries the pushes the body has already taken
// in this pass.
Capsule separationCapsuleOf(const BodyRecord& b) {
    return {.centre = glm::vec2(b.x, b.z), .sin = b.sin, .cos = b.cos, .halfSegment = b.halfSegment, .radius = b.radius};
}

// The point of the capsule's segment nearest p.
glm::vec2 separationNearestOnSegment(const Capsule& c, glm::vec2 p) {
    const glm::vec2 half  = separationHalfAxis(c);
    const glm::vec2 start = c.centre - half;
    const glm::vec2 d     = half * 2.0f;
    const float     lenSq = separationDot(d, d);
    if (lenSq <= kSeparationPointSq) return c.centre;
    // Projects p onto the segment as a fraction of its length, 0 at the rear end and 1 at the
    // forward end. The clamp turns points beyond an end into that end.
    const float t = std::clamp(separationDot(p - start, d) / lenSq, 0.0f, 1.0f);
    return start + d * t;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Capsules
// ---------------------------------------------------------------------------

Capsule footprintSegment(const UnitDef& def, glm::vec2 position, float heading) {
    // The round caps are part of the length: Length 6 and Width 2 give halfSegment 2 and radius 1,
    // so 2 * (2 + 1) = 6 from tip to tip. A unit wider than long gets halfSegment 0 and becomes a
    // circle of half its width.
    return {.centre      = position,
            .sin         = detSin(heading),
            .cos         = detCos(heading),
            .halfSegment = std::max(0.0f, def.Length * 0.5f - def.Width * 0.5f),
            .radius      = def.Width * 0.5f};
}

// Solves for the nearest pair on the two infinite lines, then pulls the result back onto the
// segments. Crossing segments give the same point twice, so the caller sees a gap of 0.
SegmentPoints closestPointsOfSegments(const Capsule& a, const Capsule& b) {
    const glm::vec2 halfA = separationHalfAxis(a);
    const glm::vec2 halfB = separationHalfAxis(b);
    glm::vec2       dA    = halfA * 2.0f;
    glm::vec2       dB    = halfB * 2.0f;
    const float     lenA  = separationDot(dA, dA);
    const float     lenB  = separationDot(dB, dB);
    // Point-like segments leave early, which keeps lenA and lenB above zero for the divisions
    // further down.
    const bool      pointA = lenA <= kSeparationPointSq;
    const bool      pointB = lenB <= kSeparationPointSq;
    if (pointA && pointB) return {a.centre, b.centre};
    if (pointA) return {a.centre, separationNearestOnSegment(b, a.centre)};
    if (pointB) return {separationNearestOnSegment(a, b.centre), b.centre};

    // Both proper segments: start + d * s, s in 0..1, each clamped in turn.
    const glm::vec2 startA = a.centre - halfA;
    const glm::vec2 startB = b.centre - halfB;
    const glm::vec2 r      = startA - startB;
    const float     c      = separationDot(dA, r);
    const float     f      = separationDot(dB, r);
    const float     k      = separationDot(dA, dB);
    const float     denom  = lenA * lenB - k * k;
    // Parallel segments give denom 0 and have no single nearest pair, so s starts at 0 and the
    // clamping of t corrects it. With A from (0,0) to (0,4) and B from (3,6) to (3,10), t comes
    // out as -1.5 and is held to 0, then s becomes 24 / 16, held to 1: the points are (0,4) and
    // (3,6).
    float           s      = denom != 0.0f ? std::clamp((k * f - c * lenB) / denom, 0.0f, 1.0f) : 0.0f;
    float           t      = (k * s + f) / lenB;
    if (t < 0.0f) {
        t = 0.0f;
        // Once t is pinned to an end of B, the old s no longer fits, so that end is projected onto
        // A again.
        s = std::clamp(-c / lenA, 0.0f, 1.0f);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((k - c) / lenA, 0.0f, 1.0f);
    }
    return {startA + dA * s, startB + dB * t};
}

// ---------------------------------------------------------------------------
// [SECTION] Separation
// ---------------------------------------------------------------------------

void UniformGrid::separateBodies(std::vector<BodyRecord>& bodies, float largestExtent, uint64_t tick) {
    // Two parked bodies are pushed apart only on every fourth tick; a pair with at least one body
    // not parked is handled on each tick.
    const bool parkedPairsDue = tick % 4 == 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // The grid files bodies by their centres, so the search has to allow for the largest
        // possible neighbour as well as this body's own size.
        const float reach = largestExtent + bodies[i].halfSegment + bodies[i].radius;
        forEachInDisc(glm::vec2(bodies[i].x, bodies[i].z), reach, [&](uint32_t item) {
            // Takes each pair once, from its lower index: bodies 2 and 5 meet when i is 2 and are
            // skipped when i is 5.
            if (item <= i || item >= bodies.size()) return;
            BodyRecord& a = bodies[i];
            BodyRecord& b = bodies[item];
            if (a.airborne != b.airborne) return;
            // Height and water matter only to pairs on the surface; two airborne bodies are
            // separated whatever their heights.
            if (!a.airborne && (a.afloat != b.afloat || !(std::abs(a.height - b.height) < kSeparationHeightApart))) return;
            if (a.parked && b.parked && !parkedPairsDue) return;

            // Written as "go on only when below" so that a NaN position never pushes a neighbour.
            const float     touch = a.radius + b.radius;
            const glm::vec2 apart(a.x - b.x, a.z - b.z);
            const float     centresSq = separationDot(apart, apart);
            // A cheap test on bounding circles, which spares distant pairs the segment arithmetic.
            const float     reachAB   = touch + a.halfSegment + b.halfSegment;
            if (!(centresSq < reachAB * reachAB)) return;
            const SegmentPoints near = closestPointsOfSegments(separationCapsuleOf(a), separationCapsuleOf(b));
            const glm::vec2     gap  = near.onA - near.onB;
            const float         q    = std::sqrt(separationDot(gap, gap));
            if (!(q < touch)) return;
            const float massSum = a.mass + b.mass;
            if (!(massSum > 0.0f)) return;  // widths below 0 can make masses cancel

            // When the segments touch or cross, the gap has no usable direction, so the line
            // between the centres serves instead. Bodies with the same centre part along x, which
            // keeps the result the same on every run.
            glm::vec2 normal(1.0f, 0.0f);
            if (q > 1e-4f) normal = gap / q;
            else if (centresSq > 1e-8f) normal = apart / std::sqrt(centresSq);
            // Closes half the overlap per pass, shared out by the other body's mass. With touch 3,
            // q 2 and masses 1 and 3, push is 0.125: a moves 0.375 and b 0.125, together 0.5.
            const float push = (touch - q) * 0.5f / massSum;
            a.x += normal.x * push * b.mass;
            a.z += normal.y * push * b.mass;
            b.x -= normal.x * push * a.mass;
            b.z -= normal.y * push * a.mass;
        });
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Supply caches
// ---------------------------------------------------------------------------

void UniformGrid::pushOutOfCaches(std::vector<BodyRecord>& bodies, const Registry& registry, float cacheRadius,
                                  float largestExtent) const {
    registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& cache, const SupplyPile&) {
        const glm::vec2 centre(cache.x, cache.z);
        // The grid is not refilled after separateBodies, so it still holds the earlier positions;
        // the extra metre leaves slack for bodies pushed since.
        forEachInDisc(centre, largestExtent + cacheRadius + 1.0f, [&](uint32_t item) {
            if (item >= bodies.size()) return;
            BodyRecord& b = bodies[item];
            if (b.airborne || b.afloat || !(std::abs(b.height - cache.y) < kSeparationHeightApart)) return;
            const glm::vec2 nearest = separationNearestOnSegment(separationCapsuleOf(b), centre);
            const glm::vec2 out     = nearest - centre;
            const float     s       = std::sqrt(separationDot(out, out));
            const float     clear   = b.radius + cacheRadius;
            if (!(s < clear)) return;
            const glm::vec2 dir = s > 1e-4f ? out / s : glm::vec2(1.0f, 0.0f);
            // The cache never moves, so the body takes the whole overlap at once instead of half.
            b.x += dir.x * (clear - s);
            b.z += dir.y * (clear - s);
        });
    });
}

// ---------------------------------------------------------------------------
// [SECTION] The phase's step
// ---------------------------------------------------------------------------

void separateUnits(MovementContext& context) {
    MovementScratch&                   scratch = context.scratch;
    const std::vector<MovementRecord>& records = scratch.records;
    std::vector<BodyRecord>&           bodies  = scratch.bodies;
    bodies.clear();
    float        extent  = 0.0f;  // E: the largest radius + halfSegment
    // Records from firstCache onwards are not units and get no body.
    const size_t unitEnd = std::min(scratch.firstCache, records.size());
    for (size_t r = 0; r < unitEnd; ++r) {
        const MovementRecord& record = records[r];
        if (record.jet || !record.transform) continue;
        const Transform& t = *record.transform;
        BodyRecord       body;
        body.transform   = record.transform;
        body.x           = t.x;
        body.z           = t.z;
        body.sin         = detSin(t.yaw);
        body.cos         = detCos(t.yaw);
        body.halfSegment = record.halfSegment;
        body.radius      = record.radius;
        body.airborne    = record.airborne;
        body.parked      = record.parked;
        body.afloat      = record.afloat;
        body.height      = record.height;
        // A parked body counts four times as heavy. Radius 1 and halfSegment 2 give 3 moving and
        // 12 parked, so between two such units the moving one takes 12 / 15 of the push.
        body.mass        = record.radius * (record.radius + record.halfSegment) * (record.parked ? 4.0f : 1.0f);
        extent           = std::max(extent, record.radius + record.halfSegment);
        bodies.push_back(body);
    }

    UniformGrid& grid = scratch.bodyGrid;
    // The lower bound keeps the cell size above zero when there are no bodies.
    grid.reset(context.mapSize, std::max(1.0f, 2.0f * extent));
    for (size_t i = 0; i < bodies.size(); ++i)
        grid.insert(glm::vec2(bodies[i].x, bodies[i].z), static_cast<uint32_t>(i));
    grid.finalize();

    // Caches come second, so their push has the last word; bodies it drives together are left for
    // a later pass.
    grid.separateBodies(bodies, extent, context.tick);
    grid.pushOutOfCaches(bodies, context.registry, context.settings.CacheRadius, extent);

    // Transforms change only here, from the working copies. Height and yaw stay as they were.
    for (const BodyRecord& body : bodies) {
        body.transform->x = body.x;
        body.transform->z = body.z;
    }
}

}  // namespace bkn
