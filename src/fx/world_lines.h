#pragma once
// Lines and rings drawn on the ground as 2-D lines: weapon and radar rings,
// the air picture of the selection and of a structure being placed, and the
// order paths of the selected units. Every segment is projected to the screen
// and clipped there (above the HUD's bottom bar) before it is queued.
//
// Index
//   [SECTION] View
//   [SECTION] Lines and rings
//   [SECTION] Air picture
//   [SECTION] Order paths

#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "ecs/registry.h"

namespace bkn {

struct AirPicture;
struct BuildingDef;
struct Camera;
class MatchWorld;
struct WeaponDef;
class Renderer;

//-----------------------------------------------------------------------------
// [SECTION] View
//-----------------------------------------------------------------------------

// What the overlays read of the Game in one frame (Game::overlayView makes it).
struct OverlayView {
    Renderer*          renderer = nullptr;
    const Camera*      camera = nullptr;
    const MatchWorld*  world = nullptr;
    const AirPicture*  airPicture = nullptr;  // none: no radar bonus and no coverage preview
    int32_t            localSeat = 0;
    float              screenWidth = 1.0f;    // pixels
    float              screenHeight = 1.0f;
    float              barTop = 1.0f;         // lines are clipped to y below this (Game::hudBarTop)
    std::function<bool(glm::vec2)> overHud;   // Game::mouseOverHud; none: nothing is under the HUD
    std::function<bool(Entity)>    seen;      // Game::isSeenByLocalPlayer; none: everything is seen
    const BuildingDef* placing = nullptr;     // the structure chosen for placement
    Entity             hover = kNullEntity;   // the entity under the mouse
    bool               hasGroundPoint = false;
    glm::vec2          groundPoint{0.0f};     // the ground under the mouse
};

//-----------------------------------------------------------------------------
// [SECTION] Lines and rings
//-----------------------------------------------------------------------------

// Ring colours.
inline constexpr glm::vec4 kRingGround{1.0f, 0.8f, 0.4f, 0.85f};     // own weapon that hits ground
inline constexpr glm::vec4 kRingAirOnly{0.45f, 0.8f, 1.0f, 0.85f};   // own weapon that does not
inline constexpr glm::vec4 kRingEnemy{1.0f, 0.4f, 0.3f, 0.85f};      // another side's weapon or radar
inline constexpr glm::vec4 kRingRadar{0.4f, 1.0f, 0.8f, 0.75f};      // own radar
inline constexpr glm::vec4 kRingCoverage{0.4f, 1.0f, 0.8f, 0.3f};    // the side's radar while placing

// The terrain's top surface, raised to at least -1.2 m, plus 0.4 m.
float overlayGroundHeight(const OverlayView& view, glm::vec2 point);
// Clips the screen segment a-b to x in 0..width and y in 0..barTop; false when nothing is left.
bool  clipScreenSegment(glm::vec2& a, glm::vec2& b, float width, float barTop);
// Queues the visible part of a world segment; width in pixels of a 900-pixel-high screen.
void  drawWorldLine(const OverlayView& view, glm::vec3 a, glm::vec3 b, float width, const glm::vec4& colour);
// Steps of a ring of the radius (at most kRingMaxSteps); pieces drawn of each step at the share.
inline constexpr int32_t kRingMaxSteps = 4096;  // 20 m steps round 13 km: past any map's diagonal
int32_t ringSteps(float radius);
int32_t ringPieces(float radius, float share);
// A dashed ring that follows the ground; nothing at radius 0.5 m or less.
void  drawTerrainRing(const OverlayView& view, glm::vec2 centre, float radius, const glm::vec4& colour, float width,
                      float share);

//-----------------------------------------------------------------------------
// [SECTION] Air picture
//-----------------------------------------------------------------------------

// A weapon's range (raised by the seat's radar for anti-aircraft weapons) and minimum range.
void drawRangeRings(const OverlayView& view, const WeaponDef& weapon, glm::vec2 position, int32_t seat,
                    const glm::vec4& colour, float width);
// The label of a range raised by radar by the factor: "RADAR +25%" for 1.25.
std::string radarGainText(float factor);
// A structure's weapon and radar rings.
void drawBuildingRings(const OverlayView& view, const BuildingDef& def, glm::vec2 position, int32_t seat, bool own);
// The placement preview, the rings of selected and hovered structures and of small armed selections.
void drawAirPicture(const OverlayView& view, float alpha);

//-----------------------------------------------------------------------------
// [SECTION] Order paths
//-----------------------------------------------------------------------------

// How much the lines fade with n selected units: clamp(sqrt(12 / n), 0.35, 1) x 0.75.
float   orderPathFade(int32_t selected);
// Pieces a leg of the length is drawn in: clamp(trunc(length / 6), 1, 24).
int32_t orderLegPieces(float length);
// Where each of the local player's selected units is going and to whom it is tied.
void    drawOrderPaths(const OverlayView& view, float alpha);

}  // namespace bkn
