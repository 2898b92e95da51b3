#pragma once
// Livestock, wildlife, fields and farmland.

#include <string>

namespace bkn {

struct LivestockDef {
    std::string id;
};

struct WildlifeDef {
    std::string id;
};

struct WildlifeSettings {};

struct FieldTypeDef {};

struct FarmlandSettings {};

}  // namespace bkn
