/*
 * Decides whether a point lies in a mission area: side crossings for polygons, squared distances
 * for circles.
 */
#include "defs/mission_def.h"

namespace bkn {

bool MissionArea::contains(float x, float z) const {
    if (corners.size() >= 3) {
        bool inside = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const MapPoint& a = corners[i];
            const MapPoint& b = corners[j];
            // A side of constant z fails the first test, so the division never meets zero.
            if ((z < a.z) != (z < b.z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) inside = !inside;
        }
        return inside;
    }
    const float dx = x - centreX;
    const float dz = z - centreZ;
    return radius * radius >= dx * dx + dz * dz;
}

}  // namespace bkn
