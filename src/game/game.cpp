// The Game's construction and destruction, and its status line.

#include "game/game.h"

#include <cmath>

#include <SDL3/SDL_log.h>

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
    stopVideoRecording();
    logSessionStats();
    // The autosave, replay and summary are kept while the world is still alive.
    saveGame(true);
    saveLastReplay();
    // The turn state reads the session's adapter, so it goes first; each pointer
    // is nulled before its object goes, and the session's destructor says BYE.
    std::unique_ptr<LockstepState> turns(lockstep.release());
    turns.reset();
    std::unique_ptr<NetSession> leaving(session.release());
    leaving.reset();
    if (!shutdown || ended_) return;
    ended_ = true;
    audio.close();
    terrainMesh.clear();
    if (window.glContext != nullptr) {
        dropMapPreviews();
        dropPictureCache();
        deleteTexture(loadingPicture.texture);
        loadingPicture.texture = 0;
        loadingPicture.path.clear();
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

const Rules& Game::currentRules() const { return world != nullptr ? world->rules : rules(); }

void Game::showToast(const std::string& text) {
    setStatusLine(text, {1.0f, 0.45f, 0.35f}, 2.0f);
    audio.play(currentRules().audio.Error, 1.0f);
}

void Game::stopVideoRecording() {
    if (videoRecorder.recording == nullptr) return;
    audio.setCapture(false);
    const double seconds =
        videoRecorder.frameRate > 0 ? double(videoRecorder.framesWritten) / double(videoRecorder.frameRate) : 0.0;
    std::string error;
    const bool  finished = videoRecorder.stop(error);
    SDL_Log("Recording stopped: %.1f s%s%s", seconds, finished ? "" : ", ", finished ? "" : error.c_str());
    if (recordingVideo) return;
    if (finished) setStatusLine("Video saved to Videos\\Quillmoor", {0.9f, 0.88f, 0.8f}, 2.5f);
    else setStatusLine("Video not saved: " + error, {0.9f, 0.88f, 0.8f}, 2.5f);
}

void Game::setStatusLine(const std::string& text, glm::vec3 colour, float seconds) {
    toastText = text;
    toastColour = colour;
    toastSeconds = seconds;
}

}  // namespace bkn
