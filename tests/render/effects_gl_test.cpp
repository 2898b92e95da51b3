// Sprites, decals and shockwaves on a window: built, drawn over a ground
// height texture, emptied every frame, released.

#include "gl_fixture.h"

#include "render/renderer.h"
#include "render/texture_upload.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace bkn::effects_gl_test {

using test::GlTest;
using test::kGlHeight;
using test::kGlWidth;

std::vector<uint8_t> readWindow() {
    std::vector<uint8_t> pixels(size_t(kGlWidth) * kGlHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kGlWidth, kGlHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Sum of the colour difference at a pixel (x right, y down).
int difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
    const size_t i = (size_t(kGlHeight - 1 - y) * kGlWidth + size_t(x)) * 4;
    return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
}

class EffectFrame : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer.init());
        renderer.bloomAmount = 0.0f;
        // Looking down at the origin from 60 m up and 30 m back.
        const glm::vec3 eye(0.0f, 60.0f, 30.0f);
        const glm::mat4 view = glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        viewProj = glm::perspective(0.785398f, float(kGlWidth) / float(kGlHeight), 1.0f, 1000.0f) * view;
        this->eye = eye;
    }
    void TearDown() override {
        deleteTexture(renderer.world.height);
        renderer.world.height = 0;
        renderer.releaseWorld();
    }
    // A flat ground at height 0 and everything explored.
    void loadGround() {
        const float height = 0.0f;
        glGenTextures(1, &renderer.world.height);
        glBindTexture(GL_TEXTURE_2D, renderer.world.height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1, 1, 0, GL_RED, GL_FLOAT, &height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        renderer.world.heightTexels[0] = renderer.world.heightTexels[1] = 1;
        const uint8_t seen = 255;
        deleteTexture(renderer.fogOfWarTexture);
        renderer.fogOfWarTexture = uploadTexture2D(GL_R8, GL_RED, &seen, 1, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    std::vector<uint8_t> frame() {
        renderer.beginFrame(kGlWidth, kGlHeight, viewProj, eye);
        renderer.drawWorld();
        renderer.endFrame();
        return readWindow();
    }

    Renderer  renderer;
    glm::mat4 viewProj{1.0f};
    glm::vec3 eye{0.0f};
};

TEST_F(EffectFrame, ProgramsBuildAndReleaseFreesEverything) {
    EXPECT_NE(renderer.spriteProgram.program, 0u);
    EXPECT_NE(renderer.decalProgram.program, 0u);
    EXPECT_NE(renderer.shockwaveProgram.program, 0u);
    EXPECT_NE(renderer.shockdomeProgram.program, 0u);
    EXPECT_NE(renderer.puffAtlas, 0u);
    EXPECT_EQ(renderer.decalIndexCount, 384);
    EXPECT_EQ(renderer.shockGridIndexCount, 6144);
    EXPECT_EQ(renderer.shockDomeIndexCount, 3840);
    EXPECT_FALSE(logged("Shader "));
    renderer.setNightLights({{.x = 20, .y = 3, .z = 20, .radius = 8, .red = 1, .green = 0.8f, .blue = 0.5f}});
    EXPECT_NE(renderer.nightLightMap, 0u);
    renderer.releaseWorld();
    EXPECT_EQ(renderer.nightLightMap, 0u);
    EXPECT_TRUE(test::liveObjects().empty()) << test::liveObjects().size() << " left";
}

TEST_F(EffectFrame, WithoutAWorldTheQueuesEmptyUndrawn) {
    renderer.particles.push_back({.posSize = {0, 5, 0, 20}, .params = {0, 0, 4, 0}});
    renderer.decals.push_back({.posSize = {0, 0, 0, 20}, .params = {0, 0, 1, 0}});
    renderer.shockwaves.push_back({.posRadius = {0, 0, 0, 10}, .params = {2, 1, 0, 0}});
    renderer.pendingLights.push_back({.red = 1, .radius = 5});
    frame();
    EXPECT_TRUE(renderer.particles.empty());
    EXPECT_TRUE(renderer.decals.empty());
    EXPECT_TRUE(renderer.shockwaves.empty());
    EXPECT_TRUE(renderer.pendingLights.empty());
    EXPECT_EQ(renderer.chosenLights.count, 1);
    EXPECT_EQ(renderer.spriteCapacity, 0u);  // nothing uploaded
}

TEST_F(EffectFrame, SpritesDecalsAndShockwavesChangeThePicture) {
    loadGround();
    const std::vector<uint8_t> empty = frame();
    // The origin is at the window's centre.
    const int cx = kGlWidth / 2, cy = kGlHeight / 2;

    // A hot spark glows whatever the light.
    renderer.particles.push_back({.posSize = {0, 5, 0, 12}, .color = {1, 1, 1, 1}, .params = {0, 1, 4, 0}});
    const std::vector<uint8_t> sprite = frame();
    EXPECT_GT(difference(empty, sprite, cx, cy), 30);
    EXPECT_EQ(difference(empty, sprite, 5, 5), 0);
    EXPECT_EQ(renderer.spriteCapacity, 2u);

    renderer.decals.push_back({.posSize = {0, 0, 0, 12}, .color = {0.8f, 0.8f, 0.8f, 1}, .params = {0, 0, 1, 0}});
    const std::vector<uint8_t> decal = frame();
    // A decal is lit like the ground under it, so it shows less than the spark.
    EXPECT_GT(difference(empty, decal, cx, cy), 8);
    EXPECT_EQ(difference(empty, decal, 5, 5), 0);

    // A ring of radius 10 m and front 2 m: nothing within 5 m of the centre,
    // a brightened band at 10 m.
    renderer.shockwaves.push_back({.posRadius = {0, 0, 0, 10}, .params = {2, 1, 0, 0}});
    const std::vector<uint8_t> wave = frame();
    EXPECT_FALSE(logged("Shockwaves off"));
    EXPECT_TRUE(renderer.sceneCopyVerified);
    EXPECT_EQ(difference(empty, wave, cx, cy), 0);
    glm::vec4 ring = viewProj * glm::vec4(10.0f, 0.3f, 0.0f, 1.0f);
    ring /= ring.w;
    const int rx = int((ring.x + 1.0f) * 0.5f * kGlWidth), ry = int((1.0f - ring.y) * 0.5f * kGlHeight);
    EXPECT_GT(difference(empty, wave, rx, ry), 10) << rx << "," << ry;
    EXPECT_EQ(renderer.sceneCopySize[0], kGlWidth);

    // A smaller frame re-creates the copy at its size before copying.
    renderer.shockwaves.push_back({.posRadius = {0, 0, 0, 10}, .params = {2, 1, 0, 0}});
    renderer.beginFrame(kGlWidth / 2, kGlHeight / 2, viewProj, eye);
    renderer.drawWorld();
    renderer.endFrame();
    EXPECT_EQ(renderer.sceneCopySize[0], kGlWidth / 2);
    EXPECT_EQ(renderer.sceneCopySize[1], kGlHeight / 2);
    EXPECT_TRUE(renderer.shockwaves.empty());
}

}  // namespace bkn::effects_gl_test
