/*
 * Holds what a faction brings to a match: its name, colour, sounds, start forces and what it
 * builds. Sounds, buildings and units are plain pointers to records kept elsewhere, and the sound
 * and building pointers may be null.
 */
#pragma once
// [Faction] records.

#include "data/unit_def.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct BuildingDef;
struct SoundDef;

// The announcer's lines, in slot order.
enum class Announcement : uint8_t {
    ConstructionStarted, ConstructionComplete, UnitReady, LowPower, InsufficientFunds,
    BaseAttacked, UnitLost, StructureLost, TownCaptured, TownLost,
};
// Must equal the number of enumerators above. A new announcement needs its enumerator, this count
// and its name in kAnnouncementNames changed together.
constexpr size_t kAnnouncementCount = 10;
extern const char* const kAnnouncementNames[kAnnouncementCount];

struct FactionDef {
    std::string                                id;
    std::string                                Name;
    SoundDef*                                  ReadySound = nullptr;
    std::array<SoundDef*, kAnnouncementCount>  Announce   = {};
    glm::vec3                                  Color      = glm::vec3(0.6f);  // 0..1; written 0..255
    BuildingDef*                               StartBuilding = nullptr;
    std::vector<UnitCount>                     StartUnit;
    std::vector<BuildingDef*>                  BuildPlan;
    std::vector<UnitShare>                     ArmyUnit;

    // Null when the faction gives no sound for this line.
    SoundDef* announcement(Announcement line) const { return Announce[size_t(line)]; }
};

}  // namespace bkn
