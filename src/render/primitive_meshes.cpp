/*
 * Appends simple solids and a flat ring to a vertex list and an index list that the caller owns.
 * Indices count from the list's size at the time of the call, so several shapes can share one pair
 * of lists. Triangles run counter-clockwise seen from the side their normal points to. Box,
 * cylinder and wedge fit a cube of side 1 around the origin; vertices are repeated wherever faces
 * need different normals.
 */
#include "render/primitive_meshes.h"

#include "base/numbers.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

Vertex whiteVertex(const glm::vec3& pos, const glm::vec3& normal) {
    Vertex v;
    v.pos[0] = pos.x;
    v.pos[1] = pos.y;
    v.pos[2] = pos.z;
    v.normal[0] = normal.x;
    v.normal[1] = normal.y;
    v.normal[2] = normal.z;
    return v;
}

uint32_t nextIndex(const std::vector<Vertex>& vertices) { return static_cast<uint32_t>(vertices.size()); }

}  // namespace

void buildBoxMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    struct Face {
        // With this order the corners below run counter-clockwise around n; swapping u and v would
        // turn the face inside out.
        glm::vec3 n, u, v;  // u x v = n
    };
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const Face faces[6] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
    for (const Face& f : faces) {
        const uint32_t b = nextIndex(vertices);
        vertices.push_back(whiteVertex(0.5f * (f.n - f.u - f.v), f.n));
        vertices.push_back(whiteVertex(0.5f * (f.n + f.u - f.v), f.n));
        vertices.push_back(whiteVertex(0.5f * (f.n + f.u + f.v), f.n));
        vertices.push_back(whiteVertex(0.5f * (f.n - f.u + f.v), f.n));
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
}

// Builds the side as bottom and top pairs, then two caps with rim vertices of their own, as their
// normals point down and up. Three segments, the least allowed, give 8 side and 10 cap vertices
// and 36 indices.
void buildCylinderMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, int32_t segments) {
    const int32_t n = std::max(segments, 3);
    const uint32_t side = nextIndex(vertices);
    // One step past the last segment: the seam's vertices are stored twice, so the index loop
    // needs no wrap-around.
    for (int32_t i = 0; i <= n; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
        const float c = std::cos(a), s = std::sin(a);
        vertices.push_back(whiteVertex({0.5f * c, -0.5f, 0.5f * s}, {c, 0.0f, s}));
        vertices.push_back(whiteVertex({0.5f * c, 0.5f, 0.5f * s}, {c, 0.0f, s}));
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        const uint32_t b = side + 2 * i;
        indices.insert(indices.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
    }
    for (const float y : {-0.5f, 0.5f}) {
        const uint32_t centre = nextIndex(vertices);
        const glm::vec3 normal(0.0f, y < 0.0f ? -1.0f : 1.0f, 0.0f);
        vertices.push_back(whiteVertex({0.0f, y, 0.0f}, normal));
        for (int32_t i = 0; i <= n; ++i) {
            const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
            vertices.push_back(whiteVertex({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, normal));
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
            // The rim runs from +x towards +z, which is clockwise seen from above, so the top cap
            // swaps its last two indices.
            if (y < 0.0f) {
                indices.insert(indices.end(), {centre, centre + j + 1, centre + j + 2});
            } else {
                indices.insert(indices.end(), {centre, centre + j + 2, centre + j + 1});
            }
        }
    }
}

// Lies flat at y = 0 and faces up only. Each step adds an inner and an outer vertex, so segment i
// starts at first + 2 * i.
void buildRingMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, float innerRadius,
                   float outerRadius, int32_t segments) {
    const int32_t n = std::max(segments, 3);
    const uint32_t first = nextIndex(vertices);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (int32_t i = 0; i <= n; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
        const float c = std::cos(a), s = std::sin(a);
        vertices.push_back(whiteVertex({innerRadius * c, 0.0f, innerRadius * s}, up));
        vertices.push_back(whiteVertex({outerRadius * c, 0.0f, outerRadius * s}, up));
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        const uint32_t b = first + 2 * i;
        indices.insert(indices.end(), {b, b + 3, b + 1, b, b + 2, b + 3});
    }
}

// Adds a flat convex polygon as a fan around its first point; four points give triangles 0 1 2 and
// 0 2 3. The first three points must not lie on one line, or the normal has no direction.
void appendConvexFace(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                      const std::vector<glm::vec3>& points) {
    if (points.size() < 3) return;
    std::vector<glm::vec3> face = points;
    glm::vec3 normal = glm::normalize(glm::cross(face[1] - face[0], face[2] - face[0]));
    glm::vec3 mean(0.0f);
    for (const glm::vec3& p : face) mean += p;
    mean /= static_cast<float>(face.size());
    // Outward means away from the origin, so the solid must surround it. A face turned inward is
    // reversed along with its normal.
    if (glm::dot(normal, mean) < 0.0f) {
        std::reverse(face.begin(), face.end());
        normal = -normal;
    }
    const uint32_t b = nextIndex(vertices);
    for (const glm::vec3& p : face) vertices.push_back(whiteVertex(p, normal));
    for (uint32_t k = 1; k + 1 < static_cast<uint32_t>(face.size()); ++k) indices.insert(indices.end(), {b, b + k, b + k + 1});
}

void buildWedgeMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    const float h = 0.5f;
    appendConvexFace(vertices, indices, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});
    appendConvexFace(vertices, indices, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}});
    // The slope passes through the origin: its mean is zero and the test in appendConvexFace
    // cannot turn it. The order of these points alone makes the normal point up and towards +z, so
    // keep it.
    appendConvexFace(vertices, indices, {{-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}});
    appendConvexFace(vertices, indices, {{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}});
    appendConvexFace(vertices, indices, {{h, -h, -h}, {h, h, -h}, {h, -h, h}});
}

}  // namespace bkn
