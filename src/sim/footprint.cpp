/*
 * Computes the ground a structure covers at a given heading, and from it distances, overlaps, door
 * aprons, snapped positions and free ground. The path splits at turnsOffGrid: a footprint on the
 * grid is an upright box with its sides swapped as needed, while any other keeps the definition's
 * sides and is turned by sine and cosine. Box, extents, overlap and snapping all take that same
 * split and must keep agreeing on it. Nothing is stored between calls; only isFootprintFree reads
 * outside state, the grid's occupancy.
 */
#include "sim/footprint.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "sim/components.h"
#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// |sin 2a| at most this counts as a multiple of 90 degrees.
constexpr float kQuarterTurnTolerance = 0.001f;

// Doubling the angle makes the sine 0 at all four quarter turns, so one test covers them. The
// tolerance is about 0.03 degrees.
bool nearQuarterTurn(float yaw) { return std::fabs(detSin(2.0f * yaw)) <= kQuarterTurnTolerance; }

}  // namespace

// Rotation counts degrees for free-turning structures and quarter turns for the rest: 90 and 1
// both give about 1.57.
float rotationToYaw(const BuildingDef& def, int32_t rotation) {
    return def.FreeTurn ? static_cast<float>(rotation) * kDegreesToRadians : static_cast<float>(rotation) * 1.5707963f;
}

// Recovers the yaw a footprint was stamped with, so that its removal hits the same cells. An owned
// structure drawn at -1.5 rounds to -1, wraps to 3 and gives 4.71.
float stampedYaw(const BuildingDef& def, float yaw, bool owned) {
    if (def.FreeTurn || !owned) return yaw;
    return rotationToYaw(def, roundToInt(yaw / 1.5707963f) & 3);
}

// Other structures count as on the grid at any yaw, even when drawn slightly turned.
bool turnsOffGrid(const BuildingDef& def, float yaw) {
    return (def.Civilian || def.FreeTurn) && !nearQuarterTurn(yaw);
}

// At quarter turns the sine's size is about 0 or 1, and 0.5 parts the two: 20 x 10 at 90 degrees
// becomes 10 x 20.
glm::vec2 footprintSizeAtHeading(const BuildingDef& def, float yaw) {
    return std::fabs(detSin(yaw)) > 0.5f ? glm::vec2(def.Size.y, def.Size.x) : def.Size;
}

// Half sides of the upright box enclosing the footprint. 20 x 10 turned by 45 degrees gives about
// 10.6 each way.
glm::vec2 footprintHalfExtents(const BuildingDef& def, float yaw) {
    if (!turnsOffGrid(def, yaw)) return footprintSizeAtHeading(def, yaw) * 0.5f;
    const float c = std::fabs(detCos(yaw)), s = std::fabs(detSin(yaw));
    const float w = def.Size.x, d = def.Size.y;
    return {(w * c + d * s) / 2.0f, (w * s + d * c) / 2.0f};
}

// A positive margin shrinks the box on each side and a negative one grows it.
FootprintBox::FootprintBox(const BuildingDef& def, glm::vec2 at, float yaw, float margin) : centre(at) {
    if (turnsOffGrid(def, yaw)) {
        hx      = def.Size.x / 2.0f - margin;
        hz      = def.Size.y / 2.0f - margin;
        cos     = detCos(yaw);
        sin     = detSin(yaw);
        rotated = true;
        return;
    }
    const glm::vec2 size = footprintSizeAtHeading(def, yaw);
    hx                   = size.x / 2.0f - margin;
    hz                   = size.y / 2.0f - margin;
}

// Turns the offset back into the box's own axes, the inverse of rotateByYaw. Signs are dropped
// because the box is symmetric.
glm::vec2 FootprintBox::localAbsOffset(glm::vec2 p) const {
    const float dx = p.x - centre.x, dz = p.y - centre.y;
    if (!rotated) return {std::fabs(dx), std::fabs(dz)};
    return {std::fabs(cos * dx - sin * dz), std::fabs(sin * dx + cos * dz)};
}

// How far the point lies beyond each side; 0 on both axes means inside or on the edge.
glm::vec2 FootprintBox::outsideDistance(glm::vec2 p) const {
    const glm::vec2 local = localAbsOffset(p);
    return {std::max(0.0f, local.x - hx), std::max(0.0f, local.y - hz)};
}

float footprintDistance(const Transform& t, const BuildingDef& def, glm::vec2 point) {
    const glm::vec2 out = FootprintBox(def, {t.x, t.z}, t.yaw, 0.0f).outsideDistance(point);
    return std::sqrt(out.x * out.x + out.y * out.y);
}

OrientedBox orientedBoxOf(const BuildingDef& def, glm::vec2 centre, float yaw) {
    OrientedBox box;
    box.centre = centre;
    if (!turnsOffGrid(def, yaw)) {
        const glm::vec2 half = footprintSizeAtHeading(def, yaw) * 0.5f;
        box.hx               = half.x;
        box.hz               = half.y;
        return box;
    }
    const float c = detCos(yaw), s = detSin(yaw);
    box.hx        = def.Size.x / 2.0f;
    box.hz        = def.Size.y / 2.0f;
    // The box's own axes in world terms: what rotateByYaw makes of (1, 0) and (0, 1).
    box.u         = {c, -s};
    box.v         = {s, c};
    return box;
}

OrientedBox orientedBoxOf(const ApronRect& apron) {
    OrientedBox box;
    box.centre = apron.centre;
    box.hx     = apron.hx;
    box.hz     = apron.hz;
    return box;
}

// Separating axis test: two rectangles are apart if their shadows part on one of their four side
// directions. Touching is not overlap. Two 10 m squares 12 m apart are clear with gap 0 and
// overlap with gap 3.
bool boxesOverlap(const OrientedBox& a, const OrientedBox& b, float gap) {
    const glm::vec2 d       = b.centre - a.centre;
    const glm::vec2 axes[4] = {a.u, a.v, b.u, b.v};
    for (const glm::vec2& m : axes) {
        const float distance = std::fabs(d.x * m.x + d.y * m.y);
        const float radius   = std::fabs(a.u.x * m.x + a.u.y * m.y) * (a.hx + gap) +
                             std::fabs(a.v.x * m.x + a.v.y * m.y) * (a.hz + gap) +
                             std::fabs(b.u.x * m.x + b.u.y * m.y) * b.hx + std::fabs(b.v.x * m.x + b.v.y * m.y) * b.hz;
        if (distance >= radius) return false;
    }
    return true;
}

// Expects facing along a world axis. Half sides (10, 6), facing (0, 1) and depth 8 put the centre
// 10 m out with half sides 6 and 4, so the apron starts at the wall.
ApronRect doorApronRect(float apronDepth, glm::vec2 centre, glm::vec2 half, glm::vec2 facing) {
    const float ax     = std::fabs(facing.x), az = std::fabs(facing.y);
    const float along  = ax * half.x + az * half.y + apronDepth / 2.0f;
    // 0.6 of the width across the door, never under 4 m a side: an 8 m lane at least.
    const float across = std::max(4.0f, 0.6f * (ax * half.y + az * half.x));
    ApronRect   apron;
    apron.centre = centre + facing * along;
    apron.hx     = ax * apronDepth / 2.0f + az * across;
    apron.hz     = az * apronDepth / 2.0f + ax * across;
    return apron;
}

glm::vec2 snapStructurePosition(const BuildingDef& def, glm::vec2 p, float yaw, float g) {
    if (turnsOffGrid(def, yaw)) return {std::round(p.x / g) * g, std::round(p.y / g) * g};
    const glm::vec2 size = footprintSizeAtHeading(def, yaw);
    // An odd number of cells centres on a cell, an even one on a grid line, so the edges meet grid
    // lines. With g 2, 13.2 becomes 13 for 10 m and 14 for 8 m.
    auto            snap = [g](float coordinate, float extent) {
        const bool odd = (roundToInt(extent / g) & 1) != 0;
        return odd ? (std::floor(coordinate / g) + 0.5f) * g : std::round(coordinate / g) * g;
    };
    return {snap(p.x, size.x), snap(p.y, size.y)};
}

glm::vec2 rotateByYaw(glm::vec2 v, float yaw) {
    float s = detSin(yaw), c = detCos(yaw);
    // Rounding gives exact results at quarter turns: (5, 0) at 90 degrees becomes (0, -5) with no
    // stray fraction.
    if (nearQuarterTurn(yaw)) {
        s = std::round(s);
        c = std::round(c);
    }
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

glm::vec2 sinCosSnapped(float yaw) { return {std::round(detSin(yaw)), std::round(detCos(yaw))}; }

// Brings an angle into -pi to pi. fmod keeps the sign, hence the correction: 4 becomes about
// -2.28.
float wrapAngle(float x) {
    float r = std::fmod(x + kPi, kTwoPi);
    if (r < 0.0f) r += kTwoPi;
    return r - kPi;
}

glm::vec3 defOffsetPoint(const Transform& t, const BuildingDef& def) {
    const glm::vec2 turned = rotateByYaw({def.RepairSpot.x, def.RepairSpot.z}, t.yaw);
    return {t.x + turned.x, t.y + def.RepairSpot.y, t.z + turned.y};
}

// Samples every 2 m from 1 - half to below half on each world axis, counting
// those inside a turned footprint only.
bool NavGrid::isFootprintFree(const BuildingDef& def, const glm::vec2 centre, const float heading) const {
    const FootprintBox box(def, centre, heading, 0.0f);
    const glm::vec2    half = footprintHalfExtents(def, heading);
    for (float dz = 1.0f - half.y; dz < half.y; dz += 2.0f) {
        for (float dx = 1.0f - half.x; dx < half.x; dx += 2.0f) {
            const glm::vec2 sample = centre + glm::vec2(dx, dz);
            const glm::vec2 outside = box.outsideDistance(sample);
            if (outside.x > 0.0f || outside.y > 0.0f) continue;
            const int32_t col = static_cast<int32_t>(std::floor(sample.x / cellSize));
            const int32_t row = static_cast<int32_t>(std::floor(sample.y / cellSize));
            // Samples off the map are skipped, so a true result does not mean that the footprint
            // lies wholly on it.
            if (col < 0 || row < 0 || col >= width || row >= depth) continue;
            const size_t cell = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width);
            if (cell < occupancy.size() && occupancy[cell] > 0) return false;
        }
    }
    return true;
}

}  // namespace bkn
