// Sound clips: decoding, channel conversion, resampling, trimming and fades, and their cache.
//
// [SECTION] Cache
// [SECTION] Decoding
// [SECTION] Trimming and fades
// [SECTION] Channels and rate
// [SECTION] Media Foundation

#include "game/audio.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "data/sound_def.h"

namespace bkn {

// File-local helpers, named so that they meet no other file's in a batched build.
namespace clip_files {

// A file's rate and length are checked before anything is decoded or resampled:
// a crafted header (1 Hz, hours of sound) would otherwise ask for memory without bound.
constexpr int64_t kMinFileRate = 8000;
constexpr int64_t kMaxFileRate = 192000;
constexpr int64_t kMaxFileSeconds = 600;  // ten minutes: more than any sound or track needs
// The fade every clip ends with (and a clip cut out of a longer file begins with): 5 ms.
constexpr int64_t kEdgeFadeFrames = 240;

bool checkRateAndLength(const std::string& path, int64_t rate, int64_t frames, std::string& error) {
    if (rate < kMinFileRate || rate > kMaxFileRate) {
        error = path + ": unsupported sample rate " + std::to_string(rate) + " Hz";
        return false;
    }
    if (frames > kMaxFileSeconds * rate) {
        error = path + ": longer than 600 s";
        return false;
    }
    return true;
}

// Cuts the sound's Start and Length out of a 48000 Hz clip and fades its ends.
bool trimAndFadeClip(const SoundDef& sound, const std::string& path, int32_t channels, std::vector<float>& samples,
                     std::string& error);

}  // namespace clip_files

//-----------------------------------------------------------------------------
// [SECTION] Cache
//-----------------------------------------------------------------------------

std::shared_ptr<const Audio::Clip> Audio::getClip(const SoundDef* sound, int32_t channels, int32_t variant) {
    if (sound == nullptr || sound->files.empty()) return std::make_shared<Clip>();
    const int32_t     index = std::clamp(variant, 0, static_cast<int32_t>(sound->files.size()) - 1);
    const std::string key = clipKey(*sound, index, channels);
    if (const auto found = clipCache.find(key); found != clipCache.end()) return found->second;
    auto        clip = std::make_shared<Clip>();
    clip->channels = channels;
    std::string error;
    if (!loadClip(*sound, index, channels, clip->samples, error)) {
        std::fprintf(stderr, "audio: %s\n", error.c_str());
        clip->samples.clear();
    }
    // A file that failed stays in the cache empty: it is not tried again.
    clipCache[key] = clip;
    return clip;
}

std::string Audio::clipKey(const SoundDef& sound, int32_t index, int32_t channels) {
    const size_t i = static_cast<size_t>(std::clamp(index, 0, std::max(0, static_cast<int32_t>(sound.files.size()) - 1)));
    char         values[96];
    std::snprintf(values, sizeof values, "|%g|%g|%g|%d", double(sound.start), double(sound.length),
                  double(sound.fadeOut), channels);
    return (sound.files.empty() ? std::string() : sound.files[i]) + values;
}

//-----------------------------------------------------------------------------
// [SECTION] Decoding
//-----------------------------------------------------------------------------

namespace clip_files {

// Ogg Vorbis through stb_vorbis: the header is read first, and only a file of a
// sane rate and length is decoded.
bool decodeOgg(const std::string& path, std::vector<float>& samples, int32_t& channels, int32_t& rate,
               std::string& error) {
    const std::string unreadable = path + ": not a readable Ogg Vorbis file";
    int               openError = 0;
    stb_vorbis*       header = stb_vorbis_open_filename(path.c_str(), &openError, nullptr);
    if (header == nullptr) {
        error = unreadable;
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(header);
    // 0 when the last page can't be found: the length is unknown and so unbounded.
    const int64_t         claimed = stb_vorbis_stream_length_in_samples(header);
    stb_vorbis_close(header);
    if (info.channels < 1 || claimed < 1) {
        error = unreadable;
        return false;
    }
    if (!checkRateAndLength(path, info.sample_rate, claimed, error)) return false;

    short*    decoded = nullptr;
    int       decodedChannels = 0;
    int       decodedRate = 0;
    const int frames = stb_vorbis_decode_filename(path.c_str(), &decodedChannels, &decodedRate, &decoded);
    if (frames < 1 || decodedChannels < 1) {
        std::free(decoded);
        error = unreadable;
        return false;
    }
    samples.resize(size_t(frames) * size_t(decodedChannels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(decoded[i]) / 32768.0f;
    std::free(decoded);
    channels = decodedChannels;
    rate = decodedRate;
    return checkRateAndLength(path, rate, frames, error);
}

// Any other file as WAVE through SDL, converted to floats of the same channels and rate.
bool decodeWave(const std::string& path, std::vector<float>& samples, int32_t& channels, int32_t& rate,
                std::string& error) {
    SDL_AudioSpec format{};
    Uint8*        wave = nullptr;
    Uint32        bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &wave, &bytes)) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    const int64_t frameBytes = SDL_AUDIO_FRAMESIZE(format);
    const int64_t frames = frameBytes > 0 ? int64_t(bytes) / frameBytes : 0;
    if (!checkRateAndLength(path, format.freq, frames, error)) {
        SDL_free(wave);
        return false;
    }
    channels = format.channels;
    rate = format.freq;
    samples.clear();
    if (frames == 0) {
        SDL_free(wave);
        return true;  // trimming reports that nothing is left
    }
    const SDL_AudioSpec floats{SDL_AUDIO_F32, format.channels, format.freq};
    Uint8*              converted = nullptr;
    int                 convertedBytes = 0;
    const bool ok = SDL_ConvertAudioSamples(&format, wave, int(bytes), &floats, &converted, &convertedBytes);
    SDL_free(wave);
    if (!ok) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    const float* first = reinterpret_cast<const float*>(converted);
    samples.assign(first, first + convertedBytes / int(sizeof(float)));
    SDL_free(converted);
    return true;
}

}  // namespace clip_files

bool Audio::loadClip(const SoundDef& sound, int32_t index, int32_t channels, std::vector<float>& samples,
                     std::string& error) {
    samples.clear();
    if (sound.files.empty()) {
        error = sound.id + ": no file";
        return false;
    }
    const std::string& path = sound.files[size_t(std::clamp(index, 0, int32_t(sound.files.size()) - 1))];
    std::string        extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');

    std::vector<float> decoded;
    int32_t            fileChannels = 0;
    int32_t            fileRate = 0;
    if (extension == ".ogg") {
        if (!clip_files::decodeOgg(path, decoded, fileChannels, fileRate, error)) return false;
    } else if (extension == ".mp3") {
        if (!decodeWithMediaFoundation(path, decoded, fileChannels, fileRate, error)) return false;
    } else if (!clip_files::decodeWave(path, decoded, fileChannels, fileRate, error)) {
        return false;
    }
    const int64_t frames = fileChannels > 0 ? int64_t(decoded.size()) / fileChannels : 0;
    if (extension == ".mp3" && !clip_files::checkRateAndLength(path, fileRate, frames, error)) return false;
    if (!resampleClip(decoded, frames, fileChannels, fileRate, channels, samples, error)) return false;
    return clip_files::trimAndFadeClip(sound, path, channels <= 1 ? 1 : 2, samples, error);
}

//-----------------------------------------------------------------------------
// [SECTION] Trimming and fades
//-----------------------------------------------------------------------------

namespace clip_files {

void scaleFrame(std::vector<float>& samples, int32_t channels, int64_t frame, float gain) {
    for (int32_t c = 0; c < channels; ++c) samples[size_t(frame * channels + c)] *= gain;
}

// Seconds as frames at the mix rate, clamped to 0..frames in double before the
// conversion: a huge value or a NaN can't overflow.
int64_t secondsToFrames(float seconds, int64_t frames) {
    if (!(seconds > 0.0f)) return 0;
    return int64_t(std::min(double(seconds) * kMixRate, double(frames)));
}

bool trimAndFadeClip(const SoundDef& sound, const std::string& path, int32_t channels, std::vector<float>& samples,
                     std::string& error) {
    const int64_t total = int64_t(samples.size()) / channels;
    const int64_t first = secondsToFrames(sound.start, total);
    const int64_t end = sound.length > 0.0f ? first + secondsToFrames(sound.length, total - first) : total;
    samples.erase(samples.begin() + end * channels, samples.end());
    samples.erase(samples.begin(), samples.begin() + first * channels);
    // The cache holds clips for the whole run: a cut clip keeps no room for the rest of its file.
    if (end - first < total) samples.shrink_to_fit();
    const int64_t frames = end - first;
    if (frames <= 1) {
        samples = std::vector<float>();
        error = path + ": Start/Length leave no audio";
        return false;
    }

    const int64_t edge = std::min(frames / 2, kEdgeFadeFrames);
    for (int64_t i = 0; i < edge; ++i) {
        const float gain = float(i) / float(edge);
        scaleFrame(samples, channels, frames - 1 - i, gain);
        if (sound.start > 0.0f) scaleFrame(samples, channels, i, gain);
    }
    const int64_t fade = secondsToFrames(sound.fadeOut, frames);
    for (int64_t i = 0; i < fade; ++i) {
        const float share = float(double(i) / double(fade));
        scaleFrame(samples, channels, frames - 1 - i, share * share);
    }
    return true;
}

}  // namespace clip_files

//-----------------------------------------------------------------------------
// [SECTION] Channels and rate
//-----------------------------------------------------------------------------

bool resampleClip(const std::vector<float>& samples, int64_t frames, int32_t sourceChannels, int32_t sourceRate,
                  int32_t wantedChannels, std::vector<float>& out, std::string& error) {
    out.clear();
    if (sourceChannels < 1) {
        error = "resample failed: no channels";
        return false;
    }
    const size_t  s = size_t(sourceChannels);
    const int32_t w = wantedChannels <= 1 ? 1 : 2;
    frames = std::clamp<int64_t>(frames, 0, int64_t(samples.size() / s));

    std::vector<float> converted(size_t(frames) * size_t(w));
    for (size_t f = 0; f < size_t(frames); ++f) {
        const float* in = samples.data() + f * s;
        if (w == 1) {
            float sum = 0.0f;
            for (size_t c = 0; c < s; ++c) sum += in[c];
            converted[f] = sum / float(s);
        } else {
            converted[f * 2] = in[0];
            converted[f * 2 + 1] = s > 1 ? in[1] : in[0];
        }
    }
    if (sourceRate == kMixRate || frames == 0) {
        out = std::move(converted);
        return true;
    }

    const int64_t bytes = int64_t(converted.size() * sizeof(float));
    if (bytes > INT_MAX) {
        error = "resample failed: clip too long";
        return false;
    }
    const SDL_AudioSpec from{SDL_AUDIO_F32, w, sourceRate};
    const SDL_AudioSpec to{SDL_AUDIO_F32, w, kMixRate};
    Uint8*              resampled = nullptr;
    int                 resampledBytes = 0;
    if (!SDL_ConvertAudioSamples(&from, reinterpret_cast<const Uint8*>(converted.data()), int(bytes), &to,
                                 &resampled, &resampledBytes)) {
        error = std::string("resample failed: ") + SDL_GetError();
        return false;
    }
    const float* first = reinterpret_cast<const float*>(resampled);
    out.assign(first, first + resampledBytes / int(sizeof(float)));
    SDL_free(resampled);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Media Foundation
//-----------------------------------------------------------------------------

// Media Foundation is Windows' own; on this platform its libraries are never there.
bool decodeWithMediaFoundation(const std::string& path, std::vector<float>&, int32_t&, int32_t&,
                               std::string& error) {
    error = path + ": Media Foundation is not installed (Windows N edition?)";
    return false;
}

}  // namespace bkn
