// The sun's shadow map with its cache of still things, and screen-space
// ambient occlusion at half resolution.
//
// Index
//   [SECTION] Shadow maps
//   [SECTION] Shadow pass
//   [SECTION] Ambient occlusion

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cstdlib>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "render/renderer.h"
#include "render/world_gl_local.h"

namespace bkn {

namespace {

// Not zero, because a zero-sized image would leave the framebuffers incomplete; bindShadowMap also
// still has a real depth texture to bind while shadows are off.
constexpr int32_t kShadowsOffSize = 16;  // texels a side of the maps kept while shadows are off

// A depth texture of the given size; compare mode for the sampled map.
void allocateDepthTexture(uint32_t texture, int32_t size, bool compare) {
    // Works for a new name and for one already in use. Respecifying the image under the same name
    // keeps it attached to its framebuffer, so a resize needs no new attachTarget. The texture
    // stays bound on the active unit; the callers unbind it.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // With compare mode on, linear filtering blends the results of neighbouring depth tests, which
    // softens shadow edges. The still map is only ever copied texel for texel, so it needs no
    // filtering.
    const GLint filter = compare ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // A lookup gives 1 where the reference depth is at or nearer than the stored one, that is,
        // where nothing closer to the light covers the point.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
}

// A framebuffer with one texture attached; true when complete.
bool attachTarget(uint32_t& framebuffer, uint32_t texture, GLenum attachment) {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    framebuffer = name;
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    // A depth target has no colour attachment, so its colour buffers are switched off; otherwise
    // desktop GL may report the framebuffer as incomplete. The setting belongs to the framebuffer
    // object, so doing it once is enough.
    if (attachment == GL_DEPTH_ATTACHMENT) {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    // On failure the new name is still in the caller's variable, and the caller has to delete it.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// Every mesh part of a map into the bound depth target with the current depth
// program; cut-out materials test their albedo's alpha, with culling off when
// the rest is culled.
void drawInstanceDepth(const ShaderProgram& program, const InstanceMap& map, uint32_t whiteTexture, bool culled) {
    program.setInt("u_albedo", 1);
    for (const auto& [part, instances] : map) {
        if (part == nullptr || instances.empty()) continue;
        program.setFloat("u_alphaCutoff", part->alphaCutoff);
        // A cutoff of zero marks an opaque part, which needs no albedo lookup and so skips the
        // texture bind.
        const bool cutOut = part->alphaCutoff > 0.0f;
        if (cutOut) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, part->albedo != 0 ? part->albedo : whiteTexture);
            if (culled) glDisable(GL_CULL_FACE);
        }
        part->mesh.drawInstanced(instances.data(), instances.size());
        // Culling goes back on for the next part. A caller that runs with culling off must pass
        // culled as false, or this line would switch it on in the middle of its pass.
        if (cutOut && culled) glEnable(GL_CULL_FACE);
    }
    // The primitives and terrain drawn later with this program set no cutoff of their own, so the
    // last part's value must not linger.
    program.setFloat("u_alphaCutoff", 0.0f);
    glActiveTexture(GL_TEXTURE0);
}

// The opaque box, cylinder and wedge lists.
void drawPrimitiveDepth(Renderer& r) {
    // The order must match the first index of primitiveInstances.
    GpuMesh* const meshes[3] = {&r.boxMesh, &r.cylinderMesh, &r.wedgeMesh};
    for (int32_t p = 0; p < 3; ++p) {
        const std::vector<MeshInstance>& list = r.primitiveInstances[p][0];
        meshes[p]->drawInstanced(list.data(), list.size());
    }
}

void deleteFramebufferName(uint32_t& name) {
    if (name != 0) glDeleteFramebuffers(1, &name);
    // Zero stands for "no framebuffer" throughout, so a second release does nothing, and the
    // passes can test the name to see whether a target exists.
    name = 0;
}

uint32_t newTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Shadow maps
//-----------------------------------------------------------------------------

void Renderer::makeShadowMaps() {
    shadowTexture = newTexture();
    allocateDepthTexture(shadowTexture, shadowSize, true);
    if (!attachTarget(shadowFramebuffer, shadowTexture, GL_DEPTH_ATTACHMENT)) {
        SDL_Log("Shadow framebuffer incomplete; shadows disabled");
        shadowsOk = false;
    }
    stillShadowTexture = newTexture();
    allocateDepthTexture(stillShadowTexture, shadowSize, false);
    if (!attachTarget(stillShadowFramebuffer, stillShadowTexture, GL_DEPTH_ATTACHMENT)) {
        SDL_Log("Still shadow framebuffer incomplete; still things' shadows drawn every frame");
        // A zero name tells shadowPass to draw the still things straight into the sampled map each
        // frame.
        deleteFramebufferName(stillShadowFramebuffer);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::releaseShadowMaps() {
    deleteFramebufferName(shadowFramebuffer);
    deleteFramebufferName(stillShadowFramebuffer);
    deleteTextureName(shadowTexture);
    deleteTextureName(stillShadowTexture);
}

void Renderer::setShadowMapSize(int32_t size) {
    // Set before the early return below, since switching shadows on or off must register even when
    // the size stays the same. A size of 0 gives shadowsWanted false and 16-texel maps.
    shadowsWanted = size > 0;
    if (size <= 0) size = kShadowsOffSize;
    if (size == shadowSize) return;
    shadowSize = size;
    // Before makeShadowMaps has run, the names are zero and just the size is recorded;
    // makeShadowMaps then allocates with it.
    if (shadowTexture != 0) allocateDepthTexture(shadowTexture, size, true);
    if (stillShadowTexture != 0) allocateDepthTexture(stillShadowTexture, size, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The new storage has no defined contents, so the remembered checksum is replaced to make the
    // next shadowPass redraw the still map.
    stillShadowSum = -1.0;
}

void Renderer::bindShadowMap(const ShaderProgram& program) {
    setUniform(program, "u_lightViewProj", lightViewProj);
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    program.setInt("u_shadowMap", kUnitShadow);
    glActiveTexture(GL_TEXTURE0);
}

//-----------------------------------------------------------------------------
// [SECTION] Shadow pass
//-----------------------------------------------------------------------------

void Renderer::shadowPass() {
    // Runs even when shadows are off. The unjittered matrix is passed because a focus that
    // followed the jitter could alter the light matrix and so spoil the still map's cache.
    updateShadowFocus(shadowFocus, mapSize, unjitteredViewProj, eye);
    if (!shadowsOk || !shadowsWanted || !featureEnabled(featureOff, kFeatureShadows)) {
        lightViewProj = glm::mat4(0.0f);  // the programs read full light
        return;
    }
    lightViewProj = shadowViewProjection(shadowFocus, sunDir, shadowSize);

    glViewport(0, 0, shadowSize, shadowSize);
    // Faces turned either way cast shadows, which is why drawShadowCasters passes culled as false.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light so that surfaces don't shadow themselves. The
    // offset is 2 times the face's depth slope plus 4 of the smallest resolvable depth steps, so a
    // face square to the light gets just the 4 steps, and tilted ones get more.
    glPolygonOffset(2.0f, 4.0f);
    shadowProgram.use();
    setUniform(shadowProgram, "u_lightViewProj", lightViewProj);
    setUniform(shadowProgram, "u_alphaCutoff", 0.0f);

    // Still things: redrawn into their own map only when they or the light changed.
    std::vector<glm::mat4> still;
    for (const auto& [part, instances] : pendingInstances) {
        for (const MeshInstance& i : instances) still.push_back(glm::make_mat4(i.model));
    }
    const double checksum = stillShadowChecksum(modelGeneration, still);
    // The light matrix is compared exactly, since any change moves every texel. Without a still
    // framebuffer this branch runs each frame, and its clear and draw become the first layer of
    // the sampled map itself.
    if (stillShadowFramebuffer == 0 || checksum != stillShadowSum || lightViewProj != stillShadowViewProj) {
        glBindFramebuffer(GL_FRAMEBUFFER, stillShadowFramebuffer != 0 ? stillShadowFramebuffer : shadowFramebuffer);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawShadowCasters(pendingInstances);
        stillShadowSum = checksum;
        stillShadowViewProj = lightViewProj;
        stillShadowEmpty = still.empty();
    }
    // This binds both the draw and read targets; the copy then redirects reading alone and puts it
    // back. A depth blit needs matching formats and nearest filtering, and setShadowMapSize keeps
    // both maps the same size. With no still framebuffer neither branch runs, as a clear here
    // would wipe the still things just drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    if (stillShadowFramebuffer != 0 && !stillShadowEmpty) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadowFramebuffer);
        glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFramebuffer);
    } else if (stillShadowFramebuffer != 0) {
        // A copy of a cleared map is a clear: far cheaper on a software rasteriser.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // The moving things and the ground on top.
    if (terrainMesh != nullptr) terrainMesh->draw(&lightViewProj, GL_TRIANGLES);
    drawPrimitiveDepth(*this);
    drawShadowCasters(meshInstances[0]);

    setUniform(shadowProgram, "u_alphaCutoff", 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    // Later passes expect the scene's own target, viewport and culling, so the pass hands them
    // back.
    glBindFramebuffer(GL_FRAMEBUFFER, aaTargetActive ? msaaFramebuffer : 0);
    glViewport(0, 0, renderWidth, renderHeight);
}

void Renderer::drawShadowCasters(const InstanceMap& instances) {
    // shadowInstances is shared scratch for the still and the moving things, so each culled set is
    // drawn before the next call refills it.
    cullInstances(lightViewProj, instances, shadowInstances);
    drawInstanceDepth(shadowProgram, shadowInstances, whiteTexture, false);
}

//-----------------------------------------------------------------------------
// [SECTION] Ambient occlusion
//-----------------------------------------------------------------------------

void Renderer::releaseSsaoTargets() {
    deleteFramebufferName(ssaoDepthFramebuffer);
    deleteFramebufferName(ssaoRawFramebuffer);
    deleteFramebufferName(ssaoBlurFramebuffer);
    deleteTextureName(ssaoDepthTexture);
    deleteTextureName(ssaoRawTexture);
    deleteTextureName(ssaoBlurTexture);
}

void Renderer::ssaoPass() {
    // Read once, at the first call; changing the variable later has no effect.
    static const bool noSsao = std::getenv("BKN_NOSSAO") != nullptr;
    if (noSsao || !detail || !featureEnabled(featureOff, kFeatureAmbientOcclusion)) return;

    // Halves round down but never reach zero: 1281 gives 640, and 1 gives 1.
    const int32_t w = std::max(1, renderWidth / 2);
    const int32_t h = std::max(1, renderHeight / 2);
    if (w != ssaoSize[0] || h != ssaoSize[1]) {
        releaseSsaoTargets();
        ssaoDepthTexture = makeDataTexture(GL_DEPTH_COMPONENT24, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr,
                                           GL_NEAREST);
        ssaoRawTexture = makeDataTexture(GL_R8, w, h, GL_RED, GL_UNSIGNED_BYTE, nullptr, GL_LINEAR);
        ssaoBlurTexture = makeDataTexture(GL_R8, w, h, GL_RED, GL_UNSIGNED_BYTE, nullptr, GL_LINEAR);
        // The chain stops at the first failure, leaving later framebuffer names at zero, which
        // releaseSsaoTargets accepts.
        const bool complete = attachTarget(ssaoDepthFramebuffer, ssaoDepthTexture, GL_DEPTH_ATTACHMENT) &
                              attachTarget(ssaoRawFramebuffer, ssaoRawTexture, GL_COLOR_ATTACHMENT0) &
                              attachTarget(ssaoBlurFramebuffer, ssaoBlurTexture, GL_COLOR_ATTACHMENT0);
        if (!complete) {
            SDL_Log("SSAO framebuffers incomplete; ambient occlusion off");
            releaseSsaoTargets();
        }
        // Recorded either way: a failure is retried only at another render size.
        ssaoSize[0] = w;
        ssaoSize[1] = h;
    }
    if (ssaoDepthFramebuffer == 0) return;

    // Depth of the scene from the camera.
    glBindFramebuffer(GL_FRAMEBUFFER, ssaoDepthFramebuffer);
    glViewport(0, 0, w, h);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The shadow program serves as a plain depth program here, with the camera's matrix in the
    // light matrix's place.
    shadowProgram.use();
    setUniform(shadowProgram, "u_lightViewProj", viewProj);
    setUniform(shadowProgram, "u_alphaCutoff", 0.0f);
    if (terrainMesh != nullptr) terrainMesh->draw(nullptr, GL_TRIANGLES);
    drawPrimitiveDepth(*this);
    drawInstanceDepth(shadowProgram, meshInstances[0], whiteTexture, true);

    // Occlusion, then the depth-aware blur.
    const glm::mat4 inverse = glm::inverse(viewProj);
    // The size of one half-resolution texel: a 1920 by 1080 render gives 1/960 and 1/540.
    const glm::vec2 texel(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ssaoDepthTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, ssaoRawFramebuffer);
    // The full-screen triangle reads no vertex buffers, but a core profile still requires a vertex
    // array to be bound for drawing.
    glBindVertexArray(emptyVao);
    ssaoProgram.use();
    setUniform(ssaoProgram, "u_depth", 0);
    setUniform(ssaoProgram, "u_viewProj", viewProj);
    setUniform(ssaoProgram, "u_invViewProj", inverse);
    setUniform(ssaoProgram, "u_eye", eye);
    setUniform(ssaoProgram, "u_texel", texel);
    setUniform(ssaoProgram, "u_radius", glm::vec2(2.5f, 0.03f));
    setUniform(ssaoProgram, "u_strength", 2.2f);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // The blur writes to a texture of its own, because sampling the texture being rendered to is
    // undefined. The depth texture is still bound on unit 0 from the pass before.
    glBindFramebuffer(GL_FRAMEBUFFER, ssaoBlurFramebuffer);
    ssaoBlurProgram.use();
    setUniform(ssaoBlurProgram, "u_depth", 0);
    setUniform(ssaoBlurProgram, "u_invViewProj", inverse);
    setUniform(ssaoBlurProgram, "u_eye", eye);
    setUniform(ssaoBlurProgram, "u_texel", texel);
    bindTexture2D(ssaoBlurProgram, "u_ao", 1, ssaoRawTexture, whiteTexture);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Takes the raw occlusion texture off unit 1, since it becomes a render target again next
    // frame.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, aaTargetActive ? msaaFramebuffer : 0);
    glViewport(0, 0, renderWidth, renderHeight);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace bkn
