#pragma once
// [Sound], [VoiceSet] and [BuildTab] records.

#include <string>

namespace bkn {

struct SoundDef {
    std::string id;
};

struct VoiceSetDef {
    std::string id;
};

struct BuildTabDef {
    std::string id;
};

}  // namespace bkn
