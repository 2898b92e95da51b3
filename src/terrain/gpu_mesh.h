#pragma once
// The processor side of a drawable mesh: 64-byte vertices, 32-bit indices and
// bounds. The renderer's upload layer puts the lists on the GPU, records its
// handles here and later writes the pending byte range of the vertex list.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bkn {

// Vertex layout of the drawn meshes (stride 64, all float32).
struct MeshVertex {
    float pos[3] = {0.0f, 0.0f, 0.0f};           // location 0
    float normal[3] = {0.0f, 1.0f, 0.0f};        // location 1
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // location 2
    float extra[2] = {0.0f, 0.0f};               // location 8
    float outside[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // location 10
};
static_assert(sizeof(MeshVertex) == 64, "the vertex layout has a stride of 64 bytes");

struct GpuMesh {
    float centerX = 0.0f;  // bounds: middle of the position box
    float centerY = 0.0f;
    float centerZ = 0.0f;
    float radius = -1.0f;  // -1 when not computed or empty
    uint32_t vertexArray = 0;   // GPU handles, 0 until the renderer uploads
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    int32_t  indexCount = 0;
    std::vector<MeshVertex> vertices;  // what the vertex buffer holds
    std::vector<uint32_t>   indices;
    size_t pendingFirst = 0;  // records written since the last upload: [pendingFirst, pendingEnd)
    size_t pendingEnd = 0;

    // Takes the lists and computes the bounds.
    void upload(std::vector<MeshVertex> vertexList, std::vector<uint32_t> indexList);
    // Overwrites records first .. first + count - 1; ignored without a vertex list or when
    // the run does not fit. Clears the bounds radius to -1.
    void writeInstances(size_t first, const MeshVertex* records, size_t count);
    // Drops the lists and the handles; a mesh without them stays as it is.
    void release();
    bool hasVertexBuffer() const { return !vertices.empty(); }
};

}  // namespace bkn
