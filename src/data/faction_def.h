#pragma once
// [Faction] records.

#include "data/unit_def.h"

#include <string>
#include <vector>

namespace bkn {

struct BuildingDef;

struct FactionDef {
    std::string            id;
    BuildingDef*           StartBuilding = nullptr;
    std::vector<UnitShare> ArmyUnit;
};

}  // namespace bkn
