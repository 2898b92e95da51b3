#pragma once
// Building a Terrain from a map: the generated relief and the call the world
// build makes with a map's settings.

#include <cstdint>

#include "terrain/terrain.h"

namespace bkn {

struct MapDef;

// Five octaves of hashed value noise in [0, 1].
float reliefNoise(float a, float b, uint32_t seed);

// Terrain::build with a map's size, seed, starts (or its towns when it lists
// no starts), height picture and border, on 2 m cells; then the map's paint.
// Decks and water come later, from the roads, rivers and lakes.
void buildTerrainFromMap(Terrain& terrain, const MapDef& map, const BakeSpec& bake = {});

}  // namespace bkn
