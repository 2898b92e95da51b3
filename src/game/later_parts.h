#pragma once
// Parts of the Game whose systems come later: audio, effects, the wear map,
// records and reports and multiplayer. Each holds what
// the Game's frame and start-up read of it now, and does nothing yet.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

class Renderer;
struct ModelDef;

struct Audio {
    bool  open       = false;  // an output stream exists
    bool  capturing  = false;  // mixing for the video recorder
    float master     = 0.8f;
};

struct Effects {
    float eyeX = 0.0f, eyeY = 0.0f, eyeZ = 0.0f;

    // A short-lived mark of treads or wheels moved straight from one point to another; the effects system fills it in.
    void addTrackMark(glm::vec2 /*from*/, glm::vec2 /*to*/, float /*halfSpan*/, float /*treadWidth*/,
                      bool /*tracked*/) {}
    // The trail behind a projectile in flight of a weapon's projectile kind; the effects system fills it in.
    void emitProjectileTrail(glm::vec3 /*point*/, int32_t /*kind*/, float /*dt*/) {}
};

// Tyre and track wear over the map; its texture goes to the renderer.
struct WearMap {
    int32_t size = 0;

    // Ruts of one vehicle moved straight from one point to another; the wear map fills it in.
    void stampTrack(glm::vec2 /*from*/, glm::vec2 /*to*/, float /*halfSpan*/, float /*treadWidth*/,
                    bool /*tracked*/) {}
};

struct VideoRecorder {
    bool recording = false;
};

// Outbox uploader of match summaries and bug reports.
struct Uploader {
    bool started = false;
};

struct MatchStats {
    bool active = false;
};

struct NetSession {};
struct LockstepState {};
struct SavedGameEntry {
    std::string path;
    std::string title;
};

}  // namespace bkn
