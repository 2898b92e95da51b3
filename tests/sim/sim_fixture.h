#pragma once
// Small match worlds for the simulation tests: hand-made rules and flat ground.

#include "data/rules.h"
#include "sim/match_world.h"
#include "terrain/terrain.h"

#include <memory>
#include <string>

namespace bkn::test {

// The one place the tests build a terrain: flat, dry, cells of 2 m.
inline Terrain buildFlatTerrain(int32_t widthCells, int32_t depthCells) {
    Terrain t;
    t.build({.widthCells = widthCells, .depthCells = depthCells, .flat = true});
    return t;
}

// Gives the world flat ground of the size, its navigation grid and fog grids.
inline void layFlatGround(MatchWorld& world, int32_t widthCells, int32_t depthCells) {
    world.terrain = buildFlatTerrain(widthCells, depthCells);
    world.navGrid.build(world.terrain, {});
    world.fog.reset({static_cast<float>(widthCells) * 2.0f, static_cast<float>(depthCells) * 2.0f}, world.fogEnabled);
}

inline BuildingDef& addBuilding(Rules& rules, const std::string& id, float width, float depth) {
    BuildingDef& def = rules.buildings.findOrAdd(id);
    def.Size         = {width, depth};
    return def;
}

inline UnitDef& addUnit(Rules& rules, const std::string& id) { return rules.units.findOrAdd(id); }

// A Unit or Structure line of a map.
inline MapUnit mapLine(int32_t player, const std::string& id, bool isUnit, float x, float z, float heading = 0.0f) {
    MapUnit line;
    line.player  = player;
    line.id      = id;
    line.isUnit  = isUnit;
    line.x       = x;
    line.z       = z;
    line.heading = heading;
    return line;
}

// Rules and a world on flat ground, made fresh for each test.
struct SimWorld {
    Rules                       rules;
    std::unique_ptr<MatchWorld> world;

    explicit SimWorld(int32_t widthCells = 64, int32_t depthCells = 64) {
        world = std::make_unique<MatchWorld>(rules);
        layFlatGround(*world, widthCells, depthCells);
    }
};

}  // namespace bkn::test
