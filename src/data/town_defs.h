#pragma once
// Town zoning, districts, facades, zones, plots, styles and the town kit.

#include <string>

namespace bkn {

struct TownStyleDef {
    std::string id;
};

struct TownSettings {};

}  // namespace bkn
