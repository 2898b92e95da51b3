// The per-frame update and draw: the frame's renderer inputs, the world draw,
// order markers, the placement ghost and the 2-D layer, in their order.
//
// Index
//   [SECTION] Frame
//   [SECTION] Order markers
//   [SECTION] Placement

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "game/heartbeat.h"
#include "render/font.h"
#include "render/team_colours.h"
#include "sim/footprint.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

namespace {

// Read once per process: the environment does not change while we run.
bool tessellationAsked() {
    static const bool asked = std::getenv("BKN_TESS") != nullptr;
    return asked;
}

// How far from where it began the mouse must move before a drag shows its box, pixels.
constexpr float kDragBoxThreshold = 6.0f;

}  // namespace

void Game::updateAndDraw(float alpha, float frameDt) {
    dt = frameDt;
    updateFogTexture(dt);
    updateGrassMask();
    updateNightLights();
    renderer.time = static_cast<float>(elapsed);
    applyGraphicsSettings();

    renderer.tessellate = options.cinematic || tessellationAsked();

    // Grass round the focus, as far as blades can be told apart from the camera.
    renderer.grassRadius = std::clamp(0.9f * camera.distance, 60.0f, 170.0f);
    renderer.grassOn = grassSwitch && std::getenv("BKN_NOGRASS") == nullptr;
    renderer.grassCentre = camera.focus;

    if (world != nullptr) {
        for (const MatchEvent& event : world->events) handleWorldEvent(event);
        stats.sample(*world);
        world->events.clear();
    }
    refreshTownTiles();
    updateAmbientSound();
    updateVoiceCues(dt);
    updateSelectionVoice(dt);
    effects.cameraPosition = camera.eye;
    emitWorkEffects(dt);
    updateFlareFires(dt);
    if (world != nullptr) {
        emitWaterfallSpray();
        effects.updateDelayedBursts(dt, world->terrain);
    }
    updateLivestock(dt);
    renderPortraits();

    int32_t width = 1, height = 1;
    window.pixelSize(width, height);
    renderer.beginFrame(width, height, camera.viewProj, camera.eye);

    // A camera pulled back pushes the haze out with it, so the map stays clear.
    renderer.hazeLift = std::max(camera.distance - 160.0f, 0.0f);
    const float focusHeight = world != nullptr ? world->terrain.heightAt(camera.focus.x, camera.focus.y) : 0.0f;
    renderer.cameraFocus = glm::vec3(camera.focus.x, focusHeight, camera.focus.y);
    renderer.cameraDistance = camera.distance;
    if (world != nullptr) renderer.terrainMesh = &terrainMesh;
    if (outerExtent > 0.0f) {
        renderer.outerMesh = &outerRingMesh;
        renderer.outerReach = outerExtent;
    }

    if (world != nullptr) drawWorld(alpha);

    updateClickMarkers();
    drawSuperweaponAim();
    updatePlacementGhost();

    if (world != nullptr) effects.draw(renderer, world->terrain);
    drawDebugViews();
    if (worldOverlayHook) worldOverlayHook();
    const CellRect worn = wearMap.takeDirtyRect();
    if (!worn.empty())
        renderer.updateWearTexture(wearMap.size, wearMap.cellSize, wearMap.cells, worn.x0, worn.z0, worn.x1, worn.z1);

    renderer.drawWorld();
    // A first frame's world on a software rasteriser takes seconds: the watchdog
    // hears that it was drawn before the 2-D layer adds its own.
    frameHeartbeat();

    if (options.cinematic && screen == 0) {
        // Only the toast, and not into a recorded video.
        if (toastSeconds > 0.0f && !recordingVideo) {
            constexpr float kToastSize = 2.5f;
            const float colour[4] = {toastColour.r, toastColour.g, toastColour.b, std::min(1.0f, 2.0f * toastSeconds)};
            const float x = (static_cast<float>(width) - textWidth(toastText.c_str(), kToastSize)) * 0.5f;
            renderer.drawText({x, 50.0f}, toastText.c_str(), kToastSize, colour);
        }
    } else {
        if (world != nullptr && !menuBackdrop) {
            drawTownAndTrainLabels();
            // The air picture and order paths belong to a match's view, not the editor's.
            if (!editor.active) {
                const OverlayView view = overlayView();
                drawAirPicture(view, alpha);
                drawOrderPaths(view, alpha);
                drawOrderLines(alpha);
            }
        }
        drawPings();
        drawMissionMarks();
        if (world != nullptr) drawUnitBars();
        if (screen == 0) {
            drawSupplyCacheTooltip();
            drawHoverLabel();
            drawWorkHint();
            drawSellHint();
        }
        if (dragBoxActive &&
            glm::length(glm::vec2(input.mouseX, input.mouseY) - dragStart) > kDragBoxThreshold) {
            const float fill[4] = {0.3f, 1.0f, 0.3f, 0.12f};
            const float border[4] = {0.4f, 1.0f, 0.4f, 0.9f};
            renderer.drawBox(dragStart, {input.mouseX, input.mouseY}, fill, border);
        }
        // The editor's document view shows no bar, only the status; the backdrop battle none at all.
        if (editor.active) {
            drawMatchStatus();
        } else if (!menuBackdrop) {
            drawCommandBar();
            drawSuperweaponPanel();
            drawMatchStatus();
        }
        if (frontEndSuppressed == 0 && !reportPending) drawFrontEnd();
        drawBenchmarkScreen();
        drawRenderDebug();
        drawCursor();
    }

    renderer.endFrame();
    // A report opened over a live match: this frame went out without menus, and
    // the report screen takes over from the next one.
    if (reportPending) {
        reportPending = false;
        screen = 10;
    }
}

void Game::emitWaterfallSpray() {
    // Falls near the focus, or as far as three times the camera's distance.
    const float reach = std::max(250.0f, 3.0f * camera.distance);
    for (const Waterfall& fall : waterfalls) {
        const glm::vec2 lower(fall.lowerX, fall.lowerZ);
        if (glm::length(lower - camera.focus) > reach) continue;
        const glm::vec2 flow = lower - glm::vec2(fall.upperX, fall.upperZ);
        const float     length = glm::length(flow);
        const glm::vec2 direction = length > 0.001f ? flow / length : glm::vec2(1.0f, 0.0f);
        effects.emitWaterfallMist({fall.lowerX, fall.lowerLevel, fall.lowerZ}, direction, fall.width,
                                  fall.upperLevel - fall.lowerLevel, dt);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Order markers
//-----------------------------------------------------------------------------

void Game::updateClickMarkers() {
    constexpr float kMarkerLife = 0.6f;  // seconds
    for (ClickMarker& marker : clickMarkers) marker.age += dt;
    std::erase_if(clickMarkers, [](const ClickMarker& marker) { return marker.age > kMarkerLife; });
    if (options.cinematic || world == nullptr) return;
    for (const ClickMarker& marker : clickMarkers) {
        const float     t = marker.age / kMarkerLife;
        const float     scale = 3.0f * (1.0f - t) + 0.5f;  // 3.5 shrinking to 0.5
        const glm::vec3 n = world->terrain.normalAt(marker.x, marker.z);
        const glm::vec3 x = glm::normalize(glm::cross(n, glm::vec3(0.0f, 0.0f, 1.0f)));
        const glm::vec3 z = glm::cross(x, n);
        const glm::vec3 origin = glm::vec3(marker.x, marker.y, marker.z) + 0.2f * n;
        const glm::vec3 axes[3] = {x * scale, n * scale, z * scale};
        MeshInstance ring;
        for (int32_t column = 0; column < 3; ++column)
            for (int32_t row = 0; row < 3; ++row) ring.model[column * 4 + row] = axes[column][row];
        ring.model[12] = origin.x;
        ring.model[13] = origin.y;
        ring.model[14] = origin.z;
        ring.color[0] = 0.4f;
        ring.color[1] = 1.0f;
        ring.color[2] = 0.4f;
        ring.color[3] = 1.0f - t;
        renderer.ringInstances.push_back(ring);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Placement
//-----------------------------------------------------------------------------

void Game::updatePlacementGhost() {
    ghostShown = false;
    if (placing == nullptr || world == nullptr) return;
    glm::vec2 point = placeFixedPoint;
    if (!placeFixed) {
        float x = 0.0f, z = 0.0f;
        if (mouseOverHud({input.mouseX, input.mouseY}) || !groundUnderCursor(x, z)) return;
        point = {x, z};
    }
    glm::vec2     snapped(0.0f);
    const int32_t rotation = resolvePlacement(snapped, point, nullptr);
    ghostShown = true;
    ghostPosition = snapped;

    const BuildingDef& def = *placing;
    const glm::vec4    tint = rotation >= 0 ? glm::vec4(0.3f, 1.0f, 0.4f, 0.45f) : glm::vec4(1.0f, 0.25f, 0.2f, 0.45f);
    constexpr float    kShoreGhostHeight = -1.2f;  // the sea level: a shore structure floats on it
    const float        height = def.Shore ? kShoreGhostHeight : world->terrain.heightAt(snapped.x, snapped.y);
    // Structures that choose their own turn show the one found; the others the player's.
    const int32_t      steps = def.Shore || def.SupplyDepot ? std::max(rotation, 0)
                                                            : (def.FreeTurn ? placeDegrees : placeQuarterTurns);
    const FactionDef*  faction =
        localSeat >= 0 && localSeat < kSeatCount ? world->seats[static_cast<size_t>(localSeat)].faction : nullptr;
    renderer.drawStructure(def, {snapped.x, height, snapped.y}, teamColour(localSeat), 1.0f, &tint, 0.0f, nullptr,
                           rotationToYaw(def, steps), faction);
}

int32_t Game::resolvePlacement(glm::vec2& snapped, glm::vec2 point, std::string* message) {
    snapped = point;
    if (placing == nullptr || world == nullptr) return -1;
    const BuildingDef& def = *placing;
    const char*        text = nullptr;
    const auto         passText = [&] {
        if (message != nullptr && text != nullptr) *message = text;
    };

    if (!def.Shore && !def.SupplyDepot) {
        const int32_t steps = def.FreeTurn ? placeDegrees : placeQuarterTurns;
        snapped = world->snapStructurePosition(def, point, rotationToYaw(def, steps));
        const bool fits = world->checkPlacement(localSeat, def, snapped, steps, false, message ? &text : nullptr);
        passText();
        return fits ? steps : -1;
    }

    snapped = world->snapStructurePosition(def, point, 0.0f);
    const int32_t chosen = world->chooseRotation(localSeat, def, snapped, false, message ? &text : nullptr);
    passText();
    if (chosen >= 0 || !def.Shore) return chosen;

    // A shore structure looks for water on rings round the point.
    constexpr float kRingStep = 2.0f;     // metres between rings
    constexpr float kRingReach = 60.0f;   // metres
    for (float radius = kRingStep; radius <= kRingReach; radius += kRingStep)
        for (float angle = 0.0f; angle < kTwoPi; angle += kRingStep / radius) {
            const glm::vec2 candidate = world->snapStructurePosition(
                def, point + radius * glm::vec2(std::cos(angle), std::sin(angle)), 0.0f);
            const int32_t steps = world->chooseRotation(localSeat, def, candidate, false);
            if (steps >= 0) {
                snapped = candidate;
                return steps;
            }
        }
    return -1;
}

}  // namespace bkn
