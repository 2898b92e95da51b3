#pragma once
// The working state of one outskirts ring build, shared by its stages: the
// map's edge profiles and noise tables (outer_terrain.cpp), the seas, rivers
// and roads that run on (outer_water.cpp) and the ring's mesh grid
// (outer_ring.cpp). Tests reach the stages through it too.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "base/numbers.h"
#include "town/road_grid.h"
#include "world/outer_ring.h"

namespace bkn {

struct Terrain;

// smoothstep(a, b, v) = t^2 (3 - 2t), t = (v - a) / (b - a) held within 0..1 (NaN reads 0).
inline float outerSmoothstep(float a, float b, float v) {
    const float t = clampUnit((v - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}
inline float outerLerp(float u, float v, float t) { return u + (v - u) * t; }
// The last steps of every outskirts hash, to 0..1.
inline float outerMix(uint32_t h) {
    h ^= h >> 13;
    h *= 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0f;
}

// ---- sides of the map: 0 along x at z = 0, 1 along x at z = D, 2 along z at x = 0, 3 along z at x = W

enum class EdgeChannel : int32_t { Height = 0, Water, Depth, Woods, Fields, BuiltUp };
inline constexpr int32_t kEdgeChannels = 6;

// One side's samples every 4 m, held as running sums (entry 0 is 0).
struct EdgeProfile {
    int32_t                                    count = 0;  // samples
    std::array<std::vector<float>, kEdgeChannels> sums;      // count + 1 entries each

    // Mean of the samples within b of position a along the side.
    float average(EdgeChannel channel, float a, float b) const;
    // One sample, from the running sums.
    float sample(EdgeChannel channel, int32_t k) const;
};

struct MapSide {
    int32_t side = 0;
    float   along = 0.0f;  // position along that side, m
};

// Water beyond a stretch of one side; -1e9 and 1e9 stand for open ends.
struct SeaSpan {
    int32_t side = 0;
    float   from = 0.0f;
    float   to = 0.0f;
    float   depth = 2.0f;
};

// A river or a road running on beyond the edge.
struct OuterStrand {
    std::vector<glm::vec2> points;
    std::vector<float>     lengths;  // running, one per point
    float                  halfWidth = 3.0f;
    float                  r = 0.07f, g = 0.07f, b = 0.07f;
    float                  fadeStart = 1e9f, fadeEnd = 1e9f;  // metres along the strand
    float                  depth = 2.0f;                      // rivers
};

struct StrandHit {
    float   distance = 60.0f;  // to the strand's edge; never more than 60
    int32_t strand = -1;       // -1: none within reach
    float   length = 0.0f;     // running length at the nearest point
};

// One segment of a strand as the bucket grid keeps it, cut to the grid's reach.
struct StrandSegment {
    glm::vec2 a{0.0f}, b{0.0f};
    float     lengthA = 0.0f, lengthB = 0.0f;
    float     halfWidth = 0.0f;
    int32_t   strand = 0;
};

// Square buckets of 48 m over the ring, each listing the segments within
// their half-width + 60 m of it.
struct StrandGrid {
    float                      origin = 0.0f;  // x and z of the first cell's corner
    int32_t                    cells = 0;      // per side
    std::vector<StrandSegment> segments;
    std::vector<uint32_t>      bucketStart;    // cells x cells + 1
    std::vector<uint32_t>      bucketItems;    // segment indices

    void      build(const std::vector<OuterStrand>& strands, float width, float depth, float extent);
    StrandHit nearest(glm::vec2 p) const;
};

struct WaterMeasure {
    float measure = -1e9f;  // positive inside water
    float depth = 2.0f;
};

struct OuterLandUse {
    float woods = 0.0f;
    float fields = 0.0f;
    float builtUp = 0.0f;
};

// A farm field of the world as a turned rectangle.
struct OuterFieldBox {
    glm::vec2 centre{0.0f};
    glm::vec2 axis{1.0f, 0.0f};  // along its length
    float     halfLength = 0.0f;
    float     halfWidth = 0.0f;
};

struct OuterContext {
    const Terrain*            terrain = nullptr;
    const std::vector<float>* relief = nullptr;
    const OuterSetup*         setup = nullptr;
    float                     width = 0.0f;  // W, m
    float                     depth = 0.0f;  // D, m
    float                     extent = 0.0f;
    uint32_t                  seed = 0;
    OuterCountry              country;
    std::vector<float>        woodsTable, fieldsTable, builtTable;  // sorted noise samples
    float                     meanHeight = 0.0f;
    RoadGrid                  builtUpMask;
    std::vector<OuterFieldBox> fieldBoxes;
    bool                      landUse = false;  // the map paints or places its land use
    float                     woodsShare = 0.0f;
    float                     fieldsShare = 0.0f;
    std::array<EdgeProfile, 4> edges;
    std::vector<SeaSpan>      seas;
    std::vector<OuterStrand>  rivers;
    std::vector<OuterStrand>  roads;
    StrandGrid                riverGrid;
    StrandGrid                roadGrid;
    // The built ring mesh's grid, for ringMeshHeight.
    std::vector<float>        xs, zs, meshHeights;
};

// ---- the ring's settings and driver (outer_ring.cpp)
float              outerExtentFor(float longestSide, float reach);  // 600..1500 m
// Everything before the mesh: the file, noise tables, shares, edges, water and roads.
OuterContext       makeOuterContext(const Terrain& terrain, const std::vector<float>& relief, const OuterSetup& setup);
std::vector<float> ringAxis(float size, float extent);
float              ringMeshHeight(const OuterContext& ctx, float x, float z);

// ---- hashes and noise (outer_terrain.cpp)
float              outerHash(uint32_t a, uint32_t b, uint32_t c);  // 0..1
float              outerNoise(float x, float z, uint32_t seed, int32_t octaves);  // 0..1
std::vector<float> noiseQuantiles(float scale, uint32_t seed, float width, float depth, float extent);
float              quantileFor(const std::vector<float>& table, float share);

// ---- terrain and land use (outer_terrain.cpp)
glm::vec2    sidePoint(const OuterContext& ctx, int32_t side, float along, float inset);
float        distanceToMap(const OuterContext& ctx, glm::vec2 p);
MapSide      nearestMapSide(const OuterContext& ctx, glm::vec2 p);
float        reliefClamped(const OuterContext& ctx, glm::vec2 p);
bool         insideFarmField(const OuterContext& ctx, glm::vec2 p);
void         buildEdgeProfiles(OuterContext& ctx);
float        sampleCountryPaint(const OuterCountry& country, glm::vec2 p, int32_t channel);
float        sampleCountryHeight(const OuterCountry& country, glm::vec2 p);
// The ring's own ground before it meets the map's relief at the edge.
float        ringOwnHeight(const OuterContext& ctx, glm::vec2 p, float tolerance);
float        outerHeight(const OuterContext& ctx, glm::vec2 p, float tolerance);
OuterLandUse outerLandUse(const OuterContext& ctx, glm::vec2 p, float slope, float height);

// ---- seas, rivers and roads (outer_water.cpp)
using StrandStop = std::function<bool(glm::vec2)>;
void         computeStrandLengths(OuterStrand& strand);
void         walkOutward(const OuterContext& ctx, OuterStrand& strand, glm::vec2 direction, float wiggle, uint32_t salt,
                         const StrandStop& stop);
WaterMeasure outerWaterMeasure(const OuterContext& ctx, glm::vec2 p, float tolerance);
bool         nearAnyExit(const std::vector<glm::vec2>& exits, glm::vec2 p);
void         findSeasAndRivers(OuterContext& ctx);  // and the river grid
void         runRoadsOn(OuterContext& ctx);          // the map's or the file's roads, and the road grid
void         appendRoadRibbons(const OuterContext& ctx, OuterRing& ring);

}  // namespace bkn
