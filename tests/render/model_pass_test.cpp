// Culling of queued instances and the static lists, without a context.

#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace bkn {
namespace {

// The matrix is stored by columns: 0, 5 and 10 are the diagonal, 12 to 14 the position.
MeshInstance at(float x, float y, float z, float scale = 1.0f) {
    MeshInstance instance;
    instance.model[0] = instance.model[5] = instance.model[10] = scale;
    instance.model[12] = x;
    instance.model[13] = y;
    instance.model[14] = z;
    return instance;
}

// Looking down -z from the origin, 1 to 100 m.
glm::mat4 camera() { return glm::perspective(1.0f, 1.0f, 1.0f, 100.0f); }

TEST(ModelCulling, SpheresAgainstTheViewKeepingOrder) {
    GpuPrimitive sized;
    sized.mesh.radius = 1.0f;
    GpuPrimitive unbounded;  // radius -1: never culled
    struct Case {
        const char* name;
        MeshInstance instance;
        bool kept;
    };
    // At z -10 the view reaches 10 x tan(0.5), about 5.5, to the side. The sphere at x 8.5 lies
    // about 2.7 outside the side plane: radius 1 alone would be culled, but scaled by 4 it reaches
    // in.
    const Case cases[] = {
        {"ahead", at(0, 0, -10), true},
        {"behind", at(0, 0, 10), false},
        {"far past the far plane", at(0, 0, -200), false},
        {"beside, reaching in with its scale", at(8.5f, 0, -10, 4.0f), true},
        {"beside", at(30, 0, -10), false},
    };
    Renderer renderer;
    for (const Case& c : cases) {
        renderer.meshInstances[0][&sized].push_back(c.instance);
        renderer.meshInstances[2][&unbounded].push_back(c.instance);
    }
    renderer.cullInstances(camera());
    const std::vector<MeshInstance>& kept = renderer.meshInstances[0][&sized];
    // Walks the kept list along the cases, so a lost, extra or reordered instance shows up.
    size_t k = 0;
    for (const Case& c : cases) {
        if (!c.kept) continue;
        ASSERT_LT(k, kept.size()) << c.name;
        EXPECT_EQ(kept[k].model[12], c.instance.model[12]) << c.name;
        ++k;
    }
    EXPECT_EQ(k, kept.size());
    EXPECT_EQ(renderer.meshInstances[2][&unbounded].size(), std::size(cases));

    // This form fills a separate map from a source. The entry put in beforehand has to go, as the
    // source holds nothing for that part.
    InstanceMap shadows;
    shadows[&sized].push_back(at(0, 0, 0));
    renderer.cullInstances(camera(), renderer.meshInstances[2], shadows);
    EXPECT_EQ(shadows[&sized].size(), 0u);
    EXPECT_EQ(shadows[&unbounded].size(), std::size(cases));
}

// The opaque mesh list is appended behind what is already static, so x 2 follows x 1. The
// instances in category 1 and in the primitive lists are dropped, which keeps the static count at
// 2.
TEST(ModelCulling, ResetTurnsTheOpaqueListsIntoStaticInstances) {
    GpuPrimitive part;
    Renderer renderer;
    renderer.staticInstances[&part].push_back(at(1, 0, 0));
    renderer.meshInstances[0][&part].push_back(at(2, 0, 0));
    renderer.meshInstances[1][&part].push_back(at(3, 0, 0));
    renderer.primitiveInstances[1][2].push_back(at(4, 0, 0));
    renderer.resetInstanceLists();
    ASSERT_EQ(renderer.staticInstances[&part].size(), 2u);
    EXPECT_EQ(renderer.staticInstances[&part][1].model[12], 2.0f);
    for (const InstanceMap& map : renderer.meshInstances) EXPECT_TRUE(map.empty());
    EXPECT_TRUE(renderer.primitiveInstances[1][2].empty());
}

}  // namespace
}  // namespace bkn
