#pragma once
// The [Rules] group of match-wide settings.

#include <string>

namespace bkn {

struct BuildingDef;

struct GameRulesSettings {
    float        RangeScale    = 1.0f;
    BuildingDef* StartBuilding = nullptr;  // fallback start structure of every faction
};

}  // namespace bkn
