#pragma once
// One frame of the world draw read back, for window tests of what the view shows.

#include "game/game.h"

#include "data/rules.h"
#include "render/gl_api.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace bkn::test {

// The camera settled on a ground point, then one frame read back as RGBA, rows
// from the bottom.
inline std::vector<uint8_t> viewFrameAt(Game& g, glm::vec2 point, float distance, int32_t width, int32_t height) {
    g.camera.focus = point;
    g.camera.distance = g.camera.distanceTarget = distance;
    g.window.pumpEvents(g.input);
    g.camera.viewportWidth = width;
    g.camera.viewportHeight = height;
    g.input.pixelWidth = width;
    g.input.pixelHeight = height;
    g.camera.update(g.input, g.world->terrain, 2.0f, rules().game.RangeScale);
    g.updateAndDraw(1.0f, 1.0f / 60.0f);
    g.renderer.detail = false;  // software rasterising of the anisotropic ground is slow
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    g.window.swapBuffers();
    return pixels;
}

}  // namespace bkn::test
