// The audio engine: opening, playing and mixing.

#include "game/audio.h"

#include <algorithm>

namespace bkn {

Audio::Audio() = default;

Audio::~Audio() { close(); }

bool Audio::open() { return false; }

void Audio::openOffline() {
    close();
    offline = true;
}

void Audio::close() {
    std::lock_guard<std::mutex> guard(lock);
    voices.clear();
    clipCache.clear();
}

uint64_t Audio::play(const SoundDef* sound, float volume) {
    if (requestProbe) requestProbe(sound, nullptr, volume);
    return 0;
}

void Audio::playAt(const SoundDef* sound, glm::vec3 position, float volume) {
    if (requestProbe) requestProbe(sound, &position, volume);
}

uint64_t Audio::startVoice(const SoundDef*, float, float, float) { return 0; }
void     Audio::fadeOut(uint64_t) {}
void     Audio::setListener(glm::vec2 position, glm::vec2 direction, float radius) {
    listenerPosition = position;
    listenerDirection = direction;
    listenerRadius = std::max(radius, 10.0f);
}
void  Audio::setLoop(const SoundDef*, float) {}
void  Audio::setMusic(const SoundDef*, float) {}
void  Audio::setMasterVolume(float volume) {
    std::lock_guard<std::mutex> guard(lock);
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
}
void  Audio::setCapture(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    capture = on;
    captureBuffer.clear();
}
float Audio::clipLength(const SoundDef*) { return 0.0f; }
void  Audio::preloadAll(const Rules&) {}
void  Audio::mixCallback(void*, SDL_AudioStream*, int, int) {}
void  Audio::mix(float*, int32_t) {}
double Audio::nextUniform() { return 0.0; }

}  // namespace bkn
