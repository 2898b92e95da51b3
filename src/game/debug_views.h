#pragma once
// The developer aids of the Game: the passability view (translucent boxes over
// the navigation cells that stop a ground vehicle round the point the camera
// looks at, coloured by what stops each), the path view (beams and cubes along
// the waypoints still ahead) and the render debug panel's lines.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/gpu_timers.h"
#include "terrain/gpu_mesh.h"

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

// The passability view's boxes of one navigation row, every column, kept
// between frames while nothing they were made from changes.
struct NavViewRow {
    uint64_t                  signature = 0;      // hash of every byte the row's boxes read
    bool                      filled    = false;  // boxes made at least once
    std::vector<MeshInstance> boxes;              // columns ascending
    std::vector<int32_t>      columns;            // the column of each box
};

// The passability view's rows of the world it last drew, held by the Game.
struct NavViewCache {
    uint64_t                worldKey = 0;      // world identity, sizes and layers in use the rows belong to
    std::vector<NavViewRow> rows;              // one per navigation row
    std::vector<uint64_t>   terrainRowHashes;  // per terrain vertex row, this frame's; scratch

    void clear();  // drops every row and frees the memory
};

// The unit box stretched from one path point to the next: a thin additive beam.
MeshInstance pathBeam(glm::vec3 from, glm::vec3 to);

// One text of the render debug panel; position in window pixels, y down.
struct RenderPanelLine {
    std::string text;
    glm::vec2   position = glm::vec2(0.0f);
    float       size     = 1.0f;
    glm::vec4   colour   = glm::vec4(1.0f);
};

// The panel's texts in drawing order: the GPU total, the passes, the header,
// the fifteen render features and the hint.
std::vector<RenderPanelLine> renderPanelLines(const float (&passMs)[kGpuPassCount], uint32_t featureOff,
                                              float cameraDistance);

}  // namespace bkn
