#pragma once
// The six planes of a view-projection and the culling tests against them.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

// Left, right, bottom, top, near, far; a point is inside a plane when
// a x + b y + c z + d >= 0 (planes not normalised).
struct Frustum {
    glm::vec4 planes[6];

    static Frustum fromMatrix(const glm::mat4& viewProjection);
};

// False when the box lies wholly outside one plane.
bool boxInFrustum(const Frustum& frustum, const glm::vec3& boxMin, const glm::vec3& boxMax);
// False when the sphere lies wholly outside one plane.
bool sphereInFrustum(const glm::vec4 planes[6], const glm::vec3& centre, float radius);

}  // namespace bkn
