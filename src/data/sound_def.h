#pragma once
// [Sound], [VoiceSet] and [BuildTab] records.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// A tab of the build sidebar.
struct BuildTabDef {
    std::string id;
    std::string name;  // the id when the section gives none
};

// One playable sound: audio files that are alternatives of one another.
struct SoundDef {
    std::string              id;
    std::vector<std::string> files;  // joined paths, in line order
    float                    volume         = 1.0f;
    float                    start          = 0.0f;   // seconds cut from the front
    float                    length         = 0.0f;   // seconds kept; 0 or less keeps the rest
    float                    fadeOut        = 0.0f;   // seconds, at least 0
    float                    pitch          = 1.0f;
    float                    pitchVariation = 0.05f;
    float                    range          = 150.0f;  // metres; 0 or less: not positional
    int32_t                  maxInstances   = 4;       // at least 1
    float                    muffle         = 0.0f;    // low-pass hertz, at least 0; 0 none
};

enum class VoiceEvent : uint8_t { Select = 0, Move = 1, Attack = 2 };

// The sounds a unit answers with, per event.
struct VoiceSetDef {
    std::string                            id;
    std::array<std::vector<SoundDef*>, 3>  lists;  // select, move, attack

    std::vector<SoundDef*>&       select() { return lists[0]; }
    std::vector<SoundDef*>&       move() { return lists[1]; }
    std::vector<SoundDef*>&       attack() { return lists[2]; }
    const std::vector<SoundDef*>& forEvent(VoiceEvent event) const { return lists[size_t(event)]; }
};

}  // namespace bkn
