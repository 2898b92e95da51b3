#pragma once
// The road network's geometry as thirteen vertex and index lists, one per
// kind, each drawn with one texture; the primitive emitters the road meshes
// share, and the sagging wires between roadside poles.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "terrain/gpu_mesh.h"

namespace bkn {

using MeshVertex = Vertex;

// 0 Country roads, 1 Tracks, 2 rail beds, 3 colour only (rails, masts, wires,
// railings), 4 Stone, 5 Steel and Concrete, 6 Timber, 7 town streets, 8..10
// one-way carriageways of 1..3 lanes, 11 junction surfaces, 12 painted lines.
enum RoadMeshKind : int32_t {
    kRoadCountry = 0,
    kRoadTrack = 1,
    kRoadRailBed = 2,
    kRoadColourOnly = 3,
    kRoadStone = 4,
    kRoadConcrete = 5,
    kRoadTimber = 6,
    kRoadStreet = 7,
    kRoadOneWay1 = 8,
    kRoadOneWay2 = 9,
    kRoadOneWay3 = 10,
    kRoadPlain = 11,
    kRoadPaint = 12,
};
inline constexpr int32_t kRoadMeshKinds = 13;

struct RoadMeshSet {
    std::array<std::vector<MeshVertex>, kRoadMeshKinds> vertices;
    std::array<std::vector<uint32_t>, kRoadMeshKinds>   indices;  // triangles into the same kind's vertices

    void clear();
};

struct OverheadWire {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float     sag = 0.0f;        // metres the middle hangs below the straight line
    float     thickness = 0.0f;  // side of the square section
    glm::vec4 colour{1.0f};
};

// The kind's texture file relative to the data folder; empty for kind 3 and any other value.
std::string roadTextureFile(int32_t kind);
// Kinds drawn as ground ribbons: 0, 1, 2 and 7..12.
bool isGroundRibbonKind(int32_t kind);

// One face; it faces the side its normal points to whatever the corners' order.
void emitQuad(RoadMeshSet& set, int32_t kind, const std::array<glm::vec3, 4>& corners, const glm::vec3& normal,
              glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& colour);
// A strip along x z points with a height and a distance per point; slopes
// (one cross-fall per point) may be empty.
void emitRibbon(RoadMeshSet& set, int32_t kind, std::span<const glm::vec2> points, std::span<const float> heights,
                std::span<const float> distances, float centreOffset, float halfWidth, float vScale, float uLeft,
                float uRight, std::span<const float> slopes);
// An oriented box: unit axes with one half extent each.
void emitBox(RoadMeshSet& set, int32_t kind, const glm::vec3& centre, const std::array<glm::vec3, 3>& axes,
             const glm::vec3& halfExtents, const glm::vec4& colour);
// A square-section bar between two points; nothing for points under 1 mm apart.
void emitBeam(RoadMeshSet& set, int32_t kind, const glm::vec3& from, const glm::vec3& to, float thickness,
              const glm::vec4& colour);
// Every point moved sideways by offset, opposite to a ribbon's side direction for a positive one.
std::vector<glm::vec2> offsetPolyline(std::span<const glm::vec2> points, float offset);
// Every wire as sagging bars in kind 3.
void addOverheadWires(RoadMeshSet& set, std::span<const OverheadWire> wires);

}  // namespace bkn
