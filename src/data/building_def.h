#pragma once
// [Building] and [Superweapon] records.

#include <cstdint>
#include <string>

namespace bkn {

struct BuildingDef {
    std::string id;
    float       Sight         = 30.0f;
    int32_t     Cost          = 0;
    bool        SupplyDepot   = false;
    float       AirSight      = 0.0f;
    float       Radar         = 0.0f;
    bool        Shore         = false;
    int32_t     Repairs       = 0;  // 1 vehicles, 2 infantry, 3 helicopters, 4 jets, 5 boats, 6 ships
    bool        producesUnits = false;
    bool        hasDoor       = false;
};

struct SuperweaponDef {
    std::string id;
};

}  // namespace bkn
