#pragma once
// The render benchmark's peer: a plain OpenGL 3.3 heightfield program as a good
// engineer would write it for the same grid. One vertex buffer of positions and
// normals, one index range per 32 x 32-cell chunk culled against the view, one
// mipmapped texture tiled over the ground and one sun with an ambient term.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace bkn::bench {

class HeightfieldPeer {
public:
    // Heights of a grid of width x depth vertices, cellSize metres apart.
    bool build(const std::vector<float>& heights, int32_t width, int32_t depth, float cellSize);
    void release();

    // The frame's target: 0 samples draws straight into the window's framebuffer, more into a
    // multisampled target of the size that drawFrame resolves into the window. False when incomplete.
    bool useSamples(int32_t samples, int32_t width, int32_t height);

    // Clears the target; with a grid, draws it (every chunk, or only those in view); then resolves
    // a multisampled target into the window.
    void drawFrame(int32_t viewportWidth, int32_t viewportHeight, const glm::mat4& viewProjection, bool grid,
                   bool cull);

    int32_t vertexCount() const { return vertices; }
    int32_t chunksDrawn() const { return drawn; }

private:
    void releaseTarget();
    void drawGrid(const glm::mat4& viewProjection, bool cull);

    struct Chunk {
        uint32_t  firstIndex = 0;
        uint32_t  indexCount = 0;
        glm::vec3 boxMin{}, boxMax{};
    };

    uint32_t           program = 0, vao = 0, vertexBuffer = 0, indexBuffer = 0, texture = 0;
    uint32_t           msFramebuffer = 0, msColour = 0, msDepth = 0;  // the multisampled target, if any
    int32_t            targetSize[2] = {0, 0};
    int32_t            viewProjLocation = -1;
    int32_t            vertices = 0, drawn = 0;
    std::vector<Chunk> chunks;
};

}  // namespace bkn::bench
