#pragma once
// Small plane geometry shared by the map records and the builders.

#include <vector>

namespace bkn {

// A point on the ground: metres from the map's corner, x along the width, z along the depth.
struct MapPoint {
    float x = 0.0f;
    float z = 0.0f;

    bool operator==(const MapPoint&) const = default;
};

// A polyline of at least four points whose ends lie within 0.01 m is closed.
bool isClosedPolyline(const std::vector<MapPoint>& points);

}  // namespace bkn
