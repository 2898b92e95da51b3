// Proving drawn over its town and over its river with the "Roads and railways"
// layer on and off: the pictures differ where the road meshes lie on the
// screen and agree everywhere but there and under their shadows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "document_load.h"
#include "render/gl_api.h"
#include "town/road_mesh_set.h"
#include "world_picture.h"

namespace bkn::road_view_gl_test {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 270;

using Frame = std::vector<uint8_t>;  // RGBA rows from the bottom
using Mask = std::vector<uint8_t>;   // one byte a pixel, rows from the bottom

class RoadViewGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "road view", kWidth, kHeight));
        const MapDef* proving = rules().findMap("Proving");
        ASSERT_NE(proving, nullptr);
        test::loadDocument(*game, *proving);
        ASSERT_FALSE(game->roadMeshes.empty());
    }
    static void TearDownTestSuite() {
        delete game;  // releases the GL objects and closes the window
        game = nullptr;
    }

    static void lookAt(float x, float z, float distance) { test::placeCamera(*game, x, z, distance, kWidth, kHeight); }

    // One frame with the roads layer on or off.
    static Frame frame(bool roads) {
        game->editor.showRoads = roads;
        Frame pixels = test::worldPicture(*game, kWidth, kHeight);
        game->editor.showRoads = true;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    static Game* game;
};

Game* RoadViewGl::game = nullptr;

// The pixels whose centres the road meshes' triangles cover through the
// camera, depth left aside, and those their shadows cast along the sun onto
// the ground cover.
struct RoadCover {
    Mask meshes;
    Mask shadows;
};

RoadCover roadCover(const RoadMeshSet& set, const glm::mat4& viewProj, const glm::vec3& towardsSun,
                    const Terrain& ground) {
    RoadCover  cover{Mask(size_t(kWidth) * kHeight, 0), Mask(size_t(kWidth) * kHeight, 0)};
    const auto toScreen = [&](const glm::vec3& p, glm::vec2& out) {
        const glm::vec4 clip = viewProj * glm::vec4(p, 1.0f);
        if (clip.w <= 0.01f) return false;
        out = {(clip.x / clip.w * 0.5f + 0.5f) * kWidth, (clip.y / clip.w * 0.5f + 0.5f) * kHeight};
        return true;
    };
    // Where the ray from p away from the sun meets the ground.
    const auto shadowOf = [&](const glm::vec3& p) {
        glm::vec3 q = p;
        for (int32_t step = 0; step < 4; ++step)
            q = p - towardsSun * std::max(0.0f, p.y - ground.heightAt(q.x, q.z)) / towardsSun.y;
        return q;
    };
    const auto edge = [](glm::vec2 a, glm::vec2 b, glm::vec2 p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    const auto fill = [&](Mask& mask, const glm::vec3& pa, const glm::vec3& pb, const glm::vec3& pc) {
        glm::vec2 a, b, c;
        if (!toScreen(pa, a) || !toScreen(pb, b) || !toScreen(pc, c)) return;
        const float area = edge(a, b, c);
        if (area == 0.0f) return;
        const int32_t x0 = std::max(0, int32_t(std::floor(std::min({a.x, b.x, c.x}))));
        const int32_t x1 = std::min(kWidth - 1, int32_t(std::ceil(std::max({a.x, b.x, c.x}))));
        const int32_t y0 = std::max(0, int32_t(std::floor(std::min({a.y, b.y, c.y}))));
        const int32_t y1 = std::min(kHeight - 1, int32_t(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                const float     u = edge(b, c, p) / area, v = edge(c, a, p) / area, w = edge(a, b, p) / area;
                if (u >= 0.0f && v >= 0.0f && w >= 0.0f) mask[size_t(y) * kWidth + size_t(x)] = 1;
            }
    };
    for (int32_t kind = 0; kind < kRoadMeshKinds; ++kind) {
        const std::vector<MeshVertex>& vertices = set.vertices[size_t(kind)];
        const std::vector<uint32_t>&   indices = set.indices[size_t(kind)];
        const auto at = [&](size_t i) {
            const float* p = vertices[indices[i]].pos;
            return glm::vec3(p[0], p[1], p[2]);
        };
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            fill(cover.meshes, at(i), at(i + 1), at(i + 2));
            fill(cover.shadows, shadowOf(at(i)), shadowOf(at(i + 1)), shadowOf(at(i + 2)));
        }
    }
    return cover;
}

// The mask grown by `reach` pixels in every direction.
Mask grown(const Mask& mask, int32_t reach) {
    Mask out(mask.size(), 0);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            if (!mask[size_t(y) * kWidth + size_t(x)]) continue;
            for (int32_t dy = -reach; dy <= reach; ++dy)
                for (int32_t dx = -reach; dx <= reach; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight) out[size_t(ny) * kWidth + size_t(nx)] = 1;
                }
        }
    return out;
}

bool differs(const Frame& a, const Frame& b, size_t pixel) {
    const size_t i = pixel * 4;
    return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 6;
}

struct View {
    const char* name;
    float       x, z, distance;
};

TEST_F(RoadViewGl, RoadsLayerChangesTheRoadsAndNothingElse) {
    // Aldbury's streets, its roundabout and the Country road through it; the
    // Country road's Steel bridge over the river.
    const View views[] = {{"town", 260.0f, 780.0f, 170.0f}, {"river", 500.0f, 168.0f, 120.0f}};
    const RoadMeshSet set = game->buildRoadMeshSet();
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        lookAt(view.x, view.z, view.distance);
        // The ground's level of detail follows the camera a frame late, and the
        // field furniture and animals sit on the ground as drawn: settle first.
        frame(true);
        const Frame withRoads = frame(true);
        const Frame without = frame(false);
        const Frame again = frame(true);
        EXPECT_EQ(withRoads, again) << "the same view draws the same picture";

        const RoadCover roads = roadCover(set, game->camera.viewProj, game->renderer.sunDir, game->world->terrain);
        const Mask&     cover = roads.meshes;
        // Edges blur a pixel or two, soft shadows several.
        Mask near = grown(cover, 3);
        const Mask shade = grown(roads.shadows, 8);
        for (size_t p = 0; p < near.size(); ++p) near[p] |= shade[p];
        size_t covered = 0, coveredDiffering = 0, away = 0, awayDiffering = 0;
        for (size_t p = 0; p < cover.size(); ++p) {
            const bool d = differs(withRoads, without, p);
            if (cover[p]) {
                ++covered;
                coveredDiffering += d ? 1 : 0;
            } else if (!near[p]) {
                ++away;
                awayDiffering += d ? 1 : 0;
            }
        }
        ASSERT_GT(covered, cover.size() / 20) << "the roads fill a good part of the view";
        EXPECT_GT(double(coveredDiffering) / double(covered), 0.9) << covered << " pixels under the roads";
        EXPECT_LT(double(awayDiffering) / double(away), 0.001) << awayDiffering << " of " << away << " away";
    }
}

}  // namespace bkn::road_view_gl_test
