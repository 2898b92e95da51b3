// A mission match on a shipped map in a 1280 x 720 window, started as the game
// starts one: a mark's ring, a flare's arrow at the screen's edge with its
// distance, an ally's ping and a town's label each show in the picture where
// they stand, in their colours, and the same frame without each lacks it.

#include "game/game.h"

#include "data/rules.h"
#include "render/gl_api.h"
#include "sim/components.h"
#include "sim/mission_runtime.h"
#include "shipped_prefs_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bkn::hud_world_gl_test {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct Frame {
    std::vector<uint8_t>     pixels;  // RGB rows from the bottom
    std::vector<OverlayText> texts;
};

// The camera brought to rest where it was placed. The pointer stays in the
// middle meanwhile: at an edge it would pan.
void settleCamera(Game& game) {
    game.input.mouseX = 0.5f * kWidth;
    game.input.mouseY = 0.5f * kHeight;
    game.camera.viewportWidth = kWidth;
    game.camera.viewportHeight = kHeight;
    for (int32_t step = 0; step < 4; ++step)
        game.camera.update(game.input, game.world->terrain, 1.0f, rules().game.RangeScale);
}

// One frame as the game draws it, read back with every text it queued; the
// pointer off the screen (no hover label, no hint).
Frame drawFrame(Game& game, float dt) {
    game.window.pumpEvents(game.input);
    game.input.mouseX = game.input.mouseY = -100.0f;
    Frame frame;
    game.renderer.textLog = &frame.texts;
    game.updateAndDraw(1.0f, dt);
    game.renderer.textLog = nullptr;
    frame.pixels.resize(size_t(kWidth) * size_t(kHeight) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.pixels.data());
    game.window.swapBuffers();
    return frame;
}

// Calls visit with each pixel's offset within radius pixels of a screen point (y from the top).
void forEachNear(glm::vec2 point, int32_t radius, const std::function<void(size_t)>& visit) {
    const int32_t cx = int32_t(point.x), cy = kHeight - 1 - int32_t(point.y);
    for (int32_t y = std::max(0, cy - radius); y <= std::min(kHeight - 1, cy + radius); ++y)
        for (int32_t x = std::max(0, cx - radius); x <= std::min(kWidth - 1, cx + radius); ++x)
            visit((size_t(y) * size_t(kWidth) + size_t(x)) * 3);
}

int32_t changedNear(const Frame& a, const Frame& b, glm::vec2 point, int32_t radius) {
    int32_t changed = 0;
    forEachNear(point, radius, [&](size_t at) {
        int32_t d = 0;
        for (size_t k = 0; k < 3; ++k) d += std::abs(int32_t(a.pixels[at + k]) - int32_t(b.pixels[at + k]));
        changed += d > 24;
    });
    return changed;
}

// Pixels within tolerance of the colour (0..1 components).
int32_t colourNear(const Frame& frame, glm::vec2 point, int32_t radius, glm::vec3 colour, int32_t tolerance) {
    int32_t count = 0;
    forEachNear(point, radius, [&](size_t at) {
        bool close = true;
        for (int32_t k = 0; k < 3; ++k)
            close = close && std::abs(int32_t(frame.pixels[at + size_t(k)]) - int32_t(colour[k] * 255.0f)) <= tolerance;
        count += close;
    });
    return count;
}

bool hasText(const Frame& frame, const std::function<bool(const std::string&)>& wanted) {
    return std::any_of(frame.texts.begin(), frame.texts.end(), [&](const OverlayText& t) { return wanted(t.text); });
}

class HudWorldGl : public test::ShippedPrefsTest {};

TEST_F(HudWorldGl, MarkFlareArrowAllysPingAndTownLabelShowWhereTheyStand) {
    GameOptions options;
    options.mainMenuAtStart = false;
    options.mission = "RiverCrossing";
    options.seed = 1;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    Game game;
    ASSERT_TRUE(game.init(options));
    ASSERT_TRUE(game.world);
    MatchWorld& world = *game.world;
    MissionRuntime& mission = world.missionRuntime;
    ASSERT_NE(mission.mission, nullptr);
    ASSERT_FALSE(world.towns.empty());
    world.recorder = nullptr;  // nothing of this match is kept
    // Frames that differ only by what the HUD adds: no rain, no jitter of the view.
    game.renderer.precipKind = 0;
    game.settings.temporalAA = false;

    // The camera over the first town on land, which the local player has seen.
    const auto town = std::find_if(world.towns.begin(), world.towns.end(), [](const Town& t) { return !t.atSea; });
    ASSERT_NE(town, world.towns.end());
    const glm::vec2 centre = town->centre;
    world.fog.revealDisc(0, centre, 120.0f);
    // Ahead is up the screen, the side across it.
    const glm::vec2 ahead = game.camera.yawDirection(), side(-ahead.y, ahead.x);
    game.camera.focus = centre - 20.0f * ahead;
    game.camera.distance = game.camera.distanceTarget = 150.0f;

    // A mark on a tagged thing beside the town, and a flare far off the screen.
    const int32_t tag = 0;
    const glm::vec2 marked = centre - 10.0f * ahead - 45.0f * side;
    const Entity    thing = world.registry.create();
    world.registry.emplace<Transform>(thing, Transform{marked.x, world.terrain.heightAt(marked.x, marked.y), marked.y, 0.0f});
    world.registry.emplace<ScriptTag>(thing, ScriptTag{tag});
    mission.marks = {TagMark{tag, ""}};
    int32_t farthest = -1;
    float   farthestDistance = 0.0f;
    for (size_t i = 0; i < mission.mission->areas.size(); ++i) {
        const float d = glm::distance(missionAreaPoint(*mission.mission, int32_t(i)), centre);
        if (d > farthestDistance) farthestDistance = d, farthest = int32_t(i);
    }
    ASSERT_GT(farthestDistance, 400.0f);
    mission.flares = {AreaFlare{farthest, "Far"}};

    // Seat 1 made an ally, and its HELP ping beside the town.
    world.seats[1].team = world.seats[0].team = 0;
    world.updateAlliances();
    const glm::vec2 pinged = centre + 25.0f * ahead - 45.0f * side;
    world.pings = {Ping{1, pinged, 1, world.tickCount}};

    settleCamera(game);
    drawFrame(game, 0.2f);  // the fog snaps to what is seen
    const auto screenOf = [&](glm::vec2 p, float lift) {
        glm::vec2 pixel(-1.0f);
        EXPECT_TRUE(game.camera.worldToScreen({p.x, world.terrain.heightAt(p.x, p.y) + lift, p.y}, pixel));
        EXPECT_TRUE(pixel.x > 0.0f && pixel.x < kWidth && pixel.y > 0.0f && pixel.y < game.hudBarTop()) << pixel.x << " " << pixel.y;
        return pixel;
    };
    const Frame all = drawFrame(game, 0.0f);
    const glm::vec3 marker(1.0f, 0.35f, 0.25f);

    // The mark's ring: 6 m round the thing, in the marker's colour.
    {
        mission.marks.clear();
        const Frame without = drawFrame(game, 0.0f);
        mission.marks = {TagMark{tag, ""}};
        const glm::vec2 at = screenOf(marked, 0.5f);
        EXPECT_GT(changedNear(all, without, at, 70), 60);
        EXPECT_GT(colourNear(all, at, 70, marker, 40), colourNear(without, at, 70, marker, 40) + 30);
    }
    // The flare's arrow with its distance, its tip toward the flare.
    {
        mission.flares.clear();
        const Frame without = drawFrame(game, 0.0f);
        mission.flares = {AreaFlare{farthest, "Far"}};
        const auto arrowLabel = [](const std::string& text) {
            return text.rfind("Far  ", 0) == 0 && text.size() > 8 && text.substr(text.size() - 3) == " km";
        };
        ASSERT_TRUE(hasText(all, arrowLabel));
        EXPECT_FALSE(hasText(without, arrowLabel));
        const auto label = std::find_if(all.texts.begin(), all.texts.end(),
                                        [&](const OverlayText& t) { return arrowLabel(t.text); });
        EXPECT_GT(changedNear(all, without, label->position, 60), 60);
        EXPECT_GT(colourNear(all, label->position, 60, marker, 40), colourNear(without, label->position, 60, marker, 40) + 20);
    }
    // The ally's ping: a blue ring and its HELP label over the point.
    {
        world.pings.clear();
        const Frame without = drawFrame(game, 0.0f);
        world.pings = {Ping{1, pinged, 1, world.tickCount}};
        EXPECT_TRUE(hasText(all, [](const std::string& t) { return t.rfind("HELP", 0) == 0; }));
        const glm::vec2 at = screenOf(pinged, 12.5f);
        EXPECT_GT(changedNear(all, without, at, 40), 40);
        const glm::vec3 blue(0.35f, 0.65f, 1.0f);
        EXPECT_GT(colourNear(all, at, 40, blue, 40), colourNear(without, at, 40, blue, 40) + 20);
    }
    // The town's label over its centre.
    {
        std::vector<Town> towns;
        towns.swap(world.towns);
        const Frame without = drawFrame(game, 0.0f);
        towns.swap(world.towns);
        const std::string name = town->name;
        EXPECT_TRUE(hasText(all, [&](const std::string& t) { return t.rfind(name + "  ", 0) == 0; }));
        const glm::vec2 at = screenOf(centre, 14.0f);
        EXPECT_GT(changedNear(all, without, at + glm::vec2(0.0f, 7.0f), 20), 40);
    }
}

}  // namespace bkn::hud_world_gl_test
