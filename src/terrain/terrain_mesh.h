#pragma once
// The drawn ground: one mesh vertex per terrain vertex from the relief and the
// cover weights, cut into chunks of at most 64 x 64 cells with five levels of
// detail, each level with double-sided skirts hiding the cracks between
// chunks drawn at different levels. Built on the processor into `vertices`
// and `indices`; the renderer uploads them into `gpu`, writes the pending
// range after edits and draws the ranges gathered here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "terrain/gpu_mesh.h"
#include "terrain/terrain.h"

namespace bkn {

struct CliffSettings;
struct CoverWeights;

constexpr int32_t kTerrainChunkCells = 64;
constexpr int32_t kTerrainLods = 5;
constexpr float   kSkirtDrop = 6.0f;  // metres a skirt hangs below its edge at least

// Average colours of the ground looks: grass, dirt, rock, mud, ledge.
using GroundColours = std::array<glm::vec3, 5>;

struct TerrainChunk {
    float   boundsMin[3] = {0.0f, 0.0f, 0.0f};  // y lowered for the skirts
    float   boundsMax[3] = {0.0f, 0.0f, 0.0f};
    int32_t firstIndex[kTerrainLods] = {};      // per level, in indices
    int32_t indexCount[kTerrainLods] = {};
};

struct TerrainMesh {
    GpuMesh                   gpu;                   // GL handles and bounds
    std::vector<Vertex>       vertices;              // what the vertex buffer holds
    std::vector<uint32_t>     indices;
    size_t                    pendingFirst = 0;      // vertices written since the last upload:
    size_t                    pendingEnd = 0;        // [pendingFirst, pendingEnd)
    int32_t                   gridSize[2] = {0, 0};  // width and depth in cells
    std::vector<int32_t>      skirtOf;               // per terrain vertex: its skirt copy, or -1
    std::vector<float>        skirtDepth;            // per skirt copy (buffer index - vertex count): metres below its vertex
    std::vector<TerrainChunk> chunks;                // row-major: cx + cz * chunksAcross
    std::vector<uint8_t>      chunkLod;              // 0..4
    std::vector<uint8_t>      chunkVisible;
    // Draw scratch filled by gatherDrawRanges: index counts and byte offsets.
    std::vector<int32_t>      drawCounts;
    std::vector<uint64_t>     drawOffsets;
    int32_t                   drawCount = 0;
    // rewriteRow's marks of the skirt vertices it hangs, per terrain vertex; all
    // clear between calls, so a row need not clear the whole grid.
    std::vector<uint8_t>      seamMarks;

    void  clear();
    // Writes rebuilt vertices of one grid row, and the skirts of every seam they
    // lie on with depths recomputed; chunk bounds only grow.
    void  rewriteRow(int32_t firstCol, int32_t row, const std::vector<Vertex>& rowVertices);
    // Overwrites vertices first .. first + count - 1 and widens the pending range;
    // ignored without a vertex list or when the run does not fit. Clears the bounds radius.
    void  writeVertices(size_t first, const Vertex* records, size_t count);
    // Height of the drawn surface at (u, v) in cell units, following the chosen level.
    float drawnHeightAt(const std::vector<float>& relief, float u, float v) const;
    // Frustum visibility and level of every chunk; once per frame, before any draw.
    void  chooseLods(const glm::mat4& viewProjection, const glm::vec3& eye);
    // Index ranges for one multi-draw, each chunk at its chosen level: the visible
    // chunks, or with a matrix (the shadow map's) those inside its own frustum.
    void  gatherDrawRanges(const glm::mat4* viewProjection = nullptr);
    // Gathers and issues the one multi-draw; nothing when no chunk passed. Its GL
    // half lives with the renderer.
    void  draw(const glm::mat4* viewProjection, uint32_t primitiveMode);
    int32_t chunksAcross() const { return (gridSize[0] + kTerrainChunkCells - 1) / kTerrainChunkCells; }
};

// Step of a level in a chunk: the largest power of two up to 2^lod dividing both sizes.
int32_t terrainChunkStep(int32_t lod, int32_t chunkCells, int32_t chunkRows);

// Builds every vertex, the chunks and the index lists. cover and outside are
// used only when they hold one entry per vertex; without cover the weights are baked here.
void buildTerrainMesh(const Terrain& terrain, const std::vector<float>& relief, const CliffSettings& settings,
                      TerrainMesh& mesh, std::vector<uint8_t>& minimap, const GroundColours& colours,
                      std::vector<uint8_t>* grassMask = nullptr, const std::vector<CoverWeights>* cover = nullptr,
                      const std::vector<float>* outside = nullptr);

// Rebuilds the vertices of a rectangle from whole-map cover records and writes
// them, their minimap and grass bytes.
void rewriteTerrainVertices(const Terrain& terrain, const std::vector<float>& relief,
                            const std::vector<CoverWeights>& cover, const std::vector<float>& outside,
                            VertexCoord first, VertexCoord last, TerrainMesh& mesh, std::vector<uint8_t>& minimap,
                            std::vector<uint8_t>& grassMask, const GroundColours& colours);

// After an edit: roughens the rectangle's relief, re-bakes its cover and
// rewrites its vertices. Returns its splat words (grass, dirt, rock, mud bytes)
// row by row, or nothing when the rectangle is empty or the relief does not fit.
std::vector<uint32_t> updateTerrainMeshRect(const Terrain& terrain, const std::vector<uint8_t>& mask,
                                            std::vector<float>& relief, const CliffSettings& settings,
                                            VertexCoord first, VertexCoord last, TerrainMesh& mesh,
                                            std::vector<uint8_t>* grassMask, const GroundColours& colours);

}  // namespace bkn
