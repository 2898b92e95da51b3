// Car park bays and flat roofs seen from above in a window: where they stand
// the picture has the colour of their own surfaces, dark tarmac and dark
// roofing felt, and not that of a wall facade (buff brick, concrete panels)
// with its windows. A small map of its own: one flat-roofed terrace house and
// one drawn car park on flat ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "defs/map_def.h"
#include "document_load.h"
#include "render/gl_api.h"
#include "world_picture.h"

namespace bkn::town_surfaces_gl_test {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kCells = 96;  // 192 m of flat ground

// The car park: 20 m by 5 m, one row of 4 m bays along its long side and a
// strip of aisle 1 m wide; samples 1.2 m inside its edges all fall on bays.
constexpr float kParkX0 = 96.0f, kParkZ0 = 104.0f, kParkX1 = 116.0f, kParkZ1 = 109.0f;
// The house: 10 m of frontage, 9 m deep, a flat roof at 6 m.
constexpr float kHouseX = 88.0f, kHouseZ = 86.0f;
// One view takes in both, so that the test draws a single frame.
constexpr float kViewX = 102.0f, kViewZ = 96.0f, kViewDistance = 60.0f;

using Frame = std::vector<uint8_t>;  // RGBA rows from the bottom

class TownSurfacesGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "surfaces", kWidth, kHeight));
        MapDef map;
        map.id = "Surfaces";
        map.seed = 5;
        map.widthCells = kCells;
        map.border = false;
        map.starts = {{10.0f, 10.0f}, {182.0f, 182.0f}};
        map.heights.assign(size_t(kCells + 1) * size_t(kCells + 1), 3.0f);
        map.cities.push_back({.plot = "Terrace", .x = kHouseX, .z = kHouseZ, .frontage = 10.0f, .depth = 9.0f,
                              .heading = 0.0f, .eaves = 6.0f, .roof = 0.0f});
        MapArea park;
        park.kind = AreaKind::CarPark;
        park.points = {{kParkX0, kParkZ0}, {kParkX1, kParkZ0}, {kParkX1, kParkZ1}, {kParkX0, kParkZ1}};
        park.edges.assign(4, EdgeKind::None);
        park.gate = -1;
        park.props = 0;  // no cars, lamps or signs over the bays
        map.areas.push_back(park);
        test::loadDocument(*game, map);
    }
    static void TearDownTestSuite() {
        delete game;  // releases the GL objects and closes the window
        game = nullptr;
    }

    // Looking down on (x, z) from as steep a pitch as the camera takes.
    static Frame lookDownOn(float x, float z) {
        game->camera.tilt = 10.0f;  // held to the highest pitch
        test::placeCamera(*game, x, z, kViewDistance, kWidth, kHeight);
        Frame pixels = test::worldPicture(*game, kWidth, kHeight);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // The colours of the picture at a grid of world points over a rectangle,
    // at height y; false when a point falls off the picture.
    static bool sampleGrid(const Frame& frame, float x0, float z0, float x1, float z1, float y,
                           std::vector<glm::vec3>& colours) {
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t j = 0; j < 4; ++j) {
                const float     x = x0 + (x1 - x0) * float(i) / 5.0f, z = z0 + (z1 - z0) * float(j) / 3.0f;
                const glm::vec4 clip = game->camera.viewProj * glm::vec4(x, y, z, 1.0f);
                if (clip.w <= 0.01f) return false;
                const int32_t px = int32_t((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
                const int32_t py = int32_t((clip.y / clip.w * 0.5f + 0.5f) * kHeight);
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) return false;
                const uint8_t* p = &frame[(size_t(py) * kWidth + size_t(px)) * 4];
                colours.emplace_back(p[0], p[1], p[2]);
            }
        return true;
    }

    static Game* game;
};

Game* TownSurfacesGl::game = nullptr;

// Dark and grey: what tarmac and felt give under the sun. Measured here: the
// bays read 80..100 in every channel and the felt 60..75, the channels within
// 8 of each other; buff brick reads 175..190 with red 40 above blue, concrete
// panels 140..160, and window panes are dark but blue, 30 above red.
constexpr float kDarkest = 125.0f;    // no channel of a dark surface above this
constexpr float kGreySpread = 18.0f;  // nor its channels further apart

bool darkGrey(const glm::vec3& c) {
    const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    return high <= kDarkest && high - low <= kGreySpread;
}

// Share of the samples that are dark grey; each failing sample is listed.
float darkGreyShare(const std::vector<glm::vec3>& colours, std::string& listed) {
    int32_t dark = 0;
    for (const glm::vec3& c : colours) {
        if (darkGrey(c)) ++dark;
        else
            listed += " (" + std::to_string(int32_t(c.r)) + " " + std::to_string(int32_t(c.g)) + " " +
                      std::to_string(int32_t(c.b)) + ")";
    }
    return colours.empty() ? 0.0f : float(dark) / float(colours.size());
}

TEST_F(TownSurfacesGl, ACarParksBaysAndAFlatRoofShowTheirOwnSurfacesFromAbove) {
    ASSERT_EQ(game->world->townBuildings.size(), 1u);
    const TownBuilding& house = game->world->townBuildings[0];
    ASSERT_FALSE(house.roof > 0.0f) << "the house has a flat roof";

    struct Case {
        const char* what;
        float       x0, z0, x1, z1, y;
    };
    const float ground = game->world->terrain.heightAt(kParkX0, kParkZ0);
    // The roof's samples keep 1.5 m inside its walls: clear of a parapet and its coping.
    const float half = std::min(house.width, house.depth) * 0.5f - 1.5f;
    const Case cases[] = {
        {"car park bays", kParkX0 + 1.2f, kParkZ0 + 1.2f, kParkX1 - 1.2f, kParkZ1 - 1.2f, ground + 0.1f},
        {"flat roof", house.x - half, house.z - half, house.x + half, house.z + half,
         house.base + house.eaves + 0.02f},
    };
    const Frame frame = lookDownOn(kViewX, kViewZ);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<glm::vec3> colours;
        ASSERT_TRUE(sampleGrid(frame, c.x0, c.z0, c.x1, c.z1, c.y, colours));
        // A painted bay line or a chimney may take a sample or two.
        std::string listed;
        EXPECT_GE(darkGreyShare(colours, listed), 0.8f) << "not dark grey:" << listed;
    }
}

}  // namespace bkn::town_surfaces_gl_test
