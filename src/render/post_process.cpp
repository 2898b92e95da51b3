// The renderer's own targets and the chain that turns them into the window's
// picture: resolve, temporal anti-aliasing, two-level bloom and the composite.
//
// Index
//   [SECTION] Targets
//   [SECTION] Post-processing

#include "render/renderer.h"
#include "render/world_gl_local.h"

#include <SDL3/SDL_log.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Targets
//-----------------------------------------------------------------------------

namespace {

// Leaves the texture bound. The filter must be set because OpenGL's default minifying filter
// expects mipmaps, and these textures have level 0 only. Clamping keeps samples past one edge from
// picking up the opposite edge.
void linearClampTexture(uint32_t texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A framebuffer with one colour texture, half floats unless told otherwise.
void makeColourTarget(uint32_t& framebuffer, uint32_t& texture, int32_t width, int32_t height,
                      GLenum format = GL_RGBA16F, GLenum type = GL_HALF_FLOAT) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, type, nullptr);
    linearClampTexture(texture);
    // The framebuffer stays bound on return, as checkComplete asks about whichever one is bound.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// Completeness of the bound framebuffer; once one fails the later ones are not asked.
void checkComplete(bool& complete) {
    if (complete) complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Serves heights as well as widths: level 0 is a quarter of the frame, level 1 an eighth. 1920 x
// 1080 gives 480 x 270 and 240 x 135. The floor of 1 keeps a tiny frame from asking for a texture
// of size zero.
int32_t bloomWidth(int32_t width, int32_t level) { return std::max(1, width / (level == 0 ? 4 : 8)); }

}  // namespace

// Builds the whole set of targets for one frame size and sample count, or keeps the present set if
// both still match. It is all or nothing: if one framebuffer is incomplete, the set is released
// and msaaFramebuffer ends up 0. The early return tests for that 0, so the next call tries again.
void Renderer::makeAaTargets(int32_t width, int32_t height) {
    if (width == aaSize[0] && height == aaSize[1] && msaaSamples == samplesUsed && msaaFramebuffer != 0) return;
    // The old names must go first; the glGen calls below overwrite them and the objects could no
    // longer be deleted.
    releaseAaTargets();
    samplesUsed = msaaSamples;
    bool complete = true;
    // Without samples the frame draws straight into the resolve textures: a copy saved.
    const bool direct = msaaSamples <= 0;

    if (!direct) {
        glGenFramebuffers(1, &msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
        glGenRenderbuffers(1, &msaaColour);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColour);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        // Colour and depth take the same sample count, without which the framebuffer would be
        // incomplete. The depth format matches resolveDepth because glBlitFramebuffer refuses to
        // copy depth between different formats.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        checkComplete(complete);
    }

    glGenTextures(1, &resolveColour);
    glBindTexture(GL_TEXTURE_2D, resolveColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    linearClampTexture(resolveColour);
    glGenTextures(1, &resolveDepth);
    glBindTexture(GL_TEXTURE_2D, resolveDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Depth is read unfiltered: a blend of two depths across an edge would lie on neither surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &resolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, resolveDepth, 0);
    checkComplete(complete);
    // Equal names are the sign of direct drawing from here on: postProcess then skips the blit,
    // and releaseAaTargets deletes the shared framebuffer once.
    if (direct) msaaFramebuffer = resolveFramebuffer;

    // Two histories, because a pass cannot sample the texture it is drawing into: one is read
    // while the other is written.
    for (int32_t i = 0; i < 2; ++i) {
        makeColourTarget(historyFramebuffers[i], historyTextures[i], width, height);
        checkComplete(complete);
    }
    // Two targets for each bloom level: 0 and 1 are level 0, 2 and 3 are level 1. The even one
    // holds the level's picture, the odd one the half-finished blur.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t level = i / 2;
        makeColourTarget(bloomFramebuffers[i], bloomTextures[i], bloomWidth(width, level), bloomWidth(height, level));
        checkComplete(complete);
    }
    // Eight bits a channel: the window's upscale reads it faster than half floats.
    makeColourTarget(sharpenedFramebuffer, sharpenedColour, width, height, GL_RGBA8, GL_UNSIGNED_BYTE);
    checkComplete(complete);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The size is recorded only on success, so that a failed set is never taken for a usable one.
    if (complete) {
        aaSize[0] = width;
        aaSize[1] = height;
        return;
    }
    SDL_Log("Anti-aliasing targets incomplete; drawing straight to the screen");
    releaseAaTargets();
}

// Deletes each target and sets its name to 0, so it can run on a set that is partly built or
// already released. makeAaTargets relies on this both before building and after a failure.
void Renderer::releaseAaTargets() {
    const auto dropFramebuffer = [](uint32_t& name) {
        if (name != 0) glDeleteFramebuffers(1, &name);
        name = 0;
    };
    const auto dropTexture = [](uint32_t& name) {
        if (name != 0) glDeleteTextures(1, &name);
        name = 0;
    };
    if (msaaFramebuffer == resolveFramebuffer) msaaFramebuffer = 0;  // one framebuffer, dropped once
    dropFramebuffer(msaaFramebuffer);
    for (uint32_t* renderbuffer : {&msaaColour, &msaaDepth}) {
        if (*renderbuffer != 0) glDeleteRenderbuffers(1, renderbuffer);
        *renderbuffer = 0;
    }
    dropFramebuffer(resolveFramebuffer);
    dropTexture(resolveColour);
    dropTexture(resolveDepth);
    for (int32_t i = 0; i < 2; ++i) {
        dropFramebuffer(historyFramebuffers[i]);
        dropTexture(historyTextures[i]);
    }
    for (int32_t i = 0; i < 4; ++i) {
        dropFramebuffer(bloomFramebuffers[i]);
        dropTexture(bloomTextures[i]);
    }
    dropFramebuffer(sharpenedFramebuffer);
    dropTexture(sharpenedColour);
    aaSize[0] = aaSize[1] = 0;
    // New history textures start with undefined contents, so the next temporal pass must be told
    // not to use them.
    historyValid = false;
}

//-----------------------------------------------------------------------------
// [SECTION] Post-processing
//-----------------------------------------------------------------------------

namespace {

// Draws three vertices from whichever vertex array, program and framebuffer are bound. The caller
// sets all of these; postProcess binds emptyVao once for its whole chain.
void drawFullScreen() { glDrawArrays(GL_TRIANGLES, 0, 3); }

}  // namespace

// Blurs one level in place in two passes, across and then down, which costs far fewer samples than
// a square kernel. Level 1 goes from texture 2 to 3 and back to 2, so the result is again in the
// even texture. On return bloomBlurProgram is in use and the viewport has the level's size.
void Renderer::blurBloomLevel(int32_t level) {
    const int32_t width = bloomWidth(aaSize[0], level);
    const int32_t height = bloomWidth(aaSize[1], level);
    bloomBlurProgram.use();
    bloomBlurProgram.setInt("u_image", 0);
    glViewport(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffers[2 * level + 1]);
    bindUnit(0, bloomTextures[2 * level]);
    // One texel along a single axis: 1/480 for level 0 of a frame 1920 wide.
    bloomBlurProgram.setVec2("u_dir", 1.0f / static_cast<float>(width), 0.0f);
    drawFullScreen();
    glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffers[2 * level]);
    bindUnit(0, bloomTextures[2 * level + 1]);
    bloomBlurProgram.setVec2("u_dir", 0.0f, 1.0f / static_cast<float>(height));
    drawFullScreen();
}

// Brings the picture to the window without bloom. Sharpening, if asked for, runs first at the
// frame's own size into a separate target; the second pass then stretches the result to the
// window. A sharpen of 0 or less saves the first pass.
void Renderer::presentPlain(uint32_t picture, float sharpen) {
    const int32_t w = aaSize[0];
    const int32_t h = aaSize[1];
    if (sharpen > 0.0f) {
        glBindFramebuffer(GL_FRAMEBUFFER, sharpenedFramebuffer);
        glViewport(0, 0, w, h);
        sharpenProgram.use();
        bindUnit(0, picture);
        sharpenProgram.setInt("u_image", 0);
        sharpenProgram.setFloat("u_sharpen", sharpen);
        drawFullScreen();
        picture = sharpenedColour;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    upscaleProgram.use();
    bindUnit(0, picture);
    upscaleProgram.setInt("u_image", 0);
    upscaleProgram.setFloat("u_vignette", vignette);
    // The texel size is that of the picture being read, not of the window being written.
    upscaleProgram.setVec2("u_texel", 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    drawFullScreen();
}

// Draws the sky at a quarter of the width and height, about a sixteenth of the pixels, then
// stretches it over the frame's target. The first draw uses whatever program is current, so the
// caller must have the sky's program and uniforms set up beforehand.
void Renderer::drawSkySmall() {
    // Bloom's first target stands idle in these frames; it has no depth to test.
    glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffers[0]);
    glViewport(0, 0, bloomWidth(aaSize[0], 0), bloomWidth(aaSize[1], 0));
    drawFullScreen();
    // Back to the target the world is drawn into, which is the resolve framebuffer when there are
    // no samples.
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
    glViewport(0, 0, renderWidth, renderHeight);
    // Drawn before the world: every pixel takes the sky, and no depth is read.
    glDisable(GL_DEPTH_TEST);
    skyStretchProgram.use();
    bindUnit(0, bloomTextures[0]);
    skyStretchProgram.setInt("u_image", 0);
    skyStretchProgram.setVec2("u_texel", 1.0f / static_cast<float>(renderWidth), 1.0f / static_cast<float>(renderHeight));
    drawFullScreen();
    glEnable(GL_DEPTH_TEST);
    bindUnit(0, whiteTexture);  // no later program reads the small sky while the next frame draws it
}

// Takes the finished frame to the window. The variable picture names the latest result: the
// resolved colour, or the new history after the temporal pass. Bloom and the final pass read from
// it. Clearing drawingToAaTarget makes a second call for the same frame do nothing.
void Renderer::postProcess() {
    if (!drawingToAaTarget) return;
    drawingToAaTarget = false;
    const int32_t w = aaSize[0];
    const int32_t h = aaSize[1];
    if (msaaFramebuffer != resolveFramebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        // Only the temporal pass reads the resolved depth.
        const GLbitfield resolved = taaActive ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
        // Both rectangles have the same size, as a multisampled source requires, and depth may
        // only be copied with GL_NEAREST.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, resolved, GL_NEAREST);
    }

    // Full-screen passes replace what is in their target. None of the three states is switched
    // back on here, so later drawing has to enable what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    const float texelX = 1.0f / static_cast<float>(w);
    const float texelY = 1.0f / static_cast<float>(h);

    uint32_t picture = resolveColour;
    bool still = false;
    if (taaActive) {
        // The two histories trade places every frame: with historyIndex 0, texture 0 is read and
        // texture 1 written.
        const int32_t next = 1 - historyIndex;
        glBindFramebuffer(GL_FRAMEBUFFER, historyFramebuffers[next]);
        glViewport(0, 0, w, h);
        taaProgram.use();
        bindUnit(2, historyTextures[historyIndex]);
        bindUnit(1, resolveDepth);
        bindUnit(0, resolveColour);
        taaProgram.setInt("u_current", 0);
        taaProgram.setInt("u_depth", 1);
        taaProgram.setInt("u_history", 2);
        const glm::mat4 inverse = glm::inverse(viewProj);
        taaProgram.setMat4("u_invViewProj", glm::value_ptr(inverse));
        taaProgram.setMat4("u_prevViewProj", glm::value_ptr(previousViewProj));
        taaProgram.setVec2("u_texel", texelX, texelY);
        taaProgram.setVec2("u_jitter", jitter.x * 0.5f, jitter.y * 0.5f);
        // Still when no element of the unjittered matrix moved by 1e-6 or more.
        still = historyValid;
        // Without a valid history the loops do not run and still stays false; otherwise the first
        // element that moved ends both. The jittered matrix would not do here, as jitter can
        // change it while the camera rests.
        for (int32_t c = 0; c < 4 && still; ++c) {
            for (int32_t r = 0; r < 4 && still; ++r) {
                if (std::fabs(unjitteredViewProj[c][r] - previousViewProj[c][r]) >= 1e-6f) still = false;
            }
        }
        taaProgram.setInt("u_still", still ? 1 : 0);
        taaProgram.setInt("u_historyValid", historyValid ? 1 : 0);
        drawFullScreen();
        // Only after the draw and the comparison above, since both need last frame's values.
        historyIndex = next;
        previousViewProj = unjitteredViewProj;
        historyValid = true;
        picture = historyTextures[next];
    }

    if (bloomActive) {
        // One program does both reductions. The first keeps what passes the threshold, at a
        // quarter of the size; the second, with threshold 0, shrinks the blurred result to an
        // eighth for the wider glow.
        bloomBrightProgram.use();
        bloomBrightProgram.setInt("u_image", 0);
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffers[0]);
        glViewport(0, 0, bloomWidth(w, 0), bloomWidth(h, 0));
        bindUnit(0, picture);
        bloomBrightProgram.setVec2("u_texel", texelX, texelY);
        bloomBrightProgram.setFloat("u_threshold", bloomThreshold);
        drawFullScreen();
        blurBloomLevel(0);
        // blurBloomLevel left its own program in use. u_image need not be set again, as uniforms
        // stay with their program.
        bloomBrightProgram.use();
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFramebuffers[2]);
        glViewport(0, 0, bloomWidth(w, 1), bloomWidth(h, 1));
        bindUnit(0, bloomTextures[0]);
        // Half a texel of the quarter-size source, 0.5/480 for a frame 1920 wide. The first pass
        // shrinks by four with a whole texel; this one shrinks by two.
        bloomBrightProgram.setVec2("u_texel", 0.5f / static_cast<float>(bloomWidth(w, 0)),
                                   0.5f / static_cast<float>(bloomWidth(h, 0)));
        bloomBrightProgram.setFloat("u_threshold", 0.0f);
        drawFullScreen();
        blurBloomLevel(1);
    }

    // A set bit in featureOff means the feature is off.
    const bool sharpeningOn = (featureOff & (1u << kFeatureSharpening)) == 0;
    float sharpen = 0.0f;
    if (taaActive && sharpeningOn) sharpen = still ? 0.6f : 0.35f;
    // A scaled picture gets at least 0.4. With temporal anti-aliasing a moving view rises from
    // 0.35 to 0.4, while a still one keeps 0.6. At window size without it, sharpening stays 0.
    if ((w != screenWidth || h != screenHeight) && sharpeningOn) sharpen = std::max(sharpen, 0.4f);
    if (plainPost) {
        presentPlain(picture, sharpen);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth, screenHeight);
        presentProgram.use();
        // With bloom off, the white texture fills both samplers and an amount of 0 goes with it.
        bindUnit(2, bloomActive ? bloomTextures[2] : whiteTexture);
        bindUnit(1, bloomActive ? bloomTextures[0] : whiteTexture);
        bindUnit(0, picture);
        presentProgram.setInt("u_image", 0);
        presentProgram.setInt("u_bloom", 1);
        presentProgram.setInt("u_bloomWide", 2);
        presentProgram.setFloat("u_bloomAmount", bloomActive ? bloomAmount : 0.0f);
        presentProgram.setFloat("u_vignette", vignette);
        presentProgram.setVec2("u_texel", texelX, texelY);
        presentProgram.setFloat("u_sharpen", sharpen);
        drawFullScreen();
    }

    glBindVertexArray(0);
    // These units may still hold a history, depth or bloom texture that the next frame draws into.
    bindUnit(2, 0);
    bindUnit(1, whiteTexture);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace bkn
