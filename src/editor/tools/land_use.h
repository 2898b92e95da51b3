#pragma once
// The town buildings' share of the editor's land tools: their heights of their
// own over edited ground, and the navigation cells they stand on.

#include <cstdint>
#include <vector>

#include "sim/town_records.h"

namespace bkn {

class MatchWorld;
struct Terrain;

// A copy in which each building's eaves are its own again: eaves + base - the
// highest ground under its footprint, at least 1 m.
std::vector<TownBuilding> townBuildingsWithOwnHeights(const Terrain& terrain, const std::vector<TownBuilding>& buildings);
// A byte per navigation cell, 1 under the town buildings the world now stores.
std::vector<uint8_t>      townBuildingBlockMask(const MatchWorld& world);

}  // namespace bkn
