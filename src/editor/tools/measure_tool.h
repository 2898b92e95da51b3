#pragma once
// The Measure tool's line of sight and its markers.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bkn {

class Game;
struct Terrain;

// Where a straight line between two points, each a height above the surface,
// first meets the ground (clear false), or the far point (clear true).
struct SightLine {
    glm::vec2 point{0.0f};
    bool      clear = true;
};
SightLine lineOfSight(const Terrain& terrain, glm::vec2 from, float fromHeight, glm::vec2 to, float toHeight);

// One marker 0.4 m above the higher of the water and the surface.
void addMeasureMarker(Game& game, glm::vec2 point, float size, const glm::vec4& colour);

}  // namespace bkn
