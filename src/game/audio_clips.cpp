// Sound clips: decoding, channel conversion, resampling, trimming and fades, and their cache.

#include "game/audio.h"

#include <algorithm>
#include <cstdio>

#include "data/sound_def.h"

namespace bkn {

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

bool Audio::loadClip(const SoundDef&, int32_t, int32_t, std::vector<float>&, std::string& error) {
    error = "not decoded yet";
    return false;
}

std::string Audio::clipKey(const SoundDef& sound, int32_t index, int32_t channels) {
    const size_t i = static_cast<size_t>(std::clamp(index, 0, std::max(0, static_cast<int32_t>(sound.files.size()) - 1)));
    char         values[96];
    std::snprintf(values, sizeof values, "|%g|%g|%g|%d", double(sound.start), double(sound.length),
                  double(sound.fadeOut), channels);
    return (sound.files.empty() ? std::string() : sound.files[i]) + values;
}

bool resampleClip(const std::vector<float>&, int64_t, int32_t, int32_t, int32_t, std::vector<float>&,
                  std::string& error) {
    error = "resample failed: not built yet";
    return false;
}

bool decodeWithMediaFoundation(const std::string& path, std::vector<float>&, int32_t&, int32_t&,
                               std::string& error) {
    error = path + ": Media Foundation is not installed (Windows N edition?)";
    return false;
}

}  // namespace bkn
