/*
 * Measures two neighbour searches, contact pairs and obstacles ahead, each done once through a
 * uniform grid and once by a plain loop. Every sample rebuilds the movement records for the coming
 * tick, derives the bodies and askers from them, then times both sides on that same input. Both
 * sides end in the same pair test and the same look-ahead routine and differ in which candidates
 * they offer, so their results can be compared for equality. Bodies and askers refer to the
 * records in the shared scratch, so the records must be built first and stay untouched through the
 * rounds.
 */
#pragma once
// The battle benchmark's neighbour searches: separation and look-ahead on the records the
// movement phase starts from, done with the uniform grid beside a plain loop over all pairs.

#include "bench_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/match_world.h"
#include "sim/movement.h"
#include "sim/uniform_grid.h"

namespace battle_bench {

using namespace bkn;

constexpr int kNeighbourRounds = 3;  // rounds of both sides per sample: a neighbour's burst spoils one

struct NeighbourResult {
    int64_t  pairs     = 0;   // separation: bodies in contact
    // Unsigned addition wraps and does not depend on order, so the grid and the plain loop reach
    // the same sum although they meet the pairs in different orders.
    uint64_t pairSum   = 0;   // of the pairs' numbers, whatever the order they were met in
    int64_t  askers    = 0;   // look-ahead: units that looked
    double   bestSum   = 0.0; // of the nearest obstacles' distances ahead
    double   capSum    = 0.0; // of the speed caps
    int64_t  giveUps   = 0;
    // Compares the doubles exactly. Both sides add them up asker by asker in the same order, so no
    // tolerance is needed as long as each asker's outcome is the same.
    bool operator==(const NeighbourResult&) const = default;
};

struct NeighbourTimes {
    double  gridSeparation = 0.0, plainSeparation = 0.0;  // sums over the samples of each one's fastest round
    double  gridLookAhead = 0.0, plainLookAhead = 0.0;
    // Indexed like `fastest` in sample(): 0 and 1 for separation, 2 and 3 for look-ahead, the grid
    // first in each pair.
    std::vector<double> perSample[4];  // the same per sample: grid and plain separation, grid and plain look-ahead
    int32_t samples   = 0;
    // Once false it stays false: a single differing round or sample marks the whole run.
    bool    same      = true;
    int64_t pairs     = 0;
    int64_t askers    = 0;
    // The largest over the samples, not sums.
    size_t  bodyBytes = 0, lookAheadBytes = 0;
};

// One unit's look-ahead as the movement phase sets it up: toward its path point or goal.
struct Asker {
    // Index into the scratch records, so it holds only until they are built again.
    size_t                record = 0;
    const UnitDef*        def    = nullptr;
    glm::vec2             point  = glm::vec2(0.0f);
    glm::vec2             goal   = glm::vec2(0.0f);
};

// Keeps a reference to the world, which must outlive it, and reads the map size once, at
// construction.
class NeighbourBench {
public:
    NeighbourBench(MatchWorld& world) : world_(world) {
        mapSize_ = world.terrain.longestSide();
    }

    // The records the next tick's movement phase starts from, searched both ways.
    void sample(NeighbourTimes& times) {
        // The records are for the tick about to run, not the one just finished; testPair also uses
        // this number to decide whether parked pairs are tested.
        tick_ = world_.tickCount + 1;
        MovementContext context{world_.registry, world_.terrain, world_.navGrid, world_.rules.game, scratch_,
                                kTickSeconds, tick_, mapSize_, 0};
        buildMovementRecords(context);
        makeBodies();
        makeAskers();
        // Rounds in turns, the first side swapped each round and each sample, so that neither
        // always meets warm caches; each side's fastest round is its figure.
        std::array<double, 4> fastest;
        // Larger than any real timing, so the first round always replaces it.
        fastest.fill(1e30);
        NeighbourResult grid, plain;
        for (int round = 0; round < kNeighbourRounds; ++round) {
            NeighbourResult roundGrid, roundPlain;
            // The sample count changes only after the rounds, so sample 0 runs grid, plain, grid
            // first, and sample 1 runs plain, grid, plain first.
            const bool gridFirst = (times.samples + round) % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool onGrid = (side == 0) == gridFirst;
                double     start  = bench::threadCpuSeconds();
                if (onGrid) separationByGrid(roundGrid);
                else separationByAllPairs(roundPlain);
                double now = bench::threadCpuSeconds();
                fastest[onGrid ? 0 : 1] = std::min(fastest[onGrid ? 0 : 1], now - start);
                // The end of separation is the start of look-ahead, so one clock reading serves
                // both. Building each grid falls inside its own side's time.
                start = now;
                if (onGrid) lookAheadByGrid(roundGrid);
                else lookAheadByAllPairs(roundPlain);
                fastest[onGrid ? 2 : 3] = std::min(fastest[onGrid ? 2 : 3], bench::threadCpuSeconds() - start);
            }
            if (round == 0) {
                grid  = roundGrid;
                plain = roundPlain;
            }
            // Each side must repeat its first round exactly; the two sides are then compared with
            // each other once, after the rounds.
            times.same = times.same && roundGrid == grid && roundPlain == plain;
        }
        times.gridSeparation  += fastest[0];
        times.plainSeparation += fastest[1];
        times.gridLookAhead   += fastest[2];
        times.plainLookAhead  += fastest[3];
        for (size_t i = 0; i < 4; ++i) times.perSample[i].push_back(fastest[i]);
        ++times.samples;
        times.same           = times.same && grid == plain;
        times.pairs         += grid.pairs;
        times.askers        += grid.askers;
        times.bodyBytes      = std::max(times.bodyBytes, bodyGrid_.bytes());
        times.lookAheadBytes = std::max(times.lookAheadBytes, scratch_.lookAheadGrid.bytes());
    }

private:
    MatchWorld&             world_;
    float                   mapSize_ = 0.0f;
    uint64_t                tick_    = 0;  // of the movement phase the records are for
    MovementScratch         scratch_;
    std::vector<BodyRecord> bodies_;
    std::vector<Asker>      askers_;
    UniformGrid             bodyGrid_;

    void makeBodies() {
        bodies_.clear();
        const std::vector<MovementRecord>& records = scratch_.records;
        // Records from firstCache on are not units; weighCaches takes them separately. The size
        // check covers a firstCache beyond the end.
        for (size_t i = 0; i < scratch_.firstCache && i < records.size(); ++i) {
            const MovementRecord& r = records[i];
            // Skipping jets shifts the numbering: if record 1 is a jet, record 2 becomes body 1.
            // Body indices and record indices must not be mixed.
            if (r.jet) continue;
            BodyRecord b;
            b.transform   = r.transform;
            b.x           = r.x;
            b.z           = r.z;
            b.sin         = r.sin;
            b.cos         = r.cos;
            b.halfSegment = r.halfSegment;
            b.radius      = r.radius;
            b.airborne    = r.airborne;
            b.parked      = r.parked;
            b.afloat      = r.afloat;
            b.height      = r.height;
            // Radius 1 and half segment 2 give 3, or 12 when parked.
            b.mass        = r.radius * (r.radius + r.halfSegment) * (r.parked ? 4.0f : 1.0f);
            bodies_.push_back(b);
        }
    }

    void makeAskers() {
        askers_.clear();
        const Registry& registry = world_.registry;
        for (size_t i = 0; i < scratch_.firstCache && i < scratch_.records.size(); ++i) {
            const MovementRecord& r = scratch_.records[i];
            if (r.airborne || !registry.valid(r.entity)) continue;
            const MoveOrder* order = registry.tryGet<MoveOrder>(r.entity);
            if (!order || registry.allOf<AttackOrder>(r.entity)) continue;
            // The goal stands in as the point to steer for until a path with points left replaces
            // it; the goal itself is kept beside it.
            Asker a{i, registry.get<Unit>(r.entity).def, order->goal, order->goal};
            if (const Path* path = registry.tryGet<Path>(r.entity); path && path->next < path->points.size())
                a.point = path->points[path->next];
            askers_.push_back(a);
        }
    }

    static Capsule capsuleOf(const BodyRecord& b) {
        return Capsule{.centre = {b.x, b.z}, .sin = b.sin, .cos = b.cos, .halfSegment = b.halfSegment, .radius = b.radius};
    }

    // The tests of one pair of bodies, i before j.
    void testPair(size_t i, size_t j, NeighbourResult& out) const {
        const BodyRecord& a = bodies_[i];
        const BodyRecord& b = bodies_[j];
        if (a.airborne != b.airborne) return;
        if (!a.airborne && (a.afloat != b.afloat || std::abs(a.height - b.height) >= 4.0f)) return;
        // Two parked bodies are tested on every fourth tick only, so the pair count can jump
        // between samples: tick 8 counts them, tick 9 does not.
        if (a.parked && b.parked && tick_ % 4 != 0) return;
        const float L  = a.radius + b.radius;
        const float dx = a.x - b.x, dz = a.z - b.z;
        const float K  = dx * dx + dz * dz;
        // Cheap rejection before the segment work: centres at least this far apart cannot touch.
        // Radii of 1 and half segments of 2 give a reach of 6, so a squared distance of 36 or more
        // is dismissed without a root.
        const float reach = L + a.halfSegment + b.halfSegment;
        if (K >= reach * reach) return;
        const SegmentPoints p = closestPointsOfSegments(capsuleOf(a), capsuleOf(b));
        const glm::vec2     d = p.onA - p.onB;
        if (std::sqrt(d.x * d.x + d.y * d.y) >= L) return;
        ++out.pairs;
        // Gives each pair its own number while j stays below the factor: bodies 2 and 5 give
        // 2000011.
        out.pairSum += static_cast<uint64_t>(i) * 1000003u + static_cast<uint64_t>(j);
    }

    float largestExtent(bool unitsOnGround) const {
        float e = 0.0f;
        for (size_t i = 0; i < scratch_.firstCache && i < scratch_.records.size(); ++i) {
            const MovementRecord& r = scratch_.records[i];
            // For look-ahead everything airborne is left out; for separation only jets are,
            // matching makeBodies. With nobody left the result is 0.
            if (unitsOnGround ? r.airborne : r.jet) continue;
            e = std::max(e, r.radius + r.halfSegment);
        }
        return e;
    }

    void separationByGrid(NeighbourResult& out) {
        const float e = largestExtent(false);
        // Cells are twice the largest extent wide; the floor of 1 keeps the size above zero when
        // there are no bodies.
        bodyGrid_.reset(mapSize_, std::max(1.0f, 2.0f * e));
        for (size_t i = 0; i < bodies_.size(); ++i) bodyGrid_.insert({bodies_[i].x, bodies_[i].z}, static_cast<uint32_t>(i));
        bodyGrid_.finalize();
        for (size_t i = 0; i < bodies_.size(); ++i) {
            const BodyRecord& b = bodies_[i];
            // Touching centres are nearer than both extents together, and no other body's extent
            // exceeds e, so this radius misses no contact. With an own extent of 2 and e of 3.5 it
            // is 5.5.
            bodyGrid_.forEachInDisc({b.x, b.z}, e + b.halfSegment + b.radius, [&](uint32_t j) {
                // The disc also returns the body itself and meets each pair from both ends;
                // keeping j above i tests it once, in the plain loop's order.
                if (j > i) testPair(i, j, out);
            });
        }
    }

    void separationByAllPairs(NeighbourResult& out) const {
        for (size_t i = 0; i < bodies_.size(); ++i)
            for (size_t j = i + 1; j < bodies_.size(); ++j) testPair(i, j, out);
    }

    // The look-ahead of one unit; `visitNeighbours` offers every neighbour the corridor may hold.
    template <class VisitNeighbours>
    void lookAhead(const Asker& a, float extentE, NeighbourResult& out, VisitNeighbours&& visitNeighbours) const {
        const std::vector<MovementRecord>& records = scratch_.records;
        const MovementRecord&              r       = records[a.record];
        const GameRulesSettings&           game    = world_.rules.game;
        const glm::vec2                    at(r.x, r.z);
        const glm::vec2                    toPoint = a.point - at;
        const float                        length  = std::sqrt(toPoint.x * toPoint.x + toPoint.y * toPoint.y);
        // Already at the point: there is no direction to normalise, and the unit is not counted as
        // an asker.
        if (length < 0.1f) return;
        ObstacleWeighing w;
        w.self      = &r;
        w.position  = at;
        w.forward   = toPoint / length;
        // Perpendicular to forward: heading (0, 1) gives side (1, 0).
        w.side      = {w.forward.y, -w.forward.x};
        w.goal      = a.goal;
        w.distance  = length;
        w.extent    = r.halfSegment + r.radius;
        w.maxSpeed  = a.def->MaxSpeed;
        w.followGap = game.FollowGap;
        // The way covered at full speed in the give-way time, plus own extent and gap: 2 s at 10
        // m/s, extent 3 and gap 1 give 24.
        w.lookAhead = game.GiveWayTime * a.def->MaxSpeed + w.extent + game.FollowGap;
        w.speedCap  = a.def->MaxSpeed;
        const float halfWidth = r.radius + 2.6f;
        // Lengthened by the largest extent, since an obstacle centred past the look-ahead distance
        // can still reach back into it.
        visitNeighbours(w, at, at + w.forward * (w.lookAhead + extentE), halfWidth);
        weighCaches(w, records, scratch_.firstCache);
        ++out.askers;
        // With no obstacle found, best stays huge and would swamp the sum.
        if (w.best < 1e30f) out.bestSum += w.best;
        out.capSum += w.speedCap;
        out.giveUps += w.giveUp ? 1 : 0;
    }

    // The grid built as the movement phase builds it.
    void lookAheadByGrid(NeighbourResult& out) {
        const float e = largestExtent(true);
        buildLookAheadGrid(scratch_, mapSize_);
        const UniformGrid&                 grid    = scratch_.lookAheadGrid;
        const std::vector<MovementRecord>& records = scratch_.records;
        for (const Asker& a : askers_)
            lookAhead(a, e, out, [&](ObstacleWeighing& w, glm::vec2 from, glm::vec2 to, float halfWidth) {
                // The grid hands back record indices, not body indices, so they go straight into
                // records.
                grid.forEachInCorridor(from, to, halfWidth, static_cast<uint32_t>(a.record),
                                       [&](uint32_t o) { weighObstacle(w, records[o]); });
            });
    }

    void lookAheadByAllPairs(NeighbourResult& out) const {
        const float                        e       = largestExtent(true);
        const std::vector<MovementRecord>& records = scratch_.records;
        const size_t                       units   = std::min(scratch_.firstCache, records.size());
        for (const Asker& a : askers_)
            lookAhead(a, e, out, [&](ObstacleWeighing& w, glm::vec2 from, glm::vec2 to, float halfWidth) {
                const glm::vec2 ab  = to - from;
                // The floor keeps the division sound when both ends coincide.
                const float     len = std::sqrt(std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f));
                const glm::vec2 dir = ab / len;
                for (size_t o = 0; o < units; ++o) {
                    if (o == a.record || records[o].airborne) continue;
                    const glm::vec2 rel(records[o].x - from.x, records[o].z - from.y);
                    // The cross product with a unit direction is the distance from the corridor's
                    // centre line: direction (0, 1) and offset (3, 10) give 3. Nothing here limits
                    // the distance along the line, so units behind or far ahead are also passed to
                    // weighObstacle.
                    if (std::abs(rel.x * dir.y - rel.y * dir.x) <= halfWidth) weighObstacle(w, records[o]);
                }
            });
    }
};

}  // namespace battle_bench
