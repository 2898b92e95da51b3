#pragma once
// A blank 128 m world in a Game, with helpers that put single things on it,
// and a driver that feeds the editor's input frame by frame; no window.

#include "data/rules.h"
#include "editor/tools/editor_input.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "world/world_build.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_scancode.h>

namespace bkn::test {

struct PickWorld {
    Rules rules;  // outlives the world the Game holds
    Game  game;

    PickWorld() {
        game.world = std::make_unique<MatchWorld>(rules);
        buildMatchWorld(*game.world, 1u, true, 64, nullptr);
        world().starts.fill(glm::vec2(-1000.0f));  // out of every test's way unless placed
        game.editor.active = true;
    }
    MatchWorld& world() { return *game.world; }
    Registry&   registry() { return world().registry; }

    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        registry().emplace<Unit>(e, Unit{.def = &def});
        registry().emplace<FromMap>(e);
        registry().emplace<Owner>(e, seat);
        return e;
    }
    // A structure placed from the map, or a civilian one; an owner seat below 0 gives none.
    Entity structure(const BuildingDef& def, glm::vec2 at, float yaw, int32_t owner = -1) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, at.x, 0.0f, at.y, yaw);
        registry().emplace<Building>(e, Building{.def = &def});
        if (def.Civilian) registry().emplace<Civilian>(e);
        else registry().emplace<FromMap>(e);
        if (owner >= 0) registry().emplace<Owner>(e, owner);
        return e;
    }
    Entity cache(glm::vec2 at, int32_t amount) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        registry().emplace<SupplyPile>(e, amount, amount);
        return e;
    }
    Pick prop(const std::string& id, glm::vec2 at, float scale = 1.0f) {
        world().decorProps.push_back({.id = id, .x = at.x, .z = at.y, .scale = scale});
        return {PickKind::Prop, world().decorProps.size() - 1, kNullEntity};
    }
    Pick farm(glm::vec2 from, glm::vec2 to) {
        world().farms.push_back({.outline = {{from.x, from.y}, {to.x, from.y}, {to.x, to.y}, {from.x, to.y}}});
        return {PickKind::Farm, world().farms.size() - 1, kNullEntity};
    }
};

// Feeds updateEditorWithGround one frame at a time; the cursor stands on the
// ground at `ground`, or off it when none is given.
struct InputDriver {
    Game&                    game;
    bool                     keysHeld[kKeyCount] = {};
    std::optional<glm::vec2> ground;

    explicit InputDriver(Game& g) : game(g) { game.input.keysHeld = keysHeld; }
    ~InputDriver() { game.input.keysHeld = nullptr; }

    void frame(float seconds = 0.02f) {
        updateEditorWithGround(game, seconds, [this](glm::vec2& point) {
            if (!ground) return false;
            point = *ground;
            return true;
        });
        std::memset(game.input.keysPressed, 0, sizeof(game.input.keysPressed));
        game.input.mousePressed[SDL_BUTTON_LEFT] = 0;
        game.input.mouseReleased[SDL_BUTTON_LEFT] = 0;
    }
    void key(SDL_Scancode code, std::initializer_list<SDL_Scancode> modifiers = {}) {
        for (const SDL_Scancode m : modifiers) keysHeld[m] = true;
        game.input.keysPressed[code] = 1;
        frame();
        for (const SDL_Scancode m : modifiers) keysHeld[m] = false;
    }
    void press(glm::vec2 at) {
        ground = at;
        game.input.mousePressed[SDL_BUTTON_LEFT] = 1;
        game.input.mouseHeld[SDL_BUTTON_LEFT] = 1;
        frame();
    }
    void release(glm::vec2 at) {
        ground = at;
        game.input.mouseHeld[SDL_BUTTON_LEFT] = 0;
        game.input.mouseReleased[SDL_BUTTON_LEFT] = 1;
        frame();
    }
    // A click with the given keys held throughout.
    void click(glm::vec2 at, std::initializer_list<SDL_Scancode> modifiers = {}) {
        for (const SDL_Scancode m : modifiers) keysHeld[m] = true;
        press(at);
        release(at);
        for (const SDL_Scancode m : modifiers) keysHeld[m] = false;
    }
};

}  // namespace bkn::test
