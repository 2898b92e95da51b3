#pragma once
// What the match HUD's panels share: their colours and the records one panel
// lays out and another reads.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "ecs/registry.h"

namespace bkn {

struct BuildingDef;
struct BuildTabDef;
struct FactionDef;
struct UnitDef;

// The HUD's colours (red, green, blue, alpha).
namespace hud_palette {
inline constexpr glm::vec4 kTextWhite = {0.90f, 0.88f, 0.80f, 1.0f};
inline constexpr glm::vec4 kGrey      = {0.50f, 0.50f, 0.46f, 1.0f};
inline constexpr glm::vec4 kDim       = {0.40f, 0.40f, 0.37f, 1.0f};
inline constexpr glm::vec4 kGreen     = {0.55f, 0.95f, 0.45f, 1.0f};
inline constexpr glm::vec4 kRed       = {1.00f, 0.45f, 0.35f, 1.0f};
// Pings by kind: attack, help, on my way.
inline constexpr glm::vec3 kPings[3]  = {{1.00f, 0.38f, 0.28f}, {0.35f, 0.65f, 1.00f}, {0.50f, 0.95f, 0.45f}};
}  // namespace hud_palette

inline glm::vec4 hudAmber(float alpha = 1.0f) { return {0.95f, 0.70f, 0.25f, alpha}; }
inline glm::vec4 hudPanelDark(float alpha) { return {0.03f, 0.035f, 0.03f, alpha}; }

// The money text of an amount: "$1,234,567", "-$1,500".
std::string formatMoney(int32_t amount);

// One superweapon row above the right panel, in window pixels.
struct SuperweaponRow {
    Entity entity = kNullEntity;
    float  left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// One entry of the build palette: a tab button (tab set), a grid button (one
// of building and unit set) or a production row (unit set, productionRow).
struct PaletteEntry {
    glm::vec2          minCorner{0.0f};
    glm::vec2          maxCorner{0.0f};
    const BuildingDef* building = nullptr;
    const UnitDef*     unit = nullptr;
    const BuildTabDef* tab = nullptr;
    float              textSize = 1.0f;
    bool               productionRow = false;
};

// A radar blip: a world point and a size in metres.
struct RadarBlip {
    glm::vec2 position{0.0f};
    float     size = 6.0f;
};

// One laid-out button of the orders panel. Its row of the orders table is the
// formation index, else 5 for GUARD, 6 for PATROL, 7 for HOLD.
struct OrderButton {
    glm::vec2 minCorner{0.0f};
    glm::vec2 maxCorner{0.0f};
    int32_t   formation = -1;  // 0..4, or -1 for an order button
    int32_t   order = 0;       // 0 none, 1 GUARD, 2 PATROL
    bool      hold = false;
};

// The HUD's and the menu kit's state kept between frames, one section per panel.
struct HudState {
    // Menu widgets
    bool        clickTaken = false;  // a widget took this frame's click; cleared at the start of the menus
    std::string tooltipText;         // set by a hovered info button, drawn and cleared by drawTooltip
    glm::vec2   tooltipAnchor{0.0f}; // window pixels: the box's top left unless it would leave the screen

    // Command bar, help and superweapons
    bool  helpShown = false;       // the controls help is up (HELP, F1)
    float framesPerSecond = 0.0f;  // measured by a real-time frame loop; 0 until measured

    // Build palette, unit card and portraits
    Entity followedFactory = kNullEntity;  // the production structure whose tab the palette last followed
    std::unordered_map<const void*, uint32_t> pictures;  // texture by definition (BuildingDef or UnitDef)
    const FactionDef* picturesFaction = nullptr;           // the faction the pictures were made for
    // Definitions without a picture file, waiting for a rendered one (one of the pair set).
    std::vector<std::pair<const BuildingDef*, const UnitDef*>> pictureRequests;

    // Radar, selection and orders
    int32_t ordersMode = 0;           // the standing order armed: 0 none, 1 guard, 2 patrol
    bool    ordersPanelOpen = false;  // the orders panel is out (Z)
    float   ordersPanelSlide = 0.0f;  // 0 in .. 1 out, as drawn

    // Status strip and hints
    float smoothedFrameTime = 1.0f / 60.0f;  // seconds; the stress battle's frames per second
    bool  bridgeDemolition = false;          // the player asked to bring a bridge down
};

}  // namespace bkn
