#pragma once
// A headless Game with a small match world for the command bar's tests, and
// what its HUD queued into the overlay: a shape or text counts as drawn when
// the vertices a fresh renderer queues for it appear whole, in order, in the
// Game's layer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"
#include "sim/match_world.h"

namespace bkn::test {

// A W x H screen over an empty world of two seats; seat 0 the local player's.
struct HudBarWorld {
    Rules data;
    Game  game;

    explicit HudBarWorld(int32_t width = 1920, int32_t height = 1080) {
        game.world = std::make_unique<MatchWorld>(data);
        game.world->playerCount = 2;
        game.localSeat = 0;
        game.input.pixelWidth = width;
        game.input.pixelHeight = height;
        game.input.mouseX = game.input.mouseY = -100.0f;  // off the screen
    }

    Registry& registry() { return game.world->registry; }

    // A finished (or still building) superweapon structure of the seat.
    Entity superweapon(const BuildingDef& def, int32_t seat, float charge, bool building = false) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, Transform{64.0f, 1.0f, 64.0f, 0.0f});
        registry().emplace<Owner>(e, Owner{seat});
        registry().emplace<Building>(e, Building{.def = &def});
        registry().emplace<SuperCharge>(e, SuperCharge{charge, 0});
        if (building) registry().emplace<Construction>(e, Construction{});
        return e;
    }

    void pointAt(glm::vec2 point) {
        game.input.mouseX = point.x;
        game.input.mouseY = point.y;
    }

    void clearOverlay() {
        for (OverlayLayer& layer : game.renderer.overlayLayers) {
            layer.vertices.clear();
            layer.runs.clear();
        }
    }
};

inline const std::vector<OverlayVertex>& hudQueued(const Game& game, int32_t layer = 1) {
    return game.renderer.overlayLayers[layer].vertices;
}

// What draw queues into an empty renderer's upper layer.
inline std::vector<OverlayVertex> hudShapes(const std::function<void(Renderer&)>& draw) {
    static Renderer scratch;
    scratch.overlayLayers[1].vertices.clear();
    scratch.overlayLayers[1].runs.clear();
    scratch.overlayLayer = 1;
    draw(scratch);
    return scratch.overlayLayers[1].vertices;
}

inline bool hudSameVertex(const OverlayVertex& a, const OverlayVertex& b) {
    const auto near = [](float x, float y, float within) { return std::fabs(x - y) <= within; };
    return near(a.x, b.x, 2e-3f) && near(a.y, b.y, 2e-3f) && near(a.r, b.r, 1e-5f) && near(a.g, b.g, 1e-5f) &&
           near(a.b, b.b, 1e-5f) && near(a.a, b.a, 1e-5f) && near(a.u, b.u, 1e-5f) && near(a.v, b.v, 1e-5f);
}

// Where wanted lies whole in queued: the index of its first vertex, or -1.
inline int64_t hudFind(const std::vector<OverlayVertex>& queued, const std::vector<OverlayVertex>& wanted) {
    if (wanted.empty() || wanted.size() > queued.size()) return -1;
    for (size_t at = 0; at + wanted.size() <= queued.size(); ++at) {
        size_t k = 0;
        while (k < wanted.size() && hudSameVertex(queued[at + k], wanted[k])) ++k;
        if (k == wanted.size()) return static_cast<int64_t>(at);
    }
    return -1;
}

// The text drawn whole: found, and not followed by another glyph of its colour
// just after its end on its line.
inline bool hudTextWhole(const std::vector<OverlayVertex>& queued, const std::vector<OverlayVertex>& wanted,
                         float size) {
    const int64_t at = hudFind(queued, wanted);
    if (at < 0) return false;
    const size_t next = static_cast<size_t>(at) + wanted.size();
    if (next >= queued.size()) return true;
    const OverlayVertex& v = queued[next];
    const OverlayVertex& last = wanted.back();
    float                end = last.x;
    for (const OverlayVertex& w : wanted) end = std::max(end, w.x);
    const bool sameColour = v.r == last.r && v.g == last.g && v.b == last.b && v.a == last.a;
    const bool sameLine = std::fabs(v.y - last.y) <= 10.0f * size;
    const bool justAfter = v.x >= end - 1.0f && v.x <= end + 8.0f * size;  // within a glyph's advance
    return !(sameColour && sameLine && justAfter);
}

inline bool hudHasText(const Game& game, glm::vec2 at, const std::string& text, float size, const glm::vec4& colour,
                       int32_t layer = 1) {
    const auto wanted = hudShapes([&](Renderer& r) { r.drawText(at, text.c_str(), size, glm::value_ptr(colour)); });
    return hudTextWhole(hudQueued(game, layer), wanted, size);
}

// Text that ends at x.
inline bool hudHasTextRight(const Game& game, float x, float y, const std::string& text, float size,
                            const glm::vec4& colour) {
    return hudHasText(game, {x - textWidth(text.c_str(), size), y}, text, size, colour);
}

inline bool hudHasSpacedText(const Game& game, glm::vec2 at, const std::string& text, float size, float spacing,
                             const glm::vec4& colour) {
    const auto wanted = hudShapes([&](Renderer& r) { drawSpacedText(r, at, text, size, spacing, colour); });
    return hudTextWhole(hudQueued(game, 1), wanted, size);
}

inline bool hudHasRect(const Game& game, glm::vec2 a, glm::vec2 b, const glm::vec4& colour, int32_t layer = 1) {
    const auto wanted = hudShapes([&](Renderer& r) { r.fillRect(a, b, glm::value_ptr(colour)); });
    return hudFind(hudQueued(game, layer), wanted) >= 0;
}

inline bool hudHasBox(const Game& game, glm::vec2 a, glm::vec2 b, const glm::vec4& fill, const glm::vec4& border) {
    const auto wanted = hudShapes([&](Renderer& r) { r.drawBox(a, b, glm::value_ptr(fill), glm::value_ptr(border)); });
    return hudFind(hudQueued(game, 1), wanted) >= 0;
}

// Vertices of the colour in the layer.
inline int32_t hudCountColour(const Game& game, const glm::vec4& colour, int32_t layer = 1) {
    int32_t count = 0;
    for (const OverlayVertex& v : hudQueued(game, layer))
        count += std::fabs(v.r - colour.r) < 1e-5f && std::fabs(v.g - colour.g) < 1e-5f &&
                 std::fabs(v.b - colour.b) < 1e-5f && std::fabs(v.a - colour.a) < 1e-5f;
    return count;
}

// Every queued coordinate is a number.
inline bool hudAllFinite(const Game& game) {
    for (const OverlayLayer& layer : game.renderer.overlayLayers)
        for (const OverlayVertex& v : layer.vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    return true;
}

}  // namespace bkn::test
