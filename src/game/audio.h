#pragma once
// The sound engine: short sounds played as voices, flat or placed round a
// listener, one looping sound that follows the action and one music track,
// mixed in software into a 48000 Hz stereo stream of floats that SDL pulls on
// its audio thread, or mixed offline for a capture run. Clips are decoded on
// the main thread into a cache keyed by file and trimming.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct SDL_AudioStream;

namespace bkn {

struct Rules;
struct SoundDef;

inline constexpr int32_t kMixRate = 48000;       // frames per second of every clip and of the output
inline constexpr int32_t kMaxVoices = 32;        // voices mixed at once, besides the loop and the music
inline constexpr int32_t kVoiceFadeFrames = 960; // a fade-out: 20 ms
inline constexpr size_t  kCaptureLimitBytes = 3840000;  // 10 s of stereo floats

class Audio {
public:
    // Decoded samples at 48000 Hz, frames one after another, channels interleaved.
    struct Clip {
        std::vector<float> samples;
        int32_t            channels = 1;  // 1 or 2
    };

    // One playing sound.
    struct Voice {
        std::shared_ptr<const Clip> clip;  // keeps the clip alive while it plays
        const SoundDef*             sound = nullptr;
        double                      position = 0.0;  // read position in samples of the clip
        float                       step = 1.0f;     // samples advanced per output frame
        float                       leftGain = 1.0f;
        float                       rightGain = 1.0f;
        bool                        loop = false;
        uint64_t                    startFrame = 0;  // frames mixed when it started
        uint64_t                    key = 0;         // never 0
        int32_t                     fade = -1;       // -1 not fading; n > 0 frames left; 0 done
        float                       lowPass = 1.0f;  // filter coefficient; 1 no filter
        float                       state1 = 0.0f;
        float                       state2 = 0.0f;
    };

    Audio();
    ~Audio();  // closes the stream
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    //-----------------------------------------------------------------------------
    // [SECTION] Opening and closing
    //-----------------------------------------------------------------------------
    // Opens the default playback device; false, with one line on standard error, when it can't.
    bool open();
    // Mixing without a device: drops the stream, every voice and the clip cache.
    void openOffline();
    // Drops the stream, every voice and the clip cache; the loop and music voices,
    // the offline switch, the master volume and the listener stay.
    void close();
    // A stream is open or offline mixing is on: sounds may play.
    bool running() const { return stream != nullptr || offline; }

    //-----------------------------------------------------------------------------
    // [SECTION] Playing
    //-----------------------------------------------------------------------------
    // A flat voice at the volume; its key, or 0 when nothing started.
    uint64_t play(const SoundDef* sound, float volume);
    // A voice placed in the world round the listener: faded, muffled and panned.
    void     playAt(const SoundDef* sound, glm::vec3 position, float volume);
    // The common start of play and playAt: variant, pitch, instance rules; the key or 0.
    uint64_t startVoice(const SoundDef* sound, float leftGain, float rightGain, float lowPass);
    // A 960-frame fade-out of the voice with the key; nothing for 0, an ended or a fading voice.
    void     fadeOut(uint64_t key);
    // The listener's ground point, the ground direction panned to the right, and the
    // full-volume radius (at least 10).
    void     setListener(glm::vec2 position, glm::vec2 direction, float radius);
    // The looping sound (none: silent) and its volume; a new sound starts from 0 and fades in.
    void     setLoop(const SoundDef* sound, float volume);
    // The music (none: fades out keeping its place) and its volume.
    void     setMusic(const SoundDef* sound, float volume);
    void     setMasterVolume(float volume);  // clamped to 0..1
    // Switches the capture of the mix on or off and empties what was captured.
    void     setCapture(bool on);
    // Seconds of the sound's first variant at its Pitch; 0 when not running or without a sound.
    float    clipLength(const SoundDef* sound);
    // Decodes every variant of every [Sound] as one-channel clips, and the
    // [Audio] MenuMusic sound as a two-channel one, so that play decodes nothing.
    void     preloadAll(const Rules& rules);

    //-----------------------------------------------------------------------------
    // [SECTION] Mixing
    //-----------------------------------------------------------------------------
    // SDL's callback on its audio thread: mixes the frames asked for into the stream.
    static void mixCallback(void* engine, SDL_AudioStream* stream, int bytesWanted, int totalBytes);
    // Adds one block of frames (interleaved left and right) to out, then soft-clips
    // it; takes the engine lock. out must start at zero for a block of its own.
    void        mix(float* out, int32_t frames);

    //-----------------------------------------------------------------------------
    // [SECTION] Clips
    //-----------------------------------------------------------------------------
    // The cached clip of the sound's file variant (clamped to the last) with the
    // channels; never fails: a file that did not decode gives an empty clip.
    std::shared_ptr<const Clip> getClip(const SoundDef* sound, int32_t channels, int32_t variant);
    // Decodes, converts, trims and fades one file; false with the error text.
    static bool loadClip(const SoundDef& sound, int32_t index, int32_t channels, std::vector<float>& samples,
                         std::string& error);
    // The cache key of a file of the sound: path|Start|Length|FadeOut|channels.
    static std::string clipKey(const SoundDef& sound, int32_t index, int32_t channels);

    // Sees every request of play and playAt before anything else; for tests.
    std::function<void(const SoundDef* sound, const glm::vec3* position, float volume)> requestProbe;

    //-----------------------------------------------------------------------------
    // [SECTION] State. The mixer's fields are guarded by lock; the listener, the
    // cache and the variant memory are the main thread's alone.
    //-----------------------------------------------------------------------------
    SDL_AudioStream*   stream = nullptr;
    bool               offline = false;
    bool               capture = false;
    std::vector<float> captureBuffer;  // interleaved left and right
    mutable std::mutex lock;

    std::vector<Voice> voices;  // oldest first
    Voice              loopVoice;
    const SoundDef*    loopSound = nullptr;
    float              loopTarget = 0.0f;
    float              loopVolume = 0.0f;
    Voice              musicVoice;  // only its clip and position are used
    const SoundDef*    musicSound = nullptr;
    float              musicTarget = 0.0f;
    float              musicVolume = 0.0f;
    uint64_t           framesMixed = 0;
    uint64_t           voiceCount = 0;  // the last key handed out
    float              masterVolume = 0.8f;

    std::unordered_map<std::string, std::shared_ptr<const Clip>> clipCache;
    std::vector<float>                                           mixBuffer;  // the callback's scratch

    glm::vec2 listenerPosition{0.0f};
    glm::vec2 listenerDirection{1.0f, 0.0f};
    float     listenerRadius = 60.0f;

    uint32_t                                       random = 1991;  // minimal standard: 48271, 2^31 - 1
    std::unordered_map<const SoundDef*, int32_t>   lastVariant;

private:
    // The next draw of the generator, uniform in [0, 1).
    double nextUniform();
    // mix with the engine lock already held (the callback holds it for the capture too).
    void        mixLocked(float* out, int32_t frames);
    // Adds one voice to the block; false when it ended (the list drops it).
    static bool mixVoice(Voice& voice, float* out, int32_t frames);
};

// Channel conversion (mean to one; first, second or first twice to two) and
// resampling to 48000 Hz; false with "resample failed: " and SDL's text.
bool resampleClip(const std::vector<float>& samples, int64_t frames, int32_t sourceChannels, int32_t sourceRate,
                  int32_t wantedChannels, std::vector<float>& out, std::string& error);
// Decodes a compressed file with the platform's media library; here there is
// none, and it fails with path + ": Media Foundation is not installed (Windows N edition?)".
bool decodeWithMediaFoundation(const std::string& path, std::vector<float>& samples, int32_t& channels,
                               int32_t& rate, std::string& error);

}  // namespace bkn
