#pragma once
// glTF 2.0 and GLB model files read into a flat node list, one vertex and
// index list per triangle primitive, the materials the lit program uses and
// the images. No GL work: the model cache uploads what this gives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/texture_loading.h"
#include "terrain/gpu_mesh.h"

namespace bkn {

struct GltfNode {
    std::string          name;         // empty when the node has none
    int32_t              parent = -1;  // index into the nodes; -1 a root
    glm::mat4            local{1.0f};  // from the node's matrix or its translation, rotation and scale
    std::vector<int32_t> meshIndices;  // one per triangle primitive of the node's mesh
};

struct GltfMesh {
    std::vector<Vertex>   vertices;  // positions and normals in the node's own space
    std::vector<uint32_t> indices;
    int32_t               material = -1;
};

struct GltfMaterial {
    std::string name;
    glm::vec4   baseColor{1.0f};
    int32_t     baseColorImage = -1;
    int32_t     normalImage = -1;
    int32_t     armImage = -1;  // the metallic-roughness texture
    float       normalScale = 1.0f;
    float       roughness = 1.0f;
    float       metallic = 0.0f;
    bool        occlusionInArm = false;
    bool        team = false;
    bool        glow = false;
    bool        glass = false;
    bool        lit = false;
    int32_t     glassKind = 0;  // 1 "glasswindow", 2 "glassshop"
    float       alphaCutoff = 0.0f;
};

struct GltfAsset {
    std::vector<GltfNode>     nodes;  // depth first: every node after its parent
    std::vector<GltfMesh>     meshes;
    std::vector<GltfMaterial> materials;
    std::vector<RgbaImage>    images;  // file order; an embedded one has pixels and no path
    glm::vec3                 boundsMin{0.0f};
    glm::vec3                 boundsMax{0.0f};
    uint64_t                  triangleCount = 0;
};

// Reads a .gltf or .glb file. Image files are decoded only when decodeImages
// is set (embedded images always are). On failure error holds one line and
// the asset what was read before it; out of memory, the asset is left empty.
// What a load holds is bounded by the bytes it reads, whatever they claim.
bool loadGltf(const std::string& path, GltfAsset& asset, std::string& error, bool decodeImages);

// The first node whose name begins with prefix, without regard to case; -1 none.
int32_t findNodeByPrefix(const std::vector<GltfNode>& nodes, std::string_view prefix);

}  // namespace bkn
