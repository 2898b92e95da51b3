#pragma once
// Pictures of the world for the window tests: a window and renderer set up
// for read-back (no bloom, a 1024 shadow map, no grass, no anisotropic ground,
// flat ground looks), the camera placed, and one frame of the world as the
// Game queues it, read back.

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "render/flat_looks.h"
#include "render/gl_api.h"

namespace bkn::test {

inline bool openPictureWindow(Game& game, const char* title, int32_t width, int32_t height) {
    if (!game.window.open(title, width, height) || !game.renderer.init()) return false;
    Renderer& r = game.renderer;
    r.bloomAmount = 0.0f;  // the frame goes straight to the window
    r.setShadowMapSize(1024);
    r.grassOn = false;
    r.detail = false;  // software rasterising of the anisotropic ground is slow
    loadFlatLooks(r);
    return true;
}

// The camera over (x, z) at a distance, settled on the ground.
inline void placeCamera(Game& game, float x, float z, float distance, int32_t width, int32_t height) {
    game.camera.focus = {x, z};
    game.camera.distance = distance;
    game.camera.distanceTarget = distance;
    game.input.pixelWidth = width;
    game.input.pixelHeight = height;
    game.camera.update(game.input, game.world->terrain, 2.0f, 1.0f);
}

// One frame of the world (the Game's draw and the renderer's), read back as RGBA rows from the bottom.
inline std::vector<uint8_t> worldPicture(Game& game, int32_t width, int32_t height) {
    game.renderer.beginFrame(width, height, game.camera.viewProj, game.camera.eye);
    game.renderer.terrainMesh = &game.terrainMesh;
    game.drawWorld(1.0f);
    game.renderer.drawWorld();
    game.renderer.endFrame();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace bkn::test
