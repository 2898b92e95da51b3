// Mission marks and flares with their edge arrows, pings, and the puffs of
// work and the flares' fires.
//
// Index
//   [SECTION] Labels over the world
//   [SECTION] Pings
//   [SECTION] Marks and flares
//   [SECTION] Edge arrows
//   [SECTION] Work effects and flare fires

#include "game/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "render/font.h"

namespace bkn {

namespace {

constexpr glm::vec4 kMarkerColour{1.0f, 0.35f, 0.25f, 0.9f};
// Ping labels by kind: attack, help, on my way.
constexpr std::array<const char*, 3> kPingLabels = {"ATTACK", "HELP", "ON MY WAY"};
// Points of a mark's, a flare's and a ping's ring.
constexpr int32_t kMarkSegments = 40;
constexpr int32_t kFlareSegments = 48;
constexpr int32_t kPingSegments = 24;

// x clamped to lo..hi without assuming lo <= hi (a bad footprint must not trap).
float clampedTo(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Labels over the world
//-----------------------------------------------------------------------------

namespace {

// Text of size 1.8 centred on the screen point, on a dark plate of the alpha.
void drawPlateLabel(Renderer& renderer, glm::vec2 at, const std::string& text, const glm::vec4& colour,
                    float plateAlpha) {
    const float     w = textWidth(text.c_str(), 1.8f);
    const glm::vec4 plate(0.0f, 0.0f, 0.0f, plateAlpha);
    renderer.fillRect({at.x - w / 2.0f - 5.0f, at.y - 3.0f}, {at.x + w / 2.0f + 5.0f, at.y + 15.6f},
                      glm::value_ptr(plate));
    renderer.drawText({at.x - w / 2.0f, at.y}, text.c_str(), 1.8f, glm::value_ptr(colour));
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Pings
//-----------------------------------------------------------------------------

void Game::drawPings() {
    if (world == nullptr) return;
    const Terrain& terrain = world->terrain;
    for (const Ping& ping : world->pings) {
        if (!spectating && !revealAll && !world->sameSide(ping.seat, localSeat)) continue;
        // Signed, so that a ping stamped ahead of the counter reads as new rather than centuries old.
        const int64_t ticks = static_cast<int64_t>(world->tickCount) - static_cast<int64_t>(ping.tick);
        const float   age = static_cast<float>(std::max<int64_t>(ticks, 0)) * kTickSeconds;
        const float   alpha = clampUnit(1.0f - age / 30.0f);
        const float   radius = std::max(0.0f, 1.0f - 0.6f * age) * 25.0f + 10.0f;
        const float   h = terrain.heightAt(ping.point.x, ping.point.y) + 0.5f;
        // A kind out of range either way takes the nearest kind's label and colour.
        const size_t    kind = static_cast<size_t>(std::clamp(ping.kind, 0, 2));
        const glm::vec4 colour(hud_palette::kPings[kind], alpha);

        glm::vec2 previous(0.0f);
        bool      previousProjects = false;
        for (int32_t i = 0; i <= kPingSegments; ++i) {
            const float     a = static_cast<float>(i) * kTwoPi / static_cast<float>(kPingSegments);
            const glm::vec3 point(ping.point.x + radius * std::cos(a), h, ping.point.y + radius * std::sin(a));
            glm::vec2       s(0.0f);
            const bool      projects = camera.worldToScreen(point, s);
            if (projects && previousProjects) renderer.drawLine(previous, s, 2.5f, glm::value_ptr(colour));
            previous = s;
            previousProjects = projects;
        }

        glm::vec2 s(0.0f);
        if (!camera.worldToScreen({ping.point.x, h + 12.0f, ping.point.y}, s)) continue;
        std::string text = kPingLabels[kind];
        if (ping.seat != localSeat && seatInRange(ping.seat)) {
            const FactionDef* faction = world->seats[static_cast<size_t>(ping.seat)].faction;
            if (faction != nullptr) text += "  " + faction->Name;
        }
        drawPlateLabel(renderer, s, text, colour, alpha * 0.5f);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Marks and flares
//-----------------------------------------------------------------------------

void Game::drawMissionMarks() {
    if (world == nullptr || world->missionRuntime.mission == nullptr) return;
    const MissionRuntime& runtime = world->missionRuntime;
    const Terrain&        terrain = world->terrain;
    const float*          marker = glm::value_ptr(kMarkerColour);
    // The marks' rings turn slowly; the angle is wrapped in double so that a long match keeps it smooth.
    const float turn = static_cast<float>(std::fmod(0.6 * elapsed, static_cast<double>(kTwoPi)));
    const auto  counts = [this](const glm::vec3& point, glm::vec2& s) {
        return camera.worldToScreen(point, s) && !mouseOverHud(s);
    };

    for (const TagMark& mark : runtime.marks) {
        for (const RadarBlip& blip : taggedBlips(mark.tag)) {
            const glm::vec2 c = blip.position;
            const float     h = terrain.heightAt(c.x, c.y) + 0.5f;
            glm::vec2       previous(0.0f);
            bool            previousCounts = false;
            for (int32_t i = 0; i <= kMarkSegments; ++i) {
                const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(kMarkSegments) + turn;
                glm::vec2   s(0.0f);
                const bool  now = counts({c.x + blip.size * std::cos(a), h, c.y + blip.size * std::sin(a)}, s);
                // Dashes of eight segments with gaps of two.
                if (now && previousCounts && i % 10 < 8) renderer.drawLine(previous, s, 3.0f, marker);
                previous = s;
                previousCounts = now;
            }
            glm::vec2 s(0.0f);
            if (!mark.label.empty() && counts({c.x, h + 30.0f, c.y}, s))
                drawPlateLabel(renderer, s, mark.label, kMarkerColour, 0.5f);
        }
    }

    const float width = static_cast<float>(input.pixelWidth);
    const float barTop = hudBarTop();
    for (const AreaFlare& flare : runtime.flares) {
        // A flare naming an area the mission does not have shows nothing.
        const MissionArea* area = missionArea(*runtime.mission, flare.area);
        if (area == nullptr) continue;
        const float cx = area->centreX, cz = area->centreZ;
        const float h = surfaceHeightAt(cx, cz) + 0.5f;
        glm::vec2   previous(0.0f);
        bool        previousCounts = false;
        for (int32_t i = 0; i <= kFlareSegments; ++i) {
            // Every fourth point is left out: dashes of two segments with gaps of two.
            if (i % 4 == 3) {
                previousCounts = false;
                continue;
            }
            const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(kFlareSegments);
            const float x = cx + area->radius * std::cos(a), z = cz + area->radius * std::sin(a);
            glm::vec2   s(0.0f);
            const bool  now = counts({x, surfaceHeightAt(x, z) + 0.5f, z}, s);
            if (now && previousCounts) renderer.drawLine(previous, s, 2.5f, marker);
            previous = s;
            previousCounts = now;
        }

        glm::vec2  centre(0.0f);
        const bool onField = camera.worldToScreen({cx, h, cz}, centre) && centre.x >= 0.0f && centre.x <= width &&
                             centre.y >= 0.0f && centre.y <= barTop;
        if (!onField) {
            drawEdgePointer(cx, cz, flare.label, kMarkerColour);
            continue;
        }
        glm::vec2 s(0.0f);
        if (!flare.label.empty() && counts({cx, h + 25.0f, cz}, s))
            drawPlateLabel(renderer, s, flare.label, kMarkerColour, 0.5f);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Edge arrows
//-----------------------------------------------------------------------------

void Game::drawEdgePointer(float x, float z, const std::string& label, const glm::vec4& colour) {
    const glm::vec2 focus = camera.focus;
    const glm::vec2 target(x, z);
    const float     d = glm::distance(focus, target);
    if (!(d >= 1.0f)) return;  // also for a point that is not a number

    // A point up to 40 m toward the target gives the direction on the screen.
    const glm::vec2 toward = focus + (target - focus) / d * std::min(40.0f, d);
    glm::vec2       from(0.0f), to(0.0f);
    if (!camera.worldToScreen({focus.x, surfaceHeightAt(focus.x, focus.y), focus.y}, from)) return;
    if (!camera.worldToScreen({toward.x, surfaceHeightAt(toward.x, toward.y), toward.y}, to)) return;
    const float apart = glm::distance(from, to);
    if (!(apart >= 0.001f)) return;
    const glm::vec2 dir = (to - from) / apart;

    // From the middle of the field along dir to the first limit ahead.
    const float     width = static_cast<float>(input.pixelWidth);
    const float     barTop = hudBarTop();
    const float     top = std::min(0.3f * barTop, 200.0f);
    const glm::vec2 middle(width / 2.0f, barTop / 2.0f);
    float           reach = std::numeric_limits<float>::infinity();
    const auto      limit = [&reach](float start, float bound, float step) {
        const float t = (bound - start) / step;
        if (t >= 0.0f) reach = std::min(reach, t);
    };
    if (dir.x < -0.0001f) limit(middle.x, 60.0f, dir.x);
    if (dir.x > 0.0001f) limit(middle.x, width - 60.0f, dir.x);
    if (dir.y < -0.0001f) limit(middle.y, top, dir.y);
    if (dir.y > 0.0001f) limit(middle.y, barTop - 60.0f, dir.y);
    if (!std::isfinite(reach)) return;
    const glm::vec2 tip = middle + reach * dir;
    if (mouseOverHud(tip)) return;

    // A double chevron, pulsing.
    glm::vec4 pulsed = colour;
    pulsed.a *= 0.75f + 0.25f * std::abs(std::sin(3.0f * static_cast<float>(elapsed)));
    const float*    arrow = glm::value_ptr(pulsed);
    const glm::vec2 base = tip - 32.0f * dir;
    const glm::vec2 side = 18.0f * glm::vec2(-dir.y, dir.x);
    renderer.drawLine(tip, base + side, 5.0f, arrow);
    renderer.drawLine(tip, base - side, 5.0f, arrow);
    const glm::vec2 back = 12.0f * dir;
    renderer.drawLine(tip - back, base - back + side, 3.5f, arrow);
    renderer.drawLine(tip - back, base - back - side, 3.5f, arrow);

    char distance[32];
    std::snprintf(distance, sizeof distance, "%.1f km", static_cast<double>(d) / 1000.0);
    const std::string text = label + (label.empty() ? "" : "  ") + distance;
    const float       tw = textWidth(text.c_str(), 1.5f);
    const float       lx = std::min(width - tw - 8.0f, std::max(8.0f, base.x - 30.0f * dir.x - tw / 2.0f));
    const float       ly = std::min(barTop - 18.5f, std::max(top - 20.0f, base.y - 30.0f * dir.y - 5.25f));
    const glm::vec4   plate(0.0f, 0.0f, 0.0f, 0.55f);
    renderer.fillRect({lx - 5.0f, ly - 3.0f}, {lx + tw + 5.0f, ly + 13.5f}, glm::value_ptr(plate));
    renderer.drawText({lx, ly}, text.c_str(), 1.5f, glm::value_ptr(colour));
}

float Game::surfaceHeightAt(float x, float z) const {
    if (world == nullptr) return 0.0f;
    return std::max(world->terrain.waterLevelAt(x, z), world->terrain.heightAt(x, z));
}

//-----------------------------------------------------------------------------
// [SECTION] Work effects and flare fires
//-----------------------------------------------------------------------------

void Game::emitWorkEffects(float frameDt) {
    if (world == nullptr) return;
    Registry& registry = world->registry;

    registry.view<Patient, Transform, Body, Unit>().each(
        [&](Entity e, const Patient& patient, const Transform& t, const Body& body, const Unit& unit) {
            if (patient.treated == 0 || !isSeenByLocalPlayer(e)) return;
            const bool infantry = unit.def != nullptr && unit.def->Infantry;
            effects.emitTreatmentGlow({t.x, t.y + 0.6f * body.height, t.z}, body.radius, infantry, frameDt);
        });

    registry.view<Builder, Transform>().each([&](Entity e, const Builder& builder, const Transform& t) {
        const Entity target = builder.repairTarget;
        if (builder.working == 0 || !registry.valid(target) || !isSeenByLocalPlayer(e)) return;
        const Transform* place = registry.tryGet<Transform>(target);
        const Building*  building = registry.tryGet<Building>(target);
        if (place == nullptr || building == nullptr || building->def == nullptr) return;
        const BuildingDef& def = *building->def;
        // Width along x and depth along z, swapped once the structure stands across.
        glm::vec2 half = def.Size * 0.5f;
        if (std::abs(std::sin(place->yaw)) > 0.5f) std::swap(half.x, half.y);
        const glm::vec3 at(clampedTo(t.x, place->x - half.x, place->x + half.x),
                           place->y + std::min(2.5f, def.Height / 2.0f),
                           clampedTo(t.z, place->z - half.y, place->z + half.y));
        effects.emitTreatmentGlow(at, 1.5f, false, frameDt);
    });
}

void Game::updateFlareFires(float frameDt) {
    if (world == nullptr || world->missionRuntime.mission == nullptr) return;
    const MissionRuntime& runtime = world->missionRuntime;
    for (const AreaFlare& flare : runtime.flares) {
        // A flare naming an area the mission does not have burns nowhere.
        const MissionArea* area = missionArea(*runtime.mission, flare.area);
        if (area == nullptr) continue;
        effects.emitFire({area->centreX, surfaceHeightAt(area->centreX, area->centreZ), area->centreZ}, frameDt);
    }
}

}  // namespace bkn
