#pragma once
// The emitters every town body writes through: packed vertices, triangles
// with the structure and lot-area exclusion tests, planar polygons, wall bands
// and boxes, into the mesh of one 256 m tile; and the tile's quantisation.

#include "defs/map_def.h"
#include "terrain/gpu_mesh.h"
#include "terrain/rivers.h"

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

// The packed town vertex: 16-bit positions, 10-bit normal, RGBA8 colour whose
// alpha carries the facade layer, half-float uv.
using TownVertex = PackedVertex;

// A facade layer (-1 none: plain colour) and a colour.
struct TownMaterial {
    int32_t   layer = -1;
    glm::vec3 colour{1.0f};
};

// One tile's geometry. Positions are stored as centre + scale x the vertex's integers.
struct TownTileMesh {
    std::vector<TownVertex> vertices;
    std::vector<uint32_t>   indices;  // the main triangles, then the detail ones
    int32_t                 mainCount = 0;
    glm::vec3               boundsMin{1e30f};
    glm::vec3               boundsMax{-1e30f};
    glm::vec3               centre{0.0f};
    float                   scale = 1.0f;

};

// Faces of TownMeshBuilder::addBox.
enum BoxFace : uint32_t {
    kFacePlusX = 1,
    kFaceMinusX = 2,
    kFacePlusZ = 4,
    kFaceMinusZ = 8,
    kFaceTop = 16,
    kFaceBottom = 32,
    kAllFaces = 63,
};

// Writes one building (or lot area or boundary) into a tile, in the thing's
// local frame: x along its frontage, +z towards the street, y up from its base.
struct TownMeshBuilder {
    float     originX = 0.0f;
    float     originZ = 0.0f;
    float     baseHeight = 0.0f;
    float     cosYaw = 1.0f;
    float     sinYaw = 0.0f;
    bool      detail = false;  // triangles go to the detail list, drawn near the camera only
    glm::vec2 uvOrigin{0.0f};  // subtracted from every uv before packing

    std::span<const WorldRect> exclusionRects;     // structure footprints
    std::span<const MapArea>   exclusionPolygons;  // the map's lot areas
    bool                       polygonSwitch = false;  // on while lot furnishings are built

    TownTileMesh*          mesh = nullptr;
    std::vector<glm::vec3>* positions = nullptr;  // world position per vertex
    std::vector<uint32_t>*  mainIndices = nullptr;
    std::vector<uint32_t>*  detailIndices = nullptr;
    bool                    layered = false;  // the facade array is loaded: alpha carries the layer

    glm::vec3 toWorld(const glm::vec3& local) const;
    glm::vec3 turnToWorld(const glm::vec3& direction) const;
    // A world x z point in the local frame.
    glm::vec2 toLocal(float worldX, float worldZ) const;

    uint32_t addVertex(const glm::vec3& position, const glm::vec3& normal, glm::vec2 uv, const TownMaterial& material);
    void     addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // A planar convex polygon of at least three corners, fanned from its first.
    void addPolygon(std::span<const glm::vec3> corners, std::span<const glm::vec2> uvs, const TownMaterial& material);
    // As addPolygon, reversed when its normal points away from the direction.
    void addPolygonFacing(const glm::vec3& direction, std::span<const glm::vec3> corners,
                          std::span<const glm::vec2> uvs, const TownMaterial& material);
    // A vertical quad from a to b (x z points) between two heights, v by the storey rule.
    void addWallBand(glm::vec2 a, glm::vec2 b, float bottom, float top, float uA, float uB, float storeyBase,
                     float storeyScale, const TownMaterial& material);
    // An axis-aligned box between two local corners; faces is a mask of BoxFace.
    void addBox(const glm::vec3& lower, const glm::vec3& upper, const TownMaterial& material, uint32_t faces);

    // Whether a local rectangle comes within 1 m of an exclusion.
    bool nearExclusion(float x0, float z0, float x1, float z1) const;
    bool inExclusionRect(float worldX, float worldZ, float margin) const;
    bool inExclusionPolygon(float worldX, float worldZ) const;
};

// The even-odd rule.
bool pointInPolygon(glm::vec2 point, std::span<const MapPoint> corners);

// Centre, scale and 16-bit positions of a built tile from its world positions,
// then its indices: the main list followed by the detail list.
void finishTownTile(TownTileMesh& tile, std::span<const glm::vec3> positions, std::span<const uint32_t> mainIndices,
                    std::span<const uint32_t> detailIndices);

}  // namespace bkn
