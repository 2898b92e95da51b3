// The ground update after a structure levelled the ground, read back from the
// height texture, whole frames of the Game lit by a day and a night sky, and
// the HUD's portraits of unit and structure types.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL_video.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/scenery_defs.h"
#include "drawn_world.h"
#include "game/game.h"
#include "game/hud_palette.h"
#include "render/gl_api.h"
#include "terrain/terrain_mesh.h"

namespace bkn::frame_gl_test {

// Runs a Game on a live GL context and checks what its drawing code leaves in textures, the back
// buffer and the wear cells. Each test case opens a fresh Game through openWithFlatWorld, calls
// refreshLevelledGround, updateAndDraw, or defPortraitTexture followed by renderPortraits, and
// then reads the result. The GL readers work on whichever context is current, so they have to run
// while the Game that owns the texture is alive. A failed ASSERT inside openWithFlatWorld leaves
// only that helper, which is why its callers test HasFatalFailure before they go on.
constexpr int32_t kCells = 32;  // a 64 m square map
// Heights belong to vertices, not cells: 32 cells a side need 33 vertices, so every per-vertex
// array and texture here is 33 x 33.
constexpr int32_t kVertices = kCells + 1;

// A Game with its window, renderer and a flat world whose ground the renderer holds.
void openWithFlatWorld(Game& game, int32_t width, int32_t height) {
    // The window comes first because GL calls need a current context. On failure the rest of the
    // world stays unbuilt.
    ASSERT_TRUE(game.window.open("frame test", width, height));
    ASSERT_TRUE(game.renderer.init());
    game.world = std::make_unique<MatchWorld>(rules());
    Terrain& terrain = game.world->terrain;
    terrain.build({.widthCells = kCells, .depthCells = kCells, .flat = true});
    game.world->navGrid.build(terrain, {});
    // The drawn relief starts equal to the simulation's heights. A test that then changes
    // terrain.heights alone leaves relief and texture behind until refreshLevelledGround runs.
    game.reliefLayer = terrain.heights;
    game.grassMask.assign(game.reliefLayer.size(), 0);
    std::vector<uint8_t> minimap;
    buildTerrainMesh(terrain, game.reliefLayer, CliffSettings{}, game.terrainMesh, minimap, GroundColours{});
    game.renderer.uploadTerrainMesh(game.terrainMesh);
    game.renderer.mapSize = {kCells * terrain.cellSize, kCells * terrain.cellSize};
    game.renderer.setHeightTexture(game.reliefLayer, kVertices, kVertices, terrain.cellSize);
    // Four zero bytes a vertex, 33 * 33 * 4 = 4356 in all; the one buffer serves as all three
    // ground maps because they share a size.
    const std::vector<uint8_t> grass(game.reliefLayer.size() * 4, 0);
    game.renderer.setGroundMaps(grass, grass, grass, kVertices, kVertices);
}

// Attaches the height texture to a temporary framebuffer and reads its red channel as floats, row
// by row, so texel i lines up with reliefLayer[i].
std::vector<float> readHeightTexture(const Renderer& renderer) {
    // Filled with -100, a height the test ground does not have: if the read fails, the texels keep
    // it and the comparison with the relief fails too.
    std::vector<float> texels(size_t(kVertices) * kVertices, -100.0f);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, renderer.world.height, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Pack state persists in the context and the other readers set it to 1. A row of 33 floats is
    // 132 bytes, so an alignment of 4 adds no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kVertices, kVertices, GL_RED, GL_FLOAT, texels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return texels;
}

// Raises the simulation's heights in a box, sends the event, and then compares the whole texture
// with the relief. Three of the four boxes touch the map's border, where an updated area reaching
// past the box would run off the grid.
TEST(LevelledGroundGl, HeightTextureFollowsTheGroundUpToTheEdges) {
    struct Case {
        const char* name;
        float       minX, minZ, maxX, maxZ;  // the levelled box, metres
    };
    const Case cases[] = {
        {"first corner", 0.0f, 0.0f, 6.0f, 6.0f},
        {"far corner", 56.0f, 58.0f, 64.0f, 64.0f},
        {"along one edge", 20.0f, 60.0f, 30.0f, 64.0f},
        {"inside", 26.0f, 26.0f, 34.0f, 34.0f},
    };
    for (const Case& c : cases) {
        Game game;
        openWithFlatWorld(game, 64, 64);
        if (testing::Test::HasFatalFailure()) return;
        Terrain& terrain = game.world->terrain;
        // The ground is flat, so vertex 0 gives the old height for any spot. It has to be read
        // before the refresh changes the relief.
        const float before = game.reliefLayer[0];
        // The structure raised its footprint to 5 m.
        for (int32_t row = 0; row <= kCells; ++row)
            for (int32_t col = 0; col <= kCells; ++col) {
                const float x = float(col) * terrain.cellSize, z = float(row) * terrain.cellSize;
                // Both ends count, so vertices on the box's border are raised: with 2 m cells, 0
                // to 6 m takes columns 0 to 3, and 26 to 34 m takes columns 13 to 17.
                if (x >= c.minX && x <= c.maxX && z >= c.minZ && z <= c.maxZ)
                    terrain.heights[size_t(terrain.vertexIndex(col, row))] = 5.0f;
            }
        const float centreX = 0.5f * (c.minX + c.maxX), centreZ = 0.5f * (c.minZ + c.maxZ);
        // One piece of clutter 0.3 m above the old ground at the box's centre; after the refresh
        // it must stand the same 0.3 m above the new relief.
        game.clutter = {ClutterInstance{.x = centreX, .y = before + 0.3f, .z = centreZ}};
        // Any count other than -1 would do: the refresh must replace it with -1.
        game.grassMaskStructures = 4;
        MatchEvent event;
        event.kind = EventGroundLevelled;
        // For this event position and direction carry the lowest and highest corners of the
        // levelled box; direction is not a heading. The centre goes in spot as x and z.
        event.position = {c.minX, 5.0f, c.minZ};
        event.direction = {c.maxX, 5.0f, c.maxZ};
        event.spot = {centreX, centreZ};
        game.refreshLevelledGround(event);

        // Division truncates to the vertex at or before the centre, which still lies in the box:
        // for the first corner 3 m / 2 m gives vertex 1, at 2 m.
        const int32_t centreVertex =
            terrain.vertexIndex(int32_t(centreX / terrain.cellSize), int32_t(centreZ / terrain.cellSize));
        EXPECT_GT(game.reliefLayer[size_t(centreVertex)], 4.0f) << c.name;
        const std::vector<float> texels = readHeightTexture(game.renderer);
        size_t stale = 0;
        // Compared exactly and over the whole map, so a vertex outside the box that changed in the
        // relief but not in the texture counts as stale too.
        for (size_t i = 0; i < texels.size(); ++i)
            if (texels[i] != game.reliefLayer[i]) ++stale;
        EXPECT_EQ(stale, 0u) << c.name;
        EXPECT_NEAR(game.clutter[0].y, terrain.reliefHeightAt(game.reliefLayer, centreX, centreZ) + 0.3f, 1e-4f)
            << c.name;
        EXPECT_EQ(game.grassMaskStructures, -1) << c.name;
    }
}

// The ground levelled under a new structure is trampled round its footprint,
// the footprint turned with a quarter-turned structure and along a free turn.
TEST(LevelledGroundGl, NewFootprintTramplesTheWear) {
    struct Case {
        const char* name;
        bool        freeTurn;
        float       heading;
        // 3.5 m is within half the 8 m length but beyond half the 2 m width, so the turned cases
        // fail if the footprint is left unturned. At 0.3 rad the point is about (3.34, -1.03): a
        // positive heading swings the long axis from x towards negative z.
        glm::vec2   inside;   // offset from the centre under the footprint
        glm::vec2   outside;  // offset beyond the footprint and its band
    };
    // An 8 x 2 m footprint: a quarter turn stands it along z; a free turn of 0.3 rad turns it.
    const Case cases[] = {
        {"unturned", false, 0.0f, {3.5f, 0.0f}, {0.0f, 6.0f}},
        {"quarter turn", false, 1.5708f, {0.0f, 3.5f}, {6.5f, 0.0f}},
        {"free turn", true, 0.3f, {3.5f * std::cos(0.3f), -3.5f * std::sin(0.3f)}, {0.0f, 6.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        openWithFlatWorld(game, 64, 64);
        if (testing::Test::HasFatalFailure()) return;
        game.wearMap.init(64.0f, kWearMinCell);
        // Takes whatever rectangle init left dirty, so that the one asked for at the end comes
        // from the refresh alone.
        game.wearMap.takeDirtyRect();
        BuildingDef def;
        def.Size = {8.0f, 2.0f};
        def.FreeTurn = c.freeTurn;
        const glm::vec2 centre(32.0f, 32.0f);
        MatchEvent event;
        event.kind = EventGroundLevelled;
        // The levelled box is 12 x 12 m while the footprint is 8 x 2 m, so the trampled shape has
        // to come from the def's size, the heading and the spot, not from the box.
        event.position = {centre.x - 6.0f, 1.0f, centre.y - 6.0f};
        event.direction = {centre.x + 6.0f, 1.0f, centre.y + 6.0f};
        event.heading = c.heading;
        event.buildingDef = &def;
        event.spot = centre;
        game.refreshLevelledGround(event);

        // Cells hold two bytes each and the wear checked here is the second. The point's y is the
        // world's z, so it selects the row.
        const auto trampled = [&game](glm::vec2 point) {
            const WearMap& wear = game.wearMap;
            const int32_t  col = int32_t(point.x / wear.cellSize), row = int32_t(point.y / wear.cellSize);
            return int32_t(wear.cells[(size_t(row) * size_t(wear.size) + size_t(col)) * 2 + 1]);
        };
        EXPECT_EQ(trampled(centre + c.inside), 200);
        EXPECT_EQ(trampled(centre + c.outside), 0);
        EXPECT_FALSE(game.wearMap.takeDirtyRect().empty());
    }
}

// Mean colour of the window's back buffer.
glm::vec3 meanFrameColour(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // Binding 0 selects the window itself, whatever framebuffer the last pass left bound. The read
    // has to come before a buffer swap, after which the back buffer's contents are undefined.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Summed in doubles; the mean stays on the 0 to 255 scale of the bytes, which the threshold in
    // the sky test relies on.
    glm::dvec3 sum(0.0);
    for (size_t i = 0; i < pixels.size(); i += 4) sum += glm::dvec3(pixels[i], pixels[i + 1], pixels[i + 2]);
    return glm::vec3(sum / double(pixels.size() / 4));
}

TEST(FrameGl, DayAndNightSkiesLightTheFrameDifferently) {
    // Two skies of the test's own; the data's file-order list is put back.
    const std::vector<SkyDef*> keptSkies = rules().skyOrder;
    // The day sky keeps the values resetKeepingId leaves it with, so only the night's colours and
    // sun height are spelled out below.
    SkyDef& day = rules().skies.findOrAdd("FrameTest.Day");
    resetKeepingId(day);
    SkyDef& night = rules().skies.findOrAdd("FrameTest.Night");
    resetKeepingId(night);
    night.Sun = glm::vec3(0.05f, 0.06f, 0.1f);
    night.AmbientSky = glm::vec3(0.02f, 0.03f, 0.06f);
    night.AmbientGround = glm::vec3(0.01f);
    night.Zenith = glm::vec3(0.01f, 0.01f, 0.04f);
    night.Horizon = glm::vec3(0.05f, 0.05f, 0.1f);
    night.SunElevation = 10.0f;
    rules().skyOrder = {&day, &night};

    constexpr int32_t kWidth = 160, kHeight = 100;
    glm::vec3 means[2];
    for (int32_t i = 0; i < 2; ++i) {
        Game game;
        openWithFlatWorld(game, kWidth, kHeight);
        // Leaves the loop rather than the test, so that the shared sky list is still put back
        // below.
        if (testing::Test::HasFatalFailure()) break;
        game.renderer.bloomAmount = 0.0f;
        game.renderer.detail = false;  // software rasterising of the anisotropic ground is slow
        game.grassSwitch = false;
        game.options.sky = i == 0 ? "FrameTest.Day" : "FrameTest.Night";
        // With no def passed in, the sky is the one named in options.sky, which therefore has to
        // be set first.
        game.applySky(nullptr);
        game.camera.focus = {32.0f, 32.0f};
        game.camera.distance = 60.0f;
        game.camera.eye = {32.0f, 40.0f, -20.0f};
        // The view is set by hand: the eye is 39 m above and 52 m in front of its target at the
        // map's centre, 65 m away.
        game.camera.viewProj = glm::perspective(glm::radians(50.0f), float(kWidth) / float(kHeight), 1.0f, 3000.0f) *
                               glm::lookAt(game.camera.eye, glm::vec3(32.0f, 1.0f, 32.0f), glm::vec3(0, 1, 0));
        game.updateAndDraw(1.0f, 1.0f / 60.0f);
        means[i] = meanFrameColour(kWidth, kHeight);
        EXPECT_EQ(game.renderer.grassRadius, 60.0f);
        EXPECT_EQ(game.renderer.hazeLift, 0.0f);
    }
    rules().skyOrder = keptSkies;
    const glm::vec3 difference = means[0] - means[1];
    // The difference is signed, so the day must be the brighter one, by 20 of 255 a channel on
    // average.
    EXPECT_GT(difference.r + difference.g + difference.b, 60.0f)
        << "day " << means[0].r << " " << means[0].g << " " << means[0].b << ", night " << means[1].r << " "
        << means[1].g << " " << means[1].b;
}

// A portrait texture's size and its pixels, first row (the picture's top) first.
struct PortraitPixels {
    int32_t              width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Column and row must lie inside the picture, as nothing checks them. In a 200-wide picture
    // (100, 62) is pixel 12500, whose alpha is byte 50003.
    uint8_t alpha(int32_t column, int32_t row) const {
        return rgba[(size_t(row) * size_t(width) + size_t(column)) * 4 + 3];
    }
    // Columns and rows that hold a pixel with alpha above 8.
    glm::ivec2 drawnExtent() const {
        // The bounds start inside out, so the first drawn pixel sets all four and an empty picture
        // leaves c1 at -1.
        int32_t c0 = width, c1 = -1, r0 = height, r1 = -1;
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
                if (alpha(c, r) > 8) {
                    c0 = std::min(c0, c), c1 = std::max(c1, c);
                    r0 = std::min(r0, r), r1 = std::max(r1, r);
                }
        // Both ends count, hence the + 1. Without the empty case, a blank picture 200 wide would
        // give -1 - 200 + 1 = -200 columns.
        return c1 < c0 ? glm::ivec2(0) : glm::ivec2(c1 - c0 + 1, r1 - r0 + 1);
    }
};

// Asks GL for the texture's size, then reads it through a temporary framebuffer. If GL reports no
// size, rgba stays empty, so check width and height before calling alpha.
PortraitPixels readPortrait(uint32_t texture) {
    PortraitPixels picture;
    const auto levelParameter =
        reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    glBindTexture(GL_TEXTURE_2D, texture);
    levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &picture.width);
    levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &picture.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (picture.width <= 0 || picture.height <= 0) return picture;
    picture.rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return picture;
}

// GL answers true only for a name that has been bound as a texture and not deleted since, which
// lets a test see a deletion.
bool isGlTexture(uint32_t texture) {
    const auto isTexture = reinterpret_cast<PFNGLISTEXTUREPROC>(SDL_GL_GetProcAddress("glIsTexture"));
    return isTexture(texture) == GL_TRUE;
}

// A model of one box of the given size standing on its origin.
ModelDef portraitBoxModel(const std::string& id, glm::vec3 size) {
    ModelDef model = test::boxModel(id, PartColour::Own, glm::vec4(0.8f, 0.7f, 0.5f, 1.0f));
    // The scale applies first, then the lift by half the height: a box 2 m high is raised 1 m and
    // spans 0 to 2 m.
    model.parts[0].transform = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, size.y / 2.0f, 0.0f)), size);
    return model;
}

// Follows one picture through its life: an ask for a missing picture returns 0 and lists a request
// once, renderPortraits works off the list, and a later ask returns the finished texture without
// listing anything.
TEST(PortraitsGl, TwoAsksOneRenderOfA200By125PictureWithAClearBorder) {
    Game game;
    openWithFlatWorld(game, 160, 100);
    if (testing::Test::HasFatalFailure()) return;
    const ModelDef look = portraitBoxModel("PortraitBox", {3.0f, 2.0f, 4.0f});
    UnitDef tank;
    // Model is a pointer to non-const, hence the cast. The unit only points at the look, so the
    // look has to outlive renderPortraits.
    tank.Model = const_cast<ModelDef*>(&look);
    EXPECT_EQ(game.defPortraitTexture(nullptr, &tank), 0u);
    EXPECT_EQ(game.defPortraitTexture(nullptr, &tank), 0u);
    ASSERT_EQ(game.hud.pictureRequests.size(), 1u);

    game.renderPortraits();
    EXPECT_TRUE(game.hud.pictureRequests.empty());
    ASSERT_EQ(game.hud.pictures.size(), 1u);
    const uint32_t texture = game.defPortraitTexture(nullptr, &tank);
    ASSERT_NE(texture, 0u);
    EXPECT_TRUE(game.hud.pictureRequests.empty());

    const PortraitPixels picture = readPortrait(texture);
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 125);
    // The box stands in the middle; the picture's edges were never drawn on.
    EXPECT_GT(picture.alpha(100, 62), 200);
    // Counts any alpha at all on the outermost rows and columns. Corners are counted twice, which
    // does not matter when the total must be 0.
    int32_t edgeDrawn = 0;
    for (int32_t c = 0; c < 200; ++c) edgeDrawn += (picture.alpha(c, 0) != 0) + (picture.alpha(c, 124) != 0);
    for (int32_t r = 0; r < 125; ++r) edgeDrawn += (picture.alpha(0, r) != 0) + (picture.alpha(199, r) != 0);
    EXPECT_EQ(edgeDrawn, 0);
}

TEST(PortraitsGl, UnitWithoutALookIsDroppedAndAStructureAlwaysRendered) {
    struct Case {
        const char* name;
        bool        structure;
        bool        cached;
    };
    const Case cases[] = {{"unit without a look", false, false}, {"structure without a model", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        openWithFlatWorld(game, 160, 100);
        if (testing::Test::HasFatalFailure()) return;
        UnitDef     unit;
        BuildingDef building;
        // Exactly one of the two pointers is set; which one tells a structure from a unit.
        game.defPortraitTexture(c.structure ? &building : nullptr, c.structure ? nullptr : &unit);
        ASSERT_EQ(game.hud.pictureRequests.size(), 1u);
        game.renderPortraits();
        EXPECT_TRUE(game.hud.pictureRequests.empty());
        EXPECT_EQ(game.hud.pictures.size(), c.cached ? 1u : 0u);
        if (!c.cached) continue;
        // Nothing was drawn: a transparent picture, kept like any other.
        const PortraitPixels picture = readPortrait(game.hud.pictures.begin()->second);
        EXPECT_EQ(picture.drawnExtent(), glm::ivec2(0));
    }
}

TEST(PortraitsGl, WideFlatModelFitsByItsWidthTallThinByItsHeight) {
    struct Case {
        const char* name;
        glm::vec3   size;           // the box, metres
        float       length, width;  // the unit's
        bool        byWidth;
    };
    // The picture is 1.6 times as wide as high. One box is far wider than that and the other far
    // taller, so there is no doubt which side limits the fit.
    const Case cases[] = {
        {"wide and flat", {12.0f, 0.3f, 2.0f}, 12.0f, 2.0f, true},
        {"tall and thin", {0.5f, 6.0f, 0.5f}, 6.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        openWithFlatWorld(game, 160, 100);
        if (testing::Test::HasFatalFailure()) return;
        const ModelDef look = portraitBoxModel("PortraitShape", c.size);
        UnitDef unit;
        unit.Model = const_cast<ModelDef*>(&look);
        unit.Length = c.length;
        unit.Width = c.width;
        game.defPortraitTexture(nullptr, &unit);
        game.renderPortraits();
        ASSERT_EQ(game.hud.pictures.size(), 1u);
        const glm::ivec2 extent = readPortrait(game.hud.pictures.begin()->second).drawnExtent();
        // The fitted side fills 1/1.08 of the picture: 185 of 200 columns, 116 of 125 rows.
        if (c.byWidth) {
            EXPECT_NEAR(extent.x, 185, 3);
            // The side that does not limit the fit must stay well short of the frame, which shows
            // that the model was not stretched to fill it.
            EXPECT_LT(extent.y, 100);
        } else {
            EXPECT_NEAR(extent.y, 116, 3);
            EXPECT_LT(extent.x, 150);
        }
    }
}

TEST(PortraitsGl, FactionChangeAndMatchEndDeleteEveryPicture) {
    for (const bool matchEnd : {false, true}) {
        SCOPED_TRACE(matchEnd ? "match end" : "faction change");
        Game game;
        openWithFlatWorld(game, 160, 100);
        if (testing::Test::HasFatalFailure()) return;
        const ModelDef look = portraitBoxModel("PortraitBox", {3.0f, 2.0f, 4.0f});
        UnitDef     unit;
        BuildingDef building;
        unit.Model = building.Model = const_cast<ModelDef*>(&look);
        game.defPortraitTexture(nullptr, &unit);
        // Unit and structure share one look, yet two pictures are expected, as they are kept by
        // def and not by model.
        game.defPortraitTexture(&building, nullptr);
        game.renderPortraits();
        ASSERT_EQ(game.hud.pictures.size(), 2u);
        // The names are copied because hud.pictures is emptied before they are checked again.
        std::vector<uint32_t> textures;
        for (const auto& [def, texture] : game.hud.pictures) textures.push_back(texture);
        for (const uint32_t texture : textures) EXPECT_TRUE(isGlTexture(texture));

        if (matchEnd) {
            UnitDef waiting;  // no look: its ask stays listed
            game.defPortraitTexture(nullptr, &waiting);
            // Makes sure a request is waiting, so that the empty list after endMatch shows it was
            // cleared.
            ASSERT_EQ(game.hud.pictureRequests.size(), 1u);
            game.endMatch(true);
            EXPECT_TRUE(game.hud.pictures.empty());
            EXPECT_TRUE(game.hud.pictureRequests.empty());
            continue;
        }
        FactionDef other;
        game.world->seats[0].faction = &other;
        // Changing the seat's faction does nothing to the pictures by itself; the next ask notices
        // it, deletes the old textures and lists a new request.
        EXPECT_EQ(game.defPortraitTexture(nullptr, &unit), 0u);
        EXPECT_EQ(game.hud.picturesFaction, &other);
        EXPECT_TRUE(game.hud.pictures.empty());
        // Checked before renderPortraits runs again, as GL may hand a deleted name to a new
        // texture.
        for (const uint32_t texture : textures) EXPECT_FALSE(isGlTexture(texture));
        // The new faction's ask waits for its own picture.
        EXPECT_EQ(game.hud.pictureRequests.size(), 1u);
    }
}

}  // namespace bkn::frame_gl_test
