// The bridges of the world built from the raised spans of its roads.

#include "sim/match_world.h"

#include "base/polyline.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "sim/bridges.h"

#include <algorithm>
#include <cmath>

namespace bkn {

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

void MatchWorld::updateBridges() {}

Entity MatchWorld::bridgeTargetFor(int32_t) { return kNullEntity; }

void MatchWorld::pushBridgeEvent(const Bridge&, int32_t, int32_t) {}

int32_t BridgeState::nearestBridge(float, float, float) const { return -1; }

glm::vec2 midPoint(const std::vector<glm::vec3>& deck) {
    if (deck.empty()) return glm::vec2(0.0f);
    const glm::vec3& p = deck[deck.size() / 2];
    return {p.x, p.z};
}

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
