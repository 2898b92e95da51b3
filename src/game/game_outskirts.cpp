// The outskirts ring of the scenery build, handed to the renderer: its mesh,
// the height texture of its ground and its trees as static model instances.

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include <glm/ext/matrix_transform.hpp>

#include "data/rules.h"
#include "render/model_draw.h"
#include "world/outer_setup.h"

namespace bkn {

namespace {

glm::mat4 ringTreeMatrix(const OuterTree& tree) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(tree.x, tree.y, tree.z));
    m = glm::rotate(m, tree.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, glm::vec3(tree.scale));
}

}  // namespace

void Game::buildOutskirts() {
    if (!world) return;
    const Rules&     data = rules();
    const bool       gl = window.glContext != nullptr;
    const OuterSetup setup = makeOuterSetup(data.outskirts, sceneryMap(), *world);
    const OuterRing  ring = buildOuterRing(world->terrain, reliefLayer, setup);

    if (gl) outerRingMesh.release();
    outerExtent = ring.extent;
    if (gl) {
        // The ring's vertex is the full vertex's sixteen floats in the outer program's order.
        static_assert(sizeof(OuterVertex) == sizeof(Vertex));
        if (!ring.vertices.empty())
            outerRingMesh.upload(reinterpret_cast<const Vertex*>(ring.vertices.data()), ring.vertices.size(),
                                 ring.indices.data(), ring.indices.size());
        renderer.setOuterGround(ring.ground, ring.groundWidth, ring.groundHeight, ring.groundOriginX,
                                ring.groundOriginZ, ring.groundTexelX, ring.groundTexelZ);
    }

    // Model instances need the renderer's models, which need a context.
    renderer.staticInstances.clear();
    const std::vector<ModelDef*>& trees = data.scenery.trees;
    if (gl && !trees.empty()) {
        ModelPose pose;
        pose.reset();
        const glm::vec4 white(1.0f);
        for (const OuterTree& tree : ring.trees) {
            const ModelDef* model = trees[size_t(tree.variant) % trees.size()];
            if (model != nullptr) renderer.drawModel(*model, ringTreeMatrix(tree), white, pose, kDrawNormal, white);
        }
        renderer.resetInstanceLists();
    }
    SDL_Log("Outskirts: %zu triangles, %zu trees, %.0f m out", ring.indices.size() / 3, ring.trees.size(),
            double(outerExtent));
}

}  // namespace bkn
