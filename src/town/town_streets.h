#pragma once
// Roads the editor adds to the world before carving them: the street grid of
// a drawn land-use area, a new road's ends trimmed back to the roads they end
// on, and strokes of one make joined into one road.

#include "base/geometry.h"
#include "defs/map_def.h"

#include <cstdint>
#include <vector>

namespace bkn {

// One family of parallel streets: lines across `normal` at offsets spaced
// evenly over lo..hi, each running along `direction`.
struct StreetLines {
    MapPoint normal;
    MapPoint direction;
    float    lo = 0.0f;
    float    hi = 0.0f;
    float    spacing = 30.0f;
    float    endTrim = 6.0f;  // metres off both ends of every inside stretch
};

// A Street of material 0, no lanes, spans or lights, not fixed, through the points.
RoadPath makeStreetRoad(std::vector<MapPoint> points);

// The streets of a land-use area (closed polygon): a grid along its longest
// edge, then the ring street when asked. Empty below 3 points.
std::vector<RoadPath> layOutTownStreets(const std::vector<MapPoint>& area, float blockSize, bool ringStreet);
// Appends one family's streets: one per stretch of a line inside the area at least 30 m long.
void layStreetLines(const std::vector<MapPoint>& area, const StreetLines& lines, std::vector<RoadPath>& streets);

// Pulls each end of the road that lies on another road's centreline back to
// that road's edge; ends meeting other roads' ends stay. The road may be one of the list.
void snapRoadEnds(RoadPath& road, const std::vector<RoadPath>& roads);

// Joins the road at `index` with the roads of the same kind, lanes and
// material that continue it end to end; returns its index in the changed list.
int32_t mergeRoadChains(std::vector<RoadPath>& roads, int32_t index);

}  // namespace bkn
