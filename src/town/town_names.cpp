#include "town/town_names.h"

#include <numeric>

namespace bkn {

namespace {

// The names of neighbouring districts lie this far apart in the list at least.
constexpr uint32_t kMinNameStride = 7;

}  // namespace

TownNameGenerator makeTownNameGenerator(const std::vector<std::string>& names, uint32_t seed) {
    TownNameGenerator generator;
    generator.names  = names;
    generator.offset = names.empty() ? 0u : seed % static_cast<uint32_t>(names.size());
    return generator;
}

uint32_t townNameStride(size_t count) {
    uint32_t stride = kMinNameStride;
    // A stride sharing a factor with the count would repeat names before using them all.
    while (count > 1 && std::gcd(static_cast<size_t>(stride), count) != 1) ++stride;
    return stride;
}

std::string nextTownName(TownNameGenerator& generator, size_t townCount) {
    if (generator.names.empty()) return "Town " + std::to_string(townCount + 1);
    const uint64_t n     = generator.names.size();
    const uint64_t m     = generator.counter++;
    const uint64_t index = (m * townNameStride(n) + generator.offset) % n;
    std::string    name  = generator.names[index];
    if (m >= n) name += " " + std::to_string(m / n + 1);
    return name;
}

}  // namespace bkn
