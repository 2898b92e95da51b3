// Laying a road into the ground: a grade-limited height profile, the spans it
// must be carried on, cut and fill with banks, cross-fall and road paint.
//
// Index of this file:
// [SECTION] Samples and profile
// [SECTION] Spans
// [SECTION] Cross-fall
// [SECTION] Ground
// [SECTION] Paint
// [SECTION] carveRoad
// [SECTION] Under the ground

#include "terrain/terrain.h"

#include "base/numbers.h"
#include "base/polyline.h"
#include "defs/road_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bkn {

namespace {

// Kind constants: rails climb gently and are smoothed over a long window.
struct CarveKind {
    int32_t window;  // samples each side of the moving average
    float   grade;   // rise per metre
    float   bank;    // metres over which the cut blends back to the ground
};
constexpr CarveKind kRailCarve = {20, 0.04f, 9.0f};
constexpr CarveKind kRoadCarve = {6, 0.1f, 7.0f};

// A road deck clears dry ground by this, and water by the larger lifts.
constexpr float kWetMargin      = 0.4f;  // water this close under the ground counts as wet
constexpr float kWetLift        = 2.5f;
constexpr float kDryWaterLift   = 0.7f;
constexpr float kWetFinalLift   = 1.5f;
constexpr float kValleyDepth    = 5.0f;  // a profile this far above the ground needs a viaduct
constexpr float kSpanJoinGap    = 12.0f; // raised runs closer than this share a span
constexpr int32_t kGradePasses  = 4;
constexpr float kMaxCrossFall   = 0.08f;
constexpr int32_t kCrossFallWindow = 6;
// A profile sample more than this under the ground is buried; a carved road
// measured again lies on its own profile.
constexpr float kBuriedDepth = 1.0f;

float smoothstep(float u) { return (3.0f - 2.0f * u) * u * u; }

struct Samples {
    std::vector<MapPoint> p;
    std::vector<float>    arc;
    size_t                size() const { return p.size(); }
};

struct Profile {
    std::vector<float>   ground, water, target, height, slope;
    std::vector<uint8_t> wet, onSpan;
};

// ---------------------------------------------------------------------------
// [SECTION] Samples and profile
// ---------------------------------------------------------------------------

Profile buildProfile(const Terrain& terrain, const Samples& s, const std::vector<SpanProfile>& oldSpans,
                     float halfWidth, const CarveKind& kind) {
    const size_t n = s.size();
    Profile      pr;
    pr.ground.resize(n);
    pr.water.resize(n);
    pr.target.resize(n);
    pr.height.resize(n);
    pr.slope.assign(n, 0.0f);
    pr.wet.resize(n);
    pr.onSpan.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        pr.ground[i] = terrain.groundHeightAt(s.p[i].x, s.p[i].z);
        pr.water[i]  = terrain.waterLevelAt(s.p[i].x, s.p[i].z);
        pr.wet[i]    = pr.water[i] + kWetMargin > pr.ground[i];
        pr.target[i] = pr.wet[i] ? pr.water[i] + kWetLift : pr.ground[i];
    }
    // Samples under and just beyond an existing span hold its deck height; the last span wins.
    const float reach = halfWidth + 4.0f;
    for (size_t i = 0; i < n; ++i)
        for (const SpanProfile& span : oldSpans)
            if (s.arc[i] >= span.from - reach && s.arc[i] <= span.to + reach) {
                pr.onSpan[i] = 1;
                pr.target[i] = span.heightAt(std::clamp(s.arc[i], span.from, span.to));
            }

    const int32_t k    = kind.window;
    const int32_t last = static_cast<int32_t>(n) - 1;
    for (int32_t i = 0; i <= last; ++i) {
        float sum = 0.0f;
        for (int32_t j = -k; j <= k; ++j) sum += pr.target[std::clamp(i + j, 0, last)];
        const float mean = sum / static_cast<float>(2 * k + 1);
        float       h    = std::max(pr.water[i] + kDryWaterLift, mean);
        if (pr.wet[i]) h = std::max(pr.water[i] + kWetLift, h);
        if (pr.onSpan[i]) h = pr.target[i];
        pr.height[i] = h;
    }
    // Ramps at the grade grow out of the fixed span samples.
    for (int32_t pass = 0; pass < kGradePasses; ++pass) {
        for (int32_t i = 1; i <= last; ++i) {
            if (pr.onSpan[i]) continue;
            const float rise = kind.grade * (s.arc[i] - s.arc[i - 1]);
            pr.height[i] = std::clamp(pr.height[i], pr.height[i - 1] - rise, pr.height[i - 1] + rise);
        }
        for (int32_t i = last - 1; i >= 0; --i) {
            if (pr.onSpan[i]) continue;
            const float rise = kind.grade * (s.arc[i + 1] - s.arc[i]);
            pr.height[i] = std::clamp(pr.height[i], pr.height[i + 1] - rise, pr.height[i + 1] + rise);
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (pr.wet[i]) pr.height[i] = std::max(pr.height[i], pr.water[i] + kWetFinalLift);
    return pr;
}

// ---------------------------------------------------------------------------
// [SECTION] Spans
// ---------------------------------------------------------------------------

std::vector<SpanProfile> raisedSpans(const Samples& s, const Profile& pr, const std::vector<SpanProfile>& oldSpans,
                                     const CarveKind& kind) {
    const size_t n = s.size();
    // The climb towards an existing deck is not itself a reason to bridge.
    std::vector<uint8_t> approach(n, 0);
    for (const SpanProfile& span : oldSpans) {
        const float reach = (std::max(span.deckFrom, span.deckTo) + 1.2f) / kind.grade + 10.0f;
        for (size_t i = 0; i < n; ++i)
            if (!pr.onSpan[i] && s.arc[i] > span.from - reach && s.arc[i] < span.to + reach) approach[i] = 1;
    }
    std::vector<uint8_t> raised(n, 0);
    for (size_t i = 0; i < n; ++i)
        raised[i] = pr.wet[i] || pr.onSpan[i] || (pr.height[i] - pr.ground[i] > kValleyDepth && !approach[i]);

    std::vector<SpanProfile> spans;
    for (size_t i0 = 0; i0 < n;) {
        if (!raised[i0]) {
            ++i0;
            continue;
        }
        size_t i1 = i0;
        while (i1 + 1 < n && raised[i1 + 1]) ++i1;
        const size_t a = i0 >= 2 ? i0 - 2 : 0;
        const size_t b = std::min(i1 + 2, n - 1);
        bool level = false;
        for (const SpanProfile& old : oldSpans)
            if (old.from < s.arc[b] && old.to > s.arc[a] && old.level) level = true;
        if (!spans.empty() && s.arc[a] - spans.back().to < kSpanJoinGap) {
            spans.back().to     = s.arc[b];
            spans.back().deckTo = pr.height[b];
            spans.back().level  = spans.back().level || level;
        } else {
            SpanProfile span;
            span.from     = s.arc[a];
            span.to       = s.arc[b];
            span.deckFrom = pr.height[a];
            span.deckTo   = pr.height[b];
            span.level    = level;
            spans.push_back(span);
        }
        i0 = i1 + 1;
    }
    // A span that stood on dry ground is kept as it was drawn.
    for (const SpanProfile& old : oldSpans) {
        const int32_t mid = std::clamp(truncateToInt((old.from + old.to) / 4.0f), 0, static_cast<int32_t>(n) - 1);
        if (pr.wet[mid]) continue;
        for (SpanProfile& span : spans)
            if (span.from < old.to && span.to > old.from) {
                span       = old;
                span.level = true;
            }
    }
    return spans;
}

// ---------------------------------------------------------------------------
// [SECTION] Cross-fall
// ---------------------------------------------------------------------------

void crossFall(const Terrain& terrain, const Samples& s, const std::vector<SpanProfile>& spans, float halfWidth,
               Profile& pr) {
    const int32_t n     = static_cast<int32_t>(s.size());
    const float   probe = halfWidth + 10.0f;
    std::vector<float> raw(n);
    for (int32_t i = 0; i < n; ++i) {
        const MapPoint ahead  = s.p[std::min(i + 1, n - 1)];
        const MapPoint behind = s.p[std::max(i - 1, 0)];
        const float    dx     = ahead.x - behind.x + 0.00001f;
        const float    dz     = ahead.z - behind.z + 0.00001f;
        const float    len    = std::sqrt(dx * dx + dz * dz);
        const float    sx = dz / len, sz = -dx / len;
        const MapPoint p = s.p[i];
        raw[i] = (terrain.groundHeightAt(p.x + probe * sx, p.z + probe * sz) -
                  terrain.groundHeightAt(p.x - probe * sx, p.z - probe * sz)) /
                 (2.0f * probe);
    }
    for (int32_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int32_t j = -kCrossFallWindow; j <= kCrossFallWindow; ++j) sum += raw[std::clamp(i + j, 0, n - 1)];
        pr.slope[i] = std::clamp(sum / static_cast<float>(2 * kCrossFallWindow + 1), -kMaxCrossFall, kMaxCrossFall);
    }
    // Level within 4 m of a span and on it, full from 16 m away.
    for (const SpanProfile& span : spans)
        for (int32_t i = 0; i < n; ++i)
            pr.slope[i] *= smoothstep(std::clamp((std::max(s.arc[i] - span.to, span.from - s.arc[i]) - 4.0f) / 12.0f,
                                                 0.0f, 1.0f));
}

// ---------------------------------------------------------------------------
// [SECTION] Ground
// ---------------------------------------------------------------------------

// The nearest segment of one vertex, found segment by segment.
struct VertexHit {
    int32_t vertex;
    int32_t segment;
    float   distance;
    float   u;
    float   lateral;
};

void cutAndFill(Terrain& terrain, const Samples& s, const Profile& pr, const std::vector<SpanProfile>& spans,
                float halfWidth, const CarveKind& kind) {
    const float   inner = halfWidth + 1.0f;
    const float   outer = inner + kind.bank;
    const float   look  = outer + 3.0f;  // segments whose start lies farther along an axis are not tried
    const float   cell  = terrain.cellSize;
    const int32_t n     = static_cast<int32_t>(s.size());

    float minX = s.p[0].x, maxX = s.p[0].x, minZ = s.p[0].z, maxZ = s.p[0].z;
    for (const MapPoint& p : s.p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const int32_t c0 = std::max(0, truncateHeld((minX - outer) / cell));
    const int32_t c1 = std::min(truncateHeld((maxX + outer) / cell) + 1, terrain.width);
    const int32_t r0 = std::max(0, truncateHeld((minZ - outer) / cell));
    const int32_t r1 = std::min(truncateHeld((maxZ + outer) / cell) + 1, terrain.depth);
    if (c0 > c1 || r0 > r1) return;

    // Each segment offers itself to the vertices of the box that may try it; the
    // first strictly nearest segment of a vertex wins, as a walk over all
    // segments per vertex would find.
    std::vector<VertexHit> hits;
    for (int32_t seg = 0; seg + 1 < n; ++seg) {
        const MapPoint a  = s.p[seg];
        const float    ex = s.p[seg + 1].x - a.x, ez = s.p[seg + 1].z - a.z;
        const float    e2 = std::max(0.0001f, ex * ex + ez * ez);
        const float    el = std::max(0.0001f, std::sqrt(ex * ex + ez * ez));
        const int32_t  vc0 = std::max(c0, truncateHeld(std::ceil((a.x - look) / cell)));
        const int32_t  vc1 = std::min(c1, truncateHeld(std::floor((a.x + look) / cell)));
        const int32_t  vr0 = std::max(r0, truncateHeld(std::ceil((a.z - look) / cell)));
        const int32_t  vr1 = std::min(r1, truncateHeld(std::floor((a.z + look) / cell)));
        for (int32_t row = vr0; row <= vr1; ++row)
            for (int32_t col = vc0; col <= vc1; ++col) {
                const float vx = static_cast<float>(col) * cell, vz = static_cast<float>(row) * cell;
                if (std::fabs(vx - a.x) > look || std::fabs(vz - a.z) > look) continue;
                const float u  = std::clamp(((vx - a.x) * ex + (vz - a.z) * ez) / e2, 0.0f, 1.0f);
                const float qx = a.x + u * ex, qz = a.z + u * ez;
                const float d  = std::sqrt((vx - qx) * (vx - qx) + (vz - qz) * (vz - qz));
                if (d > outer) continue;  // left alone whichever segment is nearest
                hits.push_back({terrain.vertexIndex(col, row), seg, d, u, ((vx - qx) * ez + (vz - qz) * -ex) / el});
            }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const VertexHit& x, const VertexHit& y) { return x.vertex < y.vertex; });

    const bool hasDeckLayer = !terrain.surfaceHeights.empty();
    for (size_t h = 0; h < hits.size();) {
        size_t best = h, end = h;
        while (end < hits.size() && hits[end].vertex == hits[h].vertex) {
            if (hits[end].distance < hits[best].distance) best = end;
            ++end;
        }
        const VertexHit& hit = hits[best];
        h = end;
        const int32_t seg = hit.segment;
        const float   arc = s.arc[seg] + hit.u * (s.arc[seg + 1] - s.arc[seg]);
        bool underDeck = false;
        for (const SpanProfile& span : spans)
            if (span.from + 3.0f < arc && arc < span.to - 3.0f) underDeck = true;
        if (underDeck) continue;  // the ground under a deck keeps its shape
        const float height  = pr.height[seg] + hit.u * (pr.height[seg + 1] - pr.height[seg]);
        const float slope   = pr.slope[seg] + hit.u * (pr.slope[seg + 1] - pr.slope[seg]);
        const float surface = height + slope * std::clamp(hit.lateral, -inner, inner);
        const float w       = smoothstep(std::clamp((hit.distance - inner) / kind.bank, 0.0f, 1.0f));
        float&      ground  = terrain.heights[hit.vertex];
        ground = (1.0f - w) * surface + w * ground;
        if (hasDeckLayer && !(hit.vertex < static_cast<int32_t>(terrain.deckMask.size()) && terrain.deckMask[hit.vertex]))
            terrain.surfaceHeights[hit.vertex] = ground;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Paint
// ---------------------------------------------------------------------------

void paintRoad(Terrain& terrain, const Samples& s, float halfWidth, bool dual) {
    const float reach = halfWidth + 1.5f;
    const float cell  = terrain.cellSize;
    for (const MapPoint& p : s.p) {
        const int32_t c0 = std::max(0, truncateHeld((p.x - reach) / cell));
        const int32_t c1 = std::min(truncateHeld((p.x + reach) / cell) + 1, terrain.width);
        const int32_t r0 = std::max(0, truncateHeld((p.z - reach) / cell));
        const int32_t r1 = std::min(truncateHeld((p.z + reach) / cell) + 1, terrain.depth);
        for (int32_t row = r0; row <= r1; ++row)
            for (int32_t col = c0; col <= c1; ++col) {
                const float dx = static_cast<float>(col) * cell - p.x, dz = static_cast<float>(row) * cell - p.z;
                const float d  = std::sqrt(dx * dx + dz * dz);
                const float edge = 1.0f - smoothstep(std::clamp((d - halfWidth) / 1.5f, 0.0f, 1.0f));
                // A dual carriageway leaves its central reservation unpainted.
                const float centre = dual ? smoothstep(std::clamp((d - 0.5f) / 0.5f, 0.0f, 1.0f)) : 1.0f;
                const int32_t value = truncateToInt(255.0f * edge * centre);
                if (value > terrain.paintAt(col, row, 0)) terrain.setPaint(col, row, 0, static_cast<uint8_t>(value));
            }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] carveRoad
// ---------------------------------------------------------------------------

void Terrain::carveRoad(RoadPath& road, bool carve) {
    Samples s;
    s.p   = resamplePolyline(road.points, kRoadSampleStep);
    s.arc = cumulativeLengths(s.p);
    if (s.size() < 2) return;
    const float halfWidth = road.halfWidth();
    if (carve) {
        const CarveKind&               kind     = road.isRail() ? kRailCarve : kRoadCarve;
        const std::vector<SpanProfile> oldSpans = road.spans;
        Profile                        pr       = buildProfile(*this, s, oldSpans, halfWidth, kind);
        road.spans = raisedSpans(s, pr, oldSpans, kind);
        if (!road.isRail()) crossFall(*this, s, road.spans, halfWidth, pr);
        cutAndFill(*this, s, pr, road.spans, halfWidth, kind);
    }
    paintRoad(*this, s, halfWidth, road.kind == RoadKind::Dual);
}

// ---------------------------------------------------------------------------
// [SECTION] Under the ground
// ---------------------------------------------------------------------------

// A road of a map that lists its starts is laid as it was saved: on a hill
// never carved, the profile it would be carved to lies under the ground.
float Terrain::roadLengthUnderGround(const RoadPath& road) const {
    Samples s;
    s.p   = resamplePolyline(road.points, kRoadSampleStep);
    s.arc = cumulativeLengths(s.p);
    if (s.size() < 2) return 0.0f;
    const CarveKind& kind = road.isRail() ? kRailCarve : kRoadCarve;
    const Profile    pr   = buildProfile(*this, s, road.spans, road.halfWidth(), kind);
    float            length = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        if (pr.onSpan[i] || pr.ground[i] - pr.height[i] <= kBuriedDepth) continue;
        // Each sample stands for half the way to either neighbour.
        const float before = i > 0 ? s.arc[i] - s.arc[i - 1] : 0.0f;
        const float after  = i + 1 < s.size() ? s.arc[i + 1] - s.arc[i] : 0.0f;
        length += 0.5f * (before + after);
    }
    return length;
}

}  // namespace bkn
