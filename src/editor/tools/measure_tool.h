#pragma once
// The Measure tool's line of sight and its markers.

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bkn {

class Game;
struct EditorState;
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

// The far end of a measurement: the second point, else the ground under the mouse.
std::optional<glm::vec2> measureFarPoint(const EditorState& state);

// What the readout says of a measurement from first to far.
struct MeasureReading {
    float distance = 0.0f;  // m, along the ground
    float rise     = 0.0f;  // m, far surface less first surface
    float slope    = 0.0f;  // percent
    bool  clear    = true;  // a shot from the gun reaches a target at far
};
MeasureReading measureReading(const Terrain& terrain, glm::vec2 first, glm::vec2 far, float gunHeightSetting);
// "100 m   +5.0 m (5 %)   clear shot"
std::string    measureReadoutText(const MeasureReading& reading);

}  // namespace bkn
