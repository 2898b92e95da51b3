// Target classes and attack orders.

#include "sim/targets.h"

#include "sim/components.h"

namespace bkn {

TargetClass targetClass(const Registry&, Entity) { return TargetClass::Ground; }

void orderAttack(Registry&, std::span<const Entity>, Entity) {}

}  // namespace bkn
