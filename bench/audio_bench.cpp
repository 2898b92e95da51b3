// The audio engine on one core: the mix of a busy battle, and the preload of
// every shipped sound.
//
//   taskset -c 2 build/bench/bkn_audio_bench [blocks] [data folder]
//
// The mix: Audio::mix of 32 voices (every other one low-passed, pitches 0.9 to
// 1.1), the engine loop and the music, in blocks of 1024 frames (21.3 ms of
// sound), beside a plain loop that sums the same clips from a copy of the
// voices: the same gains and steps, linear interpolation, the same two-pole
// filter on the same voices, the loop wrapped, the music added and the block
// soft-clipped, without the mixer's checks for ended and fading voices, its
// volume smoothing or its lock.
// The preload: Audio::preloadAll of the shipped data into an empty cache, its
// milliseconds, and the cache's bytes (sample buffers as allocated, clip
// records, keys and map nodes) beside the bytes of the decoded samples alone.
//
// Goals: the mix within 1.3 times the loop and under 1 % of a core; the cache
// within 1.1 times the decoded bytes.

#include "benches.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/rules.h"
#include "data/sound_def.h"
#include "game/audio.h"

namespace audio_bench {

constexpr int32_t kVoices = 32;
constexpr int32_t kBlockFrames = 1024;
constexpr int32_t kClipSamples = 48000;     // 1 s: a run of blocks never reaches a voice's end
constexpr int32_t kMusicFrames = 48000 * 8;
constexpr int     kRuns = 15;               // the fastest run counts
constexpr double  kBlockMicroseconds = 1e6 * kBlockFrames / bkn::kMixRate;
constexpr double  kGoalMixRatio = 1.3;
constexpr double  kGoalCoreShare = 0.01;
constexpr double  kGoalCacheRatio = 1.1;

// A small deterministic generator: the same clips every run.
struct Draws {
    uint32_t state = 12345u;
    float    next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }
};

std::shared_ptr<bkn::Audio::Clip> noiseClip(Draws& draw, size_t samples, int32_t channels) {
    auto clip = std::make_shared<bkn::Audio::Clip>();
    clip->channels = channels;
    clip->samples.resize(samples);
    for (float& s : clip->samples) s = 0.5f * (draw.next() * 2.0f - 1.0f);
    return clip;
}

// What the plain loop knows of a voice.
struct PlainVoice {
    const std::vector<float>* samples = nullptr;
    double                    position = 0.0;
    float                     step = 1.0f;
    float                     left = 1.0f, right = 1.0f;
    float                     lowPass = 1.0f;
    float                     state1 = 0.0f, state2 = 0.0f;
};

// The plain loop's block: every voice summed the straightforward way, then soft-clipped.
void plainBlock(std::vector<PlainVoice>& voices, PlainVoice& loop, const std::vector<float>& music,
                size_t& musicAt, float musicVolume, float master, float* out, int32_t frames) {
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    // Each voice's state in locals: out's floats could otherwise be its fields.
    for (PlainVoice& v : voices) {
        const float* s = v.samples->data();
        double       position = v.position;
        float        state1 = v.state1, state2 = v.state2;
        const float  c = v.lowPass, left = v.left, right = v.right, step = v.step;
        for (int32_t j = 0; j < frames; ++j) {
            const size_t i = size_t(position);
            const float  f = float(position - double(i));
            float        x = s[i] + (s[i + 1] - s[i]) * f;
            if (c < 1.0f) {
                state1 += c * (x - state1);
                state2 += c * (state1 - state2);
                x = state2;
            }
            out[2 * j] += x * left;
            out[2 * j + 1] += x * right;
            position += step;
        }
        v.position = position;
        v.state1 = state1;
        v.state2 = state2;
    }
    const float* s = loop.samples->data();
    const double last = double(loop.samples->size() - 1);
    double       position = loop.position;
    for (int32_t j = 0; j < frames; ++j) {
        if (position >= last) position -= last;
        const size_t i = size_t(position);
        const float  x = s[i] + (s[i + 1] - s[i]) * float(position - double(i));
        out[2 * j] += x * loop.left;
        out[2 * j + 1] += x * loop.right;
        position += loop.step;
    }
    loop.position = position;
    const size_t musicFrames = music.size() / 2;
    for (int32_t j = 0; j < frames; ++j) {
        if (musicAt >= musicFrames) musicAt = 0;
        out[2 * j] += music[2 * musicAt] * musicVolume;
        out[2 * j + 1] += music[2 * musicAt + 1] * musicVolume;
        ++musicAt;
    }
    for (size_t k = 0; k < size_t(frames) * 2; ++k) out[k] = std::tanh(out[k] * master);
}

void benchMix(int32_t blocks) {
    bkn::Audio audio;
    audio.openOffline();
    audio.setMasterVolume(0.8f);
    Draws                draw;
    std::deque<bkn::SoundDef> sounds;  // the voices point at them
    for (int32_t v = 0; v < kVoices; ++v) {
        bkn::SoundDef& s = sounds.emplace_back();
        s.id = "Voice" + std::to_string(v);
        s.files = {s.id + ".wav"};
        s.pitch = 0.9f + 0.2f * float(v) / float(kVoices - 1);
        s.pitchVariation = 0.0f;
        audio.clipCache[bkn::Audio::clipKey(s, 0, 1)] = noiseClip(draw, kClipSamples, 1);
        const float gain = 0.05f + 0.01f * float(v % 5);
        audio.startVoice(&s, gain, gain * 0.8f, v % 2 == 1 ? 0.3f : 1.0f);
    }
    bkn::SoundDef& hum = sounds.emplace_back();
    hum.id = "Hum";
    hum.files = {"hum.wav"};
    audio.clipCache[bkn::Audio::clipKey(hum, 0, 1)] = noiseClip(draw, 2 * 48000, 1);
    audio.setLoop(&hum, 0.5f);
    audio.loopVolume = audio.loopTarget;
    bkn::SoundDef& music = sounds.emplace_back();
    music.id = "Music";
    music.files = {"music.ogg"};
    audio.clipCache[bkn::Audio::clipKey(music, 0, 2)] = noiseClip(draw, size_t(kMusicFrames) * 2, 2);
    audio.setMusic(&music, 0.4f);
    audio.musicVolume = audio.musicTarget;
    if (audio.voices.size() != size_t(kVoices)) {
        std::printf("mix: %zu voices started, not %d\n", audio.voices.size(), kVoices);
        return;
    }

    // Each run starts every voice, the loop and the music from the beginning.
    const std::vector<bkn::Audio::Voice> startVoices = audio.voices;
    const bkn::Audio::Voice              startLoop = audio.loopVoice;
    std::vector<float>                   out(size_t(kBlockFrames) * 2);
    float                                sink = 0.0f;
    const double mixMs = bkn::bench::fastestMs(kRuns, [&](int) {
        audio.voices = startVoices;
        audio.loopVoice = startLoop;
        audio.musicVoice.position = 0.0;
        for (int32_t b = 0; b < blocks; ++b) {
            std::fill(out.begin(), out.end(), 0.0f);
            audio.mix(out.data(), kBlockFrames);
            sink += out[size_t(b) % out.size()];
        }
    });
    const size_t stillPlaying = audio.voices.size();

    std::vector<PlainVoice> plainStart;
    for (const bkn::Audio::Voice& v : startVoices)
        plainStart.push_back({&v.clip->samples, 0.0, v.step, v.leftGain, v.rightGain, v.lowPass});
    const PlainVoice loopStart{&startLoop.clip->samples, 0.0, startLoop.step, audio.loopVolume, audio.loopVolume};
    const std::vector<float>& musicSamples = audio.musicVoice.clip->samples;
    const double              plainMs = bkn::bench::fastestMs(kRuns, [&](int) {
        std::vector<PlainVoice> voices = plainStart;
        PlainVoice              loop = loopStart;
        size_t                  musicAt = 0;
        for (int32_t b = 0; b < blocks; ++b) {
            plainBlock(voices, loop, musicSamples, musicAt, audio.musicVolume, audio.masterVolume, out.data(),
                       kBlockFrames);
            sink += out[size_t(b) % out.size()];
        }
    });

    const double mixUs = 1000.0 * mixMs / blocks, plainUs = 1000.0 * plainMs / blocks;
    const double share = mixUs / kBlockMicroseconds, ratio = mixUs / plainUs;
    std::printf("mix, %d voices (half low-passed), loop and music, %d blocks of %d frames (%zu voices at the end)\n",
                kVoices, blocks, kBlockFrames, stillPlaying);
    std::printf("  %-30s %8.2f us a block   %.3f %% of real time   goal < %.0f %%: %s\n", "Audio::mix", mixUs,
                100.0 * share, 100.0 * kGoalCoreShare, bkn::bench::goalText(share < kGoalCoreShare));
    std::printf("  %-30s %8.2f us a block   (mix %.2f x this)   goal < %.1f: %s\n", "plain loop of the same clips",
                plainUs, ratio, kGoalMixRatio, bkn::bench::goalText(ratio < kGoalMixRatio));
    if (sink == 12345.0f) std::printf("\n");  // keeps the sums alive
}

// The cache's bytes as allocated, and the bytes of the samples alone.
void cacheBytes(const bkn::Audio& audio, size_t& held, size_t& decoded) {
    held = decoded = 0;
    // A map node: the key and the shared pointer beside two links; a clip record with its control block.
    const size_t nodeBytes = sizeof(std::string) + sizeof(std::shared_ptr<const bkn::Audio::Clip>) + 2 * sizeof(void*);
    const size_t clipBytes = sizeof(bkn::Audio::Clip) + 2 * sizeof(void*) + 8;
    held += audio.clipCache.bucket_count() * sizeof(void*);
    for (const auto& [key, clip] : audio.clipCache) {
        held += nodeBytes + clipBytes + (key.capacity() > 15 ? key.capacity() + 1 : 0);
        held += clip->samples.capacity() * sizeof(float);
        decoded += clip->samples.size() * sizeof(float);
    }
}

void benchPreload() {
    const bkn::Rules& data = bkn::rules();
    size_t            sounds = 0, files = 0;
    for (const bkn::SoundDef& s : data.sounds)
        if (data.sounds.loaded(s)) {
            ++sounds;
            files += s.files.size();
        }
    bkn::Audio audio;
    double     firstMs = 0.0;
    const double bestMs = bkn::bench::fastestMs(3, [&](int run) {
        audio.openOffline();  // an empty cache each time
        const auto start = std::chrono::steady_clock::now();
        audio.preloadAll(data);
        if (run == 0) firstMs = bkn::bench::msSince(start);
    });
    size_t held = 0, decoded = 0, empty = 0;
    cacheBytes(audio, held, decoded);
    for (const auto& [key, clip] : audio.clipCache) empty += clip->samples.empty() ? 1 : 0;
    const double ratio = decoded > 0 ? double(held) / double(decoded) : 0.0;
    std::printf("preload, %zu sounds, %zu files, %zu clips (%zu empty)\n", sounds, files, audio.clipCache.size(),
                empty);
    std::printf("  %-30s %8.1f ms the first time, %.1f ms at best\n", "Audio::preloadAll", firstMs, bestMs);
    std::printf("  %-30s %8.2f MiB held, %.2f MiB decoded   (%.3f x)   goal < %.1f: %s\n", "clip cache",
                double(held) / 1048576.0, double(decoded) / 1048576.0, ratio, kGoalCacheRatio,
                bkn::bench::goalText(decoded > 0 && ratio < kGoalCacheRatio));
}

}  // namespace audio_bench

int audio_bench::run(int argc, char** argv) {
    int32_t     blocks = 40;  // 0.85 s of sound: voices of 1 s never end within a run
    std::string folder = BKN_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0)
            blocks = std::min(std::atoi(argv[i]), 40);
        else
            folder = argv[i];
    }
    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "data: %s\n", error.c_str());
        return 1;
    }
    bkn::bench::pinToCores(1);
    std::printf("audio bench; load %s\n", bkn::bench::loadAverageText().c_str());
    benchMix(blocks);
    benchPreload();
    return 0;
}
