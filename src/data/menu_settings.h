#pragma once
// The [Menu], [MenuBattle] and [Audio] groups.

#include <string>
#include <vector>

namespace bkn {

struct MenuSettings {
    std::vector<std::string> Sitrep;
};

struct MenuBattleSettings {
    std::string Map;  // id of a [Map]; empty: none
};

struct AudioSettings {};

}  // namespace bkn
