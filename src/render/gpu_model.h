#pragma once
// A model file's drawable form in the renderer's model cache: the asset's
// nodes and materials, one mesh part per asset mesh, and the named nodes the
// game animates.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/gltf_model.h"
#include "render/gpu_primitive.h"

namespace bkn {

struct GpuModel {
    bool        loaded = false;
    std::string error;  // the load's message when it failed
    std::string path;   // the file, as modelFor was given it; names the model in texture messages
    GltfAsset   asset;  // vertex, index and pixel lists emptied after upload
    std::vector<std::unique_ptr<GpuPrimitive>> parts;  // part i draws asset mesh i
    std::vector<uint32_t> textures;  // made from embedded images; owned by the model

    // Node roles, -1 when absent.
    int32_t turretNode = -1;
    int32_t gunNode = -1;
    int32_t cargoNode = -1;
    int32_t rotorNode = -1;
    int32_t tailrotorNode = -1;
    int32_t gearNode = -1;

    std::vector<int32_t> stockSlots;  // per node: its place among the "stock" nodes by name, else -1
    int32_t              stockCount = 0;

    // Infantry skeleton.
    int32_t hipsNode = -1;
    int32_t legLNode = -1;
    int32_t legRNode = -1;
    int32_t shinLNode = -1;
    int32_t shinRNode = -1;

    // Tracks.
    int32_t trackLNode = -1;
    int32_t trackRNode = -1;
    float   trackLX = 0.0f;
    float   trackRX = 0.0f;
    float   trackWidth = 0.0f;

    // Wheels folded into their parents' meshes.
    int32_t wheelCount = 0;
    float   wheelHalfTrack = 0.0f;

    // Releases every part's mesh and the model's own textures; empties every list.
    void release();
};

// Finds the tracks and folds wheel and steering nodes into their parents;
// run on the asset before any upload.
void prepareModelParts(GpuModel& model);

// The node roles, the stock slots and the infantry skeleton, from the node names.
void assignNodeRoles(GpuModel& model);

// The file beside P named P's stem, then suffix, then P's extension.
std::string companionTexturePath(const std::string& path, const std::string& suffix);

}  // namespace bkn
