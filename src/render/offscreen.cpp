// Offscreen pictures drawn by the world renderer in the middle of a frame: a
// 4-sample target of the picture's size, resolved and read back as RGBA bytes.
//
// Index
//   [SECTION] Target
//   [SECTION] Begin and read

#include "render/renderer.h"

#include <SDL3/SDL_log.h>

#include <glm/geometric.hpp>

#include <cstddef>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Target
//-----------------------------------------------------------------------------

namespace {

constexpr int32_t kOffscreenSamples = 4;

// Whether the context can hold a 4-sample target of the size at all; asking
// first keeps a refused size from leaving GL errors behind.
bool offscreenSizeFits(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    GLint renderbufferSize = 0, textureSize = 0, samples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return width <= renderbufferSize && height <= renderbufferSize && width <= textureSize &&
           height <= textureSize && samples >= kOffscreenSamples;
}

void deleteOffscreenFramebuffer(uint32_t& name) {
    if (name != 0) glDeleteFramebuffers(1, &name);
    name = 0;
}

void deleteOffscreenRenderbuffer(uint32_t& name) {
    if (name != 0) glDeleteRenderbuffers(1, &name);
    name = 0;
}

}  // namespace

void Renderer::releaseOffscreenTarget() {
    deleteOffscreenFramebuffer(offscreenMsFramebuffer);
    deleteOffscreenRenderbuffer(offscreenMsColour);
    deleteOffscreenRenderbuffer(offscreenMsDepth);
    deleteOffscreenFramebuffer(offscreenFramebuffer);
    if (offscreenTexture != 0) glDeleteTextures(1, &offscreenTexture);
    offscreenTexture = 0;
    offscreenSize[0] = offscreenSize[1] = 0;
}

namespace {

// The multisample framebuffer and the resolve framebuffer at the size; all
// names stay 0 when either is incomplete. Leaves framebuffer 0 bound.
void makeOffscreenTarget(Renderer& r, int32_t width, int32_t height) {
    if (!offscreenSizeFits(width, height)) {
        SDL_Log("Offscreen: no %d x %d target with %d samples; the pictures stay empty", int(width), int(height),
                int(kOffscreenSamples));
        return;
    }
    glGenFramebuffers(1, &r.offscreenMsFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, r.offscreenMsFramebuffer);
    glGenRenderbuffers(1, &r.offscreenMsColour);
    glBindRenderbuffer(GL_RENDERBUFFER, r.offscreenMsColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kOffscreenSamples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r.offscreenMsColour);
    glGenRenderbuffers(1, &r.offscreenMsDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, r.offscreenMsDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kOffscreenSamples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.offscreenMsDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum multisampleStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);

    glGenTextures(1, &r.offscreenTexture);
    glBindTexture(GL_TEXTURE_2D, r.offscreenTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &r.offscreenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, r.offscreenFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.offscreenTexture, 0);
    const GLenum resolveStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (multisampleStatus == GL_FRAMEBUFFER_COMPLETE && resolveStatus == GL_FRAMEBUFFER_COMPLETE) return;

    SDL_Log("Offscreen: the %d x %d target is incomplete (0x%x, 0x%x); the pictures stay empty", int(width),
            int(height), unsigned(multisampleStatus), unsigned(resolveStatus));
    r.releaseOffscreenTarget();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Begin and read
//-----------------------------------------------------------------------------

void Renderer::beginOffscreen(int32_t width, int32_t height, const glm::mat4& viewProjection,
                              const glm::vec3& eyePosition, const glm::vec3& lightDirection) {
    // A size that failed once is not tried again until the target is released:
    // the size is kept with no framebuffer.
    if (width != offscreenSize[0] || height != offscreenSize[1]) {
        releaseOffscreenTarget();
        makeOffscreenTarget(*this, width, height);
        offscreenSize[0] = width;
        offscreenSize[1] = height;
    }

    // A second begin before the read keeps the frame saved by the first.
    if (!offscreen) {
        offscreenSaved = {
            .renderWidth = renderWidth,
            .renderHeight = renderHeight,
            .viewProj = viewProj,
            .eye = eye,
            .unjitteredViewProj = unjitteredViewProj,
            .lightViewProj = lightViewProj,
            .sunDir = sunDir,
            .taaActive = taaActive,
            .bloomActive = bloomActive,
            .aaTargetActive = aaTargetActive,
            .drawingToAaTarget = drawingToAaTarget,
        };
    }

    offscreen = true;
    renderWidth = width;
    renderHeight = height;
    viewProj = unjitteredViewProj = viewProjection;
    eye = eyePosition;
    const float length = glm::length(lightDirection);
    sunDir = length > 0.0f ? lightDirection / length : offscreenSaved.sunDir;
    lightViewProj = glm::mat4(0.0f);  // no shadows: the programs read full light
    taaActive = bloomActive = aaTargetActive = drawingToAaTarget = false;

    if (offscreenMsFramebuffer == 0) {
        // No target: the picture draws nowhere, and the frame's framebuffer is left alone.
        glEnable(GL_RASTERIZER_DISCARD);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenMsFramebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_MULTISAMPLE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Renderer::readOffscreen(std::vector<uint8_t>& pixels) {
    // A read without a begin has no picture and no frame to restore.
    if (!offscreen) {
        pixels.clear();
        return;
    }
    const int32_t width = offscreenSize[0] > 0 ? offscreenSize[0] : 0;
    const int32_t height = offscreenSize[1] > 0 ? offscreenSize[1] : 0;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);

    if (offscreenMsFramebuffer != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreenMsFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreenFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreenFramebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        glDisable(GL_RASTERIZER_DISCARD);
    }

    const SavedFrame& saved = offscreenSaved;
    renderWidth = saved.renderWidth;
    renderHeight = saved.renderHeight;
    viewProj = saved.viewProj;
    eye = saved.eye;
    unjitteredViewProj = saved.unjitteredViewProj;
    lightViewProj = saved.lightViewProj;
    sunDir = saved.sunDir;
    taaActive = saved.taaActive;
    bloomActive = saved.bloomActive;
    aaTargetActive = saved.aaTargetActive;
    drawingToAaTarget = saved.drawingToAaTarget;
    offscreen = false;

    // Once post-processing has taken the frame's target the window is drawn to,
    // whatever the target flag says.
    glBindFramebuffer(GL_FRAMEBUFFER, aaTargetActive && drawingToAaTarget ? msaaFramebuffer : 0);
    glViewport(0, 0, renderWidth, renderHeight);
}

}  // namespace bkn
