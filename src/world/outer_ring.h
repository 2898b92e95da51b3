#pragma once
// The country beyond the map's edge: its settings and the map's own outskirts
// file, and the ring of ground, woods, water, roads and trees built from them.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "defs/map_def.h"

namespace bkn {

struct Terrain;

// The [Outskirts] values with what the ring reads of the map and the world.
struct OuterSetup {
    float                        reach = 1.5f;
    float                        farHills = 45.0f;
    float                        forest = 0.35f;
    float                        fields = 0.55f;
    float                        treeRange = 160.0f;
    float                        treeSpacing = 10.0f;
    float                        dim = 0.72f;
    int32_t                      seed = 1962;
    bool                         noHeightmap = true;
    std::string                  countryFile;  // the map's outskirts file, or empty
    const std::vector<RoadPath>* roads = nullptr;
    const std::vector<MapField>* farmFields = nullptr;
    std::vector<glm::vec2>       buildings;  // town building centres
};

struct OuterCountryRoad {
    float                  width = 0.0f;
    std::vector<glm::vec2> points;  // map coordinates
};

// The map's outskirts file.
struct OuterCountry {
    bool                          loaded = false;  // a heightmap was read
    float                         extent = 0.0f;
    float                         texelX = 1.0f;
    float                         texelZ = 1.0f;
    int32_t                       width = 0;
    int32_t                       height = 0;
    std::vector<float>            heights;  // width x height, metres
    std::vector<uint32_t>         paint;    // RGBA8, empty unless the heightmap's size
    std::vector<OuterCountryRoad> roads;
};

// Sixteen floats, the outer program's vertex layout.
struct OuterVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 1.0f, 0.0f};
    float ground[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // grass, dirt, rock, woods; a road's colour
    float fields = 0.0f;
    float distance = 0.0f;  // from the map, m
    float builtUp = 0.0f;
    float roadFade = 0.0f;
    float across = 0.0f;  // -1 or +1 at a road's sides
    float road = 0.0f;    // 1 on a road vertex
};
static_assert(sizeof(OuterVertex) == 16 * sizeof(float), "the outer vertex is sixteen floats");

struct OuterTree {
    float   x = 0.0f;
    float   y = 0.0f;
    float   z = 0.0f;
    float   yaw = 0.0f;
    float   scale = 1.0f;
    int32_t variant = 0;  // 0..999
};

struct OuterRing {
    std::vector<OuterVertex> vertices;
    std::vector<uint32_t>    indices;
    std::vector<OuterTree>   trees;
    float                    extent = 0.0f;
    std::vector<float>       ground;  // heights, groundWidth x groundHeight; empty without water
    int32_t                  groundWidth = 0;
    int32_t                  groundHeight = 0;
    float                    groundOriginX = 0.0f;
    float                    groundOriginZ = 0.0f;
    float                    groundTexelX = 0.0f;
    float                    groundTexelZ = 0.0f;
    bool                     realWorld = false;  // the map's outskirts file was loaded
};

OuterCountry readOuterCountry(const std::string& path, glm::vec2 mapSize);
OuterRing    buildOuterRing(const Terrain& terrain, const std::vector<float>& reliefLayer, const OuterSetup& setup);

}  // namespace bkn
