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

// Reads the world only; with a trace, one entry per section hashed.
uint64_t stateDigest(const MatchWorld& world, std::vector<DigestTraceEntry>* trace = nullptr);

// Every team's visible-now and explored grids with their byte counts.
uint64_t fogHash(const VisibilityGrids& fog);

}  // namespace bkn
