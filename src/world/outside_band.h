#pragma once
// The unreachable band along the map's edge: flattened in the drawn ground so
// the map blends into the outskirts, and dimmed by its mask.

#include <cstdint>
#include <vector>

namespace bkn {

struct Terrain;

// Finds the ground within 40 m of the edge that no unit reaches from the starts
// and that touches the edge; levels it in relief (one height per vertex) and
// returns its soft mask, one value 0..1 per vertex. reachable holds one byte
// per cell, non-zero where units reach; of the wrong size, nothing is marked.
std::vector<float> markOutsideBand(const Terrain& terrain, const std::vector<uint8_t>& reachable,
                                   std::vector<float>& relief);

}  // namespace bkn
