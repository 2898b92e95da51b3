// The outskirts ring of the scenery build, handed to the renderer.

#include "game/game.h"

#include <SDL3/SDL_log.h>

namespace bkn {

void Game::buildOutskirts() {
    if (window.glContext != nullptr) outerRingMesh.release();
    outerExtent = 0.0f;
    renderer.staticInstances.clear();
    const size_t triangles = 0, trees = 0;
    SDL_Log("Outskirts: %zu triangles, %zu trees, %.0f m out", triangles, trees, double(outerExtent));
}

}  // namespace bkn
