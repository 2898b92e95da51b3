#pragma once
// Woods and undergrowth: trees, bushes, rocks and plants scattered over the
// map kind by kind, each where the ground suits it. Every choice is hashed
// from its grid cell, so a box scattered again gets exactly what the whole
// map got inside it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/record_list.h"
#include "data/scenery_defs.h"
#include "terrain/clutter_instance.h"
#include "terrain/rivers.h"

namespace bkn {

struct CoverWeights;
struct ModelDef;
struct Terrain;

struct ClutterScatterSpec {
    std::span<const WorldRect> keepOut{};        // strictly inside one: no clutter
    int32_t                    scenerySeed = 0;
    std::span<const uint8_t>   landform{};       // four bytes per vertex, else not tested
    std::optional<WorldRect>   limit{};          // only this box; none: the whole map
};

// Ordered by kind, then grid row, then grid column. relief is the drawn height
// per vertex; cover of another size than one per vertex places nothing.
std::vector<ClutterInstance> scatterClutter(const Terrain& terrain, const std::vector<float>& relief,
                                            const std::vector<CoverWeights>& cover,
                                            const RecordList<ClutterDef>& kinds, const ClutterScatterSpec& spec);

// Smoothed value noise in 0..1 at (x, z) over cells of scale metres.
float valueNoise(float x, float z, float scale, uint32_t seed);

// The scenery seed: a hash of fifteen ground heights across the map, so the
// same map always gets the same scenery whatever the match seed.
int32_t scenerySeedOf(const Terrain& terrain);

}  // namespace bkn
