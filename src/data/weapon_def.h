#pragma once
// [Weapon] and [Armor] records; [DamageTypes] fills Rules::damageTypes.

#include <string>

namespace bkn {

struct WeaponDef {
    std::string id;
    float       Range           = 0.0f;
    float       MinRange        = 0.0f;
    float       ProjectileSpeed = 0.0f;
};

struct ArmorDef {
    std::string id;
};

}  // namespace bkn
