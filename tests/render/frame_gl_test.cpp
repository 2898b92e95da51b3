// A frame through its passes: the choice of target, post-processing and the
// model pass drawing what is queued.

#include "gl_fixture.h"

#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bkn::frame_gl_test {

using test::GlTest;

class Frame : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer.init());
        renderer.bloomAmount = 0.0f;
        renderer.featureOff = 1u << kFeatureSkyDome;  // the clear colour shows where nothing is drawn
    }
    void TearDown() override { renderer.releaseWorld(); }

    // A camera 6 m back on +z looking at the origin.
    static glm::mat4 camera() {
        const glm::mat4 projection =
            glm::perspective(0.9f, static_cast<float>(test::kGlWidth) / test::kGlHeight, 0.5f, 100.0f);
        return projection * glm::lookAt(glm::vec3(0, 0, 6), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    }

    void frame() {
        renderer.beginFrame(test::kGlWidth, test::kGlHeight, camera(), glm::vec3(0, 0, 6));
        renderer.drawWorld();
        renderer.endFrame();
    }

    // The window's pixel at (x, y) from the top-left corner.
    static std::vector<uint8_t> pixel(int32_t x, int32_t y) {
        std::vector<uint8_t> rgba(4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(x, test::kGlHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // A 2 m box at the origin, queued as an opaque primitive.
    void queueBox() {
        MeshInstance box;
        box.model[0] = box.model[5] = box.model[10] = 2.0f;
        renderer.primitiveInstances[0][0].push_back(box);
    }

    std::vector<uint8_t> clearPixel() {
        const float g = 0.454545f;
        return {static_cast<uint8_t>(std::lround(std::pow(renderer.skyHorizon.r, g) * 255.0f)),
                static_cast<uint8_t>(std::lround(std::pow(renderer.skyHorizon.g, g) * 255.0f)),
                static_cast<uint8_t>(std::lround(std::pow(renderer.skyHorizon.b, g) * 255.0f)), 255};
    }

    Renderer renderer;
};

bool near(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance = 2) {
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    }
    return true;
}

TEST_F(Frame, TargetChoiceBySamplesScaleTaaAndBloom) {
    // What init read of the window is what the window has.
    GLint windowSamples = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    EXPECT_EQ(renderer.windowSamples, windowSamples);

    struct Case {
        const char* name;
        int32_t window;  // the window's own samples
        int32_t samples;
        float scale;
        bool taa;
        float bloom;
        bool ownTarget;
        int32_t renderWidth;
    };
    const Case cases[] = {
        {"window as it is", 4, 4, 1.0f, false, 0.0f, false, test::kGlWidth},
        {"two samples", 4, 2, 1.0f, false, 0.0f, true, test::kGlWidth},
        {"half scale", 4, 4, 0.5f, false, 0.0f, true, test::kGlWidth / 2},
        {"taa", 4, 4, 1.0f, true, 0.0f, true, test::kGlWidth},
        {"bloom", 4, 4, 1.0f, false, 0.35f, true, test::kGlWidth},
        {"no samples in a 4x window", 4, 0, 1.0f, false, 0.0f, true, test::kGlWidth},
        {"4x in a window without samples", 0, 4, 1.0f, false, 0.0f, true, test::kGlWidth},
        {"no samples in a window without", 0, 0, 1.0f, false, 0.0f, false, test::kGlWidth},
    };
    for (const Case& c : cases) {
        renderer.windowSamples = c.window;
        renderer.msaaSamples = c.samples;
        renderer.renderScale = c.scale;
        renderer.taaAllowed = c.taa;
        renderer.bloomAmount = c.bloom;
        renderer.beginFrame(test::kGlWidth, test::kGlHeight, camera(), glm::vec3(0, 0, 6));
        EXPECT_EQ(renderer.aaTargetActive, c.ownTarget) << c.name;
        EXPECT_EQ(renderer.renderWidth, c.renderWidth) << c.name;
        EXPECT_EQ(renderer.taaActive, c.taa) << c.name;
        EXPECT_EQ(renderer.bloomActive, c.bloom > 0.0f) << c.name;
        // Without samples the frame draws into the resolve textures themselves: nothing to copy.
        if (renderer.aaTargetActive) {
            EXPECT_EQ(renderer.msaaFramebuffer == renderer.resolveFramebuffer, c.samples == 0) << c.name;
        }
        renderer.drawWorld();
        renderer.endFrame();
        EXPECT_FALSE(renderer.drawingToAaTarget) << c.name;
        EXPECT_EQ(renderer.renderWidth, test::kGlWidth) << c.name;
        // The clear colour reaches every corner of the window, scaled or not.
        EXPECT_TRUE(near(pixel(1, 1), clearPixel())) << c.name;
        EXPECT_TRUE(near(pixel(test::kGlWidth - 2, test::kGlHeight - 2), clearPixel())) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
    // A zero size turns the targets off for that frame.
    renderer.taaAllowed = true;
    renderer.beginFrame(0, 0, camera(), glm::vec3(0.0f));
    EXPECT_FALSE(renderer.aaTargetActive);
    EXPECT_FALSE(renderer.taaActive);
    renderer.drawWorld();
    renderer.endFrame();
}

TEST_F(Frame, TheModelPassDrawsWhatIsQueuedAndEmptiesIt) {
    struct Case {
        const char* name;
        uint32_t featureOff;
        bool drawn;
    };
    const Case cases[] = {
        {"models on", 1u << kFeatureSkyDome, true},
        {"models off", (1u << kFeatureSkyDome) | (1u << kFeatureModels), false},
    };
    for (const Case& c : cases) {
        renderer.featureOff = c.featureOff;
        queueBox();
        frame();
        EXPECT_EQ(!near(pixel(test::kGlWidth / 2, test::kGlHeight / 2), clearPixel(), 6), c.drawn) << c.name;
        EXPECT_TRUE(renderer.primitiveInstances[0][0].empty()) << c.name;
        frame();  // the next frame starts empty
        EXPECT_TRUE(near(pixel(test::kGlWidth / 2, test::kGlHeight / 2), clearPixel())) << c.name;
    }
}

TEST_F(Frame, TaaJitterRepeatsEveryEightFramesAndKeepsTheHistory) {
    renderer.taaAllowed = true;
    std::vector<glm::vec2> jitters;
    for (int i = 0; i < 9; ++i) {
        queueBox();
        frame();
        jitters.push_back(renderer.jitter);
    }
    EXPECT_EQ(jitters[0], jitters[8]);
    EXPECT_NE(jitters[0], jitters[1]);
    // n = 1: the Halton pair (1/2, 1/3).
    EXPECT_FLOAT_EQ(jitters[0].x, 0.0f);
    EXPECT_FLOAT_EQ(jitters[0].y, 2.0f * (1.0f / 3.0f - 0.5f) / test::kGlHeight);
    EXPECT_TRUE(renderer.historyValid);
    // A frame without TAA drops the history.
    renderer.taaAllowed = false;
    frame();
    EXPECT_FALSE(renderer.historyValid);
    // Changing the sample count remakes the targets.
    renderer.taaAllowed = true;
    frame();
    const uint32_t before = renderer.msaaFramebuffer;
    renderer.msaaSamples = 2;
    frame();
    EXPECT_EQ(renderer.samplesUsed, 2);
    EXPECT_NE(renderer.msaaFramebuffer, 0u);
    EXPECT_TRUE(before != 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Frame, BloomLevelsAreAQuarterAndAnEighthAtLeastOneTexel) {
    static auto levelParameter =
        reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    struct Case {
        int32_t width, height;
        int32_t level0[2], level1[2];
    };
    const Case cases[] = {{3, 3, {1, 1}, {1, 1}}, {320, 200, {80, 50}, {40, 25}}, {33, 17, {8, 4}, {4, 2}}};
    for (const Case& c : cases) {
        renderer.makeAaTargets(c.width, c.height);
        ASSERT_NE(renderer.msaaFramebuffer, 0u) << c.width;
        EXPECT_EQ(renderer.aaSize[0], c.width);
        for (int32_t i = 0; i < 4; ++i) {
            glBindTexture(GL_TEXTURE_2D, renderer.bloomTextures[i]);
            GLint w = 0, h = 0;
            levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            const int32_t* expected = i < 2 ? c.level0 : c.level1;
            EXPECT_EQ(w, expected[0]) << c.width << " target " << i;
            EXPECT_EQ(h, expected[1]) << c.width << " target " << i;
        }
    }
    // The same size and sample count keep the targets.
    const uint32_t kept = renderer.msaaFramebuffer;
    renderer.makeAaTargets(33, 17);
    EXPECT_EQ(renderer.msaaFramebuffer, kept);
    renderer.releaseAaTargets();
    EXPECT_EQ(renderer.aaSize[0], 0);
    EXPECT_FALSE(renderer.historyValid);
}

// The lowest preset's frame (no detail, shadows or samples, at half size) draws
// its sky small, under the world, and sharpens before scaling up, without bloom:
// the sky and the world in front of it reach the window as the full chain draws them.
TEST_F(Frame, TheLowestPresetsCheapChainShowsTheSkyAsTheFullOne) {
    struct Case {
        const char* name;
        bool        box;  // an opaque box in the middle, drawn over the sky
    };
    const Case cases[] = {{"sky alone", false}, {"a box before the sky", true}};
    std::vector<uint8_t> skyMiddle;  // the window's middle in the sky alone
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.featureOff = 0;
        renderer.renderScale = 0.5f;
        renderer.msaaSamples = 0;
        renderer.setShadowMapSize(0);
        const auto picture = [&](bool lowest) {
            renderer.detail = !lowest;
            // The full chain's bloom would brighten the sky: compared without it.
            renderer.bloomAmount = lowest ? 0.35f : 0.0f;
            if (c.box) queueBox();
            frame();
            std::vector<uint8_t> pixels(size_t(test::kGlWidth) * test::kGlHeight * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadPixels(0, 0, test::kGlWidth, test::kGlHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        const std::vector<uint8_t> cheap = picture(true);
        EXPECT_TRUE(renderer.plainPost);
        EXPECT_FALSE(renderer.bloomActive);
        const std::vector<uint8_t> middle = pixel(test::kGlWidth / 2, test::kGlHeight / 2);
        const std::vector<uint8_t> full = picture(false);
        EXPECT_FALSE(renderer.plainPost);
        double sum = 0.0;
        for (size_t i = 0; i < cheap.size(); i += 4)
            for (size_t k = 0; k < 3; ++k) sum += std::abs(int(cheap[i + k]) - int(full[i + k]));
        const double meanDifference = sum / double(cheap.size() / 4 * 3);
        EXPECT_LE(meanDifference, 2.0);
        EXPECT_GT(meanDifference, 0.0);  // the cheap chain did draw
        EXPECT_TRUE(near(middle, pixel(test::kGlWidth / 2, test::kGlHeight / 2), 3));
        // The box covers the sky in the middle.
        if (c.box) {
            EXPECT_FALSE(near(middle, skyMiddle, 12));
        }
        skyMiddle = middle;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Frame, MinimapQuadLandsInItsRectangle) {
    renderer.setMinimapTerrainTexture({255, 0, 0, 255}, 1, 1);
    renderer.minimapWanted = true;
    renderer.minimapRect[0] = 10.0f;
    renderer.minimapRect[1] = 20.0f;
    renderer.minimapRect[2] = 60.0f;
    renderer.minimapRect[3] = 70.0f;
    frame();
    EXPECT_FALSE(renderer.minimapWanted);
    EXPECT_FALSE(near(pixel(35, 45), clearPixel()));
    EXPECT_TRUE(near(pixel(80, 45), clearPixel()));
    EXPECT_TRUE(near(pixel(35, 90), clearPixel()));
}

}  // namespace bkn::frame_gl_test
