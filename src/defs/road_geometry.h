#pragma once
// How every consumer measures a road: arc lengths along a resampled curve, the
// ring of a roundabout and the road line that the searches walk. The measures
// by kind and lanes, the distance to a road and a span's deck height are
// methods of RoadPath and SpanProfile (map_def.h); curves come from
// resamplePolyline (base/polyline.h).

#include "base/geometry.h"
#include "defs/map_def.h"

#include <vector>

namespace bkn {

// Step of the resampling that span arc lengths refer to, metres.
inline constexpr float kRoadSampleStep = 2.0f;

// 0 for the first point, then the running sum of straight distances.
std::vector<float> cumulativeLengths(const std::vector<MapPoint>& points);

// Length of the road resampled at kRoadSampleStep, the arc that spans measure.
float roadLength(const RoadPath& road);

// The closed ring of a roundabout from its centre and a rim point (last point = first).
std::vector<MapPoint> ringPolyline(MapPoint centre, MapPoint rim);

// Where a search along a road found a point.
struct RoadLineHit {
    float    distance = 1e30f;
    float    arc      = 0.0f;
    MapPoint point;
};

// A road's resampled points with their arc lengths, prepared for searches.
struct RoadLine {
    std::vector<MapPoint> points;
    std::vector<float>    lengths;  // cumulative, first 0
    bool                  closed = false;

    RoadLineHit nearestPoint(MapPoint point) const;
    float       length() const;             // 0 for an empty line
    MapPoint    pointAt(float arc) const;   // lines of at least 2 points
};

// The road resampled at `step` with its lengths.
RoadLine makeRoadLine(const RoadPath& road, float step, bool closed);

}  // namespace bkn
