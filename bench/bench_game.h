#pragma once
// A Game with its window on a shipped map, as the benchmarks that time whole frames open it.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "data/rules.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace bkn::bench {

// Window and renderer at width x height, the lowest preset, everything seen, and the map
// loaded as the editor's document with its scenery, water and sky; the camera 160 m
// over the middle. False, with a line on stderr, without a window or a renderer.
inline bool openMapAtLowestPreset(Game& game, const MapDef& map, const char* title, int32_t width,
                                  int32_t height) {
    if (!game.window.open(title, width, height) || !game.renderer.init()) {
        std::fprintf(stderr, "no window or renderer\n");
        return false;
    }
    game.applyGroundLooks();
    game.settings.highDetail = false;
    game.settings.temporalAA = false;
    game.settings.renderScale = 50;
    game.settings.antialiasing = 0;
    game.settings.shadows = 0;
    game.settings.grassOn = false;
    game.settings.graphicsChosen = true;
    game.revealAll = true;

    game.editor.active = true;
    game.editor.doc = map;
    game.world = std::make_unique<MatchWorld>(rules());
    game.world->fogEnabled = false;
    game.world->playerCount = 2;
    buildMatchWorld(*game.world, map.seed, false, map.widthCells, &map);
    const Terrain& t = game.world->terrain;
    game.renderer.mapSize = {float(t.width) * t.cellSize, float(t.depth) * t.cellSize};
    game.buildScenery();
    game.rebuildWater();
    game.applySky(&game.editor.doc);
    game.camera.viewportWidth = width;
    game.camera.viewportHeight = height;
    game.input.pixelWidth = width;
    game.input.pixelHeight = height;
    game.camera.focus = game.renderer.mapSize * 0.5f;
    game.camera.distance = game.camera.distanceTarget = 160.0f;
    game.camera.update(game.input, t, 2.0f, rules().game.RangeScale);
    return true;
}

}  // namespace bkn::bench
