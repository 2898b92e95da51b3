// A frame: beginFrame opens it, drawWorld runs the 3-D passes, endFrame
// post-processes and draws the HUD pass.
//
// Index
//   [SECTION] Feature names
//   [SECTION] Begin frame
//   [SECTION] World passes
//   [SECTION] End frame and HUD

#include "render/renderer.h"

#include "base/frustum.h"
#include "terrain/terrain_mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Feature names
//-----------------------------------------------------------------------------

namespace {

constexpr const char* kFeatureNames[kRenderFeatureCount] = {
    "Anti-aliasing (TAA)", "Shadows", "Ambient occlusion", "Sky dome", "Terrain",
    "Outer terrain", "Grass", "Models (units, buildings, trees)", "Decals", "Water",
    "Effects (smoke, rain)", "Haze", "Cloud shadows", "Sharpening", "Shockwaves",
};

// Radical inverse of n in a base: the Halton sequence of the TAA jitter.
float radicalInverse(uint32_t n, uint32_t base) {
    float result = 0.0f;
    float fraction = 1.0f / static_cast<float>(base);
    while (n > 0) {
        result += static_cast<float>(n % base) * fraction;
        n /= base;
        fraction /= static_cast<float>(base);
    }
    return result;
}

// Static instances are culled by position with a fixed margin rather than their bounds.
constexpr float kStaticCullMargin = 30.0f;

}  // namespace

const char* renderFeatureName(uint32_t feature) {
    return feature < static_cast<uint32_t>(kRenderFeatureCount) ? kFeatureNames[feature] : "";
}

//-----------------------------------------------------------------------------
// [SECTION] Begin frame
//-----------------------------------------------------------------------------

void Renderer::beginFrame(int32_t width, int32_t height, const glm::mat4& viewProjection,
                          const glm::vec3& eyePosition) {
    openFrame(width, height, viewProjection, eyePosition, true);
}

void Renderer::beginOverlayFrame(int32_t width, int32_t height) {
    openFrame(width, height, glm::mat4(1.0f), glm::vec3(0.0f), false);
}

void Renderer::openFrame(int32_t width, int32_t height, const glm::mat4& viewProjection,
                         const glm::vec3& eyePosition, bool worldTargets) {
    timers.beginFrame();
    timers.beginPass(GpuPass::Clear);
    screenWidth = renderWidth = width;
    screenHeight = renderHeight = height;
    viewProj = viewProjection;
    eye = eyePosition;

    // Read once for the run.
    static const bool noTaa = std::getenv("BKN_NOTAA") != nullptr;
    static const bool noBloom = std::getenv("BKN_NOBLOOM") != nullptr;

    const int32_t scaledWidth = std::max(1, static_cast<int32_t>(std::round(static_cast<float>(width) * renderScale)));
    const int32_t scaledHeight =
        std::max(1, static_cast<int32_t>(std::round(static_cast<float>(height) * renderScale)));
    const bool positive = width > 0 && height > 0;
    bool taaWanted = taaAllowed && !noTaa && (featureOff & (1u << kFeatureTaa)) == 0 && positive;
    bool bloomWanted = !noBloom && bloomAmount > 0.0f && positive;
    // The window's own samples serve a frame of their count at full size; another count or size needs a target.
    const bool scaled = scaledWidth != width || scaledHeight != height;
    const bool needTarget =
        worldTargets && (taaWanted || bloomWanted || ((scaled || msaaSamples != windowSamples) && positive));
    if (needTarget && positive) {
        makeAaTargets(scaledWidth, scaledHeight);
        aaTargetActive = msaaFramebuffer != 0;
        taaWanted = taaWanted && aaTargetActive;
        bloomWanted = bloomWanted && aaTargetActive;
        if (aaTargetActive) {
            renderWidth = scaledWidth;
            renderHeight = scaledHeight;
        }
    } else {
        aaTargetActive = false;
        taaWanted = bloomWanted = false;
    }
    // The lowest preset's frame (no detail, shadows or samples, drawn smaller than
    // the window) goes without bloom, whose glow its ground never reaches, and
    // scales up with one lookup a window pixel.
    plainPost = aaTargetActive && scaled && !taaWanted && !detail && !shadowsWanted && msaaSamples <= 0;
    if (plainPost) bloomWanted = false;
    taaActive = taaWanted;
    bloomActive = bloomWanted;
    if (!taaActive) historyValid = false;

    unjitteredViewProj = viewProjection;
    jitter = {0.0f, 0.0f};
    if (taaActive) {
        const uint32_t n = jitterCounter % 8u + 1u;
        ++jitterCounter;
        jitter.x = 2.0f * (radicalInverse(n, 2) - 0.5f) / static_cast<float>(renderWidth);
        jitter.y = 2.0f * (radicalInverse(n, 3) - 0.5f) / static_cast<float>(renderHeight);
        viewProj = glm::translate(glm::mat4(1.0f), glm::vec3(jitter.x, jitter.y, 0.0f)) * viewProjection;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, aaTargetActive ? msaaFramebuffer : 0);
    drawingToAaTarget = aaTargetActive;
    glViewport(0, 0, renderWidth, renderHeight);
    // The clear colour is display-encoded like every program's output.
    const float inverseGamma = 0.454545f;
    glClearColor(std::pow(skyHorizon.r, inverseGamma), std::pow(skyHorizon.g, inverseGamma),
                 std::pow(skyHorizon.b, inverseGamma), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_MULTISAMPLE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    timers.endPass();
}

//-----------------------------------------------------------------------------
// [SECTION] World passes
//-----------------------------------------------------------------------------

void Renderer::drawWorld() {
    const auto featureOn = [this](int32_t feature) { return (featureOff & (1u << feature)) == 0; };
    // An offscreen picture has its own light alone; the frame's effect lights,
    // terrain and ground clutter wait for the frame's own drawWorld.
    if (offscreen) {
        chosenLights.count = 0;
    } else {
        chooseLights();
    }
    if (offscreen) {
        for (int32_t primitive = 0; primitive < 3; ++primitive) {
            primitiveInstances[primitive][1].clear();
            primitiveInstances[primitive][2].clear();
        }
        meshInstances[1].clear();
        meshInstances[2].clear();
        ringInstances.clear();
        clearParticles();
        clearDecals();
        clearShockwaves();
    }
    if (!offscreen) {
        if (terrainMesh != nullptr) terrainMesh->chooseLods(viewProj, eye);
        timers.beginPass(GpuPass::Shadows);
        shadowPass();
        for (auto& [part, instances] : pendingInstances) {
            std::vector<MeshInstance>& list = meshInstances[0][part];
            list.insert(list.end(), instances.begin(), instances.end());
        }
        pendingInstances.clear();
        cullInstances(viewProj);
        timers.beginPass(GpuPass::AmbientOcclusion);
        ssaoPass();
    }

    // The sky fills what the opaque world leaves uncovered. The lowest preset's
    // frame draws it first, stretched over the whole frame with no depth to test,
    // and the opaque world covers it; other frames draw it after the opaque world,
    // tested against its depth. Either leaves the same picture.
    const bool skyOn = !offscreen && featureOn(kFeatureSkyDome) && skyProgram.program != 0;
    const auto drawSky = [this] {
        timers.beginPass(GpuPass::Sky);
        const ShaderProgram& sky = skyVariants.get(atmosphereTraits(), skyProgram);
        sky.use();
        const glm::mat4 inverse = glm::inverse(viewProj);
        sky.setMat4("u_invViewProj", glm::value_ptr(inverse));
        bindAtmosphere(sky);
        sky.setVec3("u_cloudColor", glm::value_ptr(cloudColor));
        sky.setFloat("u_sunDisc", sunDisc);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glBindVertexArray(emptyVao);
        if (plainPost) {
            drawSkySmall();
        } else {
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    };
    if (skyOn && plainPost) drawSky();

    if (terrainMesh != nullptr && !offscreen) {
        timers.beginPass(GpuPass::Terrain);
        if (featureOn(kFeatureTerrain)) drawTerrain(*terrainMesh);
        terrainMesh = nullptr;
        if (featureOn(kFeatureOuterTerrain)) drawOuterTerrain();
        timers.beginPass(GpuPass::Grass);
        if (featureOn(kFeatureGrass)) drawGrass();
    }

    drawModels(0);
    if (!offscreen) {
        const Frustum frustum = Frustum::fromMatrix(viewProj);
        for (const auto& [part, instances] : staticInstances) {
            for (const MeshInstance& instance : instances) {
                const glm::vec3 position(instance.model[12], instance.model[13], instance.model[14]);
                if (sphereInFrustum(frustum.planes, position, kStaticCullMargin)) {
                    meshInstances[0][part].push_back(instance);
                }
            }
        }
    }
    if (!offscreen) timers.beginPass(GpuPass::Models);
    const bool drawModelsNow = offscreen || featureOn(kFeatureModels);
    drawCategory(0, drawModelsNow);
    if (offscreen) return;

    if (skyOn && !plainPost) drawSky();

    timers.beginPass(GpuPass::DecalsWater);
    if (featureOn(kFeatureDecals)) {
        drawDecals();
    } else {
        clearDecals();
    }
    if (featureOn(kFeatureWater)) drawWater();

    timers.beginPass(GpuPass::Effects);
    drawModels(1);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ringMesh.drawInstanced(ringInstances.data(), ringInstances.size());
    ringInstances.clear();
    drawCategory(1, drawModelsNow);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawCategory(2, drawModelsNow);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (featureOn(kFeatureEffects)) {
        drawParticles();
        drawPrecipitation();
    } else {
        clearParticles();
    }
    if (featureOn(kFeatureShockwaves)) {
        drawShockwaves();
    } else {
        clearShockwaves();
    }
    timers.endPass();
}

//-----------------------------------------------------------------------------
// [SECTION] End frame and HUD
//-----------------------------------------------------------------------------

void Renderer::endFrame() {
    timers.beginPass(GpuPass::Post);
    postProcess();
    renderWidth = screenWidth;
    renderHeight = screenHeight;
    glViewport(0, 0, screenWidth, screenHeight);

    timers.beginPass(GpuPass::Hud);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawOverlay(0);
    if (minimapWanted && minimapProgram.program != 0) {
        minimapProgram.use();
        minimapProgram.setVec2("u_screen", static_cast<float>(renderWidth), static_cast<float>(renderHeight));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, fogOfWarTexture != 0 ? fogOfWarTexture : whiteTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, minimapTerrainTexture != 0 ? minimapTerrainTexture : whiteTexture);
        minimapProgram.setInt("u_terrain", 0);
        minimapProgram.setInt("u_fogOfWar", 1);
        const float x0 = minimapRect[0], y0 = minimapRect[1], x1 = minimapRect[2], y1 = minimapRect[3];
        const float quad[16] = {x0, y0, 0.0f, 0.0f, x1, y0, 1.0f, 0.0f, x1, y1, 1.0f, 1.0f, x0, y1, 0.0f, 1.0f};
        glBindVertexArray(minimapVao);
        glBindBuffer(GL_ARRAY_BUFFER, minimapBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindVertexArray(0);
    }
    minimapWanted = false;
    drawOverlay(1);
    overlayLayer = 1;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    timers.endPass();
}

}  // namespace bkn
