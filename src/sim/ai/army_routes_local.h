#pragma once
// The threat samples along a route, shared by route costs and the wave's risk.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace bkn::army_routes_local {

constexpr float kSampleStep = 60.0f;  // metres between samples along a leg
// A point far off the map (a mission's or a ping's) still costs a bounded walk:
// no leg is sampled past this many steps, some 245 km.
constexpr int32_t kMostSamples = 4096;

// Calls visit(sample) at 60, 120, ... m along each leg from `from` through the
// waypoints, while below the leg's length + 60; the last sample is the leg's end.
template <class Visit>
void forEachRouteSample(glm::vec2 from, const std::vector<glm::vec2>& waypoints, Visit&& visit) {
    glm::vec2 prev = from;
    for (const glm::vec2 waypoint : waypoints) {
        const float length = glm::length(waypoint - prev);
        if (std::isfinite(length)) {
            const float span = std::max(length, 1.0f);
            for (int32_t k = 1; k <= kMostSamples; ++k) {
                const float t = kSampleStep * static_cast<float>(k);
                if (!(t < length + kSampleStep)) break;
                visit(prev + (waypoint - prev) * std::min(t / span, 1.0f));
            }
        }
        prev = waypoint;
    }
}

}  // namespace bkn::army_routes_local
