#pragma once
// Rivers laid from a drawn line, their carved channels, waterfalls and water.

#include <cstdint>
#include <vector>

#include "defs/map_def.h"

namespace bkn {

struct Terrain;

// World rectangle in metres; the empty one is inverted.
struct WorldRect {
    float minX = 1e30f;
    float minZ = 1e30f;
    float maxX = -1e30f;
    float maxZ = -1e30f;

    bool empty() const { return minX > maxX || minZ > maxZ; }
    void add(const WorldRect& other);
};

struct Waterfall {
    float upperX = 0.0f;
    float upperZ = 0.0f;
    float lowerX = 0.0f;
    float lowerZ = 0.0f;
    float upperLevel = 0.0f;
    float lowerLevel = 0.0f;
    float width = 0.0f;
};

struct NearestRiverPoint {
    float distance = 1e30f;  // 1e30 when the river has no segment
    float level = 0.0f;
    float along = 0.0f;      // metres from the river's first point
    float dirX = 1.0f;       // unit direction of the nearest segment
    float dirZ = 0.0f;
};

// Cross-section of a carved channel.
struct RiverChannel {
    float halfWidth = 7.0f;  // at least 1
    float depth = 1.5f;      // water depth on the centre line, at least 0.5
    float banks = 6.0f;      // metres from the shelf back to the land, at least 1
};

// Whether the terrain's height layer holds exactly one height per vertex: the rivers'
// and lakes' guard before they index the layers.
bool hasGrid(const Terrain& terrain);

// Builds a river from a line drawn in the editor: resampled every 2 m, running
// from its higher end, levels under the banks that never rise downstream.
void layRiver(RiverDef& out, const Terrain& terrain, const std::vector<MapPoint>& drawn, float width,
              bool waterfalls);

// Carves bed, banks and plunge pools; returns the changed rectangle.
WorldRect carveRiverChannel(Terrain& terrain, const RiverDef& river, float depth, float banks);
WorldRect shapeRiverBed(Terrain& terrain, const RiverDef& river, float reach, const RiverChannel& channel);

std::vector<Waterfall> findWaterfalls(const RiverDef& river);

// Raises the water of every vertex within reach to the river's level there.
WorldRect setRiverWaterLevels(Terrain& terrain, const RiverDef& river, float reach);

NearestRiverPoint nearestOnRiver(const RiverDef& river, MapPoint point);

// Marks in keep the inner points between first and last that a 3D reduction
// (a metre of level counts as six) needs; the caller marks the ends.
void simplifyRiverPolyline(const std::vector<RiverPoint>& points, int32_t first, int32_t last,
                           std::vector<uint8_t>& keep);

}  // namespace bkn
