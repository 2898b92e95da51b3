// The walk over a glTF file's JSON text: nesting depth and an estimate of
// what tinygltf will hold for it, in one pass with no allocation.

#include "render/gltf_json_walk.h"

#include "render/tiny_gltf_setup.h"

#include <algorithm>
#include <cstddef>

namespace bkn {

namespace {

// Every value and key: the parser's own tree holds it, and inside extras and
// extensions tinygltf copies it again into a Value of 152 bytes.
constexpr uint64_t kTokenBytes = 192;

// The record tinygltf makes for each entry of a root array, doubled for the
// growth of the list that holds it; 0 for the lists it keeps no records for.
uint64_t entryBytes(std::string_view rootKey) {
    struct Entry {
        std::string_view key;
        size_t           bytes;
    };
    static constexpr Entry kEntries[] = {
        {"accessors", sizeof(tinygltf::Accessor)}, {"animations", sizeof(tinygltf::Animation)},
        {"buffers", sizeof(tinygltf::Buffer)},     {"bufferViews", sizeof(tinygltf::BufferView)},
        {"cameras", sizeof(tinygltf::Camera)},     {"images", sizeof(tinygltf::Image)},
        {"materials", sizeof(tinygltf::Material)}, {"meshes", sizeof(tinygltf::Mesh)},
        {"nodes", sizeof(tinygltf::Node)},         {"samplers", sizeof(tinygltf::Sampler)},
        {"scenes", sizeof(tinygltf::Scene)},       {"skins", sizeof(tinygltf::Skin)},
        {"textures", sizeof(tinygltf::Texture)},
    };
    for (const Entry& entry : kEntries) {
        if (entry.key == rootKey) return 2 * entry.bytes;
    }
    return 0;
}

// Objects two levels inside an entry: primitives, animation channels and
// samplers, and the lights of the punctual lights extension.
constexpr uint64_t kNestedEntryBytes =
    2 * std::max({sizeof(tinygltf::Primitive), sizeof(tinygltf::AnimationChannel),
                  sizeof(tinygltf::AnimationSampler), sizeof(tinygltf::Light)});

bool scalarCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
           c == '.';
}

}  // namespace

GltfJsonShape walkGltfJson(std::string_view json) {
    GltfJsonShape shape;
    int32_t depth = 0;  // the root object is depth 1, a root array's entries depth 3
    std::string_view lastString, rootKey;
    const size_t size = json.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = json[i];
        if (c == '"') {
            const size_t start = i + 1;
            for (i = start; i < size && json[i] != '"'; ++i) {
                if (json[i] == '\\') ++i;
            }
            lastString = json.substr(std::min(start, size), std::min(i, size) - std::min(start, size));
            shape.parseBytes += kTokenBytes;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxGltfJsonDepth) {
                shape.tooDeep = true;
                return shape;
            }
            // A root member's value opens at depth 2 right after its key.
            if (depth == 2) rootKey = lastString;
            if (c == '{' && depth == 3) shape.parseBytes += entryBytes(rootKey);
            if (c == '{' && depth == 5) shape.parseBytes += kNestedEntryBytes;
            shape.parseBytes += kTokenBytes;
        } else if (c == ']' || c == '}') {
            depth = std::max(depth - 1, 0);
        } else if (scalarCharacter(c)) {
            while (i + 1 < size && scalarCharacter(json[i + 1])) ++i;
            shape.parseBytes += kTokenBytes;
        }
    }
    return shape;
}

}  // namespace bkn
