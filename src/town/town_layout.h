#pragma once
// Town buildings from the land use painted on the terrain: lots along the
// frontage roads, up to eight rows deep, then infill on a lattice. Every choice
// comes from a hash of the seed and the place in the walk.

#include "defs/map_def.h"
#include "sim/town_records.h"

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct NavGrid;
struct Terrain;
struct TownSettings;

// The small inputs of a layout; the terrain, grid, roads and settings are passed beside it.
struct TownLayoutSpec {
    uint32_t               seed      = 1;     // the map's seed
    std::vector<glm::vec2> starts;            // start spots kept clear
    std::vector<glm::vec2> caches;            // supply caches kept clear
    float                  clearance = 0.0f;  // start clearance, metres; not above 0: the settings' StartClearance
};

// Lays out the town buildings of the painted zones; empty without zones, plots or paint.
TownBuildings layOutTownBuildings(const Terrain& terrain, const NavGrid& navGrid, const std::vector<RoadPath>& roads,
                                  const TownSettings& settings, const TownLayoutSpec& spec);

// Per vertex, the share of a square window of vertices within `radius` metres whose
// paint channel is above 128 (code 0) or equals the code.
std::vector<float> landUseCoverage(const Terrain& terrain, float radius, int32_t channel, int32_t code);

}  // namespace bkn
