#pragma once
// Everything a map file holds.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct MapDef {
    std::string id;
    std::string name;
    bool        fromUserFolder = false;
    std::string sky;
    std::string weather;
    std::string townStyle;
    bool        hidden     = false;
    bool        defaultMap = false;
};

}  // namespace bkn
