// The front-end dispatcher: the click-taken flag cleared first, the screen
// chosen by its number, and the loading start screen shown at rest.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/rules.h"
#include "document_load.h"
#include "game/game.h"

namespace bkn {
namespace {

const std::vector<OverlayVertex>& frontQueued(const Game& game) {
    return game.renderer.overlayLayers[game.renderer.overlayLayer].vertices;
}

bool frontSameVertices(const std::vector<OverlayVertex>& a, const std::vector<OverlayVertex>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const OverlayVertex &p = a[i], &q = b[i];
        if (p.x != q.x || p.y != q.y || p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a || p.u != q.u ||
            p.v != q.v)
            return false;
    }
    return true;
}

TEST(FrontEnd, ClearsTheClickFlagFirstAndDrawsNoUnknownScreen) {
    struct Case {
        int32_t screen;
        bool    empty;  // nothing queued
    };
    // Screens 1..10 are drawn by their own functions; 11 and -1 are no screen.
    const Case cases[] = {{0, true}, {1, false}, {4, false}, {10, false}, {11, true}, {-1, true}, {1000, true}};
    for (const Case& c : cases) {
        Game game;
        game.input.pixelWidth = 1280;
        game.input.pixelHeight = 720;
        game.screen = c.screen;
        game.hud.clickTaken = true;
        game.drawFrontEnd();
        EXPECT_FALSE(game.hud.clickTaken) << c.screen;
        if (c.empty) { EXPECT_TRUE(frontQueued(game).empty()) << c.screen; }
        // This frame's click is free again for the screen's widgets.
        game.input.mousePressed[1] = 1;
        EXPECT_TRUE(game.takeClick(1)) << c.screen;
    }
}

// The loading start screen draws only the loading screen: of the settings'
// skirmish map, else of the first map listed, at 0.62 with its caption.
TEST(FrontEnd, LoadingStartScreenShowsTheLoadingScreenAtRest) {
    ASSERT_TRUE(test::loadShippedRules());
    const Rules& data = rules();
    ASSERT_GE(data.mapOrder.size(), 2u);
    const MapDef* first = data.mapOrder.front();
    const MapDef* last = data.mapOrder.back();
    struct Case {
        std::string   startScreen;
        std::string   skirmishMap;
        int32_t       screen;
        const MapDef* shown;  // null: not the loading screen
    };
    const Case cases[] = {
        {"loading", last->id, 1, last},
        {"loading", "NoSuchMap", 0, first},
        {"loading", "", 11, first},
        {"Loading", last->id, 11, nullptr},  // compared byte for byte
        {"loading ", last->id, 11, nullptr},
    };
    for (const Case& c : cases) {
        // Two games alike: one through the front end, one drawing the loading screen itself.
        Game shown, expected;
        for (Game* game : {&shown, &expected}) {
            game->input.pixelWidth = 1280;
            game->input.pixelHeight = 720;
            // Pictures already made, so that nothing here needs a GL context.
            for (const MapDef* map : data.mapOrder) game->mapPreviews[map] = 11u;
            if (c.shown != nullptr) {
                game->loadingPicture.path = c.shown->picture;
                game->loadingPicture.texture = c.shown->picture.empty() ? 0u : 12u;
                game->loadingPicture.width = 64.0f;
                game->loadingPicture.height = 48.0f;
            }
        }
        shown.options.startScreen = c.startScreen;
        shown.settings.skirmishMap = c.skirmishMap;
        shown.screen = c.screen;
        shown.hud.clickTaken = true;
        shown.drawFrontEnd();
        EXPECT_FALSE(shown.hud.clickTaken) << c.startScreen << " " << c.skirmishMap;
        if (c.shown == nullptr) {
            EXPECT_TRUE(frontQueued(shown).empty()) << c.startScreen;
            continue;
        }
        expected.drawLoadingScreen(c.shown, 0.62f, "Streets and buildings");
        ASSERT_FALSE(frontQueued(expected).empty());
        EXPECT_TRUE(frontSameVertices(frontQueued(shown), frontQueued(expected)))
            << c.startScreen << " " << c.skirmishMap;
        // Another map's or another caption's screen would differ.
        Game other;
        other.input = expected.input;
        for (const MapDef* map : data.mapOrder) other.mapPreviews[map] = 11u;
        other.loadingPicture.path = expected.loadingPicture.path;
        other.loadingPicture.texture = expected.loadingPicture.texture;
        other.loadingPicture.width = 64.0f;
        other.loadingPicture.height = 48.0f;
        other.drawLoadingScreen(c.shown, 0.62f, "Ground");
        EXPECT_FALSE(frontSameVertices(frontQueued(shown), frontQueued(other))) << c.skirmishMap;
    }
}

}  // namespace
}  // namespace bkn
