#pragma once
// The passability view: translucent boxes over the navigation cells that stop
// a ground vehicle round the point the camera looks at, coloured by what stops
// each (Game::drawDebugViews queues them).

#include <cstdint>

#include <glm/vec4.hpp>

namespace bkn {

// What the view reads of one navigation cell.
struct NavViewCell {
    bool    ford       = false;  // ground vehicles wade it
    bool    blocked    = false;  // blocked for ground vehicles, the hull's clearance included
    bool    ownBlock   = false;  // blocked by the cell itself, not only by the clearance round others
    uint8_t waterDepth = 0;      // 0 dry, 1 water only swimmers cross, 2 deep water
    float   normalY    = 1.0f;   // up part of the ground's normal at the cell's centre
};

// The cell's colour, or nothing to draw (alpha 0) when it neither blocks nor is a ford.
glm::vec4 navViewColour(const NavViewCell& cell);
// Metres round the camera's focus that the view covers.
float navViewRadius(float cameraDistance);

}  // namespace bkn
