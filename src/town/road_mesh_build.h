#pragma once
// The meshes of the road network from the roads as they are meshed: welded
// ends, roundabout rings, junction pieces, ribbons along chains of pieces and
// bridges on raised spans; and the cut of a stretch out of a road.

#include "base/geometry.h"
#include "defs/map_def.h"
#include "town/road_grid.h"
#include "town/road_mesh_set.h"

#include <functional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct Terrain;
struct RoadGround;
struct RoadJunction;

// A road as it is meshed: a whole road, or a stretch cut out of one.
using RoadPiece = RoadPath;

// A stretch of a road that a roundabout takes away, distances along its 2 m resampling.
struct RoadCut {
    float from = 0.0f;
    float to   = 0.0f;

    bool operator==(const RoadCut&) const = default;
};

// A piece's surface along its centre line, trimmed back at its junctions.
struct PieceProfile {
    std::vector<glm::vec2> points;     // x z
    std::vector<float>     heights;
    std::vector<float>     distances;  // along the piece's 1.5 m resampling
    std::vector<float>     slopes;     // cross-falls, rise per metre towards (dz, -dx)
};

// Called with a stage's name as each stage of the mesh build ends: "welding",
// "pieces", "junctions", "junction pieces", "profiles", "ribbons", "bridges".
using RoadStageHook = std::function<void(const char* stage)>;

// Empties the set and fills it with the meshes of the pieces; the relief is the
// per-vertex drawn ground, town points the (x, z) centres of the town buildings.
void buildRoadMeshes(RoadMeshSet& set, const Terrain& terrain, const std::vector<float>& relief,
                     const std::vector<RoadPiece>& roads, const std::vector<MapPoint>& townPoints,
                     const RoadStageHook& stageDone = {});

// 16 m cells over the map; those that the 50 m square round a town point
// reaches are town ground, all of them when there is no town point.
RoadGrid townGroundGrid(const Terrain& terrain, const std::vector<MapPoint>& townPoints);
// The ring radius of a roundabout junction: 2 x its widest leg's kerb half width + 8, within 12..26 m.
float roundaboutRadius(const RoadJunction& junction, std::span<const RoadPath> roads);
// The pieces of a road net: every roundabout junction replaced by a ring, the
// roads entering it cut back to the ring; the rings come last.
std::vector<RoadPiece> roundaboutPieces(const std::vector<RoadPath>& net);
// The stretches of a road kept between its cuts; stretches of 4 m or less are dropped.
std::vector<RoadPiece> keptStretches(const RoadPath& road, std::vector<RoadCut> cuts);
// A piece sampled at 1.5 m with heights and smoothed cross-falls, its ends
// trimmed by the given distances (each held to 45 % of its length).
PieceProfile pieceProfile(const RoadPath& piece, const RoadGround& ground, float startTrim, float endTrim);

// The stretch of the road between two distances along it (measured on its
// 1 m resampling), with the spans that overlap it moved to the new start.
RoadPath cutRoadPiece(const RoadPath& road, float from, float to);

}  // namespace bkn
