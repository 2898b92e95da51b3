// The Minimap: the whole map as a plan, with the camera and the pick on it.
// It only reads the live world; holding the button on it moves the camera's target.
//
// Index
// [SECTION] Colours
// [SECTION] Plan
// [SECTION] Window

#include "editor/app/editor_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <imgui.h>

#include "base/polyline.h"
#include "render/team_colours.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Colours
//-----------------------------------------------------------------------------

namespace {

constexpr ImU32 kMinimapRailColour   = IM_COL32(60, 50, 45, 220);
constexpr ImU32 kMinimapRoadColour   = IM_COL32(230, 220, 200, 160);
constexpr ImU32 kMinimapCacheColour  = IM_COL32(240, 190, 70, 255);
constexpr ImU32 kMinimapNumberColour = IM_COL32(255, 255, 255, 230);
constexpr ImU32 kMinimapTargetColour = IM_COL32(255, 255, 255, 230);
constexpr ImU32 kMinimapViewColour   = IM_COL32(255, 255, 255, 200);
constexpr ImU32 kMinimapPickColour   = IM_COL32(90, 235, 255, 255);

// The longer side of the plan is never drawn shorter than this, in pixels.
constexpr float kMinimapLongestSide = 32.0f;

//-----------------------------------------------------------------------------
// [SECTION] Plan
//-----------------------------------------------------------------------------

// Where the map stands on the screen: map point (x, z) is at origin + scale * (x, z).
struct MinimapPlan {
    ImVec2 origin;
    float  scale = 1.0f;

    ImVec2 toScreen(float x, float z) const { return ImVec2(origin.x + scale * x, origin.y + scale * z); }
    ImVec2 toScreen(const MapPoint& p) const { return toScreen(p.x, p.z); }
    ImVec2 toScreen(glm::vec2 p) const { return toScreen(p.x, p.y); }
};

// Tracks and streets are too many and too small for the plan.
bool minimapDrawsRoad(const RoadKind kind) { return kind != RoadKind::Track && kind != RoadKind::Street; }

bool minimapRail(const RoadKind kind) {
    return kind == RoadKind::Rail || kind == RoadKind::RailDouble || kind == RoadKind::RailElectric;
}

ImU32 minimapColour(const glm::vec4& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

void drawMinimapRoads(ImDrawList& list, const MinimapPlan& plan, const MatchWorld& world, const float longest) {
    // One segment per 1/200 of the longer side at least keeps large maps cheap.
    const float step = std::max(longest / 200.0f, 8.0f);
    for (const RoadPath& road : world.roads) {
        if (!minimapDrawsRoad(road.kind)) continue;
        const std::vector<MapPoint> points = resamplePolyline(road.points, step);
        const ImU32 colour = minimapRail(road.kind) ? kMinimapRailColour : kMinimapRoadColour;
        for (size_t i = 1; i < points.size(); ++i)
            list.AddLine(plan.toScreen(points[i - 1]), plan.toScreen(points[i]), colour, 1.0f);
    }
}

void drawMinimapCaches(ImDrawList& list, const MinimapPlan& plan, const MatchWorld& world) {
    world.registry.view<Transform, SupplyPile>().each([&](const Entity, const Transform& t, const SupplyPile&) {
        const ImVec2 at = plan.toScreen(t.x, t.z);
        list.AddRectFilled(ImVec2(at.x - 2.0f, at.y - 2.0f), ImVec2(at.x + 2.0f, at.y + 2.0f), kMinimapCacheColour);
    });
}

void drawMinimapStarts(ImDrawList& list, const MinimapPlan& plan, const MatchWorld& world) {
    for (int32_t i = 0; i < world.seatsInPlay(); ++i) {
        const ImVec2 at = plan.toScreen(world.starts[static_cast<size_t>(i)]);
        list.AddCircleFilled(at, 5.0f, minimapColour(teamColour(i)));
        char number[16];
        std::snprintf(number, sizeof(number), "%d", i + 1);
        list.AddText(ImVec2(at.x + 6.0f, at.y - 8.0f), kMinimapNumberColour, number);
    }
}

void drawMinimapCamera(ImDrawList& list, const MinimapPlan& plan, const Camera& camera) {
    const ImVec2 target = plan.toScreen(camera.focus);
    list.AddCircle(target, 4.0f, kMinimapTargetColour, 0, 1.5f);
    const ImVec2 toward = plan.toScreen(camera.focus.x - std::sin(camera.yaw) * camera.distance,
                                        camera.focus.y - std::cos(camera.yaw) * camera.distance);
    list.AddLine(target, toward, kMinimapViewColour, 1.5f);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void MapEditorApp::drawMinimap() {
    if (!ImGui::Begin("Minimap") || game.world == nullptr) {
        ImGui::End();
        return;
    }
    const MatchWorld& world = *game.world;
    const float mapWidth = static_cast<float>(world.terrain.width) * world.terrain.cellSize;
    const float mapDepth = static_cast<float>(world.terrain.depth) * world.terrain.cellSize;
    const float longest = std::max(mapWidth, mapDepth);
    if (!(mapWidth > 0.0f && mapDepth > 0.0f)) {
        ImGui::End();
        return;
    }

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float  scale = std::max(std::min(avail.x / mapWidth, avail.y / mapDepth), kMinimapLongestSide / longest);
    const float  w = scale * mapWidth;
    const float  h = scale * mapDepth;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const MinimapPlan plan{ImVec2(cursor.x + (avail.x - w) * 0.5f, cursor.y), scale};

    // A button rather than a bare item: a press on the plan is the plan's own and
    // does not drag the window; one that starts beside it never moves the view.
    ImGui::SetCursorScreenPos(plan.origin);
    ImGui::InvisibleButton("##plan", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
    if (ImGui::IsItemActive() && ImGui::IsItemHovered() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        game.camera.focus = glm::vec2(mapWidth * std::clamp((mouse.x - plan.origin.x) / w, 0.0f, 1.0f),
                                      mapDepth * std::clamp((mouse.y - plan.origin.y) / h, 0.0f, 1.0f));
    }

    ImDrawList& list = *ImGui::GetWindowDrawList();
    drawMinimapRoads(list, plan, world, longest);
    drawMinimapCaches(list, plan, world);
    drawMinimapStarts(list, plan, world);
    drawMinimapCamera(list, plan, game.camera);
    const Pick& pick = game.editor.pick;
    if (game.pickValid(pick)) list.AddCircle(plan.toScreen(game.pickPosition(pick)), 6.0f, kMinimapPickColour, 0, 2.0f);
    ImGui::End();
}

}  // namespace bkn
