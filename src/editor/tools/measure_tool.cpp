// The Measure tool: distance, rise and line of sight between two points, with
// a unit type's ranges round the first.
//
// Index
// [SECTION] Line of sight and the reading
// [SECTION] Points and unit type
// [SECTION] Marks

#include "editor/tools/measure_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

// Ground this close under the line still stops a shot.
constexpr float kMeasureGrazing = 0.2f;
// A gun is never lower than this above the ground.
constexpr float kMeasureLowestGun = 0.5f;
// A target stands this high above the surface.
constexpr float kMeasureTargetHeight = 1.5f;
constexpr float kMeasureMarkerLift = 0.4f;

// The four floats of each colour are copied as they stand into a marker's color, the last being
// its opacity.
const glm::vec4 kMeasurePointColour{1.0f, 1.0f, 1.0f, 0.95f};
const glm::vec4 kMeasureMainRangeColour{1.0f, 0.45f, 0.2f, 0.8f};
const glm::vec4 kMeasureWeaponRangeColour{1.0f, 0.65f, 0.3f, 0.5f};
const glm::vec4 kMeasureSightColour{0.4f, 0.8f, 1.0f, 0.6f};
const glm::vec4 kMeasureReachColour{0.4f, 1.0f, 0.4f, 0.6f};
const glm::vec4 kMeasureNoReachColour{1.0f, 0.2f, 0.15f, 0.8f};
const glm::vec4 kMeasureLineClearColour{0.4f, 1.0f, 0.4f, 0.9f};
const glm::vec4 kMeasureLineBlockedColour{1.0f, 0.25f, 0.2f, 0.9f};

// Both the readout and the drawn marks take the gun height from here, so they judge the same line:
// a setting of 0.2 counts as 0.5, one of 2 stays 2.
float measureGunHeightUsed(const float setting) { return std::max(kMeasureLowestGun, setting); }

// An id the rules don't know falls back to one fixed unit. The result is still null when the rules
// lack that one too, so callers have to test it.
const UnitDef* measureUnitIn(const Rules& rules, const std::string& id) {
    if (const UnitDef* def = rules.findUnit(id)) return def;
    return rules.findUnit("T72B");
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Line of sight and the reading
//-----------------------------------------------------------------------------

SightLine lineOfSight(const Terrain& terrain, const glm::vec2 from, const float fromHeight, const glm::vec2 to,
                      const float toHeight) {
    // From here on both ends are absolute heights, so the line can be compared with heightAt
    // directly. Only heightAt is asked: the water level plays no part.
    const float e = terrain.heightAt(from.x, from.y) + fromHeight;
    const float g = terrain.heightAt(to.x, to.y) + toHeight;
    const float length = glm::distance(glm::vec3(from.x, e, from.y), glm::vec3(to.x, g, to.y));
    // About one test a metre.
    const int64_t tests = std::max<int64_t>(1, static_cast<int64_t>(std::trunc(static_cast<double>(length))));
    // Neither end is tested, so the ground at the gun or the target can't block the line. A length
    // of 10.7 m gives 10 tests and samples at 1/10 to 9/10; under 2 m nothing is sampled and the
    // line counts as clear.
    for (int64_t i = 1; i < tests; ++i) {
        const float     t = static_cast<float>(i) / static_cast<float>(tests);
        const glm::vec2 p = from * (1.0f - t) + to * t;
        // With ends at 102 and 101.5 the line is at 101.75 halfway, so ground at 101.6 blocks it
        // (101.8 with the margin). The point returned is the sample that failed, not the exact
        // crossing.
        if (terrain.heightAt(p.x, p.y) + kMeasureGrazing > e * (1.0f - t) + g * t) return {p, false};
    }
    return {to, true};
}

MeasureReading measureReading(const Terrain& terrain, const glm::vec2 first, const glm::vec2 far,
                              const float gunHeightSetting) {
    MeasureReading reading;
    reading.distance = glm::distance(first, far);
    reading.rise = terrain.heightAt(far.x, far.y) - terrain.heightAt(first.x, first.y);
    // A rise of 5 m over 100 m gives 5, and a fall gives a negative slope. Two points in the same
    // place would divide by zero, so they read as level.
    reading.slope = reading.distance > 0.0f ? reading.rise * 100.0f / reading.distance : 0.0f;
    const float gunHeight = measureGunHeightUsed(gunHeightSetting);
    reading.clear = lineOfSight(terrain, first, gunHeight, far, kMeasureTargetHeight).clear;
    return reading;
}

std::string measureReadoutText(const MeasureReading& reading) {
    char text[128];
    std::snprintf(text, sizeof(text), "%.0f m   %+.1f m (%.0f %%)   %s", reading.distance, reading.rise, reading.slope,
                  reading.clear ? "clear shot" : "a hill is in the way");
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Points and unit type
//-----------------------------------------------------------------------------

std::optional<glm::vec2> measureFarPoint(const EditorState& state) {
    // A placed second point wins over the mouse, so a finished measurement stays put while the
    // cursor moves.
    if (state.hasMeasureB) return state.measureB;
    if (state.cursorOnGround) return state.cursorGround;
    return std::nullopt;
}

void Game::setMeasurePoint(const glm::vec2 point, const bool clear) {
    EditorState& st = editor;
    if (clear) {
        st.hasMeasureA = false;
        st.hasMeasureB = false;
        return;
    }
    // Calls go round in turn: the first sets A, the second B, and a third starts afresh with a new
    // A. The coordinates in measureB outlive a reset, so they count only while hasMeasureB is set.
    if (st.hasMeasureA && !st.hasMeasureB) {
        st.measureB = point;
        st.hasMeasureB = true;
        return;
    }
    st.measureA = point;
    st.hasMeasureA = true;
    st.hasMeasureB = false;
}

// Can be null, as in measureUnitIn. The rules come from currentRules() here, while
// drawMeasureMarks reads those of the world.
const UnitDef* Game::measureUnitDef() const {
    return measureUnitIn(currentRules(), editor.measureUnit);
}

//-----------------------------------------------------------------------------
// [SECTION] Marks
//-----------------------------------------------------------------------------

void addMeasureMarker(Game& game, const glm::vec2 point, const float size, const glm::vec4& colour) {
    if (game.world == nullptr) return;
    const Terrain& terrain = game.world->terrain;
    const float    top = std::max(terrain.waterLevelAt(point.x, point.y), terrain.heightAt(point.x, point.y));
    const float    y = top + kMeasureMarkerLift;
    // A uniform scale, then the move: column-major.
    MeshInstance marker;
    // Ranges in metres are passed as the size, which draws a true range circle only if the ring
    // mesh has a radius of 1.
    marker.model[0] = size;
    marker.model[5] = size;
    marker.model[10] = size;
    marker.model[12] = point.x;
    marker.model[13] = y;
    marker.model[14] = point.y;
    std::copy(&colour[0], &colour[0] + 4, marker.color);
    game.renderer.ringInstances.push_back(marker);
}

void Game::drawMeasureMarks() {
    const EditorState& st = editor;
    if (world == nullptr || st.tool != EditorTool::Measure || !st.hasMeasureA) return;
    const Terrain&  terrain = world->terrain;
    const glm::vec2 first = st.measureA;
    // Markers grow with the camera's distance to stay visible: 1.2 at 200 m, and never under 0.4
    // close up.
    const float     r = std::max(0.4f, 0.006f * camera.distance);
    const float     gunHeight = measureGunHeightUsed(st.measureGunHeight);
    const UnitDef*  unit = measureUnitIn(world->rules, st.measureUnit);

    addMeasureMarker(*this, first, 3.0f * r, kMeasurePointColour);
    if (unit != nullptr) {
        if (unit->primaryWeapon != nullptr)
            addMeasureMarker(*this, first, unit->primaryWeapon->Range, kMeasureMainRangeColour);
        for (int32_t slot = 0; slot < 4; ++slot)
            if (const WeaponDef* weapon = unit->weapon(slot))
                addMeasureMarker(*this, first, weapon->Range, kMeasureWeaponRangeColour);
        addMeasureMarker(*this, first, unit->Sight, kMeasureSightColour);
    }

    if (st.measureShowReach && unit != nullptr && unit->primaryWeapon != nullptr) {
        const float range = unit->primaryWeapon->Range;
        // About 45 dots across the range, never closer than 4 m.
        const float step = std::max(4.0f, range / 22.0f);
        // For a range of 2200 m the step is 100 m and the dot stays between 15 and 40, so
        // neighbours don't run together when zoomed out.
        const float dot = std::min(0.4f * step, std::max(r, 0.15f * step));
        // Positions are worked out from whole-number counters, so rounding errors don't add up
        // across the grid.
        for (int64_t row = 0;; ++row) {
            const float dz = -range + static_cast<float>(row) * step;
            if (dz > range) break;
            for (int64_t column = 0;; ++column) {
                const float dx = -range + static_cast<float>(column) * step;
                if (dx > range) break;
                const glm::vec2 spot = first + glm::vec2(dx, dz);
                if (glm::distance(spot, first) > range) continue;
                // A spot that clampToMap would move lies off the map and gets no dot.
                if (terrain.clampToMap(spot.x, spot.y, 0.0f) != spot) continue;
                // The costly part: each dot walks its own line at about a test a metre, so long
                // ranges mean very many height lookups per call.
                const bool clear = lineOfSight(terrain, first, gunHeight, spot, kMeasureTargetHeight).clear;
                addMeasureMarker(*this, spot, dot, clear ? kMeasureReachColour : kMeasureNoReachColour);
            }
        }
    }

    const std::optional<glm::vec2> far = measureFarPoint(st);
    if (!far) return;
    const SightLine sight = lineOfSight(terrain, first, gunHeight, *far, kMeasureTargetHeight);
    // On a clear line sight.point is the far point, so this equals w and every dot gets the clear
    // colour. If blocked at 60 m of 100, dots beyond 60 m show as blocked, even where the ground
    // drops away again.
    const float     clearFor = glm::distance(first, sight.point);
    const float     w = glm::distance(first, *far);
    // Long lines get about 120 dots: 600 m is dotted every 5 m.
    const float     step = std::max(1.0f, w / 120.0f);
    for (int64_t k = 0;; ++k) {
        const float s = static_cast<float>(k) * step;
        if (s > w) break;
        // With both points in one place only k = 0 runs, and the test avoids 0 / 0.
        const glm::vec2 at = w > 0.0f ? first * (1.0f - s / w) + *far * (s / w) : first;
        addMeasureMarker(*this, at, r, s <= clearFor ? kMeasureLineClearColour : kMeasureLineBlockedColour);
    }
    addMeasureMarker(*this, *far, 3.0f * r, kMeasurePointColour);
}

}  // namespace bkn
