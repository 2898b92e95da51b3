#pragma once
// Where each seat sees aircraft and ships beyond its fog, and where its
// anti-air weapons are guided by radar: a registry context value rebuilt at the
// start of every turrets phase.

#include "ecs/registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bkn {

struct CoverageDisc {
    float   x      = 0.0f;  // metres
    float   z      = 0.0f;
    float   radius = 0.0f;
    int32_t owner  = -1;  // seat
};

// Per seat 0..7: its power used exceeds its power made.
using LowPowerFlags = std::array<uint8_t, 8>;

struct AirPicture {
    std::vector<CoverageDisc> radarDiscs;    // powered radar structures
    std::vector<CoverageDisc> airDiscs;      // where a seat sees aircraft
    std::vector<CoverageDisc> seaDiscs;      // where a seat sees ships
    std::vector<CoverageDisc> surfaceDiscs;  // surface sight of units other than submarines
    float                     radarBonus = 0.5f;

    // radarBonus inside a radar disc of exactly this seat, else 0.
    float radarBonusAt(int32_t seat, float x, float z) const;
    // An air (sea) disc of the seat or of a seat in its alliance group holds the point.
    bool teamSeesAir(const std::array<uint8_t, 8>& groups, int32_t seat, float x, float z) const;
    bool teamSeesSea(const std::array<uint8_t, 8>& groups, int32_t seat, float x, float z) const;
};

// Refills the registry's AirPicture (made on first use) in four passes over
// the registry's views.
void rebuildAirPicture(Registry& registry, const LowPowerFlags& lowPower, float radarBonus);

}  // namespace bkn
