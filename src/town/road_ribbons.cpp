// Road ribbons.
//
// Index of this file:
// [SECTION] Chains and runs
// [SECTION] emitSurfaceRibbon
// [SECTION] Railways
// [SECTION] buildRoadRibbons

#include "town/road_ribbons.h"

#include <algorithm>
#include <array>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Chains and runs
// ---------------------------------------------------------------------------

// Textures repeat every 16 m along carriageways and every 4 m along beds and kerbs.
constexpr float kCarriagewayRepeat = 16.0f;
constexpr float kBedRepeat = 4.0f;
// A street outside towns is drawn as a country road a little wider than a Country one.
constexpr float kOutOfTownStreetHalfWidth = 3.7f + 1.3f;

// A chain's lists cut to one length; slopes and side bits may be shorter
// (missing entries read as 0).
struct RibbonChain {
    std::span<const glm::vec2> points;
    std::span<const float>     heights;
    std::span<const float>     slopes;
    std::span<const float>     distances;
    std::span<const uint8_t>   sideBits;

    size_t size() const { return points.size(); }
    // Points first..last, both included, with the same slices of the other lists.
    RibbonChain slice(size_t first, size_t last) const;
};

template <typename T>
std::span<const T> ribbonSlice(std::span<const T> list, size_t first, size_t count) {
    if (first >= list.size()) return {};
    return list.subspan(first, std::min(count, list.size() - first));
}

RibbonChain RibbonChain::slice(size_t first, size_t last) const {
    const size_t count = last + 1 - first;
    return {ribbonSlice(points, first, count), ribbonSlice(heights, first, count), ribbonSlice(slopes, first, count),
            ribbonSlice(distances, first, count), ribbonSlice(sideBits, first, count)};
}

RibbonChain ribbonChain(std::span<const glm::vec2> points, std::span<const float> heights,
                        std::span<const float> slopes, std::span<const float> distances,
                        std::span<const uint8_t> sideBits) {
    const size_t n = std::min({points.size(), heights.size(), distances.size()});
    return {points.first(n), heights.first(n), ribbonSlice(slopes, 0, n), distances.first(n),
            ribbonSlice(sideBits, 0, n)};
}

// Cuts a chain into runs of equal marks. A run of points i..j is drawn over
// i..j + 1, so that neighbouring runs share a point; the walk ends once a run
// reaches the second-last point, which leaves no one-point run at the end.
template <typename Draw>
void forEachRibbonRun(const std::vector<uint8_t>& marks, Draw&& draw) {
    const size_t n = marks.size();
    size_t       i = 0;
    while (i < n) {
        size_t j = i;
        while (j + 1 < n && marks[j + 1] == marks[i]) ++j;
        draw(i, std::min(n - 1, j + 1), marks[i]);
        if (j + 2 >= n) break;
        i = j + 1;
    }
}

// The unit direction from point i's neighbours, never zero, as the ribbons take it.
glm::vec2 ribbonTangent(std::span<const glm::vec2> points, size_t i) {
    const size_t last = points.size() - 1;
    return glm::normalize(points[std::min(i + 1, last)] - points[i > 0 ? i - 1 : 0] + glm::vec2(0.00001f));
}

glm::vec2 ribbonSide(glm::vec2 direction) { return {direction.y, -direction.x}; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] emitSurfaceRibbon
// ---------------------------------------------------------------------------

void emitSurfaceRibbon(RoadMeshSet& set, int32_t kind, std::span<const glm::vec2> points,
                       std::span<const float> heights, std::span<const float> slopes,
                       std::span<const float> distances, std::span<const uint8_t> sideBits, float halfWidth,
                       float inset) {
    const RibbonChain chain = ribbonChain(points, heights, slopes, distances, sideBits);
    const size_t      n = chain.size();
    if (n < 2) return;
    std::vector<uint8_t> bits(n, 0);
    for (size_t i = 0; i < chain.sideBits.size(); ++i)
        bits[i] = chain.sideBits[i] & (kVergeCutLeft | kVergeCutRight);

    std::vector<float> lifted;
    forEachRibbonRun(bits, [&](size_t first, size_t last, uint8_t runBits) {
        const RibbonChain run = chain.slice(first, last);
        if (runBits == 0) {
            emitRibbon(set, kind, run.points, run.heights, run.distances, 0.0f, halfWidth, kCarriagewayRepeat, 0.0f,
                       1.0f, run.slopes);
            return;
        }
        // The cut run lies a centimetre above the full one so that the two never fight.
        const float w = halfWidth;
        const float e1 = (runBits & kVergeCutLeft) ? inset : w;
        const float e2 = (runBits & kVergeCutRight) ? inset : w;
        lifted.assign(run.heights.begin(), run.heights.end());
        for (float& h : lifted) h += 0.01f;
        emitRibbon(set, kind, run.points, lifted, run.distances, (e2 - e1) / 2.0f, (e1 + e2) / 2.0f,
                   kCarriagewayRepeat, 0.5f - e1 / (2.0f * w), 0.5f + e2 / (2.0f * w), run.slopes);
    });
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Railways
// ---------------------------------------------------------------------------

constexpr glm::vec4 kRailColour(0.42f, 0.40f, 0.38f, 1.0f);
constexpr glm::vec4 kMastColour(0.55f, 0.56f, 0.55f, 1.0f);
// Overhead-line masts stand every 45 m.
constexpr float kMastSpacing = 45.0f;

void emitRailway(RoadMeshSet& set, const RoadPath& road, const RibbonChain& chain) {
    const size_t n = chain.size();
    const bool   single = road.kind == RoadKind::Rail;
    const std::array<float, 2> doubleTracks = {-2.0f, 2.0f};
    const std::array<float, 1> singleTrack = {0.0f};
    const std::span<const float> tracks = single ? std::span<const float>(singleTrack)
                                                 : std::span<const float>(doubleTracks);

    std::vector<glm::vec2> sides(n);
    for (size_t i = 0; i < n; ++i) sides[i] = ribbonSide(ribbonTangent(chain.points, i));

    for (const float track : tracks)
        emitRibbon(set, kRoadRailBed, chain.points, chain.heights, chain.distances, track, 2.4f, kBedRepeat, 0.0f,
                   1.0f, {});
    for (const float track : tracks) {
        for (const float o : {track - 0.72f, track + 0.72f}) {
            for (size_t i = 0; i + 1 < n; ++i) {
                const glm::vec2 a = chain.points[i] + sides[i] * o;
                const glm::vec2 b = chain.points[i + 1] + sides[i + 1] * o;
                emitBeam(set, kRoadColourOnly, {a.x, chain.heights[i] + 0.2f, a.y},
                         {b.x, chain.heights[i + 1] + 0.2f, b.y}, 0.12f, kRailColour);
            }
        }
    }
    if (road.kind != RoadKind::RailElectric) return;

    // Masts on the side (dz, -dx), arms over both tracks, two contact wires.
    const float            reach = road.halfWidth() + 0.8f;
    const float            lastDistance = chain.distances[n - 1];
    std::vector<glm::vec3> firstWire, secondWire;
    size_t                 s = 0;
    for (int32_t k = 0;; ++k) {
        const float d = kMastSpacing * static_cast<float>(k);
        if (!(d <= lastDistance)) break;
        while (s + 2 < n && !(d <= chain.distances[s + 1])) ++s;
        const glm::vec2 p = chain.points[s];
        const glm::vec2 direction = glm::normalize(chain.points[s + 1] - p + glm::vec2(0.00001f));
        const glm::vec2 side = ribbonSide(direction);
        const glm::vec2 foot = p + side * reach;
        const glm::vec2 armEnd = p - side * 2.6f;
        const float     y0 = chain.heights[s] - 0.3f;
        emitBeam(set, kRoadColourOnly, {foot.x, y0, foot.y}, {foot.x, y0 + 7.2f, foot.y}, 0.3f, kMastColour);
        emitBeam(set, kRoadColourOnly, {foot.x, y0 + 6.8f, foot.y}, {armEnd.x, y0 + 6.8f, armEnd.y}, 0.16f,
                 kMastColour);
        const glm::vec2 first = p - side * 2.0f, second = p + side * 2.0f;
        firstWire.push_back({first.x, y0 + 6.2f, first.y});
        secondWire.push_back({second.x, y0 + 6.2f, second.y});
    }
    for (const std::vector<glm::vec3>* wire : {&firstWire, &secondWire})
        for (size_t i = 0; i + 1 < wire->size(); ++i)
            emitBeam(set, kRoadColourOnly, (*wire)[i], (*wire)[i + 1], 0.04f, kRailColour);
}

// ---------------------------------------------------------------------------
// [SECTION] buildRoadRibbons
// ---------------------------------------------------------------------------

// A street is drawn as a town street where the majority of 13 neighbouring
// points lies on town ground, so a few points across a cell border make no run.
std::vector<uint8_t> streetTownMarks(const RibbonChain& chain, const RoadGrid& grid) {
    const size_t         n = chain.size();
    std::vector<uint8_t> marks(n);
    for (size_t i = 0; i < n; ++i) marks[i] = grid.occupied(chain.points[i].x, chain.points[i].y) ? 1 : 0;
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const size_t lo = i >= 6 ? i - 6 : 0, hi = std::min(n, i + 7);
            size_t       sum = 0;
            for (size_t w = lo; w < hi; ++w) sum += marks[w];
            marks[i] = (hi - lo) <= 2 * sum ? 1 : 0;  // a tie counts as town
        }
    }
    return marks;
}

void emitStreet(RoadMeshSet& set, const RoadPath& road, const RibbonChain& chain, const RoadGrid& grid) {
    const float hw = road.halfWidth();
    forEachRibbonRun(streetTownMarks(chain, grid), [&](size_t first, size_t last, uint8_t inTown) {
        const RibbonChain run = chain.slice(first, last);
        if (inTown)
            emitSurfaceRibbon(set, kRoadStreet, run.points, run.heights, run.slopes, run.distances, run.sideBits, hw,
                              3.3f);
        else
            emitSurfaceRibbon(set, kRoadCountry, run.points, run.heights, run.slopes, run.distances, run.sideBits,
                              kOutOfTownStreetHalfWidth, 2.95f);
    });
}

// Twice the shoelace area of the road's own points: positive when they run anticlockwise in x z.
float ribbonWinding(const std::vector<MapPoint>& points) {
    float sum = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        sum += points[i].x * points[i + 1].z - points[i].z * points[i + 1].x;
    return sum;
}

void emitLaneCarriageways(RoadMeshSet& set, const RoadPath& road, const RibbonChain& chain) {
    const float   lw = road.lanesWidth();
    const int32_t kind = kRoadStreet + road.laneCount();
    const float   half = lw / 2.0f + 0.3f;
    if (road.kind == RoadKind::Dual) {
        for (const float o : {-(lw + 2.0f) / 2.0f, (lw + 2.0f) / 2.0f})
            emitRibbon(set, kind, chain.points, chain.heights, chain.distances, o, half, kCarriagewayRepeat, 0.0f,
                       1.0f, chain.slopes);
    } else {
        emitRibbon(set, kind, chain.points, chain.heights, chain.distances, 0.0f, half, kCarriagewayRepeat, 0.0f,
                   1.0f, chain.slopes);
    }
    if (road.kind != RoadKind::Roundabout) return;

    // On a ring running anticlockwise the side direction points outwards, so the
    // kerb goes the other way to lie on the island's edge.
    const float        s = ribbonWinding(road.points) > 0.0f ? -1.0f : 1.0f;
    std::vector<float> kerbHeights(chain.heights.begin(), chain.heights.end());
    for (float& h : kerbHeights) h += 0.12f;
    emitRibbon(set, kRoadConcrete, chain.points, kerbHeights, chain.distances, s * (lw / 2.0f + 0.15f), 0.18f,
               kBedRepeat, 0.0f, 1.0f, chain.slopes);
}

}  // namespace

void buildRoadRibbons(RoadMeshSet& set, const RoadPath& road, std::span<const glm::vec2> points,
                      std::span<float> heights, std::span<const float> slopes, std::span<const float> distances,
                      std::span<const uint8_t> sideBits, const RoadGrid& grid, int32_t chainNumber) {
    // Five lifts 12 mm apart keep overlapping ribbons of neighbouring chains apart.
    const int32_t step = ((chainNumber % 5) + 5) % 5;
    const float   lift = 0.1f + 0.012f * static_cast<float>(step);
    for (float& h : heights) h += lift;

    const RibbonChain chain = ribbonChain(points, heights, slopes, distances, sideBits);
    if (chain.size() < 2) return;
    const float hw = road.halfWidth();
    switch (road.kind) {
        case RoadKind::Track:
            emitSurfaceRibbon(set, kRoadTrack, chain.points, chain.heights, chain.slopes, chain.distances,
                              chain.sideBits, hw + 0.6f, 1.5f);
            return;
        case RoadKind::Street:
            emitStreet(set, road, chain, grid);
            return;
        case RoadKind::Rail:
        case RoadKind::RailDouble:
        case RoadKind::RailElectric:
            emitRailway(set, road, chain);
            return;
        case RoadKind::OneWay:
        case RoadKind::Dual:
        case RoadKind::Roundabout:
            emitLaneCarriageways(set, road, chain);
            return;
        case RoadKind::Country:
            break;
    }
    // Country, and any kind this program does not know, as its measures take it.
    emitSurfaceRibbon(set, kRoadCountry, chain.points, chain.heights, chain.slopes, chain.distances, chain.sideBits,
                      hw + 0.9f, 2.95f);
}

}  // namespace bkn
