// The bridges of the world built from the raised spans of its roads, their
// attack proxies, and their falls and reopenings in the match.
//
// Index of this file:
// [SECTION] Building the bridges
// [SECTION] Proxies
// [SECTION] Falls and reopenings
// [SECTION] Deck geometry and damage

#include "sim/match_world.h"

#include "base/polyline.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "sim/bridges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Building the bridges
// ---------------------------------------------------------------------------

namespace {

// Deck points lie at most this far apart along a span.
constexpr float kDeckStep = 4.0f;
// The deck is wider than the carriageway by its parapets and footways.
constexpr float kDeckMargin = 1.4f;
// Engineers work from the road this far beyond each end of the span.
constexpr float kEndReach = 6.0f;
constexpr float kMinSegment = 0.0001f;
// Far more deck steps than a span along the longest road of an 8 km map needs;
// only a span made in code, past the map reader's checks, comes near it.
constexpr int32_t kMaxDeckSteps = 1 << 16;

// Steps of at most kDeckStep along a span: ceil(length / kDeckStep), but one for
// fewer than two and for a negative or NaN length. The float is checked before it
// becomes a whole number, which a NaN or a length past the int range has none of.
int32_t deckSteps(float length) {
    const float steps = length / kDeckStep;
    if (!(steps > 1.0f)) return 1;
    if (!(steps < static_cast<float>(kMaxDeckSteps))) return kMaxDeckSteps;
    return static_cast<int32_t>(std::ceil(steps));
}

// The point at a distance along a resampled road: on the first segment whose end
// reaches the distance, the fraction held to the segment. Distances before the
// start or past the end stay on the first or last segment, so a span end
// outside the road never reads outside the samples.
glm::vec2 pointAlong(const std::vector<MapPoint>& points, const std::vector<float>& lengths, float distance) {
    const size_t last = points.size() - 1;
    size_t       i    = 0;
    while (i + 1 < last && lengths[i + 1] < distance) ++i;
    const float segment = std::max(lengths[i + 1] - lengths[i], kMinSegment);
    const float t       = std::clamp((distance - lengths[i]) / segment, 0.0f, 1.0f);
    return {points[i].x + (points[i + 1].x - points[i].x) * t, points[i].z + (points[i + 1].z - points[i].z) * t};
}

}  // namespace

void MatchWorld::buildBridges() {
    BridgeState state;
    state.armor = rules.findArmor(rules.game.BridgeArmor);
    for (size_t r = 0; r < roads.size(); ++r) {
        const RoadPath& road = roads[r];
        if (road.spans.empty()) continue;
        const std::vector<MapPoint> points = resamplePolyline(road.points, kRoadSampleStep);
        if (points.size() < 2) continue;
        const std::vector<float> lengths = cumulativeLengths(points);
        const float              total   = lengths.back();
        for (size_t s = 0; s < road.spans.size(); ++s) {
            const SpanProfile& span = road.spans[s];
            const float        s0 = span.from, s1 = span.to, length = s1 - s0;
            const int32_t      steps = deckSteps(length);
            Bridge bridge;
            bridge.road = static_cast<int32_t>(r);
            bridge.span = static_cast<int32_t>(s);
            bridge.deck.reserve(static_cast<size_t>(steps) + 1);
            for (int32_t k = 0; k <= steps; ++k) {
                const float     d = s0 + static_cast<float>(k) * length / static_cast<float>(steps);
                const glm::vec2 p = pointAlong(points, lengths, d);
                bridge.deck.emplace_back(p.x, span.heightAt(d), p.y);
            }
            bridge.halfWidth      = road.halfWidth() + kDeckMargin;
            const size_t material = std::min<size_t>(static_cast<size_t>(road.material), 3);
            bridge.hitPoints = bridge.maxHitPoints = rules.game.BridgeHealth[material];
            bridge.indestructible = road.fixed || road.isRail();
            bridge.endA           = pointAlong(points, lengths, std::max(0.0f, s0 - kEndReach));
            bridge.endB           = pointAlong(points, lengths, std::min(total, s1 + kEndReach));
            state.bridges.push_back(std::move(bridge));
        }
    }
    registry.ctx().insertOrAssign(std::move(state));
}

// ---------------------------------------------------------------------------
// [SECTION] Proxies
// ---------------------------------------------------------------------------

namespace {

// A proxy stands this far below the middle of its deck, with a body this tall.
constexpr float kBridgeProxyDrop   = 0.5f;
constexpr float kBridgeProxyHeight = 2.0f;

// Indices come from commands, missions and engineers: checked before use.
bool bridgeIndexValid(const BridgeState& state, const int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < state.bridges.size();
}

// Hit points that are no number give a health of none rather than a NaN.
float bridgeHealthOf(const float hitPoints) { return std::isnan(hitPoints) ? 0.0f : hitPoints; }

// The deck point at count / 2 with its height; the origin for an empty deck.
glm::vec3 bridgeDeckMiddle(const Bridge& bridge) {
    return bridge.deck.empty() ? glm::vec3(0.0f) : bridge.deck[bridge.deck.size() / 2];
}

}  // namespace

Entity MatchWorld::bridgeTargetFor(const int32_t index) {
    BridgeState* state = registry.ctx().find<BridgeState>();
    if (!state || !bridgeIndexValid(*state, index)) return kNullEntity;
    const Bridge& bridge = state->bridgeAt(index);
    if (bridge.down || bridge.indestructible) return kNullEntity;
    Entity existing = kNullEntity;
    registry.view<BridgeTarget>().findIf([&](Entity e, BridgeTarget& target) {
        if (target.bridge != index) return false;
        existing = e;
        return true;
    });
    if (existing != kNullEntity) return existing;
    const glm::vec3 middle = bridgeDeckMiddle(bridge);
    const Entity    proxy  = registry.create();
    registry.emplace<Transform>(proxy, middle.x, middle.y - kBridgeProxyDrop, middle.z, 0.0f);
    registry.emplace<Health>(proxy, bridgeHealthOf(bridge.hitPoints), bridgeHealthOf(bridge.maxHitPoints));
    registry.emplace<Body>(proxy, bridge.halfWidth, kBridgeProxyHeight);
    registry.emplace<BridgeTarget>(proxy, index);
    return proxy;
}

int32_t BridgeState::nearestBridge(const float x, const float z, const float margin) const {
    int32_t best         = -1;
    float   bestDistance = 0.0f;
    for (size_t i = 0; i < bridges.size(); ++i) {
        const float d = bridges[i].deckDistance(x, z).distance;
        if (!(d <= margin + bridges[i].halfWidth)) continue;
        // The first of equally near bridges keeps its place.
        if (best < 0 || d < bestDistance) {
            best         = static_cast<int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

glm::vec2 midPoint(const std::vector<glm::vec3>& deck) {
    if (deck.empty()) return glm::vec2(0.0f);
    const glm::vec3& p = deck[deck.size() / 2];
    return {p.x, p.z};
}

// ---------------------------------------------------------------------------
// [SECTION] Falls and reopenings
// ---------------------------------------------------------------------------

namespace {

// Only what stands higher than this above the bare ground falls with a deck:
// a unit wading in the river under it does not.
constexpr float kFallHeight = 1.0f;
// What lies within this of the deck slab stands on it.
constexpr float kOnDeckReach = 0.5f;
// Cells re-classified beyond the changed decks: a deck's ramps and banks reach past its edge.
constexpr int32_t kBridgeCellMargin = 6;
// Paths that come this near a changed deck are planned again.
constexpr float kBridgePathMargin = 20.0f;
// Two deck ends closer than this give no direction.
constexpr float kBridgeEventMinLength = 0.001f;

// The ground box round the decks that fell or came back; empty while lo > hi.
struct BridgeChangeBox {
    glm::vec2 lo = glm::vec2(std::numeric_limits<float>::infinity());
    glm::vec2 hi = glm::vec2(-std::numeric_limits<float>::infinity());

    bool empty() const { return !(lo.x <= hi.x && lo.y <= hi.y); }
    // A deck point that is no number leaves the box as it was.
    void addDeck(const Bridge& bridge) {
        for (const glm::vec3& p : bridge.deck) {
            lo.x = std::min(lo.x, p.x - bridge.halfWidth);
            lo.y = std::min(lo.y, p.z - bridge.halfWidth);
            hi.x = std::max(hi.x, p.x + bridge.halfWidth);
            hi.y = std::max(hi.y, p.z + bridge.halfWidth);
        }
    }
    bool strictlyInside(const glm::vec2 p, const float margin) const {
        return p.x > lo.x - margin && p.x < hi.x + margin && p.y > lo.y - margin && p.y < hi.y + margin;
    }
    // Some stretch of the segment lies strictly inside the box grown by the margin
    // (a segment along an edge or through a corner only does not).
    bool crossedBy(const glm::vec2 a, const glm::vec2 b, const float margin) const {
        float enter = 0.0f, leave = 1.0f;
        for (int axis = 0; axis < 2; ++axis) {
            const float low = lo[axis] - margin, high = hi[axis] + margin, d = b[axis] - a[axis];
            if (d == 0.0f) {
                if (!(a[axis] > low && a[axis] < high)) return false;
                continue;
            }
            const float t0 = (low - a[axis]) / d, t1 = (high - a[axis]) / d;
            enter = std::max(enter, std::min(t0, t1));
            leave = std::min(leave, std::max(t0, t1));
        }
        return enter < leave;
    }
    // A waypoint lies in the grown box, or the route still ahead, from the
    // entity's position through its remaining waypoints, passes through it:
    // paths are cut to few waypoints, and one running straight over the deck
    // may have none near it.
    bool nearRoute(const Path& path, const Transform* at, const float margin) const {
        for (const glm::vec2& p : path.points)
            if (strictlyInside(p, margin)) return true;
        const size_t count = path.points.size();
        if (path.next >= count) return false;
        size_t    i    = static_cast<size_t>(path.next);
        glm::vec2 from = at ? glm::vec2(at->x, at->z) : path.points[i++];
        for (; i < count; ++i) {
            if (crossedBy(from, path.points[i], margin)) return true;
            from = path.points[i];
        }
        return false;
    }
};

// The bridge's span on its road, when both indices still name one.
SpanProfile* bridgeSpanOf(std::vector<RoadPath>& roads, const Bridge& bridge) {
    if (bridge.road < 0 || static_cast<size_t>(bridge.road) >= roads.size()) return nullptr;
    std::vector<SpanProfile>& spans = roads[static_cast<size_t>(bridge.road)].spans;
    if (bridge.span < 0 || static_cast<size_t>(bridge.span) >= spans.size()) return nullptr;
    return &spans[static_cast<size_t>(bridge.span)];
}

}  // namespace

void MatchWorld::pushBridgeEvent(const Bridge& bridge, const int32_t index, const int32_t kind) {
    MatchEvent event;
    event.kind      = kind;
    event.position  = bridgeDeckMiddle(bridge);
    event.direction = glm::vec3(1.0f, 0.0f, 0.0f);
    event.owner     = -1;
    event.size      = glm::vec2(0.0f, 2.0f * bridge.halfWidth);
    event.subject   = index;
    if (!bridge.deck.empty()) {
        const glm::vec3 d      = bridge.deck.back() - bridge.deck.front();
        const float     length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > kBridgeEventMinLength) event.direction = d / length;
        event.size.x = std::sqrt(d.x * d.x + d.z * d.z);
    }
    events.push_back(event);
}

void MatchWorld::updateBridges() {
    BridgeState* state = registry.ctx().find<BridgeState>();
    if (!state) return;
    registry.view<BridgeTarget, Health>().each([&](Entity, BridgeTarget& target, Health& health) {
        if (bridgeIndexValid(*state, target.bridge))
            health.hp = bridgeHealthOf(state->bridgeAt(target.bridge).hitPoints);
    });
    if (state->fallen.empty() && state->reopened.empty()) return;

    BridgeChangeBox     box;
    std::vector<Entity> proxies;
    for (const int32_t index : state->fallen) {
        if (!bridgeIndexValid(*state, index)) continue;
        Bridge& bridge = state->bridgeAt(index);
        if (bridge.down) continue;
        bridge.down         = true;
        bridge.hitPoints    = 0.0f;
        bridge.workProgress = 0.0f;
        if (SpanProfile* span = bridgeSpanOf(roads, bridge)) span->down = true;
        box.addDeck(bridge);
        registry.view<Transform, Health>().each([&](Entity e, Transform& t, Health& health) {
            if (registry.anyOf<Building, BridgeTarget, Projectile>(e)) return;
            if (!(bridge.distanceToDeck(t.x, t.y, t.z) <= kOnDeckReach)) return;
            if (!(t.y - terrain.groundHeightAt(t.x, t.z) > kFallHeight)) return;
            health.hp = 0.0f;
        });
        registry.view<BridgeTarget>().each([&](Entity e, BridgeTarget& target) {
            if (target.bridge == index) proxies.push_back(e);
        });
        pushBridgeEvent(bridge, index, EventBridgeDown);
    }
    for (const int32_t index : state->reopened) {
        if (!bridgeIndexValid(*state, index)) continue;
        Bridge& bridge = state->bridgeAt(index);
        if (!bridge.down) continue;
        bridge.down         = false;
        bridge.hitPoints    = bridge.maxHitPoints;
        bridge.workProgress = 0.0f;
        if (SpanProfile* span = bridgeSpanOf(roads, bridge)) span->down = false;
        box.addDeck(bridge);
        pushBridgeEvent(bridge, index, EventBridgeOpen);
    }
    state->fallen.clear();
    state->reopened.clear();
    for (const Entity e : proxies) registry.destroy(e);

    terrain.clearDecks();
    terrain.layRoadDecks(roads);
    if (box.empty()) return;
    NavCell low  = navGrid.cellOf(box.lo);
    NavCell high = navGrid.cellOf(box.hi);
    low.col -= kBridgeCellMargin;
    low.row -= kBridgeCellMargin;
    high.col += kBridgeCellMargin;
    high.row += kBridgeCellMargin;
    navGrid.rebuildRect(terrain, low, high);
    std::vector<Entity> replan;
    registry.view<Path>().each([&](Entity e, Path& path) {
        if (box.nearRoute(path, registry.tryGet<Transform>(e), kBridgePathMargin)) replan.push_back(e);
    });
    for (const Entity e : replan) registry.remove<Path>(e);
}

// ---------------------------------------------------------------------------
// [SECTION] Deck geometry and damage
// ---------------------------------------------------------------------------

namespace {

// Deck segments shorter than this (squared, m^2) are taken as this long when projecting.
constexpr float kMinSegmentSq = 0.000001f;
// The ground distance of a deck of fewer than two points: farther than anything on a map.
constexpr float kFarFromDeck = 1e30f;
// An impact this far above or below the deck line still lands on the deck.
constexpr float kDeckSlabHalfDepth = 1.5f;

}  // namespace

Bridge::DeckDistance Bridge::deckDistance(const float x, const float z) const {
    if (deck.size() < 2) return {kFarFromDeck, deck.empty() ? 0.0f : deck.front().y};
    DeckDistance nearest{kFarFromDeck, deck.front().y};
    for (size_t i = 0; i + 1 < deck.size(); ++i) {
        const glm::vec3& a     = deck[i];
        const glm::vec3& b     = deck[i + 1];
        const float      ex    = b.x - a.x, ez = b.z - a.z;
        const float      along = ((x - a.x) * ex + (z - a.z) * ez) / std::max(ex * ex + ez * ez, kMinSegmentSq);
        const float      t     = std::clamp(along, 0.0f, 1.0f);
        const float      dx    = x - (a.x + ex * t), dz = z - (a.z + ez * t);
        const float      d     = std::sqrt(dx * dx + dz * dz);
        // A later segment must be strictly nearer: the first of equals keeps the height.
        if (d < nearest.distance) nearest = {d, (1.0f - t) * a.y + t * b.y};
    }
    return nearest;
}

float Bridge::distanceToDeck(const float x, const float y, const float z) const {
    const DeckDistance closest = deckDistance(x, z);
    const float        h       = std::max(0.0f, closest.distance - halfWidth);
    const float        v       = std::max(0.0f, std::fabs(y - closest.height) - kDeckSlabHalfDepth);
    return std::sqrt(h * h + v * v);
}

void BridgeState::applyDamage(const float x, const float y, const float z, const float radius, const float damage,
                              const int32_t damageType, const bool superweapon) {
    const bool  known  = armor && damageType >= 0 && static_cast<size_t>(damageType) < armor->multipliers.size();
    const float armour = known ? armor->multipliers[static_cast<size_t>(damageType)] : 1.0f;
    for (size_t i = 0; i < bridges.size(); ++i) {
        Bridge& bridge = bridges[i];
        if (bridge.down || bridge.indestructible || !(bridge.hitPoints > 0.0f)) continue;
        const float d = bridge.distanceToDeck(x, y, z);
        if (!(d <= radius)) continue;
        // A superweapon's share falls to a quarter at its rim; a radius of 0 must not divide by 0.
        const float share = superweapon ? 1.0f - 0.75f * d / std::max(radius, 0.01f) : (d <= 0.3f ? 1.0f : 0.5f);
        bridge.hitPoints -= share * damage * armour;
        if (bridge.hitPoints <= 0.0f) {
            bridge.hitPoints = 0.0f;
            fallen.push_back(static_cast<int32_t>(i));
        }
    }
}

}  // namespace bkn
