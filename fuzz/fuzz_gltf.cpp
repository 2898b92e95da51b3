// The glTF/GLB model reader on fuzzed files, with a buffer file and a picture
// file beside them: whatever a file claims, a load holds no more than its
// size allows, and a model it accepts is whole. Every index names a vertex,
// every mesh index a mesh, every node comes after its parent, and every
// number the model fit reads is finite.

#include "fuzz_support.h"
#include "render/gltf_model.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A 1 x 1 RGB picture.
constexpr unsigned char kPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xDF, 0xC0, 0x00, 0x00, 0x04, 0x01, 0x01, 0x80, 0xC5,
    0x2A, 0x18, 0x5D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The triangle (0,0,0), (1,0,0), (0,0,1) as floats, then its indices as 16-bit integers.
constexpr float kTriangle[] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
constexpr uint16_t kIndices[] = {0, 1, 2, 0};

void writeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

bool finite(const float* values, int count) {
    for (int c = 0; c < count; ++c) {
        if (!std::isfinite(values[c])) return false;
    }
    return true;
}

// The reader's own bound: a floor of 16 MiB and 64 bytes a byte read.
constexpr uint64_t kHeldFloorBytes = uint64_t(16) << 20;
constexpr uint64_t kHeldBytesPerFileByte = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    static const std::string folder = [] {
        const std::string scratch = fuzz::scratchFolder();
        std::string buffer(reinterpret_cast<const char*>(kTriangle), sizeof kTriangle);
        buffer.append(reinterpret_cast<const char*>(kIndices), sizeof kIndices);
        writeFile(scratch + "/buffer.bin", buffer.data(), buffer.size());
        writeFile(scratch + "/picture.png", kPicture, sizeof kPicture);
        return scratch;
    }();
    static const std::string path = folder + "/model.gltf";
    writeFile(path, data, size);

    GltfAsset asset;
    std::string error;
    if (!loadGltf(path, asset, error, true)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (asset.meshes.empty()) std::abort();
    uint64_t held = 0;
    for (const GltfMesh& mesh : asset.meshes) {
        for (const uint32_t index : mesh.indices) {
            if (index >= mesh.vertices.size()) std::abort();
        }
        for (const Vertex& v : mesh.vertices) {
            if (!finite(v.pos, 3) || !finite(v.normal, 3) || !finite(v.uv, 2) || !finite(v.color, 4)) std::abort();
        }
        held += mesh.vertices.size() * sizeof(Vertex) + mesh.indices.size() * sizeof(uint32_t);
    }
    for (const RgbaImage& image : asset.images) held += image.pixels.size();
    // The files beside it count as read each time the model names them: at
    // most about three times the bytes that name them.
    if (held > kHeldFloorBytes + kHeldBytesPerFileByte * (5 * size + 1024)) std::abort();
    for (size_t i = 0; i < asset.nodes.size(); ++i) {
        const GltfNode& node = asset.nodes[i];
        if (node.parent >= int32_t(i) || node.parent < -1) std::abort();
        for (const int32_t mesh : node.meshIndices) {
            if (mesh < 0 || size_t(mesh) >= asset.meshes.size()) std::abort();
        }
        if (!finite(&node.local[0][0], 16)) std::abort();
    }
    if (!finite(&asset.boundsMin[0], 3) || !finite(&asset.boundsMax[0], 3)) std::abort();
    return 0;
}
