// The audio engine: opening, playing and mixing.
//
// [SECTION] Opening and closing
// [SECTION] Playing
// [SECTION] Loop, music and settings
// [SECTION] Clips
// [SECTION] Mixing
// [SECTION] Generator

#include "game/audio.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "data/rules.h"
#include "data/sound_def.h"

namespace bkn {

namespace {

constexpr uint64_t kRepeatFrames = 1200;          // the same sound again within 25 ms starts nothing
constexpr float    kLoopSmoothFrames = 19200.0f;  // the loop follows its target over about 0.4 s
constexpr float    kMusicSmoothFrames = 72000.0f; // the music over about 1.5 s
constexpr float    kSilentVolume = 0.001f;
constexpr float    kLeastStep = 0.1f;             // a pitch at or below this would stall or run backwards
constexpr float    kEqualPower = 1.4142f;         // sqrt 2: a centred sound keeps its gain on both sides

// Pitch steps below the floor (NaN too) take the floor.
float flooredStep(const float step) { return step > kLeastStep ? step : kLeastStep; }

void printOpenFailure() { std::fprintf(stderr, "audio: %s (continuing without sound)\n", SDL_GetError()); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Opening and closing
//-----------------------------------------------------------------------------

Audio::Audio() = default;

Audio::~Audio() { close(); }

bool Audio::open() {
    if (stream != nullptr) return true;
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        printOpenFailure();
        return false;
    }
    const SDL_AudioSpec output{SDL_AUDIO_F32, 2, kMixRate};
    SDL_AudioStream* const opened =
        SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &output, &Audio::mixCallback, this);
    if (opened == nullptr) {
        printOpenFailure();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        // The device starts paused: the callback can't run yet.
        std::lock_guard<std::mutex> guard(lock);
        voices.reserve(kMaxVoices);
    }
    // A device that won't start would be silent while the game thought it heard.
    if (!SDL_ResumeAudioStreamDevice(opened)) {
        printOpenFailure();
        SDL_DestroyAudioStream(opened);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    stream = opened;
    return true;
}

void Audio::openOffline() {
    close();
    std::lock_guard<std::mutex> guard(lock);
    offline = true;
    voices.reserve(kMaxVoices);
}

void Audio::close() {
    if (stream != nullptr) {
        // Not under the engine lock: destroying waits for a callback that may be waiting for it.
        // After SDL_Quit the stream is gone already, destroyed with the subsystem.
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            SDL_DestroyAudioStream(stream);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        stream = nullptr;
    }
    std::lock_guard<std::mutex> guard(lock);
    voices.clear();
    clipCache.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Playing
//-----------------------------------------------------------------------------

uint64_t Audio::play(const SoundDef* sound, const float volume) {
    if (requestProbe) requestProbe(sound, nullptr, volume);
    if (!running() || sound == nullptr) return 0;
    return startVoice(sound, volume, volume, 1.0f);
}

void Audio::playAt(const SoundDef* sound, glm::vec3 position, const float volume) {
    if (requestProbe) requestProbe(sound, &position, volume);
    if (!running() || sound == nullptr) return;
    if (!(sound->range > 0.0f)) {
        startVoice(sound, volume, volume, 1.0f);
        return;
    }
    // On the ground: the height plays no part.
    const float dx = position.x - listenerPosition.x;
    const float dz = position.z - listenerPosition.y;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float radius = listenerRadius;
    const float a = d <= radius ? 1.0f : 1.0f - (d - radius) / sound->range;
    if (!(a > 0.02f)) return;

    float lowPass = 1.0f;
    if (sound->muffle > 0.0f && a < 1.0f) {
        // The edge of the range is cut at the sound's Muffle, the listener at 16 kHz.
        const float fc = 16000.0f * std::pow(std::min(sound->muffle, 16000.0f) / 16000.0f, std::sqrt(1.0f - a));
        lowPass = 1.0f - std::exp(-2.0f * kPi * fc / float(kMixRate));
    }

    const float p = std::clamp((dx * listenerDirection.x + dz * listenerDirection.y) / (1.5f * radius), -1.0f, 1.0f);
    const float angle = (0.75f * p + 1.0f) * kPi / 4.0f;
    const float g = volume * a * a;
    startVoice(sound, std::cos(angle) * kEqualPower * g, std::sin(angle) * kEqualPower * g, lowPass);
}

uint64_t Audio::startVoice(const SoundDef* sound, const float leftGain, const float rightGain, const float lowPass) {
    if (!running() || sound == nullptr) return 0;

    // A sound of several files never plays the same one twice in a row.
    int32_t       variant = 0;
    const int32_t files = static_cast<int32_t>(sound->files.size());
    if (files >= 2) {
        int32_t&      last = lastVariant.try_emplace(sound, files).first->second;
        const bool    hasLast = last >= 0 && last < files;
        const int32_t choices = hasLast ? files - 1 : files;
        int32_t       c = std::min(static_cast<int32_t>(nextUniform() * choices), choices - 1);
        if (hasLast && c >= last) ++c;
        last = c;
        variant = c;
    }

    std::shared_ptr<const Clip> clip = getClip(sound, 1, variant);
    if (clip->samples.empty()) return 0;

    const double u = nextUniform();
    const float  step = flooredStep(sound->pitch * (1.0f + (2.0f * float(u) - 1.0f) * sound->pitchVariation));

    Voice voice;
    voice.clip = std::move(clip);
    voice.sound = sound;
    voice.step = step;
    voice.leftGain = sound->volume * leftGain;
    voice.rightGain = sound->volume * rightGain;
    voice.lowPass = lowPass;

    std::lock_guard<std::mutex> guard(lock);
    const uint64_t              now = framesMixed;
    int32_t                     playing = 0;
    size_t                      oldest = voices.size();
    for (size_t i = 0; i < voices.size(); ++i) {
        const Voice& v = voices[i];
        if (v.sound != sound) continue;
        if (now - v.startFrame < kRepeatFrames) return 0;
        ++playing;
        if (oldest == voices.size() || v.startFrame < voices[oldest].startFrame) oldest = i;
    }
    if (playing >= std::max(1, sound->maxInstances)) voices.erase(voices.begin() + static_cast<ptrdiff_t>(oldest));
    if (voices.size() >= size_t(kMaxVoices)) voices.erase(voices.begin());

    voice.startFrame = now;
    voice.key = ++voiceCount;
    voices.push_back(std::move(voice));
    return voiceCount;
}

void Audio::fadeOut(const uint64_t key) {
    if (key == 0 || !running()) return;
    std::lock_guard<std::mutex> guard(lock);
    for (Voice& v : voices)
        if (v.key == key && v.fade < 0) v.fade = kVoiceFadeFrames;
}

void Audio::setListener(const glm::vec2 position, const glm::vec2 direction, const float radius) {
    listenerPosition = position;
    listenerDirection = direction;
    listenerRadius = radius >= 10.0f ? radius : 10.0f;
}

//-----------------------------------------------------------------------------
// [SECTION] Loop, music and settings
//-----------------------------------------------------------------------------

void Audio::setLoop(const SoundDef* sound, const float volume) {
    if (!running()) return;
    // Decoded before the lock: the audio thread never waits for a file.
    std::shared_ptr<const Clip> clip = sound != nullptr ? getClip(sound, 1, 0) : nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (sound != loopSound) {
        loopSound = sound;
        loopVoice = Voice{};
        loopVoice.clip = std::move(clip);
        loopVoice.sound = sound;
        loopVoice.step = sound != nullptr ? flooredStep(sound->pitch) : 1.0f;
        loopVoice.loop = true;
        loopVolume = 0.0f;
    }
    loopTarget = sound != nullptr ? volume * sound->volume : 0.0f;
}

void Audio::setMusic(const SoundDef* sound, const float volume) {
    if (!running()) return;
    std::shared_ptr<const Clip> clip = sound != nullptr ? getClip(sound, 2, 0) : nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (sound == nullptr) {
        // Fades out in place: the same music given again comes back from where it was.
        musicTarget = 0.0f;
        return;
    }
    if (sound != musicSound) {
        musicSound = sound;
        musicVoice = Voice{};
        musicVoice.clip = std::move(clip);
        musicVoice.sound = sound;
        musicVolume = 0.0f;
    }
    musicTarget = volume * sound->volume;
}

void Audio::setMasterVolume(const float volume) {
    std::lock_guard<std::mutex> guard(lock);
    masterVolume = clampUnit(volume);
}

void Audio::setCapture(const bool on) {
    std::lock_guard<std::mutex> guard(lock);
    capture = on;
    captureBuffer.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Clips
//-----------------------------------------------------------------------------

float Audio::clipLength(const SoundDef* sound) {
    if (!running() || sound == nullptr) return 0.0f;
    const std::shared_ptr<const Clip> clip = getClip(sound, 1, 0);
    return float(clip->samples.size()) / float(kMixRate) / std::max(0.1f, sound->pitch);
}

void Audio::preloadAll(const Rules& rules) {
    if (!running()) return;
    // The table keeps its records in the order the data first named them.
    for (const SoundDef& sound : rules.sounds) {
        if (!rules.sounds.loaded(sound)) continue;
        if (&sound == rules.audio.MenuMusic) {
            getClip(&sound, 2, 0);  // the music plays its first file in stereo
            continue;
        }
        for (int32_t i = 0; i < static_cast<int32_t>(sound.files.size()); ++i) getClip(&sound, 1, i);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Mixing
//-----------------------------------------------------------------------------

void Audio::mixCallback(void* engine, SDL_AudioStream* sdlStream, const int bytesWanted, int) {
    const int32_t frames = bytesWanted / 8;  // two floats a frame
    if (frames <= 0) return;
    Audio& audio = *static_cast<Audio*>(engine);
    {
        std::lock_guard<std::mutex> guard(audio.lock);
        audio.mixBuffer.assign(size_t(frames) * 2, 0.0f);
        audio.mixLocked(audio.mixBuffer.data(), frames);
        // Past 10 s the buffer takes no more blocks until its reader empties it.
        if (audio.capture && audio.captureBuffer.size() * sizeof(float) < kCaptureLimitBytes)
            audio.captureBuffer.insert(audio.captureBuffer.end(), audio.mixBuffer.begin(), audio.mixBuffer.end());
    }
    // The mix buffer is the callback's alone: no lock needed to hand it over.
    if (sdlStream != nullptr)
        SDL_PutAudioStreamData(sdlStream, audio.mixBuffer.data(), static_cast<int>(size_t(frames) * 8));
}

void Audio::mix(float* out, const int32_t frames) {
    std::lock_guard<std::mutex> guard(lock);
    mixLocked(out, frames);
}

bool Audio::mixVoice(Voice& voice, float* out, const int32_t frames) {
    const std::vector<float>& s = voice.clip->samples;
    const double              last = double(s.size()) - 1.0;
    const double              step = voice.step;
    const float               c = voice.lowPass;
    const bool                filtered = c < 1.0f;
    const float               left = voice.leftGain, right = voice.rightGain;
    double                    position = voice.position;
    float                     state1 = voice.state1, state2 = voice.state2;
    int32_t                   fade = voice.fade;
    bool                      playing = true;
    for (int32_t j = 0; j < frames; ++j) {
        if (position >= last || fade == 0) {
            if (!voice.loop || fade == 0 || !(last > 0.0)) {
                playing = false;
                break;
            }
            // However far a step overshoots, the read lands inside the clip.
            position = std::fmod(position, last);
            if (!(position >= 0.0 && position < last)) position = 0.0;
        }
        const size_t i = static_cast<size_t>(position);
        const float  f = static_cast<float>(position - double(i));
        const float  x = s[i] + (s[i + 1] - s[i]) * f;
        float        v = x;
        if (filtered) {
            state1 += c * (x - state1);
            state2 += c * (state1 - state2);
            v = state2;
        }
        if (fade > 0) {
            v = v * float(fade) / float(kVoiceFadeFrames);
            --fade;
        }
        out[2 * j] += v * left;
        out[2 * j + 1] += v * right;
        position += step;
    }
    voice.position = position;
    voice.fade = fade;
    voice.state1 = state1;
    voice.state2 = state2;
    return playing;
}

void Audio::mixLocked(float* out, const int32_t frames) {
    if (frames <= 0) return;

    // An ended voice leaves the list; the next one takes its place and is mixed in turn.
    for (size_t n = 0; n < voices.size();) {
        Voice& voice = voices[n];
        if (voice.clip != nullptr && mixVoice(voice, out, frames))
            ++n;
        else
            voices.erase(voices.begin() + static_cast<ptrdiff_t>(n));
    }

    loopVolume += (loopTarget - loopVolume) * std::min(1.0f, float(frames) / kLoopSmoothFrames);
    if (loopVoice.clip != nullptr && loopVoice.clip->samples.size() >= 2 && loopVolume > kSilentVolume) {
        loopVoice.leftGain = loopVolume;
        loopVoice.rightGain = loopVolume;
        loopVoice.loop = true;
        loopVoice.fade = -1;
        mixVoice(loopVoice, out, frames);
    }

    musicVolume += (musicTarget - musicVolume) * std::min(1.0f, float(frames) / kMusicSmoothFrames);
    if (musicVoice.clip != nullptr && musicVoice.clip->samples.size() >= 5 && musicVolume > kSilentVolume) {
        const std::vector<float>& s = musicVoice.clip->samples;
        const size_t              musicFrames = s.size() / 2;
        size_t                    at = static_cast<size_t>(std::max(0.0, musicVoice.position));
        for (int32_t j = 0; j < frames; ++j) {
            if (at >= musicFrames) at = 0;
            out[2 * j] += s[2 * at] * musicVolume;
            out[2 * j + 1] += s[2 * at + 1] * musicVolume;
            ++at;
        }
        musicVoice.position = double(at);
    }

    // Soft clipping: many loud voices round off instead of wrapping.
    const size_t samples = size_t(frames) * 2;
    for (size_t k = 0; k < samples; ++k) out[k] = std::tanh(out[k] * masterVolume);
    framesMixed += uint64_t(frames);
}

//-----------------------------------------------------------------------------
// [SECTION] Generator
//-----------------------------------------------------------------------------

double Audio::nextUniform() {
    // The minimal standard generator: never 0 from a seed in 1 .. 2^31 - 2.
    random = static_cast<uint32_t>(uint64_t(random) * 48271u % 2147483647u);
    return double(random) / 2147483647.0;
}

}  // namespace bkn
