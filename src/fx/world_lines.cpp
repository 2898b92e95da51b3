// Ground lines and rings projected to the screen, and the air picture.

#include "fx/world_lines.h"

namespace bkn {

float overlayGroundHeight(const OverlayView&, glm::vec2) { return 0.0f; }
bool  clipScreenSegment(glm::vec2&, glm::vec2&, float, float) { return false; }
void  drawWorldLine(const OverlayView&, glm::vec3, glm::vec3, float, const glm::vec4&) {}
int32_t ringSteps(float) { return 0; }
int32_t ringPieces(float, float) { return 0; }
void  drawTerrainRing(const OverlayView&, glm::vec2, float, const glm::vec4&, float, float) {}
void drawRangeRings(const OverlayView&, const WeaponDef&, glm::vec2, int32_t, const glm::vec4&, float) {}
void drawBuildingRings(const OverlayView&, const BuildingDef&, glm::vec2, int32_t, bool) {}
void drawAirPicture(const OverlayView&, float) {}

}  // namespace bkn
