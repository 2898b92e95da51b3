// Drawn roads and town streets: the street grid of a land-use area, end
// trimming against other roads and the merging of strokes into one road.
//
// Index of this file:
// [SECTION] Small vector helpers
// [SECTION] Town streets
// [SECTION] End trimming
// [SECTION] Chain merging

#include "town/town_streets.h"

#include "base/numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Small vector helpers
// ---------------------------------------------------------------------------

namespace {

// Shortest stretch of a line inside the area that still becomes a street, metres.
constexpr float kShortestStreet = 30.0f;
// Smallest block: narrower grids leave no room for buildings between the streets.
constexpr float kSmallestBlock = 30.0f;
// Streets stop this far short of the area's edge when no ring street meets them.
constexpr float kStreetEndTrim = 6.0f;
// The second family is this much sparser: blocks are longer than deep.
constexpr float kCrossSpacingFactor = 1.5f;
// A ring street cuts each corner by at most this much, and at most this share of the edge.
constexpr float kRingCornerCut = 10.0f;
constexpr float kRingCornerShare = 0.3f;
// Keeps a direction defined when its vector is zero.
constexpr float kStreetNudge = 0.00001f;
// Ends this close count as meeting (end trimming, chain merging), metres.
constexpr float kSnapEndsMeet = 1.0f;
constexpr float kSnapOnCentreline = 1.0f;
constexpr float kChainEndsMeet = 2.0f;
// A trimmed end stops this far outside the other road's edge.
constexpr float kSnapEdgeClearance = 0.3f;

float streetDot(MapPoint a, MapPoint b) { return a.x * b.x + a.z * b.z; }

float streetGap(MapPoint a, MapPoint b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The direction of v, nudged so that a zero vector still has one.
MapPoint streetDirection(MapPoint v) {
    const MapPoint n{v.x + kStreetNudge, v.z + kStreetNudge};
    const float    length = std::sqrt(n.x * n.x + n.z * n.z);
    return {n.x / length, n.z / length};
}

// The point `step` metres from `from` towards `to`.
MapPoint streetStepTowards(MapPoint from, MapPoint to, float step) {
    const MapPoint d = streetDirection({to.x - from.x, to.z - from.z});
    return {from.x + d.x * step, from.z + d.z * step};
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Town streets
// ---------------------------------------------------------------------------

RoadPath makeStreetRoad(std::vector<MapPoint> points) {
    RoadPath street;
    street.kind = RoadKind::Street;
    street.material = BridgeMaterial::Stone;
    street.points = std::move(points);
    return street;
}

void layStreetLines(const std::vector<MapPoint>& area, const StreetLines& lines, std::vector<RoadPath>& streets) {
    const int32_t count = truncateToInt((lines.hi - lines.lo) / lines.spacing);
    if (count < 1) return;
    const size_t n = area.size();
    // The lines are centred in the range.
    const float first = lines.lo + (lines.hi - lines.lo - float(count - 1) * lines.spacing) * 0.5f;
    std::vector<float> crossings;
    for (int32_t k = 0; k < count; ++k) {
        const float e = first + float(k) * lines.spacing;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const MapPoint a = area[i];
            const MapPoint b = area[(i + 1) % n];
            const float    da = streetDot(a, lines.normal) - e;
            const float    db = streetDot(b, lines.normal) - e;
            if ((da > 0.0f) == (db > 0.0f)) continue;
            const float    t = da / (da - db);
            const MapPoint p{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
            crossings.push_back(streetDot(p, lines.direction));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
            const float start = crossings[c] + lines.endTrim;
            const float end = crossings[c + 1] - lines.endTrim;
            if (end - start < kShortestStreet) continue;
            const MapPoint base{e * lines.normal.x, e * lines.normal.z};
            streets.push_back(makeStreetRoad({{base.x + start * lines.direction.x, base.z + start * lines.direction.z},
                                              {base.x + end * lines.direction.x, base.z + end * lines.direction.z}}));
        }
    }
}

std::vector<RoadPath> layOutTownStreets(const std::vector<MapPoint>& area, float blockSize, bool ringStreet) {
    std::vector<RoadPath> streets;
    const size_t n = area.size();
    if (n < 3) return streets;

    // The main direction follows the longest edge, the closing one included.
    size_t longest = 0;
    float  longestLength = -1.0f;
    for (size_t i = 0; i < n; ++i) {
        const float length = streetGap(area[i], area[(i + 1) % n]);
        if (length > longestLength) {
            longestLength = length;
            longest = i;
        }
    }
    const MapPoint a = area[longest], b = area[(longest + 1) % n];
    const MapPoint d = streetDirection({b.x - a.x, b.z - a.z});
    const MapPoint across{-d.z, d.x};
    float alongMin = 1e30f, alongMax = -1e30f, acrossMin = 1e30f, acrossMax = -1e30f;
    for (const MapPoint& v : area) {
        alongMin = std::min(alongMin, streetDot(v, d));
        alongMax = std::max(alongMax, streetDot(v, d));
        acrossMin = std::min(acrossMin, streetDot(v, across));
        acrossMax = std::max(acrossMax, streetDot(v, across));
    }

    const float block = std::max(kSmallestBlock, blockSize);
    const float trim = ringStreet ? 0.0f : kStreetEndTrim;  // with a ring the streets run on to it
    layStreetLines(area, {.normal = across, .direction = d, .lo = acrossMin, .hi = acrossMax, .spacing = block,
                          .endTrim = trim},
                   streets);
    layStreetLines(area, {.normal = d, .direction = across, .lo = alongMin, .hi = alongMax,
                          .spacing = kCrossSpacingFactor * block, .endTrim = trim},
                   streets);

    if (ringStreet) {
        std::vector<MapPoint> ring;
        ring.reserve(2 * n + 1);
        for (size_t i = 0; i < n; ++i) {
            const MapPoint v = area[i];
            const MapPoint prev = area[(i + n - 1) % n];
            const MapPoint next = area[(i + 1) % n];
            ring.push_back(streetStepTowards(v, prev, std::min(kRingCornerShare * streetGap(prev, v), kRingCornerCut)));
            ring.push_back(streetStepTowards(v, next, std::min(kRingCornerShare * streetGap(next, v), kRingCornerCut)));
        }
        ring.push_back(ring.front());
        streets.push_back(makeStreetRoad(std::move(ring)));
    }
    return streets;
}

// ---------------------------------------------------------------------------
// [SECTION] End trimming
// ---------------------------------------------------------------------------

namespace {

// Moves one end of the road back from the first other road whose centreline it lies on.
void trimRoadEnd(const RoadPath& road, MapPoint& end, MapPoint neighbour, const std::vector<RoadPath>& roads) {
    for (const RoadPath& other : roads) {
        if (&other == &road || other.points.size() < 2) continue;
        if (streetGap(other.points.front(), end) < kSnapEndsMeet || streetGap(other.points.back(), end) < kSnapEndsMeet)
            continue;
        if (other.distanceTo(end) > kSnapOnCentreline) continue;
        const float step = std::min(0.5f * streetGap(end, neighbour), other.halfWidth() + kSnapEdgeClearance);
        end = streetStepTowards(end, neighbour, step);
        return;
    }
}

}  // namespace

void snapRoadEnds(RoadPath& road, const std::vector<RoadPath>& roads) {
    std::vector<MapPoint>& p = road.points;
    if (p.size() < 2) return;
    const size_t last = p.size() - 1;
    trimRoadEnd(road, p[0], p[1], roads);
    trimRoadEnd(road, p[last], p[last - 1], roads);
}

// ---------------------------------------------------------------------------
// [SECTION] Chain merging
// ---------------------------------------------------------------------------

namespace {

bool chainMergesWith(const RoadPath& a, const RoadPath& b) {
    return a.kind == b.kind && a.laneCount() == b.laneCount() && a.material == b.material && !a.isRail() &&
           !b.isRail() && !a.isLoop() && !b.isLoop() && b.points.size() >= 2;
}

// `tail` appended to `head` without its first point, which `head` ends on.
std::vector<MapPoint> joinedChain(std::vector<MapPoint> head, const std::vector<MapPoint>& tail) {
    head.insert(head.end(), tail.begin() + 1, tail.end());
    return head;
}

std::vector<MapPoint> reversedChain(std::vector<MapPoint> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

// The joined points of A and B when they meet end to end; empty when they do not.
std::vector<MapPoint> chainJoin(const std::vector<MapPoint>& a, const std::vector<MapPoint>& b) {
    if (a.empty()) return {};
    if (streetGap(a.back(), b.front()) < kChainEndsMeet) return joinedChain(a, b);
    if (streetGap(a.back(), b.back()) < kChainEndsMeet) return joinedChain(a, reversedChain(b));
    if (streetGap(a.front(), b.back()) < kChainEndsMeet) return joinedChain(b, a);
    if (streetGap(a.front(), b.front()) < kChainEndsMeet) return joinedChain(reversedChain(a), b);
    return {};
}

}  // namespace

int32_t mergeRoadChains(std::vector<RoadPath>& roads, int32_t index) {
    if (index < 0 || size_t(index) >= roads.size()) return index;
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < roads.size(); ++i) {
            if (i == size_t(index)) continue;
            RoadPath& road = roads[size_t(index)];
            if (!chainMergesWith(road, roads[i])) continue;
            std::vector<MapPoint> joined = chainJoin(road.points, roads[i].points);
            if (joined.empty()) continue;
            road.points = std::move(joined);
            // Spans are measured along the road and no longer fit; carving lays them again.
            road.spans.clear();
            roads.erase(roads.begin() + std::ptrdiff_t(i));
            if (i < size_t(index)) --index;
            merged = true;
            break;
        }
    }
    return index;
}

}  // namespace bkn
