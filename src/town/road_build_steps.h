#pragma once
// What the road build hands the mesh build and what it makes of the result:
// the junction log, the roads cut round their fallen bridges, the town
// building points, and the mesh set cut into map chunks ready to upload.

#include "base/geometry.h"
#include "defs/map_def.h"
#include "sim/town_records.h"
#include "town/road_junctions.h"
#include "town/road_mesh_build.h"
#include "town/road_mesh_set.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct Terrain;

// Side of a road chunk, metres.
inline constexpr float kRoadChunkSide = 256.0f;

// The triangles of one kind whose first vertex lies in one chunk, with the
// vertices they use (in order of first use) and their box.
struct RoadChunk {
    int32_t                 cell = 0;  // column + chunks per side x row
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t>   indices;
    glm::vec3               boxMin{0.0f};
    glm::vec3               boxMax{0.0f};
};

// One kind of the set that holds vertices, with its chunks in cell order.
struct RoadKindChunks {
    int32_t                kind = 0;
    std::vector<RoadChunk> chunks;
};

// One junction as the road log writes it, e.g.
// "Road node tee at 120 80: 3e@-90 5p@0 5p@180 (major 1 2)": per leg its road,
// s(tart), e(nd) or p(assing) and its heading in whole degrees.
std::string roadNodeLogLine(const RoadJunction& junction);

// Every road as it is meshed: whole without a fallen span, else the stretches
// between its fallen spans, each reaching 2 m into the gap; stretches of 3 m or less are dropped.
std::vector<RoadPiece> roadPiecesForMeshing(const std::vector<RoadPath>& roads);

// The (x, z) centre of every town building; a single far-away point when there is none.
std::vector<MapPoint> townBuildingPoints(const std::vector<TownBuilding>& buildings);

// Chunks per side of the square grid of 256 m chunks that covers the map.
int32_t roadChunksPerSide(const Terrain& terrain);

// Every kind with vertices, its triangles sorted into chunks of the grid.
std::vector<RoadKindChunks> chunkRoadMeshes(const RoadMeshSet& set, int32_t chunksPerSide);

}  // namespace bkn
