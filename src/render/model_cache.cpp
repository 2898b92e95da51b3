// The renderer's model cache: a model file loaded once into GPU mesh parts.

#include "render/renderer.h"

namespace bkn {

void GpuModel::release() {
    for (auto& part : parts) part->mesh.release();
    parts.clear();
    textures.clear();
}

void prepareModelParts(GpuModel&) {}

std::string companionTexturePath(const std::string& path, const std::string&) { return path; }

GpuModel& Renderer::modelFor(const std::string& path) {
    auto found = models.find(path);
    if (found != models.end()) return *found->second;
    auto model = std::make_unique<GpuModel>();
    loadGltf(path, model->asset, model->error, false);
    return *models.emplace(path, std::move(model)).first->second;
}

uint32_t Renderer::modelImageTexture(GpuModel&, int32_t, TextureKind, std::unordered_map<uint64_t, uint32_t>&) {
    return 0;
}

uint32_t Renderer::loadModelTexture(const std::string&, const std::string&, TextureKind) { return 0; }

}  // namespace bkn
