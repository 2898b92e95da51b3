#pragma once
// Junction pieces: the flat surface where roads meet, its outline following
// every leg's kerb lines with rounded corners, verge strips along the corners,
// edge lines inside the kerbs and give-way lines across the side roads.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "defs/map_def.h"
#include "terrain/terrain.h"
#include "town/road_junctions.h"
#include "town/road_mesh_set.h"

namespace bkn {

// The drawn ground that road surfaces lie on.
struct RoadGround {
    const Terrain&            terrain;
    const std::vector<float>& relief;  // per terrain vertex, read by Terrain::reliefHeightAt

    float heightAt(glm::vec2 p) const { return terrain.reliefHeightAt(relief, p.x, p.y); }
};

// How one leg's road meets a junction.
struct RoadLook {
    float   kerbHalfWidth = 3.3f;
    float   cornerRadius = 6.0f;
    bool    edgeLine = true;        // painted edge lines follow the corners beside it
    int32_t meshKind = kRoadCountry;  // of the leg's carriageway
    float   kerbU = 0.884f;         // u of the kerb line in that carriageway's texture
    float   vergeWidth = 1.0f;      // kerb line to the ribbon's outer edge, metres
};

// The gap between leg i and leg i + 1 (the last leg followed by the first).
struct JunctionCorner {
    bool                   straight = false;
    bool                   sameRoad = false;  // both legs on the same road piece
    std::vector<glm::vec2> points;            // x z, rounding the corner
};

struct JunctionCorners {
    std::vector<JunctionCorner> corners;  // one per leg
    std::vector<float>          cuts;     // per leg, metres from the junction along it
};

// The look of a leg on `road`; inTown selects the town street look for a Street.
RoadLook roadLook(const RoadPath& road, bool inTown);
// The corners of a junction and how far out along each leg they reach; one look per leg.
JunctionCorners junctionCorners(const RoadJunction& junction, std::span<const RoadLook> looks);
// Lays one junction piece; gives one cut distance per leg (metres from the
// junction along the leg) where its ribbon should stop. legInTown: per leg, a
// Street leg at a junction on town ground.
std::vector<float> buildJunctionPiece(RoadMeshSet& set, const RoadGround& ground, const RoadJunction& junction,
                                      std::span<const RoadPath> roads, const std::vector<bool>& legInTown);
// A line along x z points into kind 12: solid without a period, else dashes of
// dashLength every period, shifted by phase; each segment restarts the pattern.
void paintLine(RoadMeshSet& set, const RoadGround& ground, std::span<const glm::vec2> polyline, float width,
               float dashLength, float period, float phase);
// Ear clipping: three indices into the polygon per triangle, all facing up;
// empty for fewer than 3 points or when no ear is left to clip.
std::vector<uint32_t> earClipOutline(std::span<const glm::vec2> polygon);

}  // namespace bkn
