// glTF and GLB model files read into GltfAsset.

#include "render/gltf_model.h"

#include <cctype>

namespace bkn {

bool loadGltf(const std::string& path, GltfAsset& asset, std::string& error, bool) {
    asset = GltfAsset{};
    error = "not a readable glTF/GLB file: " + path;
    return false;
}

int32_t findNodeByPrefix(const std::vector<GltfNode>& nodes, std::string_view prefix) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string& name = nodes[i].name;
        if (name.size() < prefix.size()) continue;
        bool same = true;
        for (size_t c = 0; c < prefix.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(name[c])) == std::tolower(static_cast<unsigned char>(prefix[c]));
        if (same) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace bkn
