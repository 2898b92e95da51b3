#pragma once
// A headless Game over a small flat world with the test's own data: build
// tabs, structures and units added one by one, factories, builders and the
// overlay's queued quads read back for the build palette and unit card tests.

#include <algorithm>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "data/rules.h"
#include "drawn_world.h"
#include "game/game.h"
#include "game/hud_palette.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn::test {

// Seat 0 plays with $5,000 on a 1600 x 1000 screen (HUD scale 1).
struct PaletteWorld {
    Rules data;
    Game  game;

    explicit PaletteWorld(int32_t width = 1600, int32_t height = 1000) {
        layDrawnWorld(game, data, 16);
        game.input.pixelWidth = width;
        game.input.pixelHeight = height;
        game.localSeat = 0;
        game.world->playerCount = 2;
        game.world->seats[0].money = 5000;
    }

    BuildTabDef* addTab(const std::string& id) {
        BuildTabDef& tab = data.buildTabs.findOrAdd(id);
        tab.name = id;
        data.buildTabOrder.push_back(&tab);
        return &tab;
    }
    BuildingDef* addBuilding(const std::string& id, BuildTabDef* tab, int32_t cost = 500) {
        BuildingDef& def = data.buildings.findOrAdd(id);
        def.Name = id;
        def.SidebarTab = tab;
        def.Cost = cost;
        return &def;
    }
    UnitDef* addUnit(const std::string& id, BuildTabDef* tab, BuildingDef* builtAt, int32_t cost = 300) {
        UnitDef& def = data.units.findOrAdd(id);
        def.Name = id;
        def.SidebarTab = tab;
        def.BuiltAt = builtAt;
        def.Cost = cost;
        if (builtAt != nullptr) builtAt->producesUnits = true;
        return &def;
    }
    // A finished production structure of the seat, its queue holding the units.
    Entity addFactory(const BuildingDef& def, int32_t seat = 0, std::vector<const UnitDef*> queue = {}) {
        const Entity e = placeStructure(*game.world, def, seat, {10.0f, 1.0f, 10.0f}, 4.0f);
        game.world->registry.emplace<ProductionQueue>(e, ProductionQueue{std::move(queue), 0.0f});
        return e;
    }
    Entity addBuilder(const UnitDef& def, int32_t seat = 0) {
        const Entity e = placeUnit(*game.world, def, seat, {12.0f, 1.0f, 12.0f}, 0.0f);
        game.world->registry.emplace<Builder>(e);
        return e;
    }
    // Only these entities are selected.
    void select(const std::vector<Entity>& entities) {
        Registry& registry = game.world->registry;
        std::vector<Entity> selected;
        registry.view<Selected>().each([&](Entity e, const Selected&) { selected.push_back(e); });
        for (const Entity e : selected) registry.remove<Selected>(e);
        for (const Entity e : entities) registry.emplace<Selected>(e);
    }
    std::vector<OverlayVertex>& queued() { return game.renderer.overlayLayers[game.renderer.overlayLayer].vertices; }
};

// Queued vertices of the colour inside the rectangle.
inline int32_t verticesOfColourIn(const std::vector<OverlayVertex>& vertices, const glm::vec4& colour, glm::vec2 a,
                                  glm::vec2 b) {
    return static_cast<int32_t>(std::count_if(vertices.begin(), vertices.end(), [&](const OverlayVertex& v) {
        return glm::vec4(v.r, v.g, v.b, v.a) == colour && v.x >= a.x && v.x <= b.x && v.y >= a.y && v.y <= b.y;
    }));
}

}  // namespace bkn::test
