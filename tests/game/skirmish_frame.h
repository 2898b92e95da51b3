#pragma once
// The skirmish set-up drawn on a windowless game of the shipped data: frames of
// the screen or of one panel, clicks on them, and where the screen's parts stand.

#include "data/faction_def.h"
#include "data/rules.h"
#include "defs/map_def.h"
#include "document_load.h"
#include "frontend/widget_kit.h"
#include "game/skirmish_screen.h"
#include "hud_bar_queue.h"
#include "menu_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bkn::skirmish_frame {

using test::DrawnFrame;
using test::MenuGame;

constexpr glm::vec4 kNearBlack = {0.07f, 0.06f, 0.04f, 1.0f};
constexpr glm::vec4 kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kDisabledFill = {0.3f, 0.26f, 0.16f, 0.7f};

inline SeatSlots slotsOf(std::initializer_list<std::pair<int32_t, int32_t>> kindsAndTeams) {
    SeatSlots slots{};
    size_t    i = 0;
    for (const auto& [kind, team] : kindsAndTeams) {
        slots[i].seatKind = kind;
        slots[i].seatTeam = team;
        ++i;
    }
    return slots;
}

inline const MapDef& shippedMap(const std::string& id) {
    const MapDef* map = rules().findMap(id);
    EXPECT_NE(map, nullptr) << id;
    return *map;
}

inline const FactionDef& shippedFaction(const std::string& id) {
    const FactionDef* faction = rules().findFaction(id);
    EXPECT_NE(faction, nullptr) << id;
    return *faction;
}

// A game on the set-up screen of the shipped data, its map pictures already
// made so that nothing needs a GL context.
inline std::unique_ptr<MenuGame> setUpScreen(int32_t width = 1280, int32_t height = 720) {
    EXPECT_TRUE(test::loadShippedRules());
    auto menu = std::make_unique<MenuGame>(width, height, 2);
    for (const MapDef* map : rules().mapOrder) menu->game->mapPreviews[map] = 11u;
    return menu;
}

// What draw queued and wrote, as a frame of the front end would have it;
// this frame's presses are cleared after it.
inline DrawnFrame drawnBy(Game& game, const std::function<void(Game&)>& draw) {
    DrawnFrame drawn;
    for (OverlayLayer& layer : game.renderer.overlayLayers) {
        layer.vertices.clear();
        layer.runs.clear();
    }
    game.renderer.textLog = &drawn.calls;
    game.hud.clickTaken = false;
    draw(game);
    game.renderer.textLog = nullptr;
    for (OverlayLayer& layer : game.renderer.overlayLayers) {
        drawn.vertices.insert(drawn.vertices.end(), layer.vertices.begin(), layer.vertices.end());
        layer.vertices.clear();
        layer.runs.clear();
    }
    std::memset(game.input.mousePressed, 0, sizeof game.input.mousePressed);
    return drawn;
}

inline DrawnFrame clickedBy(Game& game, glm::vec2 point, int32_t button, const std::function<void(Game&)>& draw) {
    game.input.mouseX = point.x;
    game.input.mouseY = point.y;
    game.input.mousePressed[button] = 1;
    DrawnFrame drawn = drawnBy(game, draw);
    game.input.mouseX = game.input.mouseY = -100.0f;
    return drawn;
}

// The whole draw calls of the text at the size.
inline std::vector<OverlayText> callsOf(const DrawnFrame& frame, const std::string& text, float size) {
    std::vector<OverlayText> found;
    for (const OverlayText& call : frame.calls)
        if (call.text == text && call.size == size) found.push_back(call);
    return found;
}

inline bool sameColour(const OverlayText& text, const glm::vec4& colour) {
    return text.colour[0] == colour.r && text.colour[1] == colour.g && text.colour[2] == colour.b &&
           text.colour[3] == colour.a;
}

// A text the frame drew whole in the colour.
inline bool drawnIn(const DrawnFrame& frame, const std::string& text, const glm::vec4& colour) {
    const auto at = frame.run(text);
    return at && sameColour(*at, colour);
}

inline bool drawnRect(const DrawnFrame& frame, glm::vec2 a, glm::vec2 b, const glm::vec4& colour) {
    const auto wanted = test::hudShapes([&](Renderer& r) { r.fillRect(a, b, &colour.r); });
    return test::hudFind(frame.vertices, wanted) >= 0;
}

// Where the screen's parts stand for n seats, from the FORCES label a frame drew.
struct ScreenLayout {
    float m = 0, R = 0, B = 0, T = 0, L = 0, F = 0;
    // The seat table's columns and rows.
    float x0 = 0, x1 = 0, p = 0, side = 0, team = 0, level = 0, y0 = 0, h = 0;

    ScreenLayout(const Game& game, const DrawnFrame& frame, int32_t n) {
        const float W = float(game.input.pixelWidth), H = float(game.input.pixelHeight);
        m = std::max(64.0f, 0.055f * W);
        R = W - m;
        B = H - 92.0f;
        const auto forces = frame.run("FORCES");
        EXPECT_TRUE(forces.has_value());
        if (forces) {
            L = forces->position.x - 16.0f;
            T = forces->position.y - 13.0f;
        }
        F = std::min(B - 142.0f, T + 80.0f + 44.0f * float(n));
        x0 = L + 16.0f;
        x1 = R - 16.0f;
        p = x0 + 50.0f;
        const float e = x1 - p;
        side = p + 0.30f * e;
        team = p + 0.66f * e;
        level = p + 0.78f * e;
        y0 = T + 46.0f + 26.0f;
        h = std::clamp((F - 8.0f - y0) / float(std::max(n, 1)) - 6.0f, 24.0f, 38.0f);
    }
    float     rowY(int32_t seat) const { return y0 + float(seat) * (h + 6.0f); }
    glm::vec2 player(int32_t seat) const { return {(p + side - 8.0f) / 2.0f, rowY(seat) + h / 2.0f}; }
    glm::vec2 sideCell(int32_t seat) const { return {(side + team - 8.0f) / 2.0f, rowY(seat) + h / 2.0f}; }
    glm::vec2 teamCell(int32_t seat) const { return {(team + level - 8.0f) / 2.0f, rowY(seat) + h / 2.0f}; }
    glm::vec2 levelCell(int32_t seat) const { return {(level + x1) / 2.0f, rowY(seat) + h / 2.0f}; }
    // The badge texts of the text: those within the POS column.
    std::vector<OverlayText> badges(const DrawnFrame& frame, const std::string& text) const {
        std::vector<OverlayText> found;
        for (const OverlayText& call : frame.calls)
            if (call.text == text && call.size == 1.6f && call.position.x >= x0 && call.position.x <= x0 + 26.0f)
                found.push_back(call);
        return found;
    }
    glm::vec2 startButton() const { return {R - 150.0f, B + 25.0f}; }
    glm::vec2 backButton() const { return {m + 100.0f, B + 25.0f}; }
    // A point on the money stepper: right of its "<" (forward), or on it (back).
    glm::vec2 money(bool forward) const {
        const float w = (R - L) / 3.0f;
        const float a = L + 8.0f, b = L + w - 8.0f;
        const float V = b - std::min(0.55f * (b - a), 320.0f);
        return {forward ? V + 60.0f : V + 10.0f, F + 16.0f + 46.0f + 22.0f};
    }
};

}  // namespace bkn::skirmish_frame
