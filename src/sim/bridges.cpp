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

Bridge::DeckDistance Bridge::deckDistance(float, float) const { return {1e30f, 0.0f}; }

float Bridge::distanceToDeck(float, float, float) const { return 1e30f; }

void BridgeState::applyDamage(float, float, float, float, float, int32_t, bool) {}

}  // namespace bkn
