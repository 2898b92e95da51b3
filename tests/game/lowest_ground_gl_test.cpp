// The lowest preset's ground on the shipped maps at the editor's opening camera
// (the map's middle, 80 m away), against pictures kept beside the tests; and
// edits showing at once in the lowest preset.
//
// BKN_WRITE_GROUND_PICTURES=<folder> writes the pictures there instead of
// comparing, to make the references again after a deliberate change of look.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "document_load.h"
#include "frontend/screenshot.h"
#include "render/texture_loading.h"
#include "test_support.h"
#include "world_picture.h"

namespace bkn::lowest_ground_gl_test {

// Small enough that the three references stay a few hundred kilobytes.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr float   kCameraDistance = 80.0f;  // the editor's opening distance
constexpr double  kMostMeanDifference = 4.0;  // of 255, over the picture's channels

// The lowest preset's frame settings, as the game hands them to the renderer.
void applyLowest(Renderer& r) {
    r.detail = false;
    r.renderScale = 0.5f;
    r.msaaSamples = 0;
    r.setShadowMapSize(0);
    r.grassOn = false;
}

std::string referencePath(const std::string& name) {
    return test::sourceDir() + "/tests/fixtures/ground/" + name + ".png";
}

// Rows from the bottom (as read back) turned to rows from the top.
std::vector<uint8_t> topFirst(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> out(pixels.size());
    const size_t row = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + ptrdiff_t(size_t(height - 1 - y) * row), row, out.begin() + ptrdiff_t(size_t(y) * row));
    return out;
}

// Mean absolute difference of the colour channels, in 255ths; -1 when the sizes differ.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return -1.0;
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++count) sum += std::abs(int(a[i + c]) - int(b[i + c]));
    return sum / double(count);
}

// The mean colour of a square of pixels (rows from the bottom) around a point.
glm::vec3 meanAround(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y, int32_t half) {
    glm::vec3 sum(0.0f);
    int32_t count = 0;
    for (int32_t j = y - half; j <= y + half; ++j)
        for (int32_t i = x - half; i <= x + half; ++i) {
            const size_t at = (size_t(j) * size_t(width) + size_t(i)) * 4;
            sum += glm::vec3(pixels[at], pixels[at + 1], pixels[at + 2]);
            ++count;
        }
    return sum / float(count);
}

class LowestGroundGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "lowest ground", kWidth, kHeight));
        game->applyGroundLooks();
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
    }

    // The map loaded as the editor opens it, the camera over its middle.
    static void openMap(const char* id, int32_t width, int32_t height) {
        const MapDef* map = rules().findMap(id);
        ASSERT_NE(map, nullptr) << id;
        test::loadDocument(*game, *map);
        const glm::vec2 middle = game->renderer.mapSize * 0.5f;
        test::placeCamera(*game, middle.x, middle.y, kCameraDistance, width, height);
    }

    // The picture compared with its reference, or written when asked.
    static void compareWithReference(const std::string& name, const std::vector<uint8_t>& pixels, int32_t width,
                                     int32_t height) {
        const std::vector<uint8_t> shown = topFirst(pixels, width, height);
        if (const char* folder = std::getenv("BKN_WRITE_GROUND_PICTURES")) {
            std::string error;
            EXPECT_TRUE(writePngFile(std::string(folder) + "/" + name + ".png", width, height, shown.data(), error))
                << error;
            return;
        }
        RgbaImage reference;
        std::string error;
        ASSERT_TRUE(decodeImage(referencePath(name), reference, error)) << error;
        ASSERT_EQ(reference.width, width);
        ASSERT_EQ(reference.height, height);
        const double difference = meanDifference(shown, reference.pixels);
        EXPECT_GE(difference, 0.0);
        EXPECT_LE(difference, kMostMeanDifference) << name;
    }

    static Game* game;
};

Game* LowestGroundGl::game = nullptr;

TEST_F(LowestGroundGl, TheLowestPresetShowsTheShippedMapsAsBefore) {
    for (const char* id : {"Proving", "Kessel", "Hamlet"}) {
        SCOPED_TRACE(id);
        openMap(id, kWidth, kHeight);
        applyLowest(game->renderer);
        const std::vector<uint8_t> pixels = test::worldPicture(*game, kWidth, kHeight);
        std::string name = std::string(id) + "-lowest";
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        compareWithReference(name, pixels, kWidth, kHeight);
    }
}

// The chunks come into view after the first frame's: each is baked when it
// does, and the picture matches the full ground program's there.
TEST_F(LowestGroundGl, GroundComingIntoViewIsBakedAsItComes) {
    openMap("Hamlet", kWidth, kHeight);
    applyLowest(game->renderer);
    test::worldPicture(*game, kWidth, kHeight);
    const glm::vec2 size = game->renderer.mapSize;
    test::placeCamera(*game, size.x * 0.15f, size.y * 0.85f, kCameraDistance, kWidth, kHeight);
    const std::vector<uint8_t> baked = test::worldPicture(*game, kWidth, kHeight);
    game->renderer.groundBaked = false;
    const std::vector<uint8_t> full = test::worldPicture(*game, kWidth, kHeight);
    game->renderer.groundBaked = true;
    const double difference = meanDifference(baked, full);
    EXPECT_GE(difference, 0.0);
    EXPECT_LE(difference, kMostMeanDifference);
}

// An edit near the camera's focus, as the game hands it to the renderer: a
// layer painted over the ground maps, or the ground raised in a box.
TEST_F(LowestGroundGl, AnEditShowsAtOnceInTheLowestPreset) {
    enum class Edit { PaintRock, RaiseGround };
    struct Case {
        const char* name;
        Edit        edit;
    };
    const Case cases[] = {{"a layer painted", Edit::PaintRock}, {"the ground raised", Edit::RaiseGround}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openMap("Proving", kWidth, kHeight);  // open ground at the focus
        applyLowest(game->renderer);
        Game& g = *game;
        const Terrain& t = g.world->terrain;
        const glm::vec2 middle = g.renderer.mapSize * 0.5f;
        const std::vector<uint8_t> before = test::worldPicture(g, kWidth, kHeight);
        // A box of 16 m a side on the focus.
        const int32_t columns = t.width + 1;
        const int32_t col0 = int32_t(middle.x / t.cellSize) - 4, row0 = int32_t(middle.y / t.cellSize) - 4;
        if (c.edit == Edit::PaintRock) {
            std::vector<uint8_t> splat = g.bakeCache.splat;
            ASSERT_EQ(splat.size(), size_t(columns) * size_t(t.depth + 1) * 4);
            for (int32_t row = row0; row <= row0 + 8; ++row)
                for (int32_t col = col0; col <= col0 + 8; ++col) {
                    uint8_t* texel = &splat[(size_t(row) * size_t(columns) + size_t(col)) * 4];
                    texel[0] = 0, texel[1] = 0, texel[2] = 255, texel[3] = 0;
                }
            g.renderer.setGroundMaps(splat, g.bakeCache.landform, g.bakeCache.cover, columns, t.depth + 1);
        } else {
            Terrain& ground = g.world->terrain;
            for (int32_t row = row0; row <= row0 + 8; ++row)
                for (int32_t col = col0; col <= col0 + 8; ++col) {
                    const size_t i = size_t(row) * size_t(columns) + size_t(col);
                    ground.heights[i] += 12.0f;
                    g.reliefLayer[i] += 12.0f;
                }
            MatchEvent box;
            box.position = {float(col0) * t.cellSize, 0.0f, float(row0) * t.cellSize};
            box.direction = {float(col0 + 8) * t.cellSize, 0.0f, float(row0 + 8) * t.cellSize};
            // The match's path of a levelled box: its vertices, heights and weights.
            g.editor.active = false;
            g.refreshLevelledGround(box);
            g.editor.active = true;
            g.renderer.writeTerrainVertices(g.terrainMesh);
        }
        const std::vector<uint8_t> after = test::worldPicture(g, kWidth, kHeight);
        // The box's middle on the screen.
        const float groundY = t.heightAt(middle.x, middle.y);
        const glm::vec4 clip = g.camera.viewProj * glm::vec4(middle.x, groundY, middle.y, 1.0f);
        const int32_t x = int32_t((clip.x / clip.w * 0.5f + 0.5f) * float(kWidth));
        const int32_t y = int32_t((clip.y / clip.w * 0.5f + 0.5f) * float(kHeight));
        ASSERT_GT(x, 10);
        ASSERT_LT(x, kWidth - 10);
        ASSERT_GT(y, 10);
        ASSERT_LT(y, kHeight - 10);
        const glm::vec3 was = meanAround(before, kWidth, x, y, 4), now = meanAround(after, kWidth, x, y, 4);
        EXPECT_GT(glm::length(now - was), 12.0f) << "the edited spot kept its colour";
        // A corner far from the box keeps its colour.
        const glm::vec3 cornerWas = meanAround(before, kWidth, 20, 20, 4), cornerNow = meanAround(after, kWidth, 20, 20, 4);
        EXPECT_LT(glm::length(cornerNow - cornerWas), 2.0f);
    }
}

}  // namespace bkn::lowest_ground_gl_test
