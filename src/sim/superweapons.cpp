// Superweapon sites: whether a site's charge is complete.

#include "data/building_def.h"
#include "sim/match_world.h"

namespace bkn {

bool MatchWorld::isSuperweaponCharged(Entity entity) const {
    if (!registry.valid(entity) || registry.tryGet<Construction>(entity) != nullptr) return false;
    const SuperCharge* charge = registry.tryGet<SuperCharge>(entity);
    const Building*    building = registry.tryGet<Building>(entity);
    if (charge == nullptr || building == nullptr || building->def == nullptr || building->def->Superweapon == nullptr)
        return false;
    return charge->charge >= building->def->Superweapon->ChargeTime;
}

}  // namespace bkn
