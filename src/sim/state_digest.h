#pragma once
// The whole simulated state of a match as one 64-bit number: two runs that
// agree tick by tick have equal digests; a difference shows where they parted.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

class MatchWorld;
struct VisibilityGrids;

// A section's name and the running digest at its end.
struct DigestTraceEntry {
    std::string section;
    uint64_t    digest = 0;
};

// A missing definition where one is referenced: no text's length word takes this value.
constexpr uint64_t kDigestNullDefinition = ~uint64_t{0};

// Reads the world only; with a trace, one entry per section hashed.
uint64_t stateDigest(const MatchWorld& world, std::vector<DigestTraceEntry>* trace = nullptr);

// Replaces out with the bytes the digest hashes, in order, section names included:
// FNV-1a over them from kHashStart is stateDigest(world).
void stateDigestBytes(const MatchWorld& world, std::vector<uint8_t>& out);

// Every team's visible-now and explored grids with their byte counts.
uint64_t fogHash(const VisibilityGrids& fog);

}  // namespace bkn
