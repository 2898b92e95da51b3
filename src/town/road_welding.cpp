// Road end welding: free ends grouped by distance, groups moved to their
// centroid, lone ends projected onto the nearest road line within reach.

#include "town/road_welding.h"

#include "defs/road_geometry.h"

#include "base/polyline.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// The weld search walks lines resampled this finely, metres.
constexpr float kWeldLineStep = 1.0f;
// Closer to a target road's end than this (of arc) is not welded onto its line, metres.
constexpr float kWeldEndArc = 3.0f;
// An end may move at most this share of its own road's length.
constexpr float kWeldLengthShare = 0.33f;

// Boxes only skip work: a margin well above float rounding at map
// coordinates keeps the search's result as without them.
constexpr float kWeldBoxMargin = 0.01f;

struct WeldBox {
    float loX = 0.0f, loZ = 0.0f, hiX = 0.0f, hiZ = 0.0f;

    float distanceTo(MapPoint p) const {
        const float dx = std::max({loX - p.x, p.x - hiX, 0.0f});
        const float dz = std::max({loZ - p.z, p.z - hiZ, 0.0f});
        return std::sqrt(dx * dx + dz * dz);
    }
};

WeldBox weldLineBox(const std::vector<MapPoint>& points) {
    WeldBox box{points.front().x, points.front().z, points.front().x, points.front().z};
    for (const MapPoint& p : points) {
        box.loX = std::min(box.loX, p.x);
        box.loZ = std::min(box.loZ, p.z);
        box.hiX = std::max(box.hiX, p.x);
        box.hiZ = std::max(box.hiZ, p.z);
    }
    return box;
}

struct WeldEnd {
    size_t   road = 0;
    int32_t  end = 0;  // 0 start, 1 end
    MapPoint position;
};

float weldDistance(MapPoint a, MapPoint b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool weldArcOnSpan(const RoadPath& road, float arc) {
    for (const SpanProfile& span : road.spans)
        if (arc >= span.from - 1.0f && arc <= span.to + 1.0f) return true;
    return false;
}

void weldMoveRoadEnd(RoadPath& road, int32_t end, MapPoint to) {
    if (end == 0)
        road.points.front() = to;
    else
        road.points.back() = to;
}

}  // namespace

std::vector<RoadPath> weldRoadEnds(std::span<const RoadPath> roads, float tolerance) {
    std::vector<RoadPath> welded(roads.begin(), roads.end());

    std::vector<float>    lengths(roads.size(), 0.0f);
    std::vector<RoadLine> lines(roads.size());
    std::vector<WeldBox>  boxes(roads.size());
    for (size_t i = 0; i < roads.size(); ++i) {
        const RoadPath& road = roads[i];
        const std::vector<float> arcs = cumulativeLengths(resamplePolyline(road.points, kRoadSampleStep));
        lengths[i] = arcs.empty() ? 0.0f : arcs.back();
        if (road.isRail() || road.points.size() < 2) continue;
        lines[i].points = resamplePolyline(road.points, kWeldLineStep);
        lines[i].lengths = cumulativeLengths(lines[i].points);
        lines[i].closed = isClosedPolyline(lines[i].points);
        if (!lines[i].points.empty()) boxes[i] = weldLineBox(lines[i].points);
    }

    std::vector<WeldEnd> ends;
    for (size_t i = 0; i < roads.size(); ++i) {
        const RoadPath& road = roads[i];
        if (road.isRail() || road.points.size() < 2 || road.isLoop() || lengths[i] < 1.0f) continue;
        if (!weldArcOnSpan(road, 0.0f)) ends.push_back({i, 0, road.points.front()});
        if (!weldArcOnSpan(road, lengths[i])) ends.push_back({i, 1, road.points.back()});
    }

    // Groups grow from each unassigned end through every end within reach of a member.
    std::vector<int32_t> group(ends.size(), -1);
    int32_t              groups = 0;
    for (size_t h = 0; h < ends.size(); ++h) {
        if (group[h] != -1) continue;
        const int32_t g = groups++;
        group[h] = g;
        for (size_t j = h; j < ends.size(); ++j) {
            if (group[j] != g) continue;
            for (size_t k = 0; k < ends.size(); ++k)
                if (group[k] == -1 && ends[k].road != ends[j].road &&
                    weldDistance(ends[k].position, ends[j].position) < tolerance)
                    group[k] = g;
        }
    }
    std::vector<MapPoint> centroids(static_cast<size_t>(groups));
    std::vector<int32_t>  sizes(static_cast<size_t>(groups), 0);
    for (size_t i = 0; i < ends.size(); ++i) {
        MapPoint& c = centroids[static_cast<size_t>(group[i])];
        c.x += ends[i].position.x;
        c.z += ends[i].position.z;
        ++sizes[static_cast<size_t>(group[i])];
    }
    for (size_t g = 0; g < centroids.size(); ++g) {
        centroids[g].x /= static_cast<float>(sizes[g]);
        centroids[g].z /= static_cast<float>(sizes[g]);
    }

    for (size_t i = 0; i < ends.size(); ++i) {
        const WeldEnd& e = ends[i];
        const size_t   g = static_cast<size_t>(group[i]);
        const float    reach = kWeldLengthShare * lengths[e.road];
        if (sizes[g] >= 2) {
            if (weldDistance(e.position, centroids[g]) <= std::min(reach, tolerance))
                weldMoveRoadEnd(welded[e.road], e.end, centroids[g]);
            continue;
        }
        // A lone end: the nearest road line within reach, away from its ends and spans.
        RoadLineHit best;
        size_t      target = roads.size();
        for (size_t j = 0; j < roads.size(); ++j) {
            if (j == e.road || lines[j].points.size() < 2) continue;
            if (boxes[j].distanceTo(e.position) - roads[j].halfWidth() > tolerance + kWeldBoxMargin) continue;
            const RoadLineHit hit = lines[j].nearestPoint(e.position);
            if (hit.distance - roads[j].halfWidth() > tolerance || weldArcOnSpan(roads[j], hit.arc)) continue;
            if (!lines[j].closed && (hit.arc < kWeldEndArc || hit.arc > lines[j].length() - kWeldEndArc)) continue;
            if (target == roads.size() || hit.distance < best.distance) {
                best = hit;
                target = j;
            }
        }
        if (target == roads.size() || !(best.distance > 0.05f)) continue;
        if (weldDistance(e.position, best.point) <= std::min(reach, tolerance + roads[target].halfWidth()))
            weldMoveRoadEnd(welded[e.road], e.end, best.point);
    }
    return welded;
}

}  // namespace bkn
