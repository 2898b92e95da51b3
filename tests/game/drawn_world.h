#pragma once
// A headless Game over a small flat world made with the test's own rules, for
// the tests of what the world draw queues, and the pieces they place in it.

#include <initializer_list>
#include <memory>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "data/rules.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace bkn::test {

// Dry flat ground 1 m high of cells x cells 2 m cells, its navigation grid,
// fog grids with the fog off (everything seen), and the camera 80 m from the
// middle of the map, looking at it.
inline void layDrawnWorld(Game& game, const Rules& data, int32_t cells = 64) {
    auto world = std::make_unique<MatchWorld>(data);
    world->fogEnabled = false;
    world->terrain.build({.widthCells = cells, .depthCells = cells, .flat = true});
    world->navGrid.build(world->terrain, {});
    const float side = static_cast<float>(cells) * world->terrain.cellSize;
    world->fog.reset({side, side}, false);
    game.world = std::move(world);
    game.camera.focus = {side / 2.0f, side / 2.0f};
    game.camera.distance = 80.0f;
    game.camera.eye = {side / 2.0f, 60.0f, side / 2.0f - 60.0f};
    game.camera.viewProj = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 1.0f, 2000.0f) *
                           glm::lookAt(game.camera.eye, glm::vec3(side / 2.0f, 1.0f, side / 2.0f),
                                       glm::vec3(0.0f, 1.0f, 0.0f));
}

// Seats 0, 1, ... in play on the teams given, seat 0 the local player's, and
// a width x height screen that the camera's picture fills.
inline void seatDrawnWorld(Game& game, std::initializer_list<int32_t> teams, int32_t width = 1600,
                           int32_t height = 900) {
    MatchWorld& w = *game.world;
    w.playerCount = static_cast<int32_t>(teams.size());
    size_t seat = 0;
    for (const int32_t team : teams) w.seats[seat++].team = team;
    w.updateAlliances();
    game.localSeat = 0;
    game.input.pixelWidth = game.camera.viewportWidth = width;
    game.input.pixelHeight = game.camera.viewportHeight = height;
    game.camera.invViewProj = glm::inverse(game.camera.viewProj);
}

// A model of one unit box at its origin: once drawn, the box's instance
// carries the matrix it was drawn with, in the colour of its kind.
inline ModelDef boxModel(const std::string& id, PartColour kind = PartColour::Own,
                         glm::vec4 colour = glm::vec4(0.5f, 0.4f, 0.3f, 1.0f)) {
    ModelDef model;
    model.id = id;
    ModelPart part;
    part.shape = PartShape::Box;
    part.colour = colour;
    part.colourMode = kind;
    model.parts = {part};
    return model;
}

// A unit standing still at a point: Transform and PrevTransform alike.
inline Entity placeUnit(MatchWorld& world, const UnitDef& def, int32_t seat, glm::vec3 position, float heading) {
    Registry&    registry = world.registry;
    const Entity e = registry.create();
    registry.emplace<Transform>(e, Transform{position.x, position.y, position.z, heading});
    registry.emplace<PrevTransform>(e, PrevTransform{position.x, position.y, position.z, heading});
    registry.emplace<Owner>(e, Owner{seat});
    registry.emplace<Unit>(e, Unit{.def = &def});
    registry.emplace<Body>(e, Body{def.Radius, 2.0f});
    return e;
}

// Moves a drawn unit: this tick's place becomes the previous one.
inline void moveUnit(MatchWorld& world, Entity e, glm::vec3 to, float heading) {
    Transform& now = world.registry.get<Transform>(e);
    world.registry.get<PrevTransform>(e) = PrevTransform{now.x, now.y, now.z, now.yaw};
    now = Transform{to.x, to.y, to.z, heading};
}

// A structure of a seat standing at a point, with a body of the given radius.
inline Entity placeStructure(MatchWorld& world, const BuildingDef& def, int32_t seat, glm::vec3 position,
                             float radius) {
    Registry&    registry = world.registry;
    const Entity e = registry.create();
    registry.emplace<Transform>(e, Transform{position.x, position.y, position.z, 0.0f});
    registry.emplace<Owner>(e, Owner{seat});
    registry.emplace<Body>(e, Body{radius, 6.0f});
    registry.emplace<Building>(e, Building{.def = &def});
    return e;
}

// One frame of the world from the Game's camera on its window, as the editor's frame draws it.
inline void drawWindowFrame(Game& game) {
    game.window.pumpEvents(game.input);
    int32_t w = 0, h = 0;
    game.window.pixelSize(w, h);
    game.camera.viewportWidth = w;
    game.camera.viewportHeight = h;
    game.camera.update(game.input, game.world->terrain, 1.0f / 60.0f, rules().game.RangeScale);
    game.updateAndDraw(1.0f, 1.0f / 60.0f);
    game.window.swapBuffers();
}

}  // namespace bkn::test
