#pragma once
// Builders of the renderer's unit primitives: white vertices (uv and wheel
// zero) appended to a vertex list and an index list, ready for GpuMesh::upload.

#include "terrain/gpu_mesh.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace bkn {

// Unit cube -0.5..0.5: 4 vertices a face in the order +x, -x, +y, -y, +z, -z.
void buildBoxMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);
// Radius 0.5, y -0.5..0.5: side columns, then the bottom and top caps.
void buildCylinderMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, int32_t segments);
// Flat annulus in y = 0, facing up.
void buildRingMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, float innerRadius,
                   float outerRadius, int32_t segments);
// Ramp in the unit box, high at z = -0.5.
void buildWedgeMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);
// One flat face (three points or more) fanned from its first point, turned to
// face away from the origin.
void appendConvexFace(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                      const std::vector<glm::vec3>& points);

}  // namespace bkn
