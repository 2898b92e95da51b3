#pragma once
// [Railway], [StreetLight], [PowerLine], [Prefab] and [Palette].

#include <string>

namespace bkn {

struct RailwaySettings {};

struct StreetLightDef {
    std::string id;
};

struct PowerLineDef {
    std::string id;
};

struct PrefabDef {
    std::string id;
};

}  // namespace bkn
