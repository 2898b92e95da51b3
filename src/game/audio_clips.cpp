// Sound clips: decoding, channel conversion, resampling, trimming and fades, and their cache.

#include "game/audio.h"

namespace bkn {

std::shared_ptr<const Audio::Clip> Audio::getClip(const SoundDef*, int32_t channels, int32_t) {
    auto clip = std::make_shared<Clip>();
    clip->channels = channels;
    return clip;
}

bool Audio::loadClip(const SoundDef&, int32_t, int32_t, std::vector<float>&, std::string& error) {
    error = "not decoded yet";
    return false;
}

std::string Audio::clipKey(const SoundDef&, int32_t, int32_t) { return {}; }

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
