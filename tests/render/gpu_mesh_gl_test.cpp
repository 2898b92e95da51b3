// GpuMesh uploads, instance streaming and release, and the pass timers.

#include "gl_fixture.h"

#include "render/gpu_timers.h"
#include "render/primitive_meshes.h"
#include "terrain/gpu_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace bkn::gpu_mesh_gl_test {

using test::GlTest;
using GpuMeshGl = GlTest;

// An upload of nothing still creates the vertex array and its three buffers. A radius of -1 stands
// for no bounds, which keeps it apart from a real radius of 0.
TEST_F(GpuMeshGl, EmptyUploadHasObjectsButNoBounds) {
    GpuMesh mesh;
    mesh.upload(nullptr, 0, nullptr, 0);
    EXPECT_EQ(mesh.radius, -1.0f);
    EXPECT_EQ(mesh.indexCount, 0);
    EXPECT_NE(mesh.vertexArray, 0u);
    EXPECT_NE(mesh.vertexBuffer, 0u);
    EXPECT_NE(mesh.indexBuffer, 0u);
    EXPECT_NE(mesh.instanceBuffer, 0u);
    const MeshInstance one;
    mesh.drawInstanced(&one, 1);  // a draw of 0 indices
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    mesh.release();
    EXPECT_TRUE(test::liveObjects().empty());
}

TEST_F(GpuMeshGl, ReuploadReleasesTheOldObjectsFirst) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildBoxMesh(vertices, indices);
    GpuMesh mesh;
    mesh.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
    // One vertex array plus the vertex, index and instance buffers make 4. An upload that kept the
    // old objects would raise the count to 8.
    const size_t live = test::liveObjects().size();
    EXPECT_EQ(live, 4u);
    mesh.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
    EXPECT_EQ(test::liveObjects().size(), live);
    std::vector<PackedVertex> packed(3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.uploadPacked(packed.data(), packed.size(), triangle, 3);
    EXPECT_EQ(test::liveObjects().size(), live);
    EXPECT_TRUE(mesh.packed);
    EXPECT_EQ(mesh.indexCount, 3);
    mesh.release();
    mesh.release();  // harmless
    EXPECT_TRUE(test::liveObjects().empty());
    EXPECT_EQ(mesh.indexCount, 3);  // the counts and bounds stay
}

// A draw that exceeds the capacity sets it to twice the requested count, and a smaller draw never
// shrinks it. So 10 gives 20, 20 still fits, 5 changes nothing, and 21 gives 42, not the 40 of
// doubling the old capacity. The cases share one mesh, so their order matters.
TEST_F(GpuMeshGl, InstanceCapacityDoublesPastTheLargestDraw) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildBoxMesh(vertices, indices);
    GpuMesh mesh;
    mesh.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
    // Half the diagonal of a box with sides of 1: sqrt(3) / 2.
    EXPECT_FLOAT_EQ(mesh.radius, 0.8660254f);
    const std::vector<MeshInstance> instances(21);
    struct Case {
        size_t count;
        int64_t capacity;
    };
    const Case cases[] = {{0, 0}, {10, 20}, {20, 20}, {5, 20}, {21, 42}};
    for (const Case& c : cases) {
        mesh.drawInstanced(instances.data(), c.count);
        EXPECT_EQ(mesh.instanceCapacity, c.capacity) << c.count;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    mesh.release();
    mesh.drawInstanced(instances.data(), 3);  // a released mesh draws nothing
    EXPECT_EQ(mesh.instanceCapacity, 42);
    EXPECT_TRUE(test::liveObjects().empty());
}

TEST_F(GpuMeshGl, RewriteClearsTheRadiusOnlyWithABuffer) {
    std::vector<Vertex> vertices(3);
    const uint32_t triangle[3] = {0, 1, 2};
    GpuMesh mesh;
    mesh.rewriteVertices(0, vertices.data(), 1);
    EXPECT_EQ(mesh.radius, -1.0f);
    // One vertex at x = 2 and the others at the origin span 0 to 2, so the centre is at 1 and the
    // radius is 1.
    vertices[1].pos[0] = 2.0f;
    mesh.upload(vertices.data(), vertices.size(), triangle, 3);
    EXPECT_EQ(mesh.radius, 1.0f);
    mesh.rewriteVertices(0, vertices.data(), 0);
    EXPECT_EQ(mesh.radius, 1.0f);
    // Two vertices written from index 1 end exactly at the buffer's third. The old bounds may no
    // longer enclose the new positions, so the radius goes back to -1.
    mesh.rewriteVertices(1, vertices.data(), 2);
    EXPECT_EQ(mesh.radius, -1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    mesh.release();
}

// The bytes of a buffer, mapped for reading.
std::vector<uint8_t> bufferBytes(GLenum target, uint32_t buffer, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    glBindBuffer(target, buffer);
    if (const void* mapped = glMapBufferRange(target, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT)) {
        std::memcpy(out.data(), mapped, bytes);
        glUnmapBuffer(target);
    }
    return out;
}

// Filled through its mapped storage, a mesh holds what a plain upload of the same
// lists holds; one released while mapped leaves nothing behind.
TEST_F(GpuMeshGl, MappedUploadHoldsWhatAPlainUploadHolds) {
    std::vector<Vertex>   vertices;
    std::vector<uint32_t> indices;
    buildBoxMesh(vertices, indices);
    GpuMesh plain, mapped;
    plain.upload(vertices.data(), vertices.size(), indices.data(), indices.size());
    Vertex*   vertexStorage = nullptr;
    uint32_t* indexStorage = nullptr;
    // The order is map, fill both lists, finish. The ASSERTs end the test on failure, because the
    // copies below would otherwise write through null pointers.
    ASSERT_TRUE(mapped.mapForUpload(vertices.size(), indices.size(), vertexStorage, indexStorage));
    ASSERT_NE(vertexStorage, nullptr);
    ASSERT_NE(indexStorage, nullptr);
    std::memcpy(vertexStorage, vertices.data(), vertices.size() * sizeof(Vertex));
    std::memcpy(indexStorage, indices.data(), indices.size() * sizeof(uint32_t));
    // The bounds come from the caller's own vertex list, passed here again, and must match those
    // that upload works out.
    ASSERT_TRUE(mapped.finishMappedUpload(vertices.data(), vertices.size()));
    EXPECT_EQ(test::liveObjects().size(), 8u);
    EXPECT_EQ(mapped.indexCount, plain.indexCount);
    EXPECT_EQ(mapped.radius, plain.radius);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mapped.center[k], plain.center[k]);
    const size_t vertexBytes = vertices.size() * sizeof(Vertex), indexBytes = indices.size() * sizeof(uint32_t);
    // The index buffer binding belongs to the bound vertex array. Without this unbinding,
    // bufferBytes could put the wrong index buffer into a mesh that is drawn below.
    glBindVertexArray(0);
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, mapped.vertexBuffer, vertexBytes),
              bufferBytes(GL_ARRAY_BUFFER, plain.vertexBuffer, vertexBytes));
    EXPECT_EQ(bufferBytes(GL_ELEMENT_ARRAY_BUFFER, mapped.indexBuffer, indexBytes),
              bufferBytes(GL_ELEMENT_ARRAY_BUFFER, plain.indexBuffer, indexBytes));
    const MeshInstance one;
    mapped.drawInstanced(&one, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    mapped.release();
    plain.release();

    // A released mesh can be mapped again. This time finishMappedUpload is left out, so release
    // meets buffers that are still mapped.
    ASSERT_TRUE(mapped.mapForUpload(vertices.size(), indices.size(), vertexStorage, indexStorage));
    mapped.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(test::liveObjects().empty());
}

using GpuTimersGl = GlTest;

// While enabled is false, frames and passes create no queries and current stays at -1, meaning no
// set is in use. The first beginFrame after switching on makes all the queries at once and starts
// with set 0.
TEST_F(GpuTimersGl, OffMakesNoQueriesAndOnMakesFiftyFive) {
    GpuTimers timers;
    for (int frame = 0; frame < 3; ++frame) {
        timers.beginFrame();
        timers.beginPass(GpuPass::Terrain);
        timers.endPass();
    }
    EXPECT_EQ(test::createdCount(), 0);
    EXPECT_EQ(timers.current, -1);
    timers.enabled = true;
    timers.beginFrame();
    EXPECT_EQ(test::createdCount(), 55);
    EXPECT_TRUE(timers.created);
    EXPECT_EQ(timers.current, 0);
    // A second begin of the same pass is ignored; another pass ends the running one.
    timers.beginPass(GpuPass::Sky);
    timers.beginPass(GpuPass::Terrain);
    EXPECT_EQ(timers.running, static_cast<int32_t>(GpuPass::Terrain));
    // Sky was already timed in this frame, so this begin neither restarts it nor ends Terrain.
    timers.beginPass(GpuPass::Sky);
    EXPECT_EQ(timers.running, static_cast<int32_t>(GpuPass::Terrain));
    timers.endPass();
    // Each begun pass sets one bit in the frame's set, so beginning Sky twice still leaves two
    // bits.
    EXPECT_EQ(timers.sets[0].begun, (1u << 3) | (1u << 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // glFinish blocks until the GPU has carried out all earlier commands, so query results do not
    // lag behind the frames that follow.
    auto finish = reinterpret_cast<PFNGLFINISHPROC>(SDL_GL_GetProcAddress("glFinish"));
    finish();
    for (int frame = 0; frame < 6; ++frame) {
        timers.beginFrame();
        timers.beginPass(GpuPass::Clear);
        glClear(GL_COLOR_BUFFER_BIT);
        timers.endPass();
        finish();
    }
    for (int pass = 0; pass < kGpuPassCount; ++pass) EXPECT_GE(timers.passMs[pass], 0.0f);
    timers.passMs[0] = 1.5f;
    timers.release();
    EXPECT_TRUE(test::liveObjects().empty());
    EXPECT_FALSE(timers.created);
    EXPECT_EQ(timers.current, -1);
    EXPECT_EQ(timers.passMs[0], 1.5f);  // kept
    EXPECT_TRUE(timers.enabled);
}

}  // namespace bkn::gpu_mesh_gl_test
