#pragma once
// What the Game keeps between frames for the match's sound: the low-power
// warning, the ambience timers (the waterfalls' are the Game's own), the announcer's timer and the
// trackers of its own cues, and the units' answers to being selected.

#include <cstdint>
#include <map>
#include <vector>

#include "ecs/registry.h"

namespace bkn {

struct SoundDef;
struct VoiceSetDef;

struct WorldSoundState {
    bool                lowPower = false;        // the local seat was short of power last frame
    std::vector<double> ambienceTimers;          // game clock before which each ambience area stays silent
    uint32_t            ambienceRandom = 12345;  // 1664525 x + 1013904223 mod 2^32

    float   cueTimer = 0.0f;           // s left of the announcer's cue now playing
    int32_t constructionCount = -1;    // the local seat's structures under construction last frame; -1 unseen
    float   structureHealth = -1.0f;   // their finished structures' summed hit points last frame; -1 unseen

    uint64_t           responseKey = 0;         // audio key of the unit answer now playing
    float              responseTimer = 0.0f;    // s left of it
    int32_t            responseRow = 0;         // 0 Select, 1 Move, 2 Attack
    const VoiceSetDef* lastSelectVoiceSet = nullptr;
    float              sinceSelect = 0.0f;      // s since that Select answer started
    std::map<const std::vector<SoundDef*>*, int32_t> responseChoices;  // the line each list chose last
    uint32_t           responseRandom = 1991;   // minimal standard: 48271 x mod 2^31 - 1
    std::vector<Entity> previousSelection;      // sorted by id
};

}  // namespace bkn
