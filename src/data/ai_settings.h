#pragma once
// The [AI] group, [Difficulty] and [AIPersona] records.

#include "data/unit_def.h"

#include <string>
#include <vector>

namespace bkn {

struct AISettings {
    std::vector<UnitShare> ArmyUnit;  // fallback army of every faction
    float                  DefendRadius = 50.0f;
};

struct DifficultyDef {
    std::string id;
};

struct AIPersonaDef {
    std::string id;
};

}  // namespace bkn
