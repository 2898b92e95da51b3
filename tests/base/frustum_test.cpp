/*
 * Checks how Frustum takes its planes from a matrix and how boxes and spheres are tested against
 * them. The first test fixes the order of the planes (left, right, bottom, top, near, far) and
 * that their normals point inwards. The other two run tables of shapes against one perspective
 * view.
 */
#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "base/frustum.h"

namespace bkn {
namespace {

// Eye at the origin looking down -z, near 1 m, far 100 m, 90 degrees wide.
glm::mat4 lookingNorth() {
    // At 90 degrees and aspect 1 the side planes run at 45 degrees, so at z = -10 the view spans
    // -10 to 10 in both x and y.
    return glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f) *
           glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(Frustum, PlanesComeFromTheMatrixRows) {
    // With the identity the clip cube is the box -1..1: left plane x + 1, far plane 1 - z.
    const Frustum f = Frustum::fromMatrix(glm::mat4(1.0f));
    // A point is inside when the plane's value is not negative: x = -2 gives -2 + 1 = -1, outside
    // on the left.
    EXPECT_EQ(f.planes[0], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(f.planes[1], glm::vec4(-1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(f.planes[2], glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(f.planes[3], glm::vec4(0.0f, -1.0f, 0.0f, 1.0f));
    // A near plane of z + 1 belongs to a clip depth of -1..1; a matrix made for depth 0..1 would
    // need another formula.
    EXPECT_EQ(f.planes[4], glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(f.planes[5], glm::vec4(0.0f, 0.0f, -1.0f, 1.0f));
}

TEST(Frustum, BoxTests) {
    struct Case {
        const char* name;
        glm::vec3   lo, hi;
        bool        inside;
    };
    // The left plane at z = -20 is at x = -20: a box from -40 to -15 crosses it, while one ending
    // at -25 stays outside even at its nearest corner.
    const Case cases[] = {
        {"wholly inside", {-1.0f, -1.0f, -20.0f}, {1.0f, 1.0f, -10.0f}, true},
        {"straddles the left plane", {-40.0f, -1.0f, -20.0f}, {-15.0f, 1.0f, -10.0f}, true},
        {"straddles the far plane", {-1.0f, -1.0f, -150.0f}, {1.0f, 1.0f, -50.0f}, true},
        {"wholly behind the near plane", {-1.0f, -1.0f, -0.5f}, {1.0f, 1.0f, 5.0f}, false},
        {"beyond the far plane", {-1.0f, -1.0f, -300.0f}, {1.0f, 1.0f, -101.0f}, false},
        {"wholly left", {-60.0f, -1.0f, -20.0f}, {-25.0f, 1.0f, -10.0f}, false},
        {"wholly above", {-1.0f, 30.0f, -20.0f}, {1.0f, 40.0f, -10.0f}, false},
    };
    const Frustum f = Frustum::fromMatrix(lookingNorth());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxInFrustum(f, c.lo, c.hi), c.inside);
    }
}

TEST(Frustum, SphereTests) {
    struct Case {
        const char* name;
        glm::vec3   centre;
        float       radius;
        bool        inside;
    };
    // A centre at z = 5 is 6 m from the near plane at z = -1, so radius 1 misses and 7 reaches.
    // For the left pair the distance is about 2.83, between 2.8 and 2.9.
    const Case cases[] = {
        {"centre inside", {0.0f, 0.0f, -10.0f}, 0.0f, true},
        {"behind the eye, small", {0.0f, 0.0f, 5.0f}, 1.0f, false},
        {"behind the eye, reaching past the near plane", {0.0f, 0.0f, 5.0f}, 7.0f, true},
        // The left plane at z = -10 runs through x = -10; 14 m left lies 4 / sqrt(2) m outside it.
        {"left, just out of reach", {-14.0f, 0.0f, -10.0f}, 2.8f, false},
        {"left, just in reach", {-14.0f, 0.0f, -10.0f}, 2.9f, true},
    };
    const Frustum f = Frustum::fromMatrix(lookingNorth());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sphereInFrustum(f.planes, c.centre, c.radius), c.inside);
    }
}

}  // namespace
}  // namespace bkn
