// Raised spans: the editor's deck choices, the deck under a point, and laying
// every road's decks into the terrain with ramps over water.
//
// Index of this file:
// [SECTION] Deck choices
// [SECTION] Laying decks

#include "terrain/road_decks.h"

#include "base/numbers.h"
#include "base/polyline.h"
#include "defs/road_geometry.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Climbing grades: rails climb gently.
constexpr float kRailGrade = 0.04f;
constexpr float kRoadGrade = 0.1f;
// A ramp is this much longer than the straight climb at the grade.
constexpr float kRampAllowance = 1.15f;
// Flat road left before a ramp starts and after it ends, metres.
constexpr float kRampEnds = 8.0f;

float climbingGrade(const RoadPath& road) { return road.isRail() ? kRailGrade : kRoadGrade; }

struct Sampled {
    std::vector<MapPoint> p;
    std::vector<float>    arc;
};

Sampled sampleRoad(const RoadPath& road) {
    Sampled s;
    s.p   = resamplePolyline(road.points, kRoadSampleStep);
    s.arc = cumulativeLengths(s.p);
    return s;
}

// The bare ground at the 2 m sample nearest an arc length, never below the dry level.
float groundAtArc(const Terrain& terrain, const Sampled& s, float arc) {
    const int32_t last = static_cast<int32_t>(s.p.size()) - 1;
    const int32_t i    = std::clamp(truncateHeld(arc / kRoadSampleStep + 0.5f), 0, last);
    return std::max(kNoWaterLevel, terrain.groundHeightAt(s.p[i].x, s.p[i].z));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Deck choices
// ---------------------------------------------------------------------------

float deckHeightNear(const std::vector<RoadPath>& roads, MapPoint point) {
    for (const RoadPath& road : roads) {
        if (road.spans.empty()) continue;
        const Sampled s     = sampleRoad(road);
        const float   reach = road.halfWidth() + 3.0f;
        for (size_t i = 0; i < s.p.size(); ++i) {
            const float dx = s.p[i].x - point.x, dz = s.p[i].z - point.z;
            if (!(std::sqrt(dx * dx + dz * dz) <= reach)) continue;
            for (const SpanProfile& span : road.spans)
                if (span.from <= s.arc[i] && s.arc[i] <= span.to) return span.heightAt(s.arc[i]);
        }
    }
    return kNoDeckHeight;
}

bool canClimbToDeck(const Terrain& terrain, RoadPath& road, DeckMode mode, float height,
                    const std::vector<RoadPath>& roads) {
    if (mode == DeckMode::OnGround) return true;
    const Sampled s = sampleRoad(road);
    if (s.p.size() < 2) return false;
    const float total = s.arc.back();
    const float w     = height / climbingGrade(road) * kRampAllowance;
    // An existing deck at a road end sets that end's height.
    const auto endHeight = [&](MapPoint end, float arc) {
        const float deck = deckHeightNear(roads, end);
        return deck > -1e29f ? deck : groundAtArc(terrain, s, arc) + height;
    };

    SpanProfile span;
    switch (mode) {
        case DeckMode::OnGround: return true;
        case DeckMode::Overpass:
            if (total < 2.0f * w + kRampEnds) return false;
            span.from     = w;
            span.to       = total - w;
            span.deckFrom = groundAtArc(terrain, s, w) + height;
            span.deckTo   = groundAtArc(terrain, s, total - w) + height;
            span.level    = false;
            break;
        case DeckMode::RaisedAllAlong:
            span.from  = 0.0f;
            span.to    = total;
            span.level = true;
            if (road.isLoop()) {
                float highest = -1e30f;
                for (const MapPoint& p : s.p) highest = std::max(highest, terrain.groundHeightAt(p.x, p.z));
                span.deckFrom = span.deckTo = highest + height;
            } else {
                span.deckFrom = endHeight(road.points.front(), 0.0f);
                span.deckTo   = endHeight(road.points.back(), total);
            }
            break;
        case DeckMode::RampUp:
            if (total < w + kRampEnds) return false;
            span.from     = w;
            span.to       = total;
            span.deckTo   = endHeight(road.points.back(), total);
            span.deckFrom = span.deckTo;
            span.level    = true;
            break;
        default: return false;
    }
    road.spans.push_back(span);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Laying decks
// ---------------------------------------------------------------------------

namespace {

// Clearance over water: deep water gets room for boats, a wide wet run a little.
constexpr float kDeepClearance    = 14.0f;
constexpr float kDeepRun          = 16.0f;  // metres of water at least 3 m deep
constexpr float kDeepWater        = 3.0f;
constexpr float kWideClearance    = 5.0f;
constexpr float kWideRun          = 12.0f;  // metres of wet run
// A smoothstep ramp of length L and height H is steepest at 1.5 H / L: 12 % here.
constexpr float kRampSteepness    = 0.12f;
// Ramps keep this far from the road's ends and from the neighbouring spans, metres.
constexpr float kRoadEndKeep      = 10.0f;
constexpr float kNeighbourKeep    = 4.0f;

// The sample index i whose next sample first reaches the arc (at most the second-to-last).
size_t sampleBefore(const Sampled& s, float arc) {
    size_t i = 0;
    while (i + 2 < s.p.size() && s.arc[i + 1] < arc) ++i;
    return i;
}

// A span's start before any widening this laying made.
float unwidenedFrom(const SpanProfile& span) { return span.extended ? span.authoredFrom : span.from; }

}  // namespace

void Terrain::layRoadDecks(std::vector<RoadPath>& roads) {
    for (RoadPath& road : roads) {
        if (road.spans.empty()) continue;
        const Sampled s = sampleRoad(road);
        if (s.p.empty()) continue;
        const float total     = s.arc.back();
        const float halfWidth = road.halfWidth();
        for (size_t j = 0; j < road.spans.size(); ++j) {
            SpanProfile& span = road.spans[j];
            // Repeated layings start from the spans as drawn.
            if (span.extended) {
                span.from     = span.authoredFrom;
                span.to       = span.authoredTo;
                span.deckFrom = span.authoredDeckFrom;
                span.deckTo   = span.authoredDeckTo;
                span.extended = false;
            }
            float wetRun = 0.0f, deepRun = 0.0f, longestWet = 0.0f, longestDeep = 0.0f, top = kNoWaterLevel;
            bool  anyWet = false;
            for (size_t i = 0; i < s.p.size(); ++i) {
                if (s.arc[i] < span.from || s.arc[i] > span.to) continue;
                const float ground = groundHeightAt(s.p[i].x, s.p[i].z);
                const float water  = waterLevelAt(s.p[i].x, s.p[i].z);
                wetRun  = ground < water ? wetRun + kRoadSampleStep : 0.0f;
                deepRun = ground < water - kDeepWater ? deepRun + kRoadSampleStep : 0.0f;
                longestWet  = std::max(longestWet, wetRun);
                longestDeep = std::max(longestDeep, deepRun);
                if (ground < water) {
                    top    = anyWet ? std::max(top, water) : water;
                    anyWet = true;
                }
            }
            const float clearance = longestDeep >= kDeepRun ? kDeepClearance : (longestWet >= kWideRun ? kWideClearance : 0.0f);
            span.boatRaise       = 0.0f;
            span.boatRaiseLength = 0.0f;
            if (clearance > 0.0f) {
                const float lift      = clearance + top + 1.0f - std::min(span.deckFrom, span.deckTo);
                const float wanted    = lift * 1.5f / kRampSteepness;
                const float shortfall = wanted - ((span.to - span.from) * 0.5f - kRampEnds);
                if (shortfall > 0.0f) {
                    const float lower = std::max(std::min(span.from, kRoadEndKeep),
                                                 j > 0 ? road.spans[j - 1].to + kNeighbourKeep : kRoadEndKeep);
                    const float upper = std::min(std::max(span.to, total - kRoadEndKeep),
                                                 j + 1 < road.spans.size()
                                                     ? unwidenedFrom(road.spans[j + 1]) - kNeighbourKeep
                                                     : total - kRoadEndKeep);
                    const float newFrom = std::max(lower, span.from - shortfall);
                    const float newTo   = std::min(upper, span.to + shortfall);
                    if (newFrom < span.from || newTo > span.to) {
                        span.authoredFrom     = span.from;
                        span.authoredTo       = span.to;
                        span.authoredDeckFrom = span.deckFrom;
                        span.authoredDeckTo   = span.deckTo;
                        span.extended         = true;
                        // A moved end stands on the bank or just above the water there.
                        const auto endDeck = [&](float arc) {
                            const MapPoint p = s.p[sampleBefore(s, arc)];
                            return std::max(waterLevelAt(p.x, p.z) + 0.7f, groundHeightAt(p.x, p.z));
                        };
                        if (newFrom < span.from) {
                            span.from     = newFrom;
                            span.deckFrom = endDeck(newFrom);
                        }
                        if (newTo > span.to) {
                            span.to     = newTo;
                            span.deckTo = endDeck(newTo);
                        }
                    }
                }
                span.boatRaiseLength = std::max(1.0f, std::min(wanted, (span.to - span.from) * 0.5f - kRampEnds));
                // Short spans' ramps are never steeper than 30 %.
                span.boatRaise = std::max(0.0f, std::min(lift, span.boatRaiseLength * 0.3f / 1.5f));
            }
            if (span.down) continue;
            std::vector<glm::vec3> points;
            for (size_t i = 0; i < s.p.size(); ++i)
                if (s.arc[i] >= span.from - 0.01f && s.arc[i] <= span.to + 0.01f)
                    points.push_back({s.p[i].x, span.heightAt(s.arc[i]), s.p[i].z});
            raiseDeck(points, halfWidth + (span.boatRaise > 0.0f ? 5.0f : 3.0f), halfWidth + 1.4f);
        }
    }
}

}  // namespace bkn
