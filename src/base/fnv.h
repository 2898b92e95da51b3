#pragma once
// The FNV-1a step and the start value shared by the data fingerprint, the fog
// hash and the match digest: installations whose hashes must agree share them.

#include <cstdint>

namespace bkn {

constexpr uint64_t kHashStart = 0x42726B6E51756C6DULL;
constexpr uint64_t kFnvPrime  = 1099511628211ULL;

constexpr uint64_t fnvByte(uint64_t h, uint8_t byte) { return (h ^ byte) * kFnvPrime; }

}  // namespace bkn
