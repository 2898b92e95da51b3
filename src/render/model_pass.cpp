// The model pass: the lit program's per-pass set-up, the three draw
// categories, frustum culling of the queued instances and the static lists.
//
// Index
//   [SECTION] Pass set-up
//   [SECTION] Categories
//   [SECTION] Culling and static instances

#include "render/renderer.h"

#include "base/frustum.h"
#include "render/world_gl_local.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bkn {

namespace {

// Leaves the given unit active, so drawCategory selects unit 0 again before it draws.
void bindArrayUnit(int32_t unit, uint32_t texture) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Pass set-up
//-----------------------------------------------------------------------------

void Renderer::drawModels(int32_t pass) {
    if (litProgram.program == 0) return;
    const ShaderProgram& lit = litProgram;
    lit.use();
    lit.setMat4("u_viewProj", glm::value_ptr(viewProj));
    bindAtmosphere(lit);
    lit.setInt("u_unlit", pass);
    // These per-part switches start at 0 because drawCategory raises one only for a part that
    // needs it and lowers it again after that part's draw.
    lit.setInt("u_glass", 0);
    lit.setInt("u_lamp", 0);
    lit.setInt("u_windows", 0);
    // Read once, on the first call that gets this far, so a later change to the environment has no
    // effect. The variable's presence counts, whatever its value.
    static const bool noInteriors = std::getenv("BKN_NOINTERIORS") != nullptr;
    lit.setInt("u_interiors", noInteriors ? 0 : 1);
    lit.setVec3("u_eggPos", glm::value_ptr(eggPos));
    lit.setVec3("u_eggNormal", glm::value_ptr(eggNormal));
    bindShadowMap(lit);
    bindLights(lit);
    bindUnit(0, offscreen || fogOfWarTexture == 0 ? whiteTexture : fogOfWarTexture);
    lit.setInt("u_fogOfWar", 0);
    lit.setVec2("u_mapSize", mapSize.x, mapSize.y);
    // The sampler numbers set here and below must match the units drawCategory binds: 1 for
    // albedo, 3 and 4 for the normal and arm maps, 7, 19 and 20 for the layer arrays.
    lit.setInt("u_albedo", 1);
    lit.setInt("u_layers", 7);
    lit.setInt("u_layered", 0);
    lit.setInt("u_foliage", 0);
    lit.setFloat("u_windTime", time);
    lit.setInt("u_normalMap", 3);
    lit.setInt("u_armMap", 4);
    lit.setInt("u_layerNormal", 19);
    lit.setInt("u_layerArm", 20);
    // Same order as in drawCategory: normal strength, arm map switch, roughness, metallic.
    // Primitives set no material of their own, so the opaque ones rely on this default without
    // maps.
    const float pbr[4] = {0.0f, 0.0f, 0.8f, 0.0f};
    lit.setVec4("u_pbr", pbr);
    lit.setFloat("u_alphaCutoff", 0.0f);
    bindUnit(1, whiteTexture);
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Categories
//-----------------------------------------------------------------------------

void Renderer::drawCategory(int32_t category, bool draw) {
    // The category indexes both the primitive lists and the mesh maps, so anything outside 0..2
    // must stop here.
    if (category < 0 || category > 2) return;
    // The order must follow ModelPrimitive, since p also picks the queue in primitiveInstances.
    GpuMesh* const primitives[3] = {&boxMesh, &cylinderMesh, &wedgeMesh};
    for (int32_t p = 0; p < 3; ++p) {
        // Primitives go before the mesh parts, while the white texture is still bound as albedo.
        // The list is emptied even when draw is false, so a skipped category leaves nothing
        // queued.
        std::vector<MeshInstance>& list = primitiveInstances[p][category];
        if (draw && !list.empty()) {
            primitives[p]->drawInstanced(list.data(), list.size());
            ++modelDrawCalls;
        }
        list.clear();
    }
    InstanceMap& map = meshInstances[category];
    if (map.empty()) return;
    if (!draw) {
        map.clear();
        return;
    }
    const ShaderProgram& lit = litProgram;
    for (auto& [part, instances] : map) {
        if (instances.empty() || part == nullptr) continue;
        bindUnit(1, part->albedo != 0 ? part->albedo : whiteTexture);
        if (category == 0) {
            bindUnit(3, part->normalMap != 0 ? part->normalMap : whiteTexture);
            bindUnit(4, part->armMap != 0 ? part->armMap : whiteTexture);
            // A layered part may have its normals only in the layer array, so either source turns
            // normal mapping on. With detail off the strength is 0, whatever maps the part has.
            const bool hasNormal = (part->normalMap != 0 || part->layerNormal != 0) && detail;
            const bool hasArm = part->armMap != 0 || part->layerArm != 0;
            const float pbr[4] = {hasNormal ? part->normalStrength : 0.0f, hasArm ? 1.0f : 0.0f, part->roughness,
                                  part->metallic};
            lit.setVec4("u_pbr", pbr);
        }
        const bool cutOut = part->alphaCutoff > 0.0f;
        // Cut-out parts are drawn from both sides, so culling goes off here and must come back on
        // after the draw. The foliage flag reaches the shader only for such parts.
        if (cutOut) {
            lit.setFloat("u_alphaCutoff", part->alphaCutoff);
            lit.setInt("u_foliage", part->foliage ? 1 : 0);
            glDisable(GL_CULL_FACE);
        }
        if (part->glass) lit.setInt("u_glass", 1);
        if (part->lamp) lit.setInt("u_lamp", 1);
        if (part->windows != 0) lit.setInt("u_windows", part->windows);
        const bool layered = part->layerAlbedo != 0;
        if (layered) {
            bindArrayUnit(7, part->layerAlbedo);
            bindArrayUnit(19, part->layerNormal);
            bindArrayUnit(20, part->layerArm);
            lit.setInt("u_layered", 1);
        }
        glActiveTexture(GL_TEXTURE0);
        part->mesh.drawInstanced(instances.data(), instances.size());
        ++modelDrawCalls;
        // Undo exactly what this part switched on; the next part in the map sets only what it
        // needs and would otherwise inherit these values.
        if (layered) lit.setInt("u_layered", 0);
        if (part->glass) lit.setInt("u_glass", 0);
        if (part->lamp) lit.setInt("u_lamp", 0);
        if (part->windows != 0) lit.setInt("u_windows", 0);
        if (cutOut) {
            lit.setFloat("u_alphaCutoff", 0.0f);
            lit.setInt("u_foliage", 0);
            glEnable(GL_CULL_FACE);
        }
        // Only the instances go; the map entry stays, so its vector can be refilled without a new
        // allocation.
        instances.clear();
    }
    // The next category starts with its primitives, which expect the white albedo.
    bindUnit(1, whiteTexture);
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Culling and static instances
//-----------------------------------------------------------------------------

namespace {

// Bounds sphere of an instance: the part's centre through the matrix, its
// radius by the largest axis scale, with a tenth and a metre to spare.
bool instanceVisible(const Frustum& frustum, const GpuMesh& mesh, const MeshInstance& instance) {
    // A negative radius means the mesh has no bounds, so it is never culled.
    if (mesh.radius < 0.0f) return true;
    const float* m = instance.model;
    const glm::vec3 centre(m[0] * mesh.center[0] + m[4] * mesh.center[1] + m[8] * mesh.center[2] + m[12],
                           m[1] * mesh.center[0] + m[5] * mesh.center[1] + m[9] * mesh.center[2] + m[13],
                           m[2] * mesh.center[0] + m[6] * mesh.center[1] + m[10] * mesh.center[2] + m[14]);
    float scale = 0.0f;
    for (int32_t c = 0; c < 3; ++c) {
        // The matrix is column-major, so each column's length is the scale along one axis. Taking
        // the largest keeps the sphere around a mesh that is stretched unevenly.
        scale = std::max(scale, std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] +
                                          m[c * 4 + 2] * m[c * 4 + 2]));
    }
    // For example, radius 2 with axis scales 1, 2 and 3 is tested as 2 * 3 * 1.1 + 1 = 7.6.
    return sphereInFrustum(frustum.planes, centre, mesh.radius * scale * 1.1f + 1.0f);
}

}  // namespace

// Culls the queue in place, in all categories. Instances outside this view are gone afterwards, so
// another view needs the other overload or a refilled queue. Primitives are not culled.
void Renderer::cullInstances(const glm::mat4& viewProjection) {
    const Frustum frustum = Frustum::fromMatrix(viewProjection);
    for (InstanceMap& map : meshInstances) {
        for (auto& [part, instances] : map) {
            if (part == nullptr) continue;
            const GpuMesh& mesh = part->mesh;
            // Kept instances keep their order.
            instances.erase(std::remove_if(instances.begin(), instances.end(),
                                           [&](const MeshInstance& instance) {
                                               return !instanceVisible(frustum, mesh, instance);
                                           }),
                            instances.end());
        }
    }
}

// Leaves the source untouched, so one list can serve several views. The two maps must be different
// objects, because the destination is emptied before the source is read.
void Renderer::cullInstances(const glm::mat4& viewProjection, const InstanceMap& source, InstanceMap& destination) {
    const Frustum frustum = Frustum::fromMatrix(viewProjection);
    for (auto& [part, instances] : destination) instances.clear();
    for (const auto& [part, instances] : source) {
        if (part == nullptr) continue;
        std::vector<MeshInstance>& out = destination[part];
        for (const MeshInstance& instance : instances) {
            if (instanceVisible(frustum, part->mesh, instance)) out.push_back(instance);
        }
    }
}

// Appends the queued opaque mesh instances to staticInstances, then empties every queue; blended
// and additive instances and all primitives are dropped. Repeated calls add up: 3 instances of a
// part and then 2 more leave 5.
void Renderer::resetInstanceLists() {
    for (auto& [part, instances] : meshInstances[0]) {
        std::vector<MeshInstance>& kept = staticInstances[part];
        kept.insert(kept.end(), instances.begin(), instances.end());
    }
    for (InstanceMap& map : meshInstances) map.clear();
    for (auto& lists : primitiveInstances) {
        for (std::vector<MeshInstance>& list : lists) list.clear();
    }
}

}  // namespace bkn
