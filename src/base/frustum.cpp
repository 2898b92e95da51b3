/*
 * Turns a matrix into six clip planes, then rejects a box or sphere once one plane has it wholly
 * outside; passing all six does not prove it visible.
 */
#include "base/frustum.h"

#include <cmath>

namespace bkn {

Frustum Frustum::fromMatrix(const glm::mat4& m) {
    // Row i holds the i-th component of each column.
    glm::vec4 row[4];
    for (int i = 0; i < 4; ++i) row[i] = glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
    // Clip space keeps -w <= x <= w, so w + x >= 0 gives the left plane, w - x >= 0 the right.
    return Frustum{{row[3] + row[0], row[3] - row[0], row[3] + row[1], row[3] - row[1], row[3] + row[2],
                    row[3] - row[2]}};
}

bool boxInFrustum(const Frustum& frustum, const glm::vec3& lo, const glm::vec3& hi) {
    for (const glm::vec4& p : frustum.planes) {
        // The corner farthest along the plane's normal decides.
        const float x = p.x >= 0.0f ? hi.x : lo.x;
        const float y = p.y >= 0.0f ? hi.y : lo.y;
        const float z = p.z >= 0.0f ? hi.z : lo.z;
        if (p.x * x + p.y * y + p.z * z + p.w < 0.0f) return false;
    }
    return true;
}

bool sphereInFrustum(const glm::vec4 planes[6], const glm::vec3& c, float radius) {
    for (int i = 0; i < 6; ++i) {
        const glm::vec4& p = planes[i];
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // The left side grows with the normal's length, so the radius must too: normal (0, 0, 2)
        // with radius 3 rejects below -6.
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius * length) return false;
    }
    return true;
}

}  // namespace bkn
