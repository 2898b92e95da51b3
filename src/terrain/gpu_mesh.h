#pragma once
// The one drawable mesh type: plain data with its GL handles and bounds. The
// builders here and in the world and town code fill vertex lists on the
// processor; the renderer (render/gpu_mesh.cpp) alone makes the GL calls of the
// operations declared below, so only code that links the renderer calls them.

#include <cstddef>
#include <cstdint>

namespace bkn {

// Full vertex, stride 64, all float attributes.
struct Vertex {
    float pos[3] = {0.0f, 0.0f, 0.0f};           // location 0
    float normal[3] = {0.0f, 1.0f, 0.0f};        // location 1
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};   // location 2: sRGB colour; terrain: four cover weights
    float uv[2] = {0.0f, 0.0f};                  // location 8: terrain: ledge share, cavity
    float wheel[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // location 10: axle centre and radius; terrain: x outside share
};
static_assert(sizeof(Vertex) == 64, "the full vertex has a stride of 64 bytes");

// Packed vertex of town buildings, stride 20.
struct PackedVertex {
    int16_t  pos[3] = {0, 0, 0};  // location 0: integer grid units
    uint16_t padding = 0;
    uint32_t normal = 0;          // location 1: packSnorm10x3
    uint32_t color = 0;           // location 2: packRgba8
    uint16_t uv[2] = {0, 0};      // location 8: floatToHalf
};
static_assert(sizeof(PackedVertex) == 20, "the packed vertex has a stride of 20 bytes");

// Per-instance record streamed at every draw, stride 96.
struct MeshInstance {
    float model[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                       0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // locations 3..6, column-major
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // location 7
    float extra[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // location 9: tread offset, steering, rolled, turned
};
static_assert(sizeof(MeshInstance) == 96, "the instance record has a stride of 96 bytes");

struct GpuMesh {
    float    center[3] = {0.0f, 0.0f, 0.0f};  // middle of the vertices' box
    float    radius = -1.0f;                  // -1 when empty or after vertices were rewritten
    uint32_t vertexArray = 0;                 // GL names, 0 when absent
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t instanceBuffer = 0;
    int32_t  indexCount = 0;
    int32_t  drawLimit = 0;         // above 0 and below indexCount: draw only that many indices
    int64_t  instanceCapacity = 0;  // instances the instance buffer is sized for; only grows
    bool     packed = false;        // vertices are PackedVertex

    // GL operations, defined by the renderer. An upload over live objects
    // releases them first, so a re-upload never leaks.
    void upload(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexTotal);
    void uploadPacked(const PackedVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexTotal);
    // An upload in two halves for lists filled off the GL thread: both buffers sized and
    // mapped for writing (false, holding nothing, where the driver maps none), then
    // unmapped and laid out; false when the driver lost the mapped bytes.
    bool mapForUpload(size_t vertexCount, size_t indexTotal, Vertex*& vertices, uint32_t*& indices);
    bool finishMappedUpload(const Vertex* vertices, size_t vertexCount);
    void bindInstanceLayout();
    void release();
    void drawInstanced(const MeshInstance* instances, size_t count);
    void drawMulti(const MeshInstance& instance, const int32_t* counts, const uint64_t* byteOffsets, int32_t ranges,
                   uint32_t mode);
    void rewriteVertices(size_t first, const Vertex* vertices, size_t count);
    bool holdsGlObjects() const { return vertexArray != 0 || vertexBuffer != 0 || indexBuffer != 0 || instanceBuffer != 0; }
};

// Centre of the positions' box and the largest distance from it; (0, 0, 0) and -1 for none.
void computeMeshBounds(const float* positions, size_t stride, size_t count, float center[3], float& radius);

// Packers for PackedVertex. Each channel clamped, scaled and rounded half away from zero.
uint32_t packRgba8(float r, float g, float b, float a);  // red in bits 0..7
uint32_t packSnorm10x3(float x, float y, float z);       // 10-bit two's complement, x in bits 0..9
uint16_t floatToHalf(float value);                       // IEEE half, GLM's rounding

}  // namespace bkn
