// The wildlife of the scenery build: the world queries handed to the habitat
// and placement, the seed, and the log lines.

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cstdlib>

#include "data/rules.h"

namespace bkn {

void Game::buildWildlife() {
    wildlife.animals.clear();
    wildlife.groups.clear();
    const Rules& data = rules();
    if (!world || data.wildlife.empty() || std::getenv("BKN_NOWILDLIFE") != nullptr) return;

    // The queries read the Game's current world and farmland whenever they are asked,
    // so that the behaviour keeps using them after the build.
    WildlifeInputs inputs;
    inputs.terrain = &world->terrain;
    inputs.surfaceHeight = [this](float x, float z) {
        return world ? world->terrain.reliefHeightAt(reliefLayer, x, z) : 0.0f;
    };
    inputs.waterLevel = [this](float x, float z) { return world ? world->terrain.waterLevelAt(x, z) : kNoWaterLevel; };
    inputs.inField = [this](float x, float z) { return farmland.coverAt(x, z) > 0.4f; };
    inputs.blocked = [this](float x, float z) {
        if (!world) return true;
        constexpr int32_t kRoadPaint = 0, kTownPaint = 3;
        const Terrain&    t = world->terrain;
        return t.paintWeightAt(x, z, kRoadPaint) > 0.2f || t.paintWeightAt(x, z, kTownPaint) > 0.2f ||
               t.isOnDeck(x, z);
    };
    inputs.clutter = clutter;
    inputs.clutterKinds = &data.clutter;
    const int32_t starts = std::min(world->playerCount, int32_t(world->starts.size()));
    for (int32_t i = 0; i < starts; ++i) inputs.starts.push_back(world->starts[size_t(i)]);

    const uint32_t seed = uint32_t(scenerySeed) ^ 0x9E3779B9u;
    wildlife.build(std::move(inputs), data.wildlife, data.wildlifeRules, seed);

    SDL_Log("Wildlife: %zu animals and birds", wildlife.animals.size());
    if (std::getenv("BKN_WILDLIFELOG") != nullptr)
        wildlife.forEachGroup([](const WildlifeDef& def, glm::vec2 home, int32_t count) {
            SDL_Log("  %s x%d at %.0f %.0f", def.id.c_str(), count, double(home.x), double(home.y));
        });
}

}  // namespace bkn
