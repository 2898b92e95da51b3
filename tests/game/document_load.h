#pragma once
// A map handed to a Game as the editor's document load does: a new world
// built from it, the map size noted for drawing, the camera placed, then the
// scenery and the water built.

#include <algorithm>
#include <memory>
#include <string>

#include "data/rules.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "test_support.h"
#include "world/world_build.h"

namespace bkn::test {

// The shipped data, loaded once per program.
inline bool loadShippedRules() {
    static const bool loaded = [] {
        std::string error;
        return Rules::loadAll(rules(), shippedDataDir(), error);
    }();
    return loaded;
}

// Replaces the game's world by one built from the map and lays its scenery out.
inline void loadDocument(Game& game, const MapDef& map) {
    game.terrainMesh.clear();
    auto world = std::make_unique<MatchWorld>(rules());
    world->fogEnabled = false;
    world->levelsGround = false;
    world->playerCount = std::clamp(int32_t(map.starts.size()), 2, 8);
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    game.world = std::move(world);
    game.editor.active = true;
    game.editor.doc = map;
    const Terrain& t = game.world->terrain;
    game.renderer.mapSize = {float(t.width) * t.cellSize, float(t.depth) * t.cellSize};
    game.camera.focus = game.renderer.mapSize * 0.5f;
    game.buildScenery();
    game.rebuildWater();
    game.applySky(&map);
}

// A blank editor world of the given size in cells, with its scenery.
inline void loadBlank(Game& game, int32_t cells) {
    auto world = std::make_unique<MatchWorld>(rules());
    world->fogEnabled = false;
    world->levelsGround = false;
    buildMatchWorld(*world, 1962u, true, cells, nullptr);
    game.world = std::move(world);
    game.editor.active = true;
    game.buildScenery();
}

}  // namespace bkn::test
