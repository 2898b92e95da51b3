#include "defs/map_def.h"

#include <cmath>

namespace bkn {

std::pair<float, float> MapDef::extent() const {
    const float width = static_cast<float>(widthCells) * 2.0f;
    const float depth = depthCells > 0 ? static_cast<float>(depthCells) * 2.0f : width;
    return {width, depth};
}

bool RoadPath::isRail() const {
    return kind == RoadKind::Rail || kind == RoadKind::RailDouble || kind == RoadKind::RailElectric;
}

bool RoadPath::allowsLanes() const {
    return kind == RoadKind::OneWay || kind == RoadKind::Dual || kind == RoadKind::Roundabout;
}

bool RoadPath::isLoop() const { return isClosedPolyline(points); }

float RoadPath::length() const {
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        total += std::sqrt((points[i].x - points[i - 1].x) * (points[i].x - points[i - 1].x) +
                           (points[i].z - points[i - 1].z) * (points[i].z - points[i - 1].z));
    return total;
}

bool MapLot::equals(const MapLot& o) const {
    return x == o.x && z == o.z && garden == o.garden && front == o.front && right == o.right && back == o.back &&
           left == o.left && parking == o.parking && props == o.props && without == o.without;
}

bool MapArea::equals(const MapArea& o) const {
    if (kind != o.kind || points.size() != o.points.size() || edges != o.edges || gate != o.gate ||
        gateWidth != o.gateWidth || props != o.props || without != o.without)
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].z != o.points[i].z) return false;
    return true;
}

}  // namespace bkn
