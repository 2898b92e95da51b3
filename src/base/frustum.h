#pragma once
// Culling against the six planes of a view-projection matrix.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

// Planes left, right, bottom, top, near, far as (a, b, c, d), not normalised;
// a point p is inside a plane when a p.x + b p.y + c p.z + d >= 0.
struct Frustum {
    glm::vec4 planes[6] = {};

    // From a column-major projection x view with clip depth -1..1.
    static Frustum fromMatrix(const glm::mat4& viewProjection);
};

// False when the box lies wholly outside one plane; conservative near corners.
bool boxInFrustum(const Frustum& frustum, const glm::vec3& boxMin, const glm::vec3& boxMax);
// False when the sphere lies wholly outside one plane.
bool sphereInFrustum(const glm::vec4 planes[6], const glm::vec3& centre, float radius);

}  // namespace bkn
