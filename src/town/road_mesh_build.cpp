// The road mesh build and the cut of a road stretch.

#include "town/road_mesh_build.h"

#include "base/polyline.h"
#include "defs/road_geometry.h"

#include <algorithm>
#include <cmath>

namespace bkn {

void buildRoadMeshes(RoadMeshSet& set, const Terrain&, const std::vector<float>&, const std::vector<RoadPiece>&,
                     const std::vector<MapPoint>&) {
    set.clear();  // the mesh build fills the set here
}

namespace {

// Step of the resampling a cut walks, metres.
constexpr float kCutStep = 1.0f;
// Inner points keep this far from the cut ends, and this far from each other, metres.
constexpr float kCutEndClearance = 1.5f;
constexpr float kCutPointSpacing = 3.0f;

// The point at distance d along resampled points with their distances.
MapPoint pointAtCutDistance(const std::vector<MapPoint>& points, const std::vector<float>& lengths, float d) {
    size_t i = 0;
    while (i + 2 < points.size() && d > lengths[i + 1]) ++i;
    const float t = std::clamp((d - lengths[i]) / std::max(0.0001f, lengths[i + 1] - lengths[i]), 0.0f, 1.0f);
    return {points[i].x + (points[i + 1].x - points[i].x) * t, points[i].z + (points[i + 1].z - points[i].z) * t};
}

}  // namespace

RoadPath cutRoadPiece(const RoadPath& road, float from, float to) {
    RoadPath piece = road;
    piece.points.clear();
    piece.spans.clear();
    const std::vector<MapPoint> samples = resamplePolyline(road.points, kCutStep);
    if (samples.size() < 2) {
        piece.points = samples;
    } else {
        const std::vector<float> lengths = cumulativeLengths(samples);
        piece.points.push_back(pointAtCutDistance(samples, lengths, from));
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!(lengths[i] > from + kCutEndClearance && lengths[i] < to - kCutEndClearance)) continue;
            const float dx = samples[i].x - piece.points.back().x;
            const float dz = samples[i].z - piece.points.back().z;
            if (piece.points.size() >= 2 && std::sqrt(dx * dx + dz * dz) < kCutPointSpacing) continue;
            piece.points.push_back(samples[i]);
        }
        piece.points.push_back(pointAtCutDistance(samples, lengths, to));
    }
    for (const SpanProfile& span : road.spans) {
        if (!(from < span.to && to > span.from)) continue;
        SpanProfile moved = span;
        moved.from = std::max(from, span.from) - from;
        moved.to = std::min(to, span.to) - from;
        piece.spans.push_back(moved);
    }
    return piece;
}

}  // namespace bkn
