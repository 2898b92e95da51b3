#pragma once
// Inside and distance tests on closed outlines (farms, fields, areas). Both
// follow one crossing rule, so a point one calls inside the other does too.

#include <vector>

#include "base/geometry.h"

namespace bkn {

// A closed outline: the last point joins the first. Either winding.
struct Polygon {
    std::vector<MapPoint> points;

    // Even-odd rule; never inside with fewer than three points.
    bool contains(MapPoint p) const;
};

// Area in square metres of the closed outline; either winding.
float polygonArea(const std::vector<MapPoint>& points);

// Distance from p to the nearest edge, negative inside; 1e30 without points.
float polygonSignedDistance(const std::vector<MapPoint>& points, MapPoint p);

}  // namespace bkn
