#pragma once
// [Ground], [Paving] and [GroundVariant].

#include <string>

namespace bkn {

struct GroundLayer {};

struct GroundVariantDef {};

}  // namespace bkn
