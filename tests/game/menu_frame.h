#pragma once
// Frames of the front end drawn without a window: the texts a frame drew
// (letter-spaced ones joined back), its vertices, and clicks on those texts;
// and a game on a menu screen whose preference folder is a temporary one.

#include "frontend/pref_paths.h"
#include "game/game.h"
#include "render/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bkn::test {

// The texts one frame drew: whole drawText calls, and letter-spaced texts
// joined back from their one-code-point calls.
struct DrawnFrame {
    std::vector<OverlayText>   calls;
    std::vector<OverlayVertex> vertices;

    bool hasColour(const glm::vec4& colour) const {
        for (const OverlayVertex& v : vertices)
            if (v.r == colour.r && v.g == colour.g && v.b == colour.b && v.a == colour.a) return true;
        return false;
    }

    // Runs of calls on one line at one size, each starting where the last one's
    // spacing ends.
    std::vector<OverlayText> runs() const {
        std::vector<OverlayText> joined;
        float                    end = 0.0f;
        for (const OverlayText& call : calls) {
            const bool continues = !joined.empty() && joined.back().position.y == call.position.y &&
                                   joined.back().size == call.size && call.position.x >= end &&
                                   call.position.x <= end + 6.0f;
            if (continues)
                joined.back().text += call.text;
            else
                joined.push_back(call);
            end = call.position.x + textWidth(call.text.c_str(), call.size);
        }
        return joined;
    }
    std::optional<OverlayText> run(const std::string& text) const {
        for (const OverlayText& r : runs())
            if (r.text == text) return r;
        return std::nullopt;
    }
    bool has(const std::string& text) const { return run(text).has_value(); }
    // The values of the toggle rows, in order (the steppers' size-2 texts but their arrows).
    std::vector<std::string> rowValues() const {
        std::vector<std::string> values;
        for (const OverlayText& call : calls)
            if (call.size == 2.0f && call.text != "<" && call.text != ">") values.push_back(call.text);
        return values;
    }
    // The toggle rows' labels, in order.
    std::vector<std::string> rowLabels() const {
        std::vector<std::string> labels;
        for (const OverlayText& r : runs())
            if (r.size == 1.6f && r.text != "FIELD REPORT") labels.push_back(r.text);
        return labels;
    }
};

// A game without a window on a menu screen of a W x H window, the mouse off
// the screen and the preference folder a temporary one for its lifetime.
class MenuGame {
public:
    explicit MenuGame(int32_t width = 1280, int32_t height = 720, int32_t screen = 1) {
        std::filesystem::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
        game = std::make_unique<Game>();
        game->input.pixelWidth = width;
        game->input.pixelHeight = height;
        game->input.mouseX = game->input.mouseY = -100.0f;
        game->elapsed = 0.7;
        game->screen = screen;
    }
    ~MenuGame() {
        game.reset();
        setPrefFolder("");
    }
    MenuGame(const MenuGame&) = delete;
    MenuGame& operator=(const MenuGame&) = delete;

    std::string prefPath(const std::string& name) const { return (prefs.path() / "prefs" / name).string(); }

    // One front-end frame (drawFrontEnd, then the benchmark screen); this
    // frame's presses, keys and wheel are cleared after it.
    DrawnFrame frame() {
        DrawnFrame drawn;
        Renderer&  renderer = game->renderer;
        for (OverlayLayer& layer : renderer.overlayLayers) {
            layer.vertices.clear();
            layer.runs.clear();
        }
        renderer.textLog = &drawn.calls;
        game->drawFrontEnd();
        game->drawBenchmarkScreen();
        renderer.textLog = nullptr;
        for (OverlayLayer& layer : renderer.overlayLayers) {
            drawn.vertices.insert(drawn.vertices.end(), layer.vertices.begin(), layer.vertices.end());
            layer.vertices.clear();
            layer.runs.clear();
        }
        game->input.typedText.clear();
        game->input.wheel = 0.0f;
        std::memset(game->input.keysPressed, 0, sizeof game->input.keysPressed);
        std::memset(game->input.mousePressed, 0, sizeof game->input.mousePressed);
        return drawn;
    }
    void pointAt(glm::vec2 point) {
        game->input.mouseX = point.x;
        game->input.mouseY = point.y;
    }
    // A click of the button (1 left, 3 right) at the point in a new frame; the mouse then leaves.
    DrawnFrame clickAt(glm::vec2 point, int32_t button = 1) {
        pointAt(point);
        game->input.mousePressed[button] = 1;
        DrawnFrame drawn = frame();
        pointAt({-100.0f, -100.0f});
        return drawn;
    }
    // A click just inside the start of a text the last frame drew.
    DrawnFrame clickOn(const DrawnFrame& last, const std::string& text, int32_t button = 1) {
        const std::optional<OverlayText> at = last.run(text);
        EXPECT_TRUE(at.has_value()) << text;
        if (!at) return {};
        return clickAt({at->position.x + 4.0f, at->position.y + 4.0f}, button);
    }

    TempDir               prefs;
    std::unique_ptr<Game> game;
};

}  // namespace bkn::test
