#pragma once
// The map's ground as one value: vertex heights on a regular grid, three
// layers of paint, an optional deck layer for roads and bridges and an
// optional water level per vertex.
//
// Vertex (col, row) stands at (col * cellSize, row * cellSize) and is entry
// col + (width + 1) * row of every per-vertex layer. A layer is either empty
// or exactly one entry per vertex.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "defs/map_def.h"

namespace bkn {

struct CliffSettings;
struct CoverWeights;

// Water level that means "no water" (also the floor of the erosion).
constexpr float kNoWaterLevel = -1.2f;
// Deck-edge distance that means "no deck edge here".
constexpr float kNoDeckEdge = 1000.0f;

// A vertex of the grid, or a cell where a caller says so.
struct VertexCoord {
    int32_t col = 0;
    int32_t row = 0;
};

// A place levelled by the build besides the starts.
struct LevelDisc {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// What Terrain::build makes the ground from.
struct TerrainSpec {
    int32_t                widthCells  = 0;
    int32_t                depthCells  = 0;
    float                  cellSize    = 2.0f;   // metres per cell
    uint32_t               seed        = 1;
    std::vector<MapPoint>  starts{};             // levelled for the players
    bool                   flat        = false;  // generated relief 1 m high everywhere
    std::vector<LevelDisc> levelDiscs{};         // further places to level
    std::span<const float> heightImage{};        // one height per vertex, else ignored; not owned
    bool                   border      = false;  // raised rim around the map
    int                    threads     = 0;      // worker threads; 0: every core (same result)
};

// How a bake spreads its rows over worker threads; the result is the same for any count.
struct BakeSpec {
    int threads = 0;  // 0: every core
};

struct Terrain {
    int32_t                              width = 0;        // cells along x
    int32_t                              depth = 0;        // cells along z
    float                                cellSize = 2.0f;  // metres per cell
    std::vector<float>                   heights;          // ground height per vertex
    std::array<std::vector<uint32_t>, 3> paintLayers;      // RGBA8 per vertex; all empty or all full
    std::vector<float>                   surfaceHeights;   // copy of heights with deck levels; empty: no deck
    std::vector<uint8_t>                 deckMask;         // 1 where a deck was laid
    std::vector<float>                   deckEdge;         // metres inside a high deck's edge; kNoDeckEdge: none
    std::vector<float>                   waterLevels;      // kNoWaterLevel: dry; empty: no water anywhere

    // ---- size and position
    int32_t   vertexCount() const { return (width + 1) * (depth + 1); }
    int32_t   vertexIndex(int32_t col, int32_t row) const { return col + (width + 1) * row; }
    float     longestSide() const;
    glm::vec2 clampToMap(float x, float z, float margin) const;

    // ---- heights and normals (reads clamp to the grid)
    float     groundVertexHeight(int32_t col, int32_t row) const;
    float     surfaceVertexHeight(int32_t col, int32_t row) const;
    float     groundHeightAt(float x, float z) const;
    float     heightAt(float x, float z) const;  // top surface: a deck where laid, else the ground
    glm::vec3 groundNormalAt(float x, float z) const;
    glm::vec3 normalAt(float x, float z) const;
    bool      raycast(const glm::vec3& origin, const glm::vec3& direction, glm::vec3& outPoint) const;
    // Bilinear over any per-vertex layer of this grid (0 for a layer of the wrong size).
    float     sampleVertexLayer(const std::vector<float>& layer, float x, float z) const;

    // ---- water
    float vertexWaterLevel(int32_t col, int32_t row) const;
    float waterLevelAt(float x, float z) const;
    void  setVertexWaterLevel(int32_t col, int32_t row, float level);
    bool  nearWater(int32_t col, int32_t row, int32_t radius) const;
    // Empties the water layer and fills it from every lake, then every river (river code).
    void  rebuildWaterLevels(const std::vector<RiverDef>& rivers, const std::vector<MapLake>& lakes);

    // ---- decks
    float deckEdgeDistanceAt(float x, float z) const;
    bool  isOnDeck(float x, float z) const;
    // Points are (x, deck level, z).
    void  raiseDeck(const std::vector<glm::vec3>& points, float reach, float edgeHalfWidth);
    void  clearDecks();
    // Lays every road's spans that are not down (road_decks.cpp); widens short
    // bridges over water and gives them ramps, reversibly. Clear the decks first
    // when decks were laid before.
    void  layRoadDecks(std::vector<RoadPath>& roads);

    // ---- roads (road_carving.cpp)
    // Grade-limits the road's profile, rewrites its spans, cuts and fills the
    // ground under it when `carve` is set, and always raises its road paint.
    void carveRoad(RoadPath& road, bool carve);
    // Metres along the road off its spans where the profile carving would lay
    // lies more than a metre under the ground: 0 for a carved road.
    float roadLengthUnderGround(const RoadPath& road) const;
    // Takes the track paint off the ground along a road and 2 m beyond its half width.
    void clearRoadTrack(const RoadPath& road);

    // ---- ground edits
    void flattenDisc(float x, float z, float radius, float blend);

    // ---- paint: channel c is byte (c % 4) of layer c / 4
    std::vector<uint32_t>&       paintLayer(int32_t index);
    const std::vector<uint32_t>& paintLayer(int32_t index) const;
    void     ensurePaintLayers();
    void     setPaintLayers(const std::vector<uint32_t>& layer1, const std::vector<uint32_t>& layer2,
                            const std::vector<uint32_t>& layer3);
    void     setPaint(int32_t col, int32_t row, int32_t channel, uint8_t value);
    uint8_t  paintAt(int32_t col, int32_t row, int32_t channel) const;
    uint32_t paintRgbaAt(int32_t col, int32_t row) const;
    uint32_t paint2RgbaAt(int32_t col, int32_t row) const;
    float    paintWeightAt(float x, float z, int32_t channel) const;
    bool     hasPaint(int32_t channel) const;
    bool     hasPaintLayer3() const;

    // ---- build (terrain_build.cpp): replaces every layer
    void build(const TerrainSpec& spec);

    // ---- drawn relief (relief.cpp); blocked is the ground class's per-cell mask of the nav grid
    void  roughenSteepGround(const std::vector<uint8_t>& blocked, const CliffSettings& settings, VertexCoord first,
                             VertexCoord last, std::vector<float>& relief, const BakeSpec& bake = {}) const;
    // A last vertex with a negative column means the whole map.
    void  applyReliefDetail(const std::vector<uint8_t>& blocked, std::vector<float>& relief,
                            const std::vector<float>& erosion, int32_t scale, VertexCoord first,
                            VertexCoord last, const BakeSpec& bake = {}) const;
    float reliefHeightAt(const std::vector<float>& relief, float x, float z) const;

    // ---- ground cover (ground_cover.cpp); stride < 1 stores by vertex index,
    // else at (col - origin.col) + (row - origin.row) * stride
    void groundCoverWeights(const std::vector<float>& relief, const CliffSettings& settings, VertexCoord first,
                            VertexCoord last, std::vector<CoverWeights>& out, VertexCoord origin,
                            int32_t stride, const BakeSpec& bake = {}) const;
};

}  // namespace bkn
