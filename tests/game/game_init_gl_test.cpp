// The Game brought up on a real window: the editor's start-up, the graphics
// hand-over, the ground looks made ahead, loading frames, release at
// destruction, and data reloads with a live world drawn after each.

#include "game/game.h"

#include "data/rules.h"
#include "drawn_world.h"
#include "frontend/graphics_presets.h"
#include "frontend/pref_paths.h"
#include "render/gl_fixture.h"
#include "test_support.h"
#include "sim/components.h"
#include "world/world_build.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bkn::game_init_gl_test {

namespace fs = std::filesystem;

// Brings a Game up through init on a real SDL window and GL context, then judges it by its fields,
// its GL object names, its log lines and the pixels it drew. Each test loads the shared rules()
// first, because both the Game and the expected values are read from it. The fixture keeps
// settings in a temporary folder, so what one test saves can't steer the next. The later tests
// draw with drawFrame, copy the window with readFrame and compare the copies through changedAround
// and pixelAt, which both take points with y down and turn them into bottom-first rows.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

// gtest builds a new fixture for each test, so each one starts with an empty folder. prefs
// outlives TearDown, which means the folder still exists for as long as the preference path points
// into it.
class GameGl : public ::testing::Test {
protected:
    void SetUp() override {
        // Made before any Game runs: a settings write into a missing folder fails, it doesn't
        // create the folder.
        fs::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
    }
    void TearDown() override { setPrefFolder(""); }

    test::TempDir prefs;
};

void drawFrame(Game& game) { test::drawWindowFrame(game); }

TEST_F(GameGl, TheEditorsStartUpOpensEverythingStartsNothingAndReleasesAll) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    // Held by pointer so that the test can destroy the Game in its middle and look at the GL
    // objects afterwards.
    auto game = std::make_unique<Game>();
    ASSERT_TRUE(game->init(editorGameOptions(kWidth, kHeight, "")));
    EXPECT_FALSE(game->world);
    EXPECT_EQ(game->screen, 0);
    EXPECT_TRUE(game->revealAll);
    EXPECT_EQ(game->gameSpeed, 1);
    EXPECT_STREQ(SDL_GetWindowTitle(game->window.sdlWindow), "Quillmoor  |  Pre-release alpha 0.22a");
    EXPECT_NE(game->renderer.litProgram.program, 0u);

    // The driver's names and a preset for it (no settings file: every value from the preset).
    EXPECT_EQ(game->gpuRenderer, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_FALSE(game->gpuVendor.empty());
    EXPECT_TRUE(game->settings.graphicsChosen);
    // The lowest preset is expected only on Mesa's software rasteriser. On other drivers the
    // choice depends on the hardware, so nothing is claimed there.
    if (game->gpuRenderer.find("llvmpipe") != std::string::npos) {
        EXPECT_TRUE(game->gpuSoftware);
        EXPECT_EQ(currentPresetIndex(game->settings), kPresetLowest);
    }

    // The ground looks and the terrain look values of the data.
    const Rules& data = rules();
    EXPECT_NE(game->renderer.groundAlbedo, 0u);
    EXPECT_NE(game->renderer.macroNoise, 0u);
    // These compare floats exactly: the values are expected to be handed over as they are, with
    // the unused fourth component at zero.
    EXPECT_EQ(game->renderer.cliffs, glm::vec4(data.cliffs.Strata, data.cliffs.Cavity, data.cliffs.BlendSharpness, 0.0f));
    EXPECT_EQ(game->renderer.landformRules, glm::vec4(data.landform.DryAmount, data.landform.ChannelMud,
                                                      data.landform.HollowShade, data.landform.Warp));
    EXPECT_EQ(game->renderer.wetTint, data.landform.WetTint);
    EXPECT_EQ(game->renderer.marsh, glm::vec2(data.landform.MarshAt, data.landform.Marsh));
    EXPECT_EQ(game->renderer.grassPatch.a, data.groundLayers[kGroundGrass].PatchAmount);
    EXPECT_NE(game->groundColours[0], glm::vec3(0.0f));

    // The graphics values as the renderer takes them.
    game->settings.renderScale = 20;
    game->settings.antialiasing = 3;
    game->settings.shadows = 1;
    game->settings.grassOn = true;
    game->showRenderPanel = true;
    game->applyGraphicsSettings();
    EXPECT_EQ(game->renderer.renderScale, 0.5f);
    EXPECT_EQ(game->renderer.msaaSamples, 2);
    EXPECT_EQ(game->renderer.shadowSize, 1024);
    EXPECT_TRUE(game->grassSwitch);
    EXPECT_TRUE(game->renderer.timers.enabled);

    // Loading frames: none in a picture run, none in the editor unless it asks.
    struct Case {
        const char* name;
        bool        picture, editorActive, editorShows, drawn;
    };
    // The cases share one Game, so the loop sets all three switches on every pass; one left over
    // from the case before would change the result.
    const Case cases[] = {
        {"plain", false, false, false, true},
        {"picture run", true, false, false, false},
        {"editor", false, true, false, false},
        {"editor asks", false, true, true, true},
    };
    for (const Case& c : cases) {
        game->options.screenshotPath = c.picture ? "shot.png" : "";
        game->editor.active = c.editorActive;
        game->editor.showsProgress = c.editorShows;
        // A marker no real window width can equal. A loading frame that is drawn writes the true
        // width over it, while a skipped one leaves the -1, which shows whether drawing happened
        // without reading pixels.
        game->input.pixelWidth = -1;
        game->drawLoadingProgress(0.5f, "Ground");
        EXPECT_EQ(game->input.pixelWidth != -1, c.drawn) << c.name;
    }

    // Everything the renderer makes from here on is followed; destruction frees it all.
    game->renderer.releaseWorld();
    test::installLedger();
    // The ledger knows only objects made after it is installed, so the renderer is set up a second
    // time under its eye. Installing it later would leave these objects out of the count.
    ASSERT_TRUE(game->renderer.init());
    game->applyGroundLooks();
    // The last case above left the editor active and asking for progress, so this frame really is
    // drawn and whatever it makes is in the ledger too.
    game->drawLoadingProgress(1.0f, "Done");
    // Guards the check after the reset: if the ledger had recorded nothing, an empty list of live
    // objects would prove nothing.
    EXPECT_GT(test::createdCount(), 20);
    game.reset();
    EXPECT_TRUE(test::liveObjects().empty()) << test::liveObjects().size() << " objects left";
}

// Compares the shadow size right after init with the size after applyGraphicsSettings. With
// "Shadows = medium", for example, init must already give 2048 and the later call must leave it at
// 2048; a different size would mean the maps are made twice.
TEST_F(GameGl, TheShadowMapsAreMadeAtTheSizeTheFirstFrameGivesThem) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    struct Case {
        const char* name;
        const char* settingsFile;  // null: none
        const char* preset;
        int32_t     size;  // 0: whatever this driver's preset gives
    };
    const Case cases[] = {
        {"no settings file", nullptr, "", 0},
        {"shadows chosen medium", "[Settings]\nRenderScale = 100\nShadows = medium\n", "", 2048},
        {"shadows chosen off", "[Settings]\nRenderScale = 100\nShadows = off\n", "", 16},
        {"the High preset asked for", nullptr, "High", 4096},
    };
    for (const Case& c : cases) {
        const fs::path file = prefs.path() / "prefs" / "settings.ini";
        // All cases use the same folder. Without this, the High case would read the "Shadows =
        // off" file of the case before it.
        fs::remove(file);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before init reads it.
        if (c.settingsFile != nullptr) std::ofstream(file) << c.settingsFile;
        GameOptions options = editorGameOptions(kWidth, kHeight, "");
        options.graphicsPreset = c.preset;
        auto game = std::make_unique<Game>();
        ASSERT_TRUE(game->init(options)) << c.name;
        const int32_t made = game->renderer.shadowSize;
        // With size 0 the expected value depends on the driver, so that case checks only that the
        // size stays the same below.
        if (c.size != 0) {
            EXPECT_EQ(made, c.size) << c.name;
        }
        game->applyGraphicsSettings();
        EXPECT_EQ(game->renderer.shadowSize, made) << c.name << ": the first frame keeps the maps";
    }
}

// What the ground looks leave in the Game and its renderer, and the lines they log.
struct GroundLookState {
    std::array<glm::vec3, 5>  colours;
    glm::vec4                 tileScale, normalStrength, paveLook;
    float                     ledgeTile, ledgeNormal;
    glm::vec3                 grassAvg;
    glm::vec2                 detailLuma, fordLook;
    std::array<glm::vec4, 15> variants, variantLand;
    std::array<float, 15>     variantNormal;
    int32_t                   layers;
    std::vector<std::string>  lines;

    // Compares every member exactly, floats and log lines included, so a reload must reach the
    // very same numbers and not merely close ones.
    bool operator==(const GroundLookState&) const = default;
};

GroundLookState groundLookState(const Game& game) {
    const Renderer& r = game.renderer;
    // The values are matched to the members by position. Several neighbours share a type, such as
    // tileScale and normalStrength, so a swapped or misplaced entry would still compile; keep this
    // list in the order of the struct.
    GroundLookState s{game.groundColours, r.tileScale, r.normalStrength, r.paveLook, r.ledgeTile, r.ledgeNormal,
                      r.grassAvg, r.detailLuma, r.fordLook, r.variants, r.variantLand, r.variantNormal,
                      r.groundLayers, {}};
    // A search from the end limited to position 0 tests for a prefix. It keeps the lines for the
    // single grounds and the closing "Ground looks: " line, and drops everything else the start-up
    // logs.
    for (const std::string& line : test::logLines())
        if (line.rfind("Ground ", 0) == 0) s.lines.push_back(line);
    return s;
}

TEST_F(GameGl, TheGroundLooksMadeAheadAtStartUpAreThoseOfAReload) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    SDL_SetLogOutputFunction(test::captureLog, nullptr);
    test::logLines().clear();
    auto game = std::make_unique<Game>();
    ASSERT_TRUE(game->init(editorGameOptions(kWidth, kHeight, "")));
    const GroundLookState ahead = groundLookState(*game);
    // These are GL object names. Finding the same ones after the second call shows that the noise
    // and wave textures were kept and not made again.
    const uint32_t noise = game->renderer.macroNoise, waves = game->renderer.waveTexture;
    ASSERT_EQ(ahead.lines.size(), 6u);  // five grounds and the count
    EXPECT_EQ(ahead.lines.back().rfind("Ground looks: ", 0), 0u);

    // Cleared so that the second state holds only the reload's own lines; otherwise it would carry
    // twelve against the first state's six.
    test::logLines().clear();
    game->applyGroundLooks();
    EXPECT_TRUE(groundLookState(*game) == ahead);
    EXPECT_EQ(game->renderer.macroNoise, noise);
    EXPECT_EQ(game->renderer.waveTexture, waves);
    game.reset();
    // The log output function belongs to the whole process, so SDL's own is put back for the tests
    // that follow.
    SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
}

// Reads the bytes as they are, without line-end translation. A file that can't be opened gives an
// empty string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works in two halves. While units.ini still has the probe, a reload must keep the same world
// object and the unit in it; once the section is gone and a live unit depends on it, the reload
// must replace the world but carry over its player count and size.
TEST_F(GameGl, ReloadsKeepALiveWorldDrawableAndAGoneUnitLaysItOutAgain) {
    // The test edits units.ini, so it works on a copy of the data and leaves the shipped folder
    // alone.
    const test::TempDir copy;
    const std::string folder = test::copyShippedData(copy);
    const fs::path units = fs::path(folder) / "units.ini";
    const std::string shipped = readText(units);
    std::ofstream(units, std::ios::app)
        << "\n[Unit ReloadProbe]\nModel = RifleInfantry\nMaxSpeed = 2\nRadius = 0.5\nMaxHealth = 60\n"
           "Armor = Infantry\nInfantry = yes\n";
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), folder, error)) << error;

    Game game;
    ASSERT_TRUE(game.init(editorGameOptions(kWidth, kHeight, "Sandbox")));
    const MapDef* map = rules().findMap("Sandbox");
    ASSERT_NE(map, nullptr);
    // The editor's document load: the world replaced, the map's size, the camera, the scenery.
    game.editor.active = true;
    game.editor.doc = *map;
    game.world = std::make_unique<MatchWorld>(rules());
    game.world->playerCount = 2;
    buildMatchWorld(*game.world, map->seed, false, map->widthCells, map);
    const Terrain& t = game.world->terrain;
    // The terrain has its size only after buildMatchWorld, and the camera is centred from mapSize,
    // so these steps can't change places. The size is cells times cell size, in world units.
    game.renderer.mapSize = {float(t.width) * t.cellSize, float(t.depth) * t.cellSize};
    game.camera.focus = game.renderer.mapSize * 0.5f;
    game.buildScenery();
    game.rebuildWater();
    game.applySky(&game.editor.doc);
    // Placed at the camera's focus so that the frames drawn after each reload have the probe in
    // view.
    const Entity probe = game.world->createUnit(*rules().findUnit("ReloadProbe"), 0, game.camera.focus, 0.0f);
    drawFrame(game);

    MatchWorld* const before = game.world.get();
    // Twice, because the second pass starts from the state the first reload left behind.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(game.reloadDataKeepWorld(error)) << error;
        ASSERT_EQ(game.world.get(), before);
        // The unit must point at the definition the rules hold now; one kept from before the
        // reload could be stale.
        EXPECT_EQ(game.world->registry.get<Unit>(probe).def, rules().findUnit("ReloadProbe"));
        drawFrame(game);
    }

    // Puts the shipped text back, which removes the probe's section while a unit of that type is
    // still alive in the world.
    std::ofstream(units, std::ios::trunc) << shipped;
    ASSERT_TRUE(game.reloadDataKeepWorld(error)) << error;
    // The old world may be freed by now, so this pointer is good for comparing only and must not
    // be read through.
    ASSERT_NE(game.world.get(), before);
    EXPECT_EQ(rules().findUnit("ReloadProbe"), nullptr);
    EXPECT_EQ(game.world->playerCount, 2);
    EXPECT_EQ(game.world->terrain.width, map->widthCells);
    game.world->registry.view<Unit>().each(
        [](Entity, const Unit& u) { EXPECT_TRUE(rules().units.loaded(*u.def)) << u.def->id; });
    drawFrame(game);
}

// The RGB pixels of the window's last drawn frame, bottom row first.
std::vector<uint8_t> readFrame(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    // GL pads each row to a multiple of 4 bytes by default. A width of 321 gives 963 bytes per
    // row, which would be padded to 964 and run past the buffer; with 1 the rows are packed as
    // changedAround and pixelAt index them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels that differ between the frames within radius of the point (window pixels, y down).
int32_t changedAround(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width, int32_t height,
                      glm::vec2 point, int32_t radius) {
    int32_t changed = 0;
    // Frames store the bottom row first while the point counts down from the top: at height 720, y
    // 100 becomes row 619.
    const int32_t cx = int32_t(point.x), cy = height - 1 - int32_t(point.y);
    // The box is cut at the frame's edges. With radius 40, a point at x 10 covers 51 columns and
    // not 81, so callers that compare with a share of the full box need a point well inside the
    // frame.
    for (int32_t y = std::max(0, cy - radius); y <= std::min(height - 1, cy + radius); ++y)
        for (int32_t x = std::max(0, cx - radius); x <= std::min(width - 1, cx + radius); ++x) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            // The bytes are widened to int before subtracting, so a negative difference doesn't
            // wrap. The three channels are summed: 8 in each makes 24 and is ignored, while 9, 8
            // and 8 make 25 and count.
            const int32_t d = std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) + std::abs(a[at + 2] - b[at + 2]);
            changed += d > 24;
        }
    return changed;
}

TEST_F(GameGl, AGameOutsideTheEditorStartsItsMatchAtInit) {
    constexpr int32_t kMatchWidth = 1280, kMatchHeight = 720;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    GameOptions options;
    options.mainMenuAtStart = false;
    options.map = "Kessel";
    options.seed = 1;
    options.windowWidth = kMatchWidth;
    options.windowHeight = kMatchHeight;
    Game game;
    using Step = std::pair<float, std::string>;
    std::vector<Step> steps;
    // "Staging the battle" is listened for but is absent from the wanted steps, so the test also
    // fails if this start reports it.
    const std::vector<std::string> ours = {"Building the ground and the towns", "Staging the battle",
                                           "Fields, woods and roads", "Scenery", "Units"};
    // Set before init, because the match is built inside it. Captions not in the list are passed
    // over, so other loading steps can come and go without breaking the comparison.
    game.loadingProbe = [&](float fraction, const std::string& caption) {
        if (std::find(ours.begin(), ours.end(), caption) != ours.end()) steps.emplace_back(fraction, caption);
    };
    ASSERT_TRUE(game.init(options));
    ASSERT_TRUE(game.world);
    const std::vector<Step> want = {{0.03f, "Building the ground and the towns"},
                                    {0.6f, "Fields, woods and roads"},
                                    {0.9f, "Scenery"},
                                    {0.95f, "Units"}};
    EXPECT_EQ(steps, want);
    EXPECT_EQ(game.matchMap, rules().findMap("Kessel"));
    EXPECT_EQ(game.recording.spec.aiSeed, 1u);
    ASSERT_EQ(game.world->seatsInPlay(), 2);

    // Each seat's start structure, nearest its start.
    std::array<Entity, 2>    structure{kNullEntity, kNullEntity};
    std::array<glm::vec2, 2> at{};
    for (int32_t seat = 0; seat < 2; ++seat) {
        const glm::vec2 start = game.world->starts[size_t(seat)];
        // Larger than any distance on the map, so the seat's first building is taken and only a
        // strictly nearer one replaces it.
        float           best = 1e30f;
        game.world->registry.view<Building, Owner, Transform>().each(
            [&](Entity e, const Building&, const Owner& owner, const Transform& t) {
                const glm::vec2 p(t.x, t.z);
                if (owner.seat == seat && glm::distance(p, start) < best) {
                    best = glm::distance(p, start);
                    structure[size_t(seat)] = e;
                    at[size_t(seat)] = p;
                }
            });
        ASSERT_NE(structure[size_t(seat)], kNullEntity) << seat;
        // Finding some building isn't enough: it has to stand by the seat's start.
        EXPECT_LT(best, 40.0f) << seat;
    }

    // With the units and structures drawn the frame differs where they stand.
    for (int32_t seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        game.camera.focus = at[size_t(seat)];
        // Both are set together so that no zoom towards an older target is left to run while the
        // frames are compared.
        game.camera.distance = game.camera.distanceTarget = 80.0f;
        game.editor.showUnits = true;
        // The other seat's structure stands in the fog of the local player: shown revealed.
        game.revealAll = seat != 0;
        for (int i = 0; i < 6; ++i) drawFrame(game);  // the camera settles on the ground first
        const std::vector<uint8_t> before = readFrame(kMatchWidth, kMatchHeight);
        drawFrame(game);
        const std::vector<uint8_t> shown = readFrame(kMatchWidth, kMatchHeight);
        const Transform& t = game.world->registry.get<Transform>(structure[size_t(seat)]);
        glm::vec2 pixel(0.0f);
        // Asked after the frames above, when the camera has settled; an earlier answer could point
        // at another pixel than the one the structure is drawn on.
        ASSERT_TRUE(game.camera.worldToScreen({t.x, t.y, t.z}, pixel));
        ASSERT_GE(pixel.x, 0.0f);
        ASSERT_LT(pixel.x, float(kMatchWidth));
        ASSERT_GE(pixel.y, 0.0f);
        ASSERT_LT(pixel.y, float(kMatchHeight));
        game.editor.showUnits = false;
        drawFrame(game);
        const std::vector<uint8_t> hidden = readFrame(kMatchWidth, kMatchHeight);
        // Two frames drawn alike differ a little from one to the next: without the
        // units the box round the structure changes over most of it, and far more.
        constexpr int32_t kRadius = 40;
        // 81 by 81 gives 6561 pixels, so the first check below needs more than 3936 of them
        // changed. The second takes over once two like frames differ in 1968 pixels or more.
        constexpr int32_t kBox = (2 * kRadius + 1) * (2 * kRadius + 1);
        const int32_t alike = changedAround(before, shown, kMatchWidth, kMatchHeight, pixel, kRadius);
        const int32_t near = changedAround(shown, hidden, kMatchWidth, kMatchHeight, pixel, kRadius);
        EXPECT_GT(near, kBox * 6 / 10) << "from frame to frame " << alike;
        EXPECT_GT(near, 2 * alike);
        game.editor.showUnits = true;
    }
}

// The colour of one window pixel of a frame (y down), 0..255 per channel.
glm::ivec3 pixelAt(const std::vector<uint8_t>& frame, int32_t width, int32_t height, int32_t x, int32_t y) {
    // Uses the same flip from y down to bottom-first rows as changedAround, but without clamping:
    // x and y must lie inside the frame.
    const size_t at = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
    return {frame[at], frame[at + 1], frame[at + 2]};
}

TEST_F(GameGl, AMatchDrawsItsCommandBarAndTheEditorsViewOfItNone) {
    constexpr int32_t kMatchWidth = 1280, kMatchHeight = 720;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    GameOptions options;
    options.mainMenuAtStart = false;
    options.map = "Sandbox";
    options.seed = 1;
    options.windowWidth = kMatchWidth;
    options.windowHeight = kMatchHeight;
    Game game;
    ASSERT_TRUE(game.init(options));  // the skirmish's start
    ASSERT_TRUE(game.world);
    ASSERT_FALSE(game.menuBackdrop);
    for (int i = 0; i < 4; ++i) drawFrame(game);  // the camera settles on the ground first

    // Draws before it reads, so each copy shows the switches as they were set just before the
    // call.
    const auto frame = [&] {
        drawFrame(game);
        return readFrame(kMatchWidth, kMatchHeight);
    };
    const std::vector<uint8_t> hud = frame();
    const std::vector<uint8_t> hudAgain = frame();
    const float                barTop = game.hudBarTop();
    // The bar is 166 units high at a scale of 0.85, which is 141.1 pixels and puts its top edge at
    // 578.9.
    EXPECT_NEAR(barTop, 720.0f - 166.0f * 0.85f, 1e-3f);
    game.menuBackdrop = true;
    const std::vector<uint8_t> backdrop = frame();
    // Switched off again so that the next frame lacks the bar because of the editor alone and not
    // because of the backdrop.
    game.menuBackdrop = false;
    game.options.editorHost = true;
    game.editor.active = true;
    const std::vector<uint8_t> editorView = frame();

    // The bar covers the bottom of the screen right of the radar square: nearly
    // every pixel there differs from the world alone.
    const glm::vec2 middle(800.0f, (barTop + 720.0f) / 2.0f);
    constexpr int32_t kRadius = 50;
    // 101 by 101 gives 10201 pixels: the bar has to change more than 9180 of them, and the two
    // views without it may differ in fewer than 1020.
    constexpr int32_t kBox = (2 * kRadius + 1) * (2 * kRadius + 1);
    const int32_t alike = changedAround(hud, hudAgain, kMatchWidth, kMatchHeight, middle, kRadius);
    EXPECT_GT(changedAround(hud, backdrop, kMatchWidth, kMatchHeight, middle, kRadius), kBox * 9 / 10) << alike;
    EXPECT_GT(changedAround(hud, editorView, kMatchWidth, kMatchHeight, middle, kRadius), kBox * 9 / 10) << alike;
    EXPECT_LT(changedAround(editorView, backdrop, kMatchWidth, kMatchHeight, middle, kRadius), kBox / 10) << alike;

    // The row at the bar's top: amber at alpha 0.45 over the dark panel at 0.92 over the world.
    const int32_t row = int32_t(barTop) + 1;  // the pixel whose middle the edge covers
    for (const int32_t x : {400, 640, 1000}) {
        SCOPED_TRACE(x);
        const glm::ivec3 world = pixelAt(backdrop, kMatchWidth, kMatchHeight, x, row);
        // Rebuilds the two blends in drawing order. Over a black world the red panel value is
        // 0.0276, and the amber line over it gives 0.4275 + 0.0152, about 113 of 255. The world
        // counts for only 0.08 * 0.55 = 4.4 percent, so a change of 24 levels in it moves the
        // result by about 1, within the tolerance of 3.
        const glm::vec3  panel = glm::vec3(0.03f, 0.035f, 0.03f) * 0.92f + glm::vec3(world) / 255.0f * 0.08f;
        const glm::vec3  want = (glm::vec3(0.95f, 0.7f, 0.25f) * 0.45f + panel * 0.55f) * 255.0f;
        const glm::ivec3 got = pixelAt(hud, kMatchWidth, kMatchHeight, x, row);
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(float(got[k]), want[k], 3.0f) << "channel " << k;
        // The editor's view of the match shows the world there.
        const glm::ivec3 editorPixel = pixelAt(editorView, kMatchWidth, kMatchHeight, x, row);
        // A wide tolerance, because here two separately drawn frames of the world are compared
        // directly, with no panel to damp the differences between them.
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(editorPixel[k], world[k], 24) << "channel " << k;
    }
}

}  // namespace bkn::game_init_gl_test
