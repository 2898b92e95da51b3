// The world passes on a real context: a shipped map's ground handed to the
// renderer through its setters, drawn and read back.

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "data/rules.h"
#include "data/scenery_defs.h"
#include "render/gl_api.h"
#include "render/pixel_colours.h"
#include "render/renderer.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/nav_grid.h"
#include "terrain/relief.h"
#include "terrain/terrain_build.h"
#include "terrain/terrain_mesh.h"
#include "render/flat_looks.h"
#include "test_support.h"

namespace bkn::world_gl_test {

// Draws a real map's ground with the renderer in a hidden window and judges the frames by mean
// colour and by the share of pixels that differ, so no reference pictures are stored. The suite
// opens the context and builds the ground once; every test then gets a fresh renderer, uploads
// that shared ground to it and changes settings between two frames from the same camera. GL
// functions must be loaded before the renderer starts, and GPU data must be released while the
// context still exists. The last tests compare the trait-specific program variants with the full
// programs.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

// A shipped map's ground as the world build makes it.
struct ShippedGround {
    Terrain              terrain;
    // One height per grid corner, so (width + 1) * (depth + 1) values, the size under which SetUp
    // uploads it.
    std::vector<float>   relief;
    // Carries GPU buffers beside its data: SetUp uploads them and TearDown releases them for every
    // test, while the struct itself lives as long as the suite.
    TerrainMesh          mesh;
    GroundMaps           maps;
    std::vector<uint8_t> minimap, grass;
};

// Returns null when the rules do not load or the id is unknown. The steps depend on their order:
// blocked cells shape the relief, the relief drives the erosion, and both are applied to the
// terrain before cover, moisture and mesh are worked out from it.
std::unique_ptr<ShippedGround> buildShippedGround(const char* id) {
    std::string error;
    if (!Rules::loadAll(rules(), test::shippedDataDir(), error)) return nullptr;
    const MapDef* map = rules().findMap(id);
    if (map == nullptr) return nullptr;
    auto g = std::make_unique<ShippedGround>();
    Terrain& t = g->terrain;
    buildTerrainFromMap(t, *map);
    t.rebuildWaterLevels(map->rivers, map->lakes);
    NavGrid grid;
    grid.build(t, {});
    // A reference into the local grid, which must therefore stay alive until applyReliefDetail has
    // used it.
    const std::vector<uint8_t>& blocked = grid.classes[0].terrainBlocked;
    const CliffSettings cliffs;
    g->relief = bakeReliefHeights(t, blocked, cliffs);
    const int32_t scale = erosionScaleFor(t);
    const std::vector<float> erosion =
        computeErosionMap(g->relief, t.width, t.depth, t.cellSize, scale, kNoWaterLevel, erosionSeedFor(t), {});
    t.applyReliefDetail(blocked, g->relief, erosion, scale, {0, 0}, {-1, -1});
    const std::vector<CoverWeights> cover = bakeGroundCover(t, g->relief, cliffs);
    g->maps = bakeGroundMoisture(t, g->relief, cover);
    const GroundColours colours = {glm::vec3(0.3f, 0.4f, 0.15f), glm::vec3(0.45f, 0.35f, 0.25f), glm::vec3(0.5f),
                                   glm::vec3(0.25f, 0.2f, 0.15f), glm::vec3(0.4f)};
    // Takes the same cover weights as the moisture bake, so the mesh, the grass mask and the
    // ground maps agree on what grows where.
    buildTerrainMesh(t, g->relief, cliffs, g->mesh, g->minimap, colours, &g->grass, &cover);
    return g;
}

// The window, context and ground are static because they are slow to make; the renderer is a plain
// member, so a setting changed by one test is gone in the next.
class WorldGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        // Attributes must be set before the window and context are created, since SDL reads them
        // at that point.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("world", kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        // Creating the context also made it current, which looking up the GL functions relies on.
        ASSERT_TRUE(loadGlFunctions(reinterpret_cast<GlGetter>(SDL_GL_GetProcAddress)));
        // The raw static pointer takes over ownership from the unique_ptr; TearDownTestSuite
        // deletes it.
        ground = buildShippedGround("Sandbox").release();
        ASSERT_NE(ground, nullptr);
    }
    // Undoes the set-up in reverse, the context before its window. The checks cover a set-up that
    // stopped halfway, and the nulls leave the statics clean for another suite that inherits them.
    static void TearDownTestSuite() {
        delete ground;
        ground = nullptr;
        if (context) SDL_GL_DestroyContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }

    void SetUp() override {
        ASSERT_TRUE(renderer.init());
        renderer.bloomAmount = 0.0f;  // the frame goes straight to the window unless a test asks otherwise
        renderer.setShadowMapSize(1024);
        renderer.grassOn = false;     // the grass test switches it on
        renderer.detail = false;      // software rasterising of the anisotropic ground is slow
        const Terrain& t = ground->terrain;
        // The maps have a texel per grid corner, not per cell: 4 cells in a row have 5 corners.
        // Without the + 1 the sizes would not match the data.
        const int32_t w = t.width + 1, h = t.depth + 1;
        renderer.mapSize = {static_cast<float>(t.width) * t.cellSize, static_cast<float>(t.depth) * t.cellSize};
        renderer.uploadTerrainMesh(ground->mesh);
        renderer.setHeightTexture(ground->relief, w, h, t.cellSize);
        renderer.setGroundMaps(ground->maps.splat, ground->maps.landform, ground->maps.cover, w, h);
        renderer.setGrassMaskTexture(ground->grass, w, h);
        test::loadFlatLooks(renderer);
    }
    // The ground outlives this test's renderer, so its buffers are released here by hand; the next
    // SetUp uploads them again.
    void TearDown() override {
        ground->mesh.gpu.release();
        renderer.releaseWorld();
    }

    // One frame from eye towards target, read back as RGBA rows from the bottom.
    std::vector<uint8_t> frame(const glm::vec3& eye, const glm::vec3& target, bool withGround = true) {
        const glm::mat4 vp = glm::perspective(glm::radians(50.0f), float(kWidth) / float(kHeight), 1.0f, 6000.0f) *
                             glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
        // Grass is centred on the point looked at rather than on the eye, so it stands in the
        // middle of the picture.
        renderer.grassCentre = {target.x, target.z};
        renderer.beginFrame(kWidth, kHeight, vp, eye);
        // A null mesh leaves the ground out of the frame, which gives the tests a picture of the
        // sky alone.
        renderer.terrainMesh = withGround ? &ground->mesh : nullptr;
        renderer.drawWorld();
        renderer.endFrame();
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        // Framebuffer 0 is the window. Binding it explicitly keeps the read from hitting an
        // offscreen target the passes may have left bound.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // Rows are packed without padding, so the read fills exactly 320 * 180 * 4 = 230400 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The eye is 90 above the target and 160 away along z, so it looks about 29 degrees down. Half
    // the field of view is 25 degrees, so even the top row points below the horizon.
    std::vector<uint8_t> overview(bool withGround = true) {
        return frame({128.0f, 90.0f, 290.0f}, {128.0f, 0.0f, 130.0f}, withGround);
    }
    // The same target from about 47 away instead of 184, near enough for grass blades to cover a
    // measurable share of the pixels.
    std::vector<uint8_t> closeUp() { return frame({128.0f, 25.0f, 170.0f}, {128.0f, 0.0f, 130.0f}); }

    static SDL_Window*   window;
    static SDL_GLContext context;
    static ShippedGround* ground;
    Renderer renderer;
};

SDL_Window*    WorldGl::window = nullptr;
SDL_GLContext  WorldGl::context = nullptr;
ShippedGround* WorldGl::ground = nullptr;

// Rows count from the bottom, so y from 0 to kHeight / 2 is the lower half of the picture; x1 and
// y1 lie just past the area.
glm::vec3 meanColour(const std::vector<uint8_t>& px, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return test::meanColour(px, kWidth, x0, y0, x1, y1);
}
glm::vec3 meanColour(const std::vector<uint8_t>& px) { return meanColour(px, 0, 0, kWidth, kHeight); }
using test::differingShare;
using test::colourDifference;

TEST_F(WorldGl, ShippedGroundShows) {
    const std::vector<uint8_t> sky = overview(false);
    const std::vector<uint8_t> ground = overview(true);
    // The lower half looks at the ground: it no longer shows the sky.
    EXPECT_GT(colourDifference(meanColour(sky, 0, 0, kWidth, kHeight / 2), meanColour(ground, 0, 0, kWidth, kHeight / 2)),
              30.0f);
    // The mean could shift because of a few strong pixels; this asks that more than half of them
    // change.
    EXPECT_GT(differingShare(sky, ground), 0.5f);
}

TEST_F(WorldGl, GrassOnlyAndRockOnlyDifferInMeanColour) {
    const Terrain& t = ground->terrain;
    const int32_t w = t.width + 1, h = t.depth + 1;
    const size_t n = size_t(w) * size_t(h);
    // The landform map is the same in every texel and the cover map is zero, so the splat map
    // alone separates the two frames.
    const std::vector<uint8_t> flat = [&] {
        std::vector<uint8_t> v;
        for (size_t i = 0; i < n; ++i) v.insert(v.end(), {0, 0, 0, 128});
        return v;
    }();
    const std::vector<uint8_t> none(n * 4, 0);
    // Fills one of the four splat channels with 255: for channel 2, texel 5 sets byte 22. Channel
    // 0 is grass and channel 2 rock.
    const auto only = [&](int channel) {
        std::vector<uint8_t> v(n * 4, 0);
        for (size_t i = 0; i < n; ++i) v[i * 4 + size_t(channel)] = 255;
        return v;
    };
    renderer.setGroundMaps(only(0), flat, none, w, h);
    const glm::vec3 grass = meanColour(overview(), 0, 0, kWidth, kHeight / 2);
    renderer.setGroundMaps(only(2), flat, none, w, h);
    const glm::vec3 rock = meanColour(overview(), 0, 0, kWidth, kHeight / 2);
    EXPECT_GT(colourDifference(grass, rock), 20.0f);
    EXPECT_GT(grass.g - grass.b, rock.g - rock.b) << "grass is the greener";
}

TEST_F(WorldGl, SeaLevelShowsWater) {
    const std::vector<uint8_t> dry = overview();
    renderer.hasWater = true;
    renderer.seaLevel = 8.0f;
    const std::vector<uint8_t> wet = overview();
    EXPECT_GT(differingShare(dry, wet), 0.05f);
    // Blue is compared relative to red, because blue alone would also rise if the picture merely
    // became brighter.
    const glm::vec3 a = meanColour(dry), b = meanColour(wet);
    EXPECT_GT(b.b - b.r, a.b - a.r) << "water turns the picture bluer";
}

TEST_F(WorldGl, GrassAndShadowsChangeThePicture) {
    const std::vector<uint8_t> bare = closeUp();
    renderer.grassOn = true;
    const std::vector<uint8_t> grassy = closeUp();
    EXPECT_GT(differingShare(bare, grassy), 0.02f);
    // Off again, so that the next two frames differ in their shadows alone.
    renderer.grassOn = false;

    // A set bit switches a feature off. The bit is set and later cleared without touching the
    // others.
    renderer.featureOff |= 1u << kFeatureShadows;
    const std::vector<uint8_t> unshadowed = overview();
    renderer.featureOff &= ~(1u << kFeatureShadows);
    const std::vector<uint8_t> shadowed = overview();
    EXPECT_GT(differingShare(unshadowed, shadowed), 0.01f);
}

TEST_F(WorldGl, HalfRenderScaleStillCoversTheWindow) {
    const std::vector<uint8_t> full = overview();
    renderer.renderScale = 0.5f;
    const std::vector<uint8_t> half = overview();
    for (int32_t qy = 0; qy < 2; ++qy)
        for (int32_t qx = 0; qx < 2; ++qx) {
            SCOPED_TRACE(std::to_string(qx) + "," + std::to_string(qy));
            // Quadrants are compared one by one: a half-size picture left in one corner of the
            // window would fail in the others. For qx = 1 the columns are 160 to 319.
            const int32_t x0 = qx * kWidth / 2, y0 = qy * kHeight / 2;
            const glm::vec3 a = meanColour(full, x0, y0, x0 + kWidth / 2, y0 + kHeight / 2);
            const glm::vec3 b = meanColour(half, x0, y0, x0 + kWidth / 2, y0 + kHeight / 2);
            EXPECT_LT(colourDifference(a, b), 30.0f);
        }
}

TEST_F(WorldGl, SkyGradientAtTheHorizon) {
    const std::vector<uint8_t> px = frame({0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, -100.0f}, false);
    // The horizon colour is linear; the power 0.454545, or 1 / 2.2, and the factor 255 bring it to
    // the scale of the pixels read back.
    const glm::vec3 clear = glm::pow(renderer.skyHorizon, glm::vec3(0.454545f)) * 255.0f;
    const glm::vec3 top = meanColour(px, 0, kHeight - 4, kWidth, kHeight);
    // The camera looks level, so the horizon lies at row 90. Rows 94 to 97 are just above it,
    // while the top four rows look nearly 25 degrees up.
    const glm::vec3 middle = meanColour(px, 0, kHeight / 2 + 4, kWidth, kHeight / 2 + 8);
    EXPECT_GT(colourDifference(top, clear), 6.0f) << "the sky program drew, not the clear colour";
    EXPECT_GT(colourDifference(top, middle), 6.0f) << "the colour changes with height";
    EXPECT_GT(top.b - top.r, middle.b - middle.r) << "bluer towards the zenith";
}

// The programs built without the code a frame cannot use draw what the full
// programs draw, in each state that leaves a different piece out.
// Each case is a ctest entry of its own (a process each, side by side): every
// case compiles the variants and the full programs afresh.
struct VariantCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    // Changes the renderer after SetUp; the two numbers are the ground maps' width and height in
    // corners. The lambdas capture nothing, which lets them convert to this plain pointer.
    void (*set)(Renderer&, int32_t, int32_t);
};
const VariantCase kVariantCases[] = {
    {"TheLowestPreset", [](Renderer& r, int32_t, int32_t) { r.setShadowMapSize(0); }},
    {"ShadowsWaterAndHaze", [](Renderer& r, int32_t, int32_t) {
         r.hasWater = true;
         r.seaLevel = 6.0f;
     }},
    {"RainSnowAndMist", [](Renderer& r, int32_t, int32_t) {
         r.wetness = 0.6f;
         r.precipKind = 1;
         r.precipAmount = 0.7f;
         r.snowCover = 0.5f;
         r.mist = {0.004f, 2.0f, 20.0f, 0.0f};
     }},
    {"FieldsPavingAndAFord", [](Renderer& r, int32_t w, int32_t h) {
         // The first 32 of 64 rows get a crop and full cover, the rest stay empty, so one frame
         // shows ground with and without fields.
         std::vector<uint8_t> ids(64 * 64 * 4, 0), cover(64 * 64, 0);
         for (size_t i = 0; i < 32 * 64; ++i) {
             ids[i * 4] = 1;  // the first crop
             ids[i * 4 + 1] = 60;
             cover[i] = 255;
         }
         r.setFieldTextures(ids, cover, 64, 4.0f);
         r.world.cropLooks.push_back(CropLook{});
         std::vector<uint8_t> paving(size_t(w) * size_t(h) * 4, 0);
         // size / 8 is half the number of four-byte texels: 5 x 5 texels are 100 bytes, and 12 of
         // them are paved.
         for (size_t i = 0; i < paving.size() / 8; ++i) paving[i * 4 + 1] = 255;
         r.setPavingTexture(paving, w, h);
     }},
};

// Inherits the suite functions too, so the window and ground are made anew for this suite.
class WorldGlVariants : public WorldGl, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(WorldGlVariants, ProgramVariantsDrawWhatTheFullProgramsDraw) {
    const Terrain& t = ground->terrain;
    const int32_t w = t.width + 1, h = t.depth + 1;
    const VariantCase& c = GetParam();
    c.set(renderer, w, h);
    // The ground's colour map draws a look of its own (the lowest ground test holds it): variants against full programs here.
    renderer.groundBaked = false;
    const std::vector<uint8_t> variants = overview();
    // Without this the comparison could pass with both frames drawn by the full programs.
    EXPECT_GT(renderer.terrainVariants.builtCount(), 0u) << "the frame drew a variant";
    // Taking the sources away from all six sets sends the second frame to the full programs, with
    // the settings otherwise unchanged.
    for (ProgramVariants* v : {&renderer.terrainVariants, &renderer.terrainTessVariants, &renderer.grassVariants,
                               &renderer.waterVariants, &renderer.skyVariants, &renderer.outerVariants})
        v->setSources({}, {}, {});
    const std::vector<uint8_t> full = overview();
    // 0.2 percent of 57600 pixels allows about 115 to differ; the bound on the mean catches a
    // faint shift spread over the whole picture.
    EXPECT_LT(differingShare(variants, full), 0.002f);
    EXPECT_LT(colourDifference(meanColour(variants), meanColour(full)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldGlVariants, ::testing::ValuesIn(kVariantCases),
                         [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

// A variant that does not build leaves the frame to the full program, and is not tried again.
TEST_F(WorldGl, AVariantThatDoesNotBuildFallsBackToTheFullProgram) {
    ProgramVariants broken;
    // The fragment source breaks only when BKN_NO_SHADOWS is defined, so one set yields both a
    // failing and a working variant.
    broken.setSources("#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                      "#version 330 core\n#ifdef BKN_NO_SHADOWS\nthis is not GLSL\n#endif\n"
                      "out vec4 o; void main() { o = vec4(1.0); }\n",
                      "broken");
    const ShaderProgram& first = broken.get(kTraitNoShadows, renderer.skyProgram);
    // Addresses are compared, because get returns a reference: the fallback must be the very
    // program passed in, not a copy.
    EXPECT_EQ(&first, &renderer.skyProgram);
    EXPECT_EQ(&broken.get(kTraitNoShadows, renderer.skyProgram), &renderer.skyProgram);
    // Two requests for the same traits leave one entry, and a failed build counts as one.
    EXPECT_EQ(broken.builtCount(), 1u) << "the failure is remembered";
    const ShaderProgram& working = broken.get(kTraitNoRain, renderer.skyProgram);
    EXPECT_NE(&working, &renderer.skyProgram);
    EXPECT_NE(working.program, 0u);
    EXPECT_EQ(&broken.get(0, renderer.skyProgram), &renderer.skyProgram) << "no traits: the full program";
    // Frees the program that did build while the context is still there.
    broken.release();
}

}  // namespace bkn::world_gl_test
