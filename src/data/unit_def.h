#pragma once
// [Unit] records.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct BuildingDef;

struct UnitDef {
    std::string           id;
    float                 Radius       = 2.0f;
    float                 Sight        = 40.0f;
    bool                  Infantry     = false;
    bool                  Air          = false;
    bool                  Swims        = false;
    bool                  Hover        = false;
    float                 Sonar        = 0.0f;
    float                 RadarSight   = 0.0f;
    float                 SurfaceSight = 0.0f;
    bool                  Naval        = false;
    bool                  deepWater    = false;
    float                 Clearance    = 2.0f;
    BuildingDef*          BuiltAt      = nullptr;
    std::vector<UnitDef*> carriers;  // carrier units that launch this jet
    bool                  producesUnits = false;

    uint8_t moveClass() const;  // 0 ground, 1 amphibious, 2 ship, 3 deep-water ship, 4 infantry
};

// A unit with its share of an army mix.
struct UnitShare {
    UnitDef* unit  = nullptr;
    float    share = 0.0f;
};

}  // namespace bkn
