#pragma once
// Default names of the district towns, taken from the rules' TownNames.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// Walks the name list from an offset the seed picks, by a stride that visits
// every name once before any comes round again.
struct TownNameGenerator {
    std::vector<std::string> names;
    uint32_t                 offset  = 0;  // seed modulo the name count
    uint32_t                 counter = 0;  // names given so far
};

TownNameGenerator makeTownNameGenerator(const std::vector<std::string>& names, uint32_t seed);

// The next default name; "Town <townCount + 1>" without names. A name that comes
// round again carries " 2", then " 3", and so on.
std::string nextTownName(TownNameGenerator& generator, size_t townCount);

// The smallest stride of 7 or more that shares no factor with the count.
uint32_t townNameStride(size_t count);

}  // namespace bkn
