#pragma once
// Parts of the Game whose systems come later: audio and multiplayer. Each
// holds what the Game's frame and start-up read of it now, and does nothing yet.

#include <cstdint>
#include <functional>

#include <glm/vec3.hpp>

namespace bkn {

struct SoundDef;

struct Audio {
    bool  open       = false;  // an output stream exists
    bool  capturing  = false;  // mixing for the video recorder
    float master     = 0.8f;
    // Sees every request to play; for tests.
    std::function<void(const SoundDef* sound, const glm::vec3* position, float volume)> requestProbe;

    // Plays the sound unplaced; nothing without a stream or a sound. The mixer comes later.
    void play(const SoundDef* sound, float volume) {
        if (requestProbe) requestProbe(sound, nullptr, volume);
    }
    // Plays the sound at a point, fading with distance.
    void playAt(const SoundDef* sound, glm::vec3 position, float volume) {
        if (requestProbe) requestProbe(sound, &position, volume);
    }
};

struct VideoRecorder {
    bool recording = false;
};

struct NetSession {};
struct LockstepState {};

}  // namespace bkn
