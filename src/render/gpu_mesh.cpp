// The GL half of GpuMesh: uploads, the instance layout, draws and release.

#include "terrain/gpu_mesh.h"

#include "render/gl_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bkn {

namespace {

// Attribute locations shared by every program that draws meshes.
constexpr GLuint kPosition = 0;
constexpr GLuint kNormal = 1;
constexpr GLuint kColour = 2;
constexpr GLuint kModelColumn0 = 3;  // 3..6
constexpr GLuint kInstanceColour = 7;
constexpr GLuint kUv = 8;
constexpr GLuint kInstanceExtra = 9;
constexpr GLuint kWheel = 10;

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument of an attribute call as a
// byte offset into that buffer, so the number is only dressed up as a pointer and never
// dereferenced.
const void* byteOffset(size_t offset) { return reinterpret_cast<const void*>(offset); }

// glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call, so the
// right buffer and vertex array must be bound first. Later binds don't change what was recorded.
void floatAttribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, byteOffset(offset));
}

// Null data pointers allocate storage without filling it, which mapForUpload relies on. The vertex
// array and vertex buffer stay bound on return, because the layout calls that follow record into
// them.
void beginUpload(GpuMesh& mesh, const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexTotal) {
    // Replacing live objects would leak them.
    if (mesh.holdsGlObjects()) mesh.release();
    glGenVertexArrays(1, &mesh.vertexArray);
    // Bound before the index buffer: the GL_ELEMENT_ARRAY_BUFFER binding belongs to the vertex
    // array, and the draws rely on it being there.
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexTotal * sizeof(uint32_t)), indices,
                 GL_STATIC_DRAW);
    mesh.indexCount = static_cast<int32_t>(indexTotal);
}

void finishUpload(GpuMesh& mesh) {
    // Must run while the mesh's vertex array is still bound. It moves GL_ARRAY_BUFFER to the
    // instance buffer, so the per-vertex attributes have to be set before it.
    mesh.bindInstanceLayout();
    glBindVertexArray(0);
}

// The attributes of Vertex in the bound buffers, then the instance layout.
void vertexLayout(GpuMesh& mesh) {
    constexpr GLsizei stride = sizeof(Vertex);
    floatAttribute(kPosition, 3, stride, offsetof(Vertex, pos));
    floatAttribute(kNormal, 3, stride, offsetof(Vertex, normal));
    floatAttribute(kColour, 4, stride, offsetof(Vertex, color));
    floatAttribute(kUv, 2, stride, offsetof(Vertex, uv));
    floatAttribute(kWheel, 4, stride, offsetof(Vertex, wheel));
    mesh.packed = false;
    finishUpload(mesh);
}

// Streams the records into freshly orphaned storage sized for twice the largest draw.
void streamInstances(GpuMesh& mesh, const MeshInstance* instances, size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceBuffer);
    // Grows only when a draw exceeds the capacity: 10 records give room for 20, a later 15 keeps
    // 20, and 21 raises it to 42.
    if (static_cast<int64_t>(count) > mesh.instanceCapacity) mesh.instanceCapacity = 2 * static_cast<int64_t>(count);
    // Null data gives the buffer new storage, so the write below need not wait for earlier draws
    // still reading the old records.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.instanceCapacity * sizeof(MeshInstance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(MeshInstance)), instances);
}

}  // namespace

void GpuMesh::upload(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexTotal) {
    computeMeshBounds(vertexCount > 0 ? vertices[0].pos : nullptr, sizeof(Vertex), vertexCount, center, radius);
    beginUpload(*this, vertices, vertexCount * sizeof(Vertex), indices, indexTotal);
    vertexLayout(*this);
}

// First half of a two-step upload: the caller fills the returned ranges, then calls
// finishMappedUpload, which unmaps them and sets the attributes. A zero count leaves its pointer
// null and still succeeds.
bool GpuMesh::mapForUpload(size_t vertexCount, size_t indexTotal, Vertex*& vertices, uint32_t*& indices) {
    vertices = nullptr;
    indices = nullptr;
    beginUpload(*this, nullptr, vertexCount * sizeof(Vertex), nullptr, indexTotal);
    // Invalidating leaves the old contents undefined, so the caller must write every element.
    constexpr GLbitfield kFreshWrite = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    if (vertexCount > 0)
        vertices = static_cast<Vertex*>(
            glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexCount * sizeof(Vertex)), kFreshWrite));
    if (indexTotal > 0)
        indices = static_cast<uint32_t*>(glMapBufferRange(
            GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexTotal * sizeof(uint32_t)), kFreshWrite));
    // Only after the index buffer is mapped, since unbinding the vertex array also drops its
    // element buffer binding. The mappings themselves stay valid.
    glBindVertexArray(0);
    if ((vertexCount > 0 && vertices == nullptr) || (indexTotal > 0 && indices == nullptr)) {
        release();  // a mapped buffer goes unmapped with its name
        vertices = nullptr;
        indices = nullptr;
        return false;
    }
    return true;
}

bool GpuMesh::finishMappedUpload(const Vertex* vertices, size_t vertexCount) {
    computeMeshBounds(vertexCount > 0 ? vertices[0].pos : nullptr, sizeof(Vertex), vertexCount, center, radius);
    // Brings back the index buffer binding along with the vertex array; the vertex buffer needs
    // its own bind because GL_ARRAY_BUFFER is not vertex array state.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // An unmap is false when the driver lost the storage (a mode switch, say): the bytes must go up again.
    const bool vertexKept = vertexCount == 0 || glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    // Evaluated separately from the vertex result, so a failed vertex unmap doesn't leave the
    // index buffer mapped.
    const bool indexKept = indexCount == 0 || glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_TRUE;
    vertexLayout(*this);
    return vertexKept && indexKept;
}

void GpuMesh::uploadPacked(const PackedVertex* vertices, size_t vertexCount, const uint32_t* indices,
                           size_t indexTotal) {
    // Bounds in grid units, over the integer positions.
    std::vector<float> positions(vertexCount * 3);
    for (size_t i = 0; i < vertexCount; ++i) {
        for (int k = 0; k < 3; ++k) positions[i * 3 + static_cast<size_t>(k)] = static_cast<float>(vertices[i].pos[k]);
    }
    computeMeshBounds(positions.data(), 3 * sizeof(float), vertexCount, center, radius);
    beginUpload(*this, vertices, vertexCount * sizeof(PackedVertex), indices, indexTotal);
    constexpr GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(kPosition);
    // Not normalised: a stored 300 reaches the shader as 300.0, still in grid units.
    glVertexAttribPointer(kPosition, 3, GL_SHORT, GL_FALSE, stride, byteOffset(offsetof(PackedVertex, pos)));
    glEnableVertexAttribArray(kNormal);
    // This packed type requires four components; normalising maps a ten-bit 511 to 1.0.
    glVertexAttribPointer(kNormal, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          byteOffset(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(kColour);
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, byteOffset(offsetof(PackedVertex, color)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_HALF_FLOAT, GL_FALSE, stride, byteOffset(offsetof(PackedVertex, uv)));
    packed = true;
    finishUpload(*this);
}

// Needs the mesh's vertex array bound, and generates a new instance buffer on each call.
void GpuMesh::bindInstanceLayout() {
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr GLsizei stride = sizeof(MeshInstance);
    for (GLuint column = 0; column < 4; ++column) {
        // A mat4 attribute fills four locations, one per 16-byte column: column 2 goes to location
        // 5 at offset 32 within model.
        floatAttribute(kModelColumn0 + column, 4, stride, offsetof(MeshInstance, model) + column * 16);
        // Divisor 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(kModelColumn0 + column, 1);
    }
    floatAttribute(kInstanceColour, 4, stride, offsetof(MeshInstance, color));
    glVertexAttribDivisor(kInstanceColour, 1);
    floatAttribute(kInstanceExtra, 4, stride, offsetof(MeshInstance, extra));
    glVertexAttribDivisor(kInstanceExtra, 1);
}

void GpuMesh::release() {
    if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
    const uint32_t buffers[3] = {vertexBuffer, indexBuffer, instanceBuffer};
    for (const uint32_t buffer : buffers) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    }
    // Zeroed names make a second release harmless and let the draws return early.
    vertexArray = vertexBuffer = indexBuffer = instanceBuffer = 0;
}

void GpuMesh::drawInstanced(const MeshInstance* instances, size_t count) {
    if (count == 0 || vertexArray == 0) return;
    glBindVertexArray(vertexArray);
    streamInstances(*this, instances, count);
    // The packed layout has no wheel array, so the shader reads the current attribute value, which
    // is context state and not kept in the vertex array.
    if (packed) glVertexAttrib4f(kWheel, 0.0f, 0.0f, 0.0f, 0.0f);
    // The limit counts indices: 300 of 600 draws 100 triangles. Zero, a negative or a limit past
    // the end draws everything.
    const int32_t drawn = drawLimit > 0 && drawLimit < indexCount ? drawLimit : indexCount;
    glDrawElementsInstanced(GL_TRIANGLES, drawn, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    glBindVertexArray(0);
}

// Offsets are in bytes into the index buffer, so a range starting at index 30 has offset 120. The
// draw is not instanced, so every range uses the single record streamed here.
void GpuMesh::drawMulti(const MeshInstance& instance, const int32_t* counts, const uint64_t* byteOffsets,
                        int32_t ranges, uint32_t mode) {
    if (ranges <= 0 || vertexArray == 0) return;
    glBindVertexArray(vertexArray);
    streamInstances(*this, &instance, 1);
    static_assert(sizeof(uint64_t) == sizeof(const void*), "offsets are pointer-sized");
    glMultiDrawElements(mode, counts, GL_UNSIGNED_INT, reinterpret_cast<const void* const*>(byteOffsets), ranges);
    glBindVertexArray(0);
}

// Takes full Vertex records, so it suits only meshes with that layout; first counts vertices, and
// the range must fit the existing storage.
void GpuMesh::rewriteVertices(size_t first, const Vertex* vertices, size_t count) {
    if (vertexBuffer == 0 || count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(count * sizeof(Vertex)), vertices);
    // The new positions may lie outside the old bounds, so the radius is overwritten with a
    // negative value; center keeps its old one.
    radius = -1.0f;
}

}  // namespace bkn
