// Kessel's fields drawn by a Game with a window: inside every field the view
// differs from the same view with the farms switched off (BKN_NOFARMS), and
// well away from the fields and the farm it agrees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/vec4.hpp>

#include "base/det_math.h"
#include "document_load.h"
#include "world_picture.h"

namespace bkn::farmland_gl_test {

constexpr int32_t kFieldsWidth = 320;
constexpr int32_t kFieldsHeight = 180;

using FieldsFrame = std::vector<uint8_t>;

bool fieldsPixelOf(const Game& game, const glm::vec3& p, int32_t& x, int32_t& y) {
    const glm::vec4 clip = game.camera.viewProj * glm::vec4(p, 1.0f);
    if (clip.w <= 0.01f) return false;
    x = int32_t((clip.x / clip.w * 0.5f + 0.5f) * kFieldsWidth);
    y = int32_t((clip.y / clip.w * 0.5f + 0.5f) * kFieldsHeight);
    return x >= 2 && y >= 2 && x < kFieldsWidth - 2 && y < kFieldsHeight - 2;
}

bool fieldsDiffer(const FieldsFrame& a, const FieldsFrame& b, int32_t x, int32_t y) {
    const size_t i = (size_t(y) * kFieldsWidth + size_t(x)) * 4;
    return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 12;
}

// A point in a field's frame: along its axis, across it.
glm::vec2 fieldPoint(const MapField& f, float along, float across) {
    const float c = detCos(f.angle), s = detSin(f.angle);
    return {f.x + along * c - across * s, f.z + along * s + across * c};
}

// How far a point lies outside a field's rectangle (0 inside).
float outsideField(const MapField& f, glm::vec2 p) {
    const float c = detCos(f.angle), s = detSin(f.angle);
    const float dx = p.x - f.x, dz = p.y - f.z;
    const float along = std::abs(dx * c + dz * s) - f.halfLength;
    const float across = std::abs(-dx * s + dz * c) - f.halfWidth;
    return std::sqrt(std::max(along, 0.0f) * std::max(along, 0.0f) + std::max(across, 0.0f) * std::max(across, 0.0f));
}

TEST(FarmlandGl, KesselsFieldsShowWhereTheViewWithoutFarmsDoesNot) {
    ASSERT_TRUE(test::loadShippedRules());
    Game game;
    ASSERT_TRUE(test::openPictureWindow(game, "fields", kFieldsWidth, kFieldsHeight));
    const MapDef* map = rules().findMap("Kessel");
    ASSERT_NE(map, nullptr);
    test::loadDocument(game, *map);
    ASSERT_EQ(game.farmland.fields.size(), map->fields.size());

    int32_t insideSeen = 0, insideShown = 0, outsideSeen = 0, outsideChanged = 0;
    for (const MapField& field : map->fields) {
        test::placeCamera(game, field.x, field.z, 170.0f, kFieldsWidth, kFieldsHeight);
        const FieldsFrame farms = test::worldPicture(game, kFieldsWidth, kFieldsHeight);
        ASSERT_EQ(setenv("BKN_NOFARMS", "1", 1), 0);
        game.buildFarmland();
        ASSERT_EQ(unsetenv("BKN_NOFARMS"), 0);
        const FieldsFrame bare = test::worldPicture(game, kFieldsWidth, kFieldsHeight);
        game.buildFarmland();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        const auto sample = [&](glm::vec2 p, int32_t& seen, int32_t& changed) {
            int32_t px = 0, py = 0;
            if (!fieldsPixelOf(game, {p.x, game.world->terrain.heightAt(p.x, p.y), p.y}, px, py)) return;
            ++seen;
            changed += fieldsDiffer(farms, bare, px, py) ? 1 : 0;
        };
        // Inside: a grid over the middle half of the field (the shaped one keeps to its middle too).
        for (int32_t i = -2; i <= 2; ++i)
            for (int32_t j = -2; j <= 2; ++j)
                sample(fieldPoint(field, field.halfLength * 0.2f * float(i), field.halfWidth * 0.2f * float(j)),
                       insideSeen, insideShown);
        // Outside: points round the view 30 m or more from every field and the farm.
        for (int32_t i = -4; i <= 4; ++i)
            for (int32_t j = -4; j <= 4; ++j) {
                const glm::vec2 p(field.x + 25.0f * float(i), field.z + 25.0f * float(j));
                bool clear = p.x > 5.0f && p.y > 5.0f;
                for (const MapField& other : map->fields) clear = clear && outsideField(other, p) >= 30.0f;
                for (const MapFarm& farm : map->farms) {
                    float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
                    for (const MapPoint& corner : farm.outline)
                        x0 = std::min(x0, corner.x), z0 = std::min(z0, corner.z), x1 = std::max(x1, corner.x),
                        z1 = std::max(z1, corner.z);
                    clear = clear && !(p.x > x0 - 30.0f && p.x < x1 + 30.0f && p.y > z0 - 30.0f && p.y < z1 + 30.0f);
                }
                if (clear) sample(p, outsideSeen, outsideChanged);
            }
    }
    ASSERT_GT(insideSeen, 60);
    ASSERT_GT(outsideSeen, 40);
    EXPECT_GT(double(insideShown) / double(insideSeen), 0.8) << insideShown << " of " << insideSeen;
    EXPECT_LT(double(outsideChanged) / double(outsideSeen), 0.05) << outsideChanged << " of " << outsideSeen;
}

}  // namespace bkn::farmland_gl_test
