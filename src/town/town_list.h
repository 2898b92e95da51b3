#pragma once
// Town buildings from an explicit list (a map's City lines, or baked buildings):
// each stands on the lowest ground under it and claims the cells it covers.

#include "defs/map_def.h"
#include "sim/town_records.h"

#include <vector>

namespace bkn {

struct Terrain;
struct TownSettings;

// Fixes each building's base and eaves to the ground and claims its cells; no
// building is left out.
TownBuildings townBuildingsFromList(const Terrain& terrain, std::vector<TownBuilding> buildings);

// One building per City line whose plot names a [Plot]; others are dropped.
std::vector<TownBuilding> townBuildingsOfCities(const std::vector<MapCity>& cities, const TownSettings& settings);

}  // namespace bkn
