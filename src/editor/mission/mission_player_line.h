#pragma once
// The value of a Player line taken apart, as the Setup tab shows it.

#include <cstdint>
#include <string>
#include <string_view>

namespace bkn {

struct MissionPlayerLine {
    std::string faction;
    std::string kind;  // "Human", "AI" or "Script" in any case
    std::string difficulty;
    std::string persona;
    int32_t     team   = 0;
    int32_t     money  = -1;  // -1: the usual start money
    int32_t     start  = -1;  // -1: its own number
    bool        base   = true;
    float       income = 1.0f;

    // False when the value is not a player line the tab understands.
    bool        parse(std::string_view value);
    std::string text() const;
};

}  // namespace bkn
