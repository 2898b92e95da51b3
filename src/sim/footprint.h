#pragma once
// Structure footprints: rotations and yaws, turning offsets, snapping to the
// navigation grid, boxes for point and overlap tests and the door apron.
// Free functions without state; nothing allocates.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct BuildingDef;
struct Transform;

// A footprint as a box for point tests, along its own axes when it turns off the grid.
struct FootprintBox {
    glm::vec2 centre  = glm::vec2(0.0f);
    float     hx      = 0.0f;
    float     hz      = 0.0f;
    float     cos     = 1.0f;
    float     sin     = 0.0f;
    bool      rotated = false;

    FootprintBox() = default;
    FootprintBox(const BuildingDef& def, glm::vec2 centre, float yaw, float margin);

    glm::vec2 localAbsOffset(glm::vec2 point) const;
    glm::vec2 outsideDistance(glm::vec2 point) const;  // per axis, each at least 0
};

struct OrientedBox {
    glm::vec2 centre = glm::vec2(0.0f);
    float     hx     = 0.0f;
    float     hz     = 0.0f;
    glm::vec2 u      = glm::vec2(1.0f, 0.0f);
    glm::vec2 v      = glm::vec2(0.0f, 1.0f);
};

// The strip in front of a door, axis-aligned in the world.
struct ApronRect {
    glm::vec2 centre = glm::vec2(0.0f);
    float     hx     = 0.0f;
    float     hz     = 0.0f;
};

float       rotationToYaw(const BuildingDef& def, int32_t rotation);  // degrees with FreeTurn, else quarter turns
// The yaw a structure's footprint was stamped at: a side's structure that turns
// only by quarter turns was stamped at its nearest quarter turn, though a map
// may draw it at any heading; anything else at the yaw it stands at.
float       stampedYaw(const BuildingDef& def, float yaw, bool owned);
bool        turnsOffGrid(const BuildingDef& def, float yaw);
glm::vec2   footprintSizeAtHeading(const BuildingDef& def, float yaw);  // width and depth as the world sees them
glm::vec2   footprintHalfExtents(const BuildingDef& def, float yaw);    // along the world axes
float       footprintDistance(const Transform& t, const BuildingDef& def, glm::vec2 point);
OrientedBox orientedBoxOf(const BuildingDef& def, glm::vec2 centre, float yaw);
OrientedBox orientedBoxOf(const ApronRect& apron);
bool        boxesOverlap(const OrientedBox& a, const OrientedBox& b, float gap);  // only a grows by the gap
ApronRect   doorApronRect(float apronDepth, glm::vec2 centre, glm::vec2 halfSize, glm::vec2 facing);
glm::vec2   snapStructurePosition(const BuildingDef& def, glm::vec2 point, float yaw, float cellSize);
glm::vec2   rotateByYaw(glm::vec2 offset, float yaw);  // own frame to world frame
glm::vec2   sinCosSnapped(float yaw);                  // (nint(sin), nint(cos))
float       wrapAngle(float angle);                     // into [-pi, pi)
glm::vec3   defOffsetPoint(const Transform& t, const BuildingDef& def);  // the RepairSpot in the world

}  // namespace bkn
