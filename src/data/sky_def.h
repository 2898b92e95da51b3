#pragma once
// [Sky] and [Weather] records.

#include <string>

namespace bkn {

struct SkyDef {
    std::string id;
};

struct WeatherDef {
    std::string id;
};

}  // namespace bkn
