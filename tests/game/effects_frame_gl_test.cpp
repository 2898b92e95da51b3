// The effects of a crafted list of world events run through the Game's frame
// on a shipped map: the first frame shows the explosions, wrecks and rings, and
// after 200 s of frames only the track marks' ring is left of the effects, while
// the wear texture keeps the ruts of a tank driven across the map.

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "document_load.h"
#include "drawn_world.h"
#include "render/pixel_colours.h"
#include "world_picture.h"

namespace bkn::effects_frame_gl_test {

constexpr int32_t kFrameWidth = 192;
constexpr int32_t kFrameHeight = 108;

// Where the camera looks and the events happen: open ground south of the
// Sandbox's town, which fills the middle of the map.
constexpr float kFocusX = 128.0f;
constexpr float kFocusZ = 40.0f;

// The tank's drive: along a row south of everything else, 4 m a frame (under
// the 5 m that counts as a jump), facing +x.
constexpr float kDriveZ = 22.0f;
constexpr float kDriveStartX = 16.0f;
constexpr float kDriveEndX = 240.0f;
constexpr float kDriveStep = 4.0f;

std::vector<uint8_t> effectsFrameRead() {
    std::vector<uint8_t> pixels(size_t(kFrameWidth) * size_t(kFrameHeight) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The renderer's wear texture, two bytes a cell in the grid's order.
std::vector<uint8_t> effectsWearTexels(const Renderer& renderer) {
    static const auto getImage =
        reinterpret_cast<PFNGLGETTEXIMAGEPROC>(SDL_GL_GetProcAddress("glGetTexImage"));
    std::vector<uint8_t> texels(size_t(renderer.world.wearSize) * size_t(renderer.world.wearSize) * 2);
    glBindTexture(GL_TEXTURE_2D, renderer.world.wear);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    getImage(GL_TEXTURE_2D, 0, GL_RG, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

glm::vec3 effectsGround(const Terrain& terrain, float x, float z) { return {x, terrain.heightAt(x, z), z}; }

// One of each thing the effects keep: a flak shell's impact (Splash 3, a
// ring of 18 m), a tank's death (a wreck), a barracks' death (a ruin with
// delayed bursts), a hovering gunship shot down (a falling wreck) and a sale.
std::vector<MatchEvent> craftedEvents(const Terrain& terrain) {
    const Rules& data = rules();
    MatchEvent impact;
    impact.kind = EventImpact;
    impact.position = effectsGround(terrain, 116.0f, 46.0f);
    impact.direction = {0.0f, -0.6f, 0.8f};
    impact.owner = 1;
    impact.weapon = data.findWeapon("FlakGun");

    MatchEvent tank;
    tank.kind = EventDeath;
    tank.position = effectsGround(terrain, 140.0f, 40.0f);
    tank.heading = 0.6f;
    tank.turretYaw = 0.4f;
    tank.owner = 0;
    tank.unitDef = data.findUnit("M1A2");
    tank.model = tank.unitDef != nullptr ? tank.unitDef->Model : nullptr;
    tank.subject = 41;

    MatchEvent ruin;
    ruin.kind = EventDeath;
    ruin.position = effectsGround(terrain, 124.0f, 58.0f);
    ruin.owner = 1;
    ruin.buildingDef = data.findBuilding("Barracks");
    ruin.size = {12.0f, 10.0f};
    ruin.subject = 42;

    MatchEvent gunship;
    gunship.kind = EventDeath;
    gunship.position = effectsGround(terrain, 104.0f, 34.0f) + glm::vec3(0.0f, 30.0f, 0.0f);
    gunship.direction = {2.0f, 0.0f, 1.0f};  // hovering: it spins as it falls
    gunship.heading = 1.2f;
    gunship.owner = 1;
    gunship.unitDef = data.findUnit("Gunship");
    gunship.model = gunship.unitDef != nullptr ? gunship.unitDef->Model : nullptr;
    gunship.airborne = 1;
    gunship.subject = 43;

    MatchEvent sale;
    sale.kind = EventStructureSold;
    sale.position = effectsGround(terrain, 150.0f, 56.0f);
    sale.owner = 0;
    sale.buildingDef = data.findBuilding("Barracks");
    sale.size = {12.0f, 10.0f};
    sale.factor = 1.0f;
    return {impact, tank, ruin, gunship, sale};
}

bool effectsIsSprite(const Particle& p) { return p.kind == kParticleSprite || p.kind == kParticleSpark; }

class EffectsFrameGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "effects frame", kFrameWidth, kFrameHeight));
        const MapDef* map = rules().findMap("Sandbox");
        ASSERT_NE(map, nullptr);
        test::loadDocument(*game, *map);
        // The frame applies the settings every time: cheap ones for software
        // rasterising, without shadows, which cost the most by far.
        game->settings.highDetail = false;
        game->settings.shadows = 0;
        game->settings.grassOn = false;
        game->settings.temporalAA = false;
        Renderer& r = game->renderer;
        r.bloomAmount = 0.0f;
        r.precipKind = 0;  // the map's snow would show or hide with the effects' feature
        ready = true;
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
        ready = false;
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        const Rules& data = rules();
        for (const char* unit : {"M1A2", "Gunship"}) {
            ASSERT_NE(data.findUnit(unit), nullptr) << unit;
            ASSERT_NE(data.findUnit(unit)->Model, nullptr) << unit;
        }
        ASSERT_NE(data.findBuilding("Barracks"), nullptr);
        ASSERT_NE(data.findWeapon("FlakGun"), nullptr);
        game->effects = Effects{};
        lookAt(kFocusX);
    }

    static void lookAt(float x) { test::placeCamera(*game, x, kFocusZ, 70.0f, kFrameWidth, kFrameHeight); }

    // One frame of the Game, read back. The clock stands still, so frames of
    // the same effects give the same picture.
    static std::vector<uint8_t> frame(float dt) {
        game->updateAndDraw(1.0f, dt);
        return effectsFrameRead();
    }

    static Game* game;
    static bool  ready;
};

Game* EffectsFrameGl::game = nullptr;
bool  EffectsFrameGl::ready = false;

using test::differingShare;

TEST_F(EffectsFrameGl, FirstFrameShowsTheExplosionsWrecksAndRings) {
    const Terrain& terrain = game->world->terrain;
    const std::vector<uint8_t> quiet = frame(0.1f);
    EXPECT_EQ(game->effects.cameraPosition, game->camera.eye);

    game->world->events = craftedEvents(terrain);
    const std::vector<uint8_t> busy = frame(0.1f);
    EXPECT_TRUE(game->world->events.empty());
    EXPECT_EQ(game->effects.cameraPosition, game->camera.eye);
    const Effects shown = game->effects;
    ASSERT_TRUE(std::any_of(shown.particles.begin(), shown.particles.end(), effectsIsSprite));
    ASSERT_EQ(shown.wrecks.size(), 2u) << "the tank's wreck and the barracks' ruin";
    ASSERT_FALSE(shown.shockwaves.empty());
    EXPECT_GT(differingShare(quiet, busy), 0.02f) << "the frame without the events";

    // The same effects drawn again by frames of no time, with one part left out.
    struct Case {
        const char*                   name;
        std::function<void(Effects&)> leaveOut;
        uint32_t                      featureOff;
    };
    const Case cases[] = {
        {"everything", [](Effects&) {}, 0u},
        {"no sprites", [](Effects& e) { std::erase_if(e.particles, effectsIsSprite); }, 0u},
        {"effects feature off", [](Effects&) {}, 1u << kFeatureEffects},
        {"no wrecks", [](Effects& e) { e.wrecks.clear(); }, 0u},
        {"no rings", [](Effects& e) { e.shockwaves.clear(); }, 0u},
    };
    std::vector<std::vector<uint8_t>> pictures;
    for (const Case& c : cases) {
        game->effects = shown;
        c.leaveOut(game->effects);
        game->renderer.featureOff = c.featureOff;
        pictures.push_back(frame(0.0f));
        game->renderer.featureOff = 0;
    }
    EXPECT_EQ(differingShare(busy, pictures[0]), 0.0f) << "a frame of no time changes nothing";
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_GT(differingShare(busy, pictures[i]), 0.002f) << cases[i].name << " shows";
    EXPECT_EQ(differingShare(pictures[1], pictures[2]), 0.0f) << "the effects feature off draws no sprite";
}

TEST_F(EffectsFrameGl, After200SecondsOnlyTheTrackMarksAndTheRutsAreLeft) {
    MatchWorld&    world = *game->world;
    const Terrain& terrain = world.terrain;
    Renderer&      renderer = game->renderer;
    // A fresh grid: the next frame uploads it whole.
    const float side = std::max(float(terrain.width), float(terrain.depth)) * terrain.cellSize;
    game->wearMap.init(side, kWearMinCell);

    const UnitDef& tankDef = *rules().findUnit("M1A2");
    constexpr float kFacingPlusX = 0.5f * kPi;
    const Entity tank = test::placeUnit(world, tankDef, game->localSeat,
                                        effectsGround(terrain, kDriveStartX, kDriveZ), kFacingPlusX);
    float tankX = kDriveStartX;
    // The camera follows the tank, so its eye moves from frame to frame.
    const auto driveOn = [&] {
        if (tankX >= kDriveEndX) return;
        tankX = std::min(tankX + kDriveStep, kDriveEndX);
        test::moveUnit(world, tank, effectsGround(terrain, tankX, kDriveZ), kFacingPlusX);
        lookAt(tankX);
    };

    world.events = craftedEvents(terrain);
    game->updateAndDraw(1.0f, 0.1f);
    const Effects& fx = game->effects;
    EXPECT_FALSE(fx.particles.empty());
    EXPECT_FALSE(fx.lights.empty());
    EXPECT_FALSE(fx.decals.empty());
    EXPECT_FALSE(fx.delayedBursts.empty());
    EXPECT_FALSE(fx.shockwaves.empty());
    EXPECT_FALSE(fx.wrecks.empty());
    EXPECT_FALSE(fx.fallingWrecks.empty());
    EXPECT_FALSE(fx.soldStructures.empty());

    // Everything the effects queue into the renderer for a frame, drawn apart from the frame.
    std::vector<CapturedInstance> models;
    const auto drawEffectsAlone = [&] {
        renderer.clearParticles();
        renderer.clearDecals();
        renderer.clearShockwaves();
        renderer.pendingLights.clear();
        models.clear();
        renderer.captureList = &models;
        fx.draw(renderer, terrain);
        renderer.captureList = nullptr;
    };
    const auto trackDecals = [&] {
        return std::count_if(renderer.decals.begin(), renderer.decals.end(), [](const DecalInstance& d) {
            return d.params.z == 4.0f || d.params.z == 5.0f;
        });
    };

    constexpr int32_t kFrames = 400;
    constexpr float   kFrameTime = 0.5f;  // with the first frame's 0.1 s, 200.1 s in all
    // No picture is looked at meanwhile: the ground, by far the costliest
    // pass to rasterise in software, is left out of these frames.
    renderer.featureOff = 1u << kFeatureTerrain;
    int32_t staleEyes = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        const bool lastStep = tankX < kDriveEndX && tankX + kDriveStep >= kDriveEndX;
        driveOn();
        game->updateAndDraw(1.0f, kFrameTime);
        if (fx.cameraPosition != game->camera.eye) ++staleEyes;
        if (lastStep) {
            drawEffectsAlone();
            EXPECT_GT(trackDecals(), 0) << "the young marks of the drive are drawn";
        }
    }
    renderer.featureOff = 0;
    EXPECT_EQ(staleEyes, 0) << "frames whose effects were not given the camera's eye";

    EXPECT_TRUE(fx.particles.empty()) << fx.particles.size();
    EXPECT_TRUE(fx.lights.empty());
    EXPECT_TRUE(fx.decals.empty());
    EXPECT_TRUE(fx.delayedBursts.empty());
    EXPECT_TRUE(fx.shockwaves.empty());
    EXPECT_TRUE(fx.wrecks.empty());
    EXPECT_TRUE(fx.fallingWrecks.empty());
    EXPECT_TRUE(fx.soldStructures.empty());
    // A mark every 4 m of the drive, all past their life: kept, not drawn.
    EXPECT_EQ(fx.trackMarks.size(), size_t((kDriveEndX - kDriveStartX) / kDriveStep));
    for (const TrackMark& mark : fx.trackMarks) {
        EXPECT_GE(mark.age, mark.life);
        EXPECT_EQ(mark.tracked, 1);
    }
    drawEffectsAlone();
    EXPECT_EQ(trackDecals(), 0);
    EXPECT_TRUE(renderer.decals.empty());
    EXPECT_TRUE(renderer.particles.empty());
    EXPECT_TRUE(renderer.shockwaves.empty());
    EXPECT_TRUE(renderer.pendingLights.empty());
    EXPECT_TRUE(models.empty());
    renderer.clearDecals();

    // The wear texture holds the grid, whose ruts run under the treads the whole way.
    const WearMap& wear = game->wearMap;
    ASSERT_GT(wear.size, 0);
    ASSERT_EQ(renderer.world.wearSize, wear.size);
    const std::vector<uint8_t> texels = effectsWearTexels(renderer);
    ASSERT_EQ(texels.size(), wear.cells.size());
    EXPECT_TRUE(texels == wear.cells) << "the texture holds every stamp";
    const auto ruts = [&](float x, float z) {
        const size_t column = size_t(x / wear.cellSize), row = size_t(z / wear.cellSize);
        return texels[(row * size_t(wear.size) + column) * 2];
    };
    const auto deepestAcross = [&](float x, float z0, float z1) {
        uint8_t deepest = 0;
        for (float z = z0; z < z1; z += wear.cellSize) deepest = std::max(deepest, ruts(x, z));
        return deepest;
    };
    int32_t unworn = 0;
    for (float x = kDriveStartX + 0.25f; x < kDriveEndX; x += 1.0f)
        if (deepestAcross(x, kDriveZ - 3.0f, kDriveZ + 3.0f) == 0) ++unworn;
    EXPECT_EQ(unworn, 0) << "metres of the drive without ruts";
    EXPECT_EQ(deepestAcross(kFocusX, kDriveZ + 8.0f, kDriveZ + 40.0f), 0) << "beside the drive";
    EXPECT_EQ(deepestAcross(kDriveEndX + 6.0f, kDriveZ - 3.0f, kDriveZ + 3.0f), 0) << "past its end";

    world.registry.destroy(tank);
}

}  // namespace bkn::effects_frame_gl_test
