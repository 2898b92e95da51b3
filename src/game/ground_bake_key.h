#pragma once
// The key of a map's ground bakes: a 128-bit hash of every byte they read
// (the terrain's layers, the nav masks, the cliff settings, the ground
// colours) and of the program that bakes them, so that a kept result is used
// only for the very ground and program that made it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/terrain.h"
#include "terrain/terrain_mesh.h"

namespace bkn {

struct CliffSettings;

struct GroundBakeKey {
    uint64_t low  = 0;
    uint64_t high = 0;
    bool operator==(const GroundBakeKey&) const = default;
};

// What the bakes read besides the program itself; not owned.
struct GroundBakeInputs {
    const Terrain*              terrain   = nullptr;
    const std::vector<uint8_t>* blocked   = nullptr;  // the ground class's per-cell mask
    const std::vector<uint8_t>* reachable = nullptr;  // per cell, non-zero where units reach from the starts
    const CliffSettings*        cliffs    = nullptr;
    const GroundColours*        colours   = nullptr;
};

// A 64-bit hash of a byte stream in 32-byte stripes over four lanes; the same
// bytes give the same value however they are cut into calls.
struct ByteHasher {
    uint64_t lanes[4]  = {};
    uint8_t  tail[32]  = {};
    size_t   tailBytes = 0;
    uint64_t total     = 0;

    explicit ByteHasher(uint64_t seed);
    void     add(const void* data, size_t bytes);
    uint64_t finish() const;
};

// The hash of a block of bytes in one call.
uint64_t hashBytes(const void* data, size_t bytes, uint64_t seed);

// The version label and, where the platform names one, the build id of the
// running program: a rebuilt program bakes afresh.
const std::string& programIdentity();

// The key of the inputs under this program and the cache's file format.
GroundBakeKey groundBakeKeyOf(const GroundBakeInputs& inputs, uint32_t formatVersion);

// The key as 32 hex digits, the high half first.
std::string groundBakeKeyText(const GroundBakeKey& key);

}  // namespace bkn
