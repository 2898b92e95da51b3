#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "terrain/terrain_mesh.h"

namespace bkn {
namespace {

// A chunk box with level L at first index 100 L + 10 and L + 1 indices.
TerrainChunk chunkBox(const glm::vec3& lo, const glm::vec3& hi) {
    TerrainChunk c;
    for (int i = 0; i < 3; ++i) {
        c.boundsMin[i] = lo[i];
        c.boundsMax[i] = hi[i];
    }
    for (int32_t l = 0; l < kTerrainLods; ++l) {
        c.firstIndex[l] = 100 * l + 10;
        c.indexCount[l] = l + 1;
    }
    return c;
}

// Camera 10 m up at the origin looking north (-z).
const glm::vec3 kEye(0.0f, 10.0f, 0.0f);
glm::mat4 cameraMatrix() {
    return glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 20000.0f) *
           glm::lookAt(kEye, kEye + glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(TerrainLevels, LevelByNearestDistance) {
    struct Case {
        const char* name;
        float       gap;  // metres from the eye to the box's near face along -z
        uint8_t     level;
    };
    const Case cases[] = {
        {"eye inside the box", -5.0f, 0},       {"exactly 300 m", 300.0f, 0},  {"300.01 m", 300.01f, 1},
        {"600 m", 600.0f, 1},                   {"1200 m", 1200.0f, 2},        {"2400 m", 2400.0f, 3},
        {"2400.5 m", 2400.5f, 4},               {"10 km", 10000.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainMesh mesh;
        // The box spans the eye's x and y, so its nearest point lies straight ahead.
        mesh.chunks.push_back(chunkBox({-10.0f, 0.0f, -c.gap - 50.0f}, {10.0f, 20.0f, -c.gap}));
        mesh.chooseLods(cameraMatrix(), kEye);
        EXPECT_EQ(mesh.chunkLod[0], c.level);
        EXPECT_EQ(mesh.chunkVisible[0], 1);
    }
}

TEST(TerrainLevels, DrawRangesFollowVisibilityAndTheCameraLevels) {
    TerrainMesh mesh;
    mesh.chunks.push_back(chunkBox({-10.0f, 0.0f, -750.0f}, {10.0f, 5.0f, -700.0f}));  // ahead, level 2
    mesh.chunks.push_back(chunkBox({-10.0f, 0.0f, 400.0f}, {10.0f, 5.0f, 450.0f}));    // behind, level 1
    mesh.chooseLods(cameraMatrix(), kEye);
    EXPECT_EQ(mesh.chunkLod, (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(mesh.chunkVisible, (std::vector<uint8_t>{1, 0}));

    mesh.gatherDrawRanges();
    EXPECT_EQ(mesh.drawCounts, (std::vector<int32_t>{3}));
    EXPECT_EQ(mesh.drawOffsets, (std::vector<uint64_t>{(200 + 10) * 4}));

    // A sun square over both chunks takes the one behind the camera too, at the camera's level.
    const glm::mat4 sun = glm::ortho(-1000.0f, 1000.0f, -1000.0f, 1000.0f, 10.0f, 500.0f) *
                          glm::lookAt(glm::vec3(0.0f, 200.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    mesh.gatherDrawRanges(&sun);
    EXPECT_EQ(mesh.drawCounts, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(mesh.drawOffsets, (std::vector<uint64_t>{(200 + 10) * 4, (100 + 10) * 4}));
    EXPECT_EQ(mesh.drawCount, 2);

    // Nothing in view: no ranges, so no draw.
    const glm::mat4 away = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 20000.0f) *
                           glm::lookAt(kEye, kEye + glm::vec3(0.0f, 1.0f, 0.001f), glm::vec3(0.0f, 0.0f, 1.0f));
    mesh.chooseLods(away, kEye);
    mesh.gatherDrawRanges();
    EXPECT_EQ(mesh.drawCount, 0);
    EXPECT_TRUE(mesh.drawCounts.empty());
    EXPECT_TRUE(mesh.drawOffsets.empty());
}

}  // namespace
}  // namespace bkn
