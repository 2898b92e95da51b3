/*
 * Draws a height grid as a lit, textured mesh through OpenGL and counts the chunks it submits.
 * build() turns the heights into one vertex buffer and one index buffer, cut into chunks that each
 * own a contiguous index range and a bounding box, then uploads them with a generated texture.
 * drawFrame() clears the target, has drawGrid() test the boxes and draw the ranges, and copies a
 * multisampled target to the window. A framebuffer id of 0 stands for the window throughout, so
 * useSamples() decides where frames go. Everything here needs a current GL context, and release()
 * deletes what build() and useSamples() made.
 */
#include "heightfield_peer.h"

#include "base/frustum.h"
#include "render/gl_api.h"
#include "render/shader_program.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace bkn::bench {

namespace heightfield_peer {

constexpr int32_t kChunkCells = 32;
constexpr int32_t kTextureSize = 256;

// Positions are already in world space, so there is no model matrix. Locations 0 and 1 must match
// the attribute setup in build().
const char* const kPeerVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_viewProj;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    v_normal = a_normal;
    v_uv = a_pos.xz / 7.0;  // a 7 m tile, as the ground's grass
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Light runs from 0.35 facing away from the sun to 1.15 facing it. u_ground is never set, so it
// keeps GLSL's default of unit 0, the unit drawGrid() binds the texture to.
const char* const kPeerFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_ground;
out vec4 o_colour;
void main() {
    const vec3 sunDir = normalize(vec3(-0.45, 0.8, -0.35));
    vec3 albedo = texture(u_ground, v_uv).rgb;
    float light = 0.35 + 0.8 * max(dot(normalize(v_normal), sunDir), 0.0);
    o_colour = vec4(albedo * light, 1.0);
}
)";

// A mottled green, so that the texture lookup is a real one at every mip level.
std::vector<uint8_t> groundTexture() {
    std::vector<uint8_t> pixels(size_t(kTextureSize) * kTextureSize * 4);
    for (int32_t y = 0; y < kTextureSize; ++y)
        for (int32_t x = 0; x < kTextureSize; ++x) {
            // Unsigned arithmetic lets the products wrap by definition; signed ones would
            // overflow.
            const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
            // n lies in 40 to 103, so red is 20 to 51, green 80 to 143 and blue 13 to 34: no
            // channel overflows its byte.
            const uint8_t  n = uint8_t(((h >> 7) & 63u) + 40u);
            uint8_t*       p = &pixels[(size_t(y) * kTextureSize + size_t(x)) * 4];
            p[0] = uint8_t(n / 2);
            p[1] = uint8_t(n + 40);
            p[2] = uint8_t(n / 3);
            p[3] = 255;
        }
    return pixels;
}

}  // namespace heightfield_peer

bool HeightfieldPeer::build(const std::vector<float>& heights, int32_t width, int32_t depth, float cellSize) {
    // One cell needs two vertices each way. This runs before any GL object exists, so a refusal
    // leaves nothing to delete; surplus heights are ignored.
    if (width < 2 || depth < 2 || heights.size() < size_t(width) * size_t(depth)) return false;
    ShaderProgram shader;
    if (!compileProgram(shader, heightfield_peer::kPeerVertex, heightfield_peer::kPeerFragment, "peer heightfield"))
        return false;
    program = shader.program;
    viewProjLocation = glGetUniformLocation(program, "u_viewProj");

    // Border vertices ask for neighbours one step outside the grid; clamping keeps those reads
    // inside the array.
    const auto at = [&](int32_t x, int32_t z) {
        x = std::clamp(x, 0, width - 1);
        z = std::clamp(z, 0, depth - 1);
        return heights[size_t(z) * size_t(width) + size_t(x)];
    };
    std::vector<float> packed;
    packed.reserve(size_t(width) * size_t(depth) * 6);
    for (int32_t z = 0; z < depth; ++z)
        for (int32_t x = 0; x < width; ++x) {
            // The normal comes from the height differences across both neighbours. With cellSize
            // 2, left 1, right 3 and no slope in z, the vector is (-2, 4, 0), which leans away
            // from the rise.
            const glm::vec3 n = glm::normalize(
                glm::vec3(at(x - 1, z) - at(x + 1, z), 2.0f * cellSize, at(x, z - 1) - at(x, z + 1)));
            packed.insert(packed.end(), {float(x) * cellSize, at(x, z), float(z) * cellSize, n.x, n.y, n.z});
        }
    vertices = width * depth;

    std::vector<uint32_t> indices;
    const int32_t cellsX = width - 1, cellsZ = depth - 1;
    for (int32_t cz = 0; cz < cellsZ; cz += heightfield_peer::kChunkCells)
        for (int32_t cx = 0; cx < cellsX; cx += heightfield_peer::kChunkCells) {
            Chunk chunk;
            chunk.firstIndex = uint32_t(indices.size());
            float low = 1e30f, high = -1e30f;
            // The last chunk of a row may be narrower: width 100 gives 99 cells, so chunks start
            // at 0, 32, 64 and 96, and the last has 3 cells.
            const int32_t x1 = std::min(cx + heightfield_peer::kChunkCells, cellsX);
            const int32_t z1 = std::min(cz + heightfield_peer::kChunkCells, cellsZ);
            for (int32_t z = cz; z < z1; ++z)
                for (int32_t x = cx; x < x1; ++x) {
                    const uint32_t a = uint32_t(z * width + x), b = a + 1, c = a + uint32_t(width), d = c + 1;
                    // Both triangles wind counter-clockwise seen from above, which back-face
                    // culling relies on. With width 5, cell (2, 1) has a = 7, b = 8, c = 12, d =
                    // 13 and gives 7, 12, 8 and 8, 12, 13.
                    indices.insert(indices.end(), {a, c, b, b, c, d});
                }
            // The bounds are inclusive because a chunk's cells also touch the vertices on its far
            // edges; leaving them out could cull a chunk whose peak lies there.
            for (int32_t z = cz; z <= z1; ++z)
                for (int32_t x = cx; x <= x1; ++x) {
                    low = std::min(low, at(x, z));
                    high = std::max(high, at(x, z));
                }
            chunk.indexCount = uint32_t(indices.size()) - chunk.firstIndex;
            chunk.boxMin = {float(cx) * cellSize, low, float(cz) * cellSize};
            chunk.boxMax = {float(x1) * cellSize, high, float(z1) * cellSize};
            chunks.push_back(chunk);
        }

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(float)), packed.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &indexBuffer);
    // The vertex array records this binding, so it must be bound here; drawGrid() then binds only
    // the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    const std::vector<uint8_t> pixels = heightfield_peer::groundTexture();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int32_t size = heightfield_peer::kTextureSize;
    // The sRGB format makes sampling return linear values, so the shader's lighting works on
    // linear colour.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Texture coordinates grow with the position, reaching 10 at x = 70, so the texture has to
    // repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool HeightfieldPeer::useSamples(int32_t samples, int32_t width, int32_t height) {
    // Dropping the old target first lets this be called again for a new size or sample count, and
    // leaves id 0, the window, when samples is 0 or less.
    releaseTarget();
    if (samples <= 0) return true;
    glGenFramebuffers(1, &msFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
    glGenRenderbuffers(1, &msColour);
    glBindRenderbuffer(GL_RENDERBUFFER, msColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The check applies to the bound framebuffer, so it comes before the unbind.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetSize[0] = width;
    targetSize[1] = height;
    // After a failure the ids are 0 again and drawFrame() draws into the window.
    if (!complete) releaseTarget();
    return complete;
}

void HeightfieldPeer::releaseTarget() {
    if (msFramebuffer != 0) glDeleteFramebuffers(1, &msFramebuffer);
    if (msColour != 0) glDeleteRenderbuffers(1, &msColour);
    if (msDepth != 0) glDeleteRenderbuffers(1, &msDepth);
    // Zeroed ids make a repeated call delete nothing.
    msFramebuffer = msColour = msDepth = 0;
    targetSize[0] = targetSize[1] = 0;
}

void HeightfieldPeer::release() {
    releaseTarget();
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
    if (program != 0) glDeleteProgram(program);
    vao = vertexBuffer = indexBuffer = texture = program = 0;
    chunks.clear();
}

void HeightfieldPeer::drawFrame(int32_t viewportWidth, int32_t viewportHeight, const glm::mat4& viewProjection,
                                bool grid, bool cull) {
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
    glViewport(0, 0, viewportWidth, viewportHeight);
    glClearColor(0.7f, 0.75f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Reset here rather than in drawGrid(), so chunksDrawn() reports 0 for a frame without the
    // grid.
    drawn = 0;
    if (grid && program != 0) drawGrid(viewProjection, cull);
    if (msFramebuffer == 0) return;
    // The resolve a multisampled frame pays on its way to the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A multisample resolve needs source and destination rectangles of equal size, hence the
    // stored target size for both. Depth is not copied.
    glBlitFramebuffer(0, 0, targetSize[0], targetSize[1], 0, 0, targetSize[0], targetSize[1], GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void HeightfieldPeer::drawGrid(const glm::mat4& viewProjection, bool cull) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glUseProgram(program);
    glUniformMatrix4fv(viewProjLocation, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao);
    // Taken from the same matrix the shader uses, so its planes are in world space like the chunk
    // boxes.
    const Frustum frustum = Frustum::fromMatrix(viewProjection);
    for (const Chunk& chunk : chunks) {
        if (cull && !boxInFrustum(frustum, chunk.boxMin, chunk.boxMax)) continue;
        // With an index buffer bound, the pointer argument is a byte offset: a full first chunk
        // holds 32 * 32 * 6 = 6144 indices, so the second starts at byte 24576.
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(chunk.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(size_t(chunk.firstIndex) * sizeof(uint32_t)), 1);
        ++drawn;
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace bkn::bench
