// The Game's construction and destruction, and its status line.

#include "game/game.h"

#include <cmath>

#include "base/numbers.h"
#include "data/rules.h"
#include "render/texture_loading.h"

namespace bkn {

Game::Game() = default;

Game::~Game() {
    if (!ended_) endMatch(true);
    uploader.shutdown();
    // The world goes before the renderer and the camera, after the effects and ground products.
    world.reset();
    lockstep.reset();
    session.reset();
}

void Game::endMatch(bool shutdown) {
    // The autosave, replay and summary are kept while the world is still alive.
    saveGame(true);
    saveLastReplay();
    if (!shutdown || ended_) return;
    ended_ = true;
    if (window.glContext != nullptr) {
        dropMapPreviews();
        dropPictureCache();
        deleteTexture(loadingPicture);
        loadingPicture = 0;
        loadingPicturePath.clear();
        terrainMesh.gpu.release();
        outerRingMesh.release();
        releaseRoadMeshes();
        releaseTownMeshes();
        for (uint32_t* array : {&townBuild.facadeAlbedo, &townBuild.facadeNormal, &townBuild.facadeArm}) {
            deleteTexture(*array);
            *array = 0;
        }
        townBuild.facadeTexturePaths.clear();
        renderer.releaseWorld();
        window.close();
    }
}

void Game::showToast(const std::string& text, glm::vec3 colour, float seconds) {
    toastText = text;
    toastColour = colour;
    toastSeconds = seconds;
}

}  // namespace bkn
