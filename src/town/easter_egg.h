#pragma once
// The one window of the map behind which the renderer draws a room at night.

#include "sim/town_records.h"
#include "terrain/clutter_instance.h"

#include <span>
#include <string>

#include <glm/vec3.hpp>

namespace bkn {

struct CivicPlan;

struct EasterEggWindow {
    bool      found = false;
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};  // horizontal; zero when there is no window
};

// Deterministic in its inputs: the same town always gives the same window.
EasterEggWindow pickEasterEgg(std::span<const TownBuilding> buildings, const CivicPlan& plan,
                              std::span<const ClutterInstance> props);

// The BKN_TOWNLOG line of a found window.
std::string easterEggLogLine(const EasterEggWindow& window);

}  // namespace bkn
