/*
 * Defines the relief, erosion, ground cover and ground texture functions with fixed results and no
 * real computation. Noise and erosion come out as zero, normals point straight up, and the
 * functions that would write into a passed layer leave it as it was. Terrain::build is the one
 * that changes state: it lays out a flat height field, which bakeReliefHeights then copies and
 * reliefHeightAt reads through heightAt.
 */
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/ground_textures.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"

namespace bkn {
float reliefNoise(float, float, uint32_t) { return 0.0f; }
void buildTerrainFromMap(Terrain&, const MapDef&) {}
void Terrain::build(int32_t w, int32_t d, float c, uint32_t, const std::vector<MapPoint>&, bool,
                    const std::vector<LevelDisc>&, const std::vector<float>&, bool) {
    // The sides are set before vertexCount() is asked for the new size. Heights all start at 0,
    // and the other vertex layers are not touched.
    width = w; depth = d; cellSize = c; heights.assign(size_t(vertexCount()), 0.0f);
}
float latticeNoise(int32_t, int32_t, int32_t, uint32_t) { return 0.0f; }
std::vector<float> bakeReliefHeights(const Terrain& t, const std::vector<uint8_t>&, const CliffSettings&) { return t.heights; }
int32_t erosionScaleFor(const Terrain&) { return 1; }
uint32_t erosionSeedFor(const Terrain&) { return 0; }
void Terrain::roughenSteepGround(const std::vector<uint8_t>&, const CliffSettings&, VertexCoord, VertexCoord, std::vector<float>&) const {}
void Terrain::applyReliefDetail(const std::vector<uint8_t>&, std::vector<float>&, const std::vector<float>&, int32_t, VertexCoord, VertexCoord) const {}
float Terrain::reliefHeightAt(const std::vector<float>&, float x, float z) const { return heightAt(x, z); }
// One sample per fine vertex: w = 4, d = 3 and s = 2 give (4 * 2 + 1) * (3 * 2 + 1) = 63 zeros.
std::vector<float> computeErosionMap(const std::vector<float>&, int32_t w, int32_t d, float, int32_t s, float, uint32_t) { return std::vector<float>(size_t((w * s + 1) * (d * s + 1)), 0.0f); }
void erodeRegion(const std::vector<float>&, int32_t, int32_t, float, float, uint32_t, VertexCoord, VertexCoord, int32_t, std::vector<float>&) {}
std::vector<CoverWeights> bakeGroundCover(const Terrain& t, const std::vector<float>&, const CliffSettings&) { return std::vector<CoverWeights>(size_t(t.vertexCount())); }
glm::vec3 gridVertexNormal(const std::vector<float>&, int32_t, int32_t, float, int32_t, int32_t) { return {0, 1, 0}; }
void Terrain::groundCoverWeights(const std::vector<float>&, const CliffSettings&, VertexCoord, VertexCoord, std::vector<CoverWeights>&, VertexCoord, int32_t) const {}
GroundMaps bakeGroundMoisture(const Terrain&, const std::vector<float>&, const std::vector<CoverWeights>&) { return {}; }
void updateGroundMoisture(const Terrain&, const std::vector<float>&, const std::vector<CoverWeights>&, VertexCoord, VertexCoord, GroundMaps&) {}
void sendErosionTexture(GroundTextureSink&, const Terrain&, const std::vector<float>&, int32_t) {}
void sendGroundMaps(GroundTextureSink&, const Terrain&, const GroundMaps&) {}
}  // namespace bkn
