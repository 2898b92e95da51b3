#pragma once
// Where the roads of a road list meet: ends on or at other roads and crossings,
// each meeting point classified with its legs and its main road through it.
// Railway lines take no part.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "defs/map_def.h"

namespace bkn {

enum class JunctionKind : int32_t { Join = 0, Tee = 1, Cross = 2, Roundabout = 3, Entry = 4 };

// One road leaving a junction.
struct JunctionLeg {
    size_t    road = 0;       // index in the road list
    int32_t   end = 0;        // 0 the road's start, 1 its end, -1 passing through
    float     arc = 0.0f;     // along the road's 2 m resampling
    glm::vec2 direction{1.0f, 0.0f};  // unit (x, z), from the junction along the leg
};

struct RoadJunction {
    JunctionKind             kind = JunctionKind::Join;
    glm::vec2                position{0.0f};  // x, z
    std::vector<JunctionLeg> legs;            // at least 2, by ascending atan2(dz, dx)
    int32_t                  majorA = 0;      // the two legs of the main road, majorA < majorB
    int32_t                  majorB = 1;
    bool                     seamless = false;  // a Join of two ends of the same kind and lanes
};

// Every meeting point of the roads, end nodes first, then crossings. Pure.
std::vector<RoadJunction> classifyJunctions(std::span<const RoadPath> roads);
// "join", "tee", "cross", "roundabout", "entry"; "?" for any other value.
const char* junctionKindName(JunctionKind kind);

}  // namespace bkn
