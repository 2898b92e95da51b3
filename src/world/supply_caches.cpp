// Supply caches of a new world.
//
// [SECTION] Level spots
// [SECTION] Layout
// [SECTION] Levelling
// [SECTION] Check on the navigation grid
// [SECTION] Entities

#include "world/supply_caches.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "sim/match_world.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

namespace {

// Maps whose shorter side reaches this get forward caches and full amounts.
constexpr float kLargeMapSide  = 400.0f;
// Smaller maps scale only the home and middle amounts by this; they get no forward caches at all.
constexpr float kSmallMapScale = 0.6f;
// Home caches stand either side of the line to the centre and a little towards it.
constexpr float kHomeAcross  = 34.0f;
constexpr float kHomeToward  = 4.0f;
// Used on both axes, so a middle cache lies about 34 m from the centre.
constexpr float kMiddleOffset = 24.0f;
// Measured to each side of the point on the way, so a forward pair stands 140 m apart.
constexpr float kForwardSpread = 70.0f;
// A forward cache sits 40 % of the way from its start to the centre.
constexpr float kForwardShare = 0.4f;
// Keeps the forward spread defined for a start at the centre itself.
constexpr float kForwardNudge = 0.001f;

// Level-spot search: rings every 4 m out to 72 m, kept 40 m off the edges.
constexpr float   kRingStep     = 4.0f;
constexpr int32_t kRingCount    = 19;
// Points per metre of ring radius, truncated: the 4 m ring gets 3 points and the 72 m ring 57.
constexpr float   kPointsPerMetre = 0.8f;
constexpr float   kCacheEdgeMargin   = 40.0f;
// Added to every avoided disc's radius. For an earlier cache that makes 8 + 12 = 20 m, the same
// gap as kCacheSpacing; for another start it makes 56 + 12 = 68 m.
constexpr float   kAvoidMargin  = 12.0f;
constexpr float   kStartAvoid   = 56.0f;  // radius around another start
// Must stay above the 34.2 m or so between a start and its home caches, or those caches would be
// pushed away from their own start.
constexpr float   kStartNear    = 60.0f;  // a start this close is the cache's own
constexpr float   kCacheAvoid   = 8.0f;
constexpr float   kFlattenRadius = 7.0f;
constexpr float   kFlattenBlend  = 6.0f;
// Dry and even enough for a cache: water margins and largest height spreads, metres.
constexpr float kInnerDry    = 0.6f;
constexpr float kOuterDry    = 0.3f;
constexpr float kInnerSpread = 2.5f;
constexpr float kOuterSpread = 6.0f;

// Check after the grid: candidates tried, snap distance, spacing, ring search.
constexpr size_t  kMaxCandidates  = 60;
// A candidate whose nearest passable point lies further off than this counts as blocked.
constexpr float   kSnapDistance   = 1.5f;
constexpr float   kCacheSpacing   = 20.0f;
constexpr float   kSearchStep     = 8.0f;
constexpr int32_t kSearchRings    = 20;  // out to 160 m
constexpr int32_t kSearchAngles   = 16;
constexpr float   kAroundRadius   = 7.0f;
// About 45 degrees in radians, so eight steps close the circle.
constexpr float   kAroundAngle    = 0.785f;
constexpr float   kAroundSpread   = 3.0f;

float distance(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The twelve directions of the level-spot samples, 30 degrees apart.
const std::array<glm::vec2, 12>& sampleDirections() {
    // Built once on the first call and shared by every later search.
    static const std::array<glm::vec2, 12> directions = [] {
        std::array<glm::vec2, 12> d{};
        for (int32_t k = 0; k < 12; ++k) {
            const float a = static_cast<float>(k) * 30.0f * kDegreesToRadians;
            d[static_cast<size_t>(k)] = {detCos(a), detSin(a)};
        }
        return d;
    }();
    return directions;
}

// Starts inverted, so the first height added sets both ends. At least one height must be added
// before high - low means anything.
struct Spread {
    float low  = 1e30f;
    float high = -1e30f;
    void  add(float h) {
        low  = std::min(low, h);
        high = std::max(high, h);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Level spots
// ---------------------------------------------------------------------------

std::vector<glm::vec2> findLevelSpots(const Terrain& terrain, glm::vec2 centre, const std::vector<AvoidDisc>& avoid) {
    struct Scored {
        glm::vec2 point;
        float     score;
    };
    // Points that pass every test below, in ring order and then by angle; the sort relies on that
    // order for ties.
    std::vector<Scored> kept;
    for (int32_t ring = 0; ring < kRingCount; ++ring) {
        const float   r     = static_cast<float>(ring) * kRingStep;
        // The centre needs its own case: at radius 0 the density formula would give no points.
        const int32_t count = ring == 0 ? 1 : truncateToInt(kPointsPerMetre * r);
        for (int32_t i = 0; i < count; ++i) {
            const float     a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(count);
            const glm::vec2 p(centre.x + r * detCos(a), centre.y + r * detSin(a));
            const glm::vec2 clamped = terrain.clampToMap(p.x, p.y, kCacheEdgeMargin);
            // A point that clamping would shift lies too near the edge. It is dropped, not moved,
            // so the candidates don't pile up along the margin.
            if (clamped.x != p.x || clamped.y != p.y) continue;
            const bool nearDisc = std::any_of(avoid.begin(), avoid.end(), [&](const AvoidDisc& d) {
                return distance(p, {d.x, d.z}) < d.radius + kAvoidMargin;
            });
            if (nearDisc) continue;
            // Inner covers the ground under the cache, sampled at 3.5 and 7 m; outer covers its
            // surroundings at 8 and 16 m and may be rougher and lower.
            Spread inner, outer;
            for (const glm::vec2& dir : sampleDirections()) {
                inner.add(terrain.heightAt(p.x + dir.x * 3.5f, p.y + dir.y * 3.5f));
                inner.add(terrain.heightAt(p.x + dir.x * 7.0f, p.y + dir.y * 7.0f));
                outer.add(terrain.heightAt(p.x + dir.x * 8.0f, p.y + dir.y * 8.0f));
                outer.add(terrain.heightAt(p.x + dir.x * 16.0f, p.y + dir.y * 16.0f));
            }
            const float w = terrain.waterLevelAt(p.x, p.y);
            // The water level is read once, at the point itself, and must lie below the lowest
            // sample of each group by that group's margin.
            if (w + kInnerDry > inner.low || w + kOuterDry > outer.low) continue;
            if (inner.high - inner.low > kInnerSpread || outer.high - outer.low > kOuterSpread) continue;
            // Lower is better: evenness is weighed against distance. Spreads of 0.5 m inner and 2
            // m outer at 20 m out score 1.5 + 6 + 3 = 10.5, which beats perfectly flat ground 40 m
            // out at 12.
            kept.push_back({p, 3.0f * (inner.high - inner.low) + 0.3f * r + 1.5f * (outer.high - outer.low)});
        }
    }
    // Flat ground gives whole rings the same score. A stable sort keeps those ties in search
    // order, so the result doesn't hang on the library's sort.
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    std::vector<glm::vec2> spots;
    spots.reserve(std::max<size_t>(kept.size(), 1));
    for (const Scored& s : kept) spots.push_back(s.point);
    // The result is never empty, and levelSupplyCaches reads its first element unchecked. This
    // fallback has passed none of the tests above.
    if (spots.empty()) spots.push_back(centre);
    return spots;
}

// ---------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------

SupplyCachePlan layOutSupplyCaches(const MatchWorld& world, const MapDef* map, bool mapGivesStarts) {
    SupplyCachePlan plan;
    // The map's own caches count only together with its own starts. They are taken as they stand:
    // fromMap makes both levelling and the grid check return at once.
    if (map && mapGivesStarts && !map->caches.empty()) {
        plan.fromMap = true;
        for (const MapCache& c : map->caches) plan.spots.push_back({c.x, c.z, c.amount});
        return plan;
    }
    const float     X = static_cast<float>(world.terrain.width) * world.terrain.cellSize;
    const float     Z = static_cast<float>(world.terrain.depth) * world.terrain.cellSize;
    const glm::vec2 c(X / 2.0f, Z / 2.0f);
    const bool      large = std::min(X, Z) >= kLargeMapSide;
    const float     scale = large ? 1.0f : kSmallMapScale;
    const GameRulesSettings& game = world.rules.game;
    const int32_t home    = truncateToInt(static_cast<float>(game.HomeCache) * scale);
    const int32_t middle  = truncateToInt(static_cast<float>(game.MiddleCache) * scale);
    // Not scaled, since forward caches are laid on large maps only.
    const int32_t forward = game.ForwardCache;

    const std::vector<glm::vec2> starts = world.startSpots();
    for (const glm::vec2& s : starts) {
        const float length = distance(c, s);
        // A start at the very centre has no way towards it: +x stands in for one.
        const glm::vec2 u = length > 0.0f ? (c - s) / length : glm::vec2(1.0f, 0.0f);
        // u points to the centre and (u.y, -u.x) lies square to it. With a start at (100, 200) and
        // the centre at (200, 200), u is (1, 0) and the pair lands at (104, 166) and (104, 234).
        plan.spots.push_back({s.x + kHomeAcross * u.y + kHomeToward * u.x, s.y - kHomeAcross * u.x + kHomeToward * u.y, home});
        plan.spots.push_back({s.x - kHomeAcross * u.y + kHomeToward * u.x, s.y + kHomeAcross * u.x + kHomeToward * u.y, home});
    }
    plan.spots.push_back({c.x - kMiddleOffset, c.y + kMiddleOffset, middle});
    plan.spots.push_back({c.x + kMiddleOffset, c.y - kMiddleOffset, middle});
    // Two middle caches stand on one diagonal; more than four seats fill the other two corners of
    // the square.
    if (world.seatsInPlay() > 4) {
        plan.spots.push_back({c.x + kMiddleOffset, c.y + kMiddleOffset, middle});
        plan.spots.push_back({c.x - kMiddleOffset, c.y - kMiddleOffset, middle});
    }
    if (large) {
        for (const glm::vec2& s : starts) {
            const glm::vec2 p = (1.0f - kForwardShare) * s + kForwardShare * c;
            // Square to the way from p to the centre, then stretched to the spread. A start at
            // (100, 200) with the centre at (300, 200) gives p = (180, 200) and caches near (180,
            // 130) and (180, 270).
            glm::vec2       v(c.y - p.y + kForwardNudge, p.x - c.x + kForwardNudge);
            v *= kForwardSpread / std::sqrt(v.x * v.x + v.y * v.y);
            plan.spots.push_back({p.x + v.x, p.y + v.y, forward});
            plan.spots.push_back({p.x - v.x, p.y - v.y, forward});
        }
    }
    return plan;
}

// ---------------------------------------------------------------------------
// [SECTION] Levelling
// ---------------------------------------------------------------------------

void levelSupplyCaches(MatchWorld& world, SupplyCachePlan& plan, const std::vector<AvoidDisc>& townDiscs,
                       int32_t startCount) {
    if (plan.fromMap) return;
    // One list per spot, in the same order; checkSupplyCaches does nothing unless the two sizes
    // match.
    plan.candidates.assign(plan.spots.size(), {});
    // Order matters: earlier spots choose first, so home caches come before middle ones and
    // forward ones last.
    for (size_t j = 0; j < plan.spots.size(); ++j) {
        CacheSpot&             cache = plan.spots[j];
        std::vector<AvoidDisc> avoid = townDiscs;
        for (int32_t s = 0; s < startCount; ++s) {
            // startCount must not exceed the size of world.starts. The distance is taken from the
            // planned spot, before the search shifts it.
            const glm::vec2 start = world.starts[static_cast<size_t>(s)];
            if (distance(start, {cache.x, cache.z}) > kStartNear) avoid.push_back({start.x, start.y, kStartAvoid});
        }
        // The first candidate of each earlier cache is the place it took.
        for (size_t k = 0; k < j; ++k) avoid.push_back({plan.candidates[k][0].x, plan.candidates[k][0].y, kCacheAvoid});
        plan.candidates[j] = findLevelSpots(world.terrain, {cache.x, cache.z}, avoid);
        cache.x            = plan.candidates[j][0].x;
        cache.z            = plan.candidates[j][0].y;
        // Flattened inside the loop, so the searches for later caches read the changed ground.
        world.terrain.flattenDisc(cache.x, cache.z, kFlattenRadius, kFlattenBlend);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Check on the navigation grid
// ---------------------------------------------------------------------------

bool checkSupplyCaches(MatchWorld& world, SupplyCachePlan& plan, const std::vector<uint8_t>& reachable) {
    // The result tells whether a cache moved, and so whether ground was flattened again. The grid
    // is only read here and doesn't take up those changes.
    if (plan.fromMap || plan.candidates.size() != plan.spots.size()) return false;
    const NavGrid& grid        = world.navGrid;
    auto           reachableAt = [&](glm::vec2 p) {
        if (grid.width <= 0 || grid.depth <= 0) return false;
        const NavCell cell = grid.cellOf(p);
        // Row by row, one byte per cell; an index past the end of reachable counts as unreachable.
        const size_t  i    = static_cast<size_t>(cell.row) * static_cast<size_t>(grid.width) + static_cast<size_t>(cell.col);
        return i < reachable.size() && reachable[i] != 0;
    };
    auto farFromOthers = [&](size_t j, glm::vec2 p) {
        // Looks at all other spots where they stand now, including later ones not yet checked.
        for (size_t k = 0; k < plan.spots.size(); ++k)
            if (k != j && distance(p, {plan.spots[k].x, plan.spots[k].z}) < kCacheSpacing) return false;
        return true;
    };
    auto moveTo = [&](CacheSpot& cache, glm::vec2 p) {
        cache.x = p.x;
        cache.z = p.y;
        world.terrain.flattenDisc(p.x, p.y, kFlattenRadius, kFlattenBlend);
    };

    bool moved = false;
    for (size_t j = 0; j < plan.spots.size(); ++j) {
        CacheSpot&                    cache      = plan.spots[j];
        const std::vector<glm::vec2>& candidates = plan.candidates[j];
        bool                          settled    = false;
        for (size_t k = 0; k < candidates.size() && k < kMaxCandidates && !settled; ++k) {
            const glm::vec2 p = grid.nearestPassable(candidates[k], MoveGround);
            if (distance(p, candidates[k]) > kSnapDistance) continue;
            // Candidate 0 is where the cache already stands on flattened ground, so it skips the
            // spacing test and, if it passes, nothing moves.
            if (k > 0 && !farFromOthers(j, p)) continue;
            if (!reachableAt(p)) continue;
            settled = true;
            if (k > 0) {
                moveTo(cache, p);
                moved = true;
            }
        }
        // Last resort when no candidate passes: widening rings round the cache's present place,
        // first fit wins. Town discs and starts play no part here. If this finds nothing either,
        // the cache stays where levelling put it.
        for (int32_t ring = 1; ring <= kSearchRings && !settled; ++ring) {
            const float r = static_cast<float>(ring) * kSearchStep;
            for (int32_t i = 0; i < kSearchAngles && !settled; ++i) {
                const float     a = static_cast<float>(i) * 22.5f * kDegreesToRadians;
                // Clamped, not skipped as in findLevelSpots, so directions beyond the margin still
                // give a point to try.
                const glm::vec2 q = world.terrain.clampToMap(cache.x + r * detCos(a), cache.z + r * detSin(a), kCacheEdgeMargin);
                const glm::vec2 p = grid.nearestPassable(q, MoveGround);
                Spread          around;
                for (int32_t k = 0; k < 8; ++k) {
                    const float b = static_cast<float>(k) * kAroundAngle;
                    around.add(world.terrain.heightAt(p.x + kAroundRadius * detCos(b), p.y + kAroundRadius * detSin(b)));
                }
                if (world.terrain.waterLevelAt(p.x, p.y) + kInnerDry > around.low) continue;
                if (around.high - around.low > kAroundSpread) continue;
                if (!farFromOthers(j, p) || !reachableAt(p)) continue;
                settled = true;
                moveTo(cache, p);
                moved = true;
            }
        }
    }
    return moved;
}

// ---------------------------------------------------------------------------
// [SECTION] Entities
// ---------------------------------------------------------------------------

void createSupplyCaches(MatchWorld& world, const SupplyCachePlan& plan) {
    for (const CacheSpot& cache : plan.spots) {
        // Snapped again because map-given spots skipped the grid check, and a kept first candidate
        // may lie up to 1.5 m from passable ground. The height is read at the snapped point.
        const glm::vec2 p = world.navGrid.nearestPassable({cache.x, cache.z}, MoveGround);
        const Entity    e = world.registry.create();
        world.registry.emplace<Transform>(e, p.x, world.terrain.heightAt(p.x, p.y), p.y, 0.0f);
        world.registry.emplace<SupplyPile>(e, cache.amount, cache.amount);
    }
}

}  // namespace bkn
