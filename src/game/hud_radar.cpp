// The match HUD's radar: the map overview in the square at the bottom-left
// corner, with what the local player knows drawn over the ground picture.
//
// Index
//   [SECTION] Map rectangle
//   [SECTION] Tagged things
//   [SECTION] Radar drawing

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "render/team_colours.h"
#include "sim/air_picture.h"
#include "sim/footprint.h"
#include "sim/targets.h"

namespace bkn {

namespace {

// Zero alpha, passed as the fill or the border to leave that part of a box invisible.
constexpr float kRadarNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kRadarCache[4] = {0.9f, 0.75f, 0.3f, 1.0f};
constexpr float kRadarCivilian[4] = {0.55f, 0.53f, 0.48f, 0.9f};
constexpr float kRadarStructureEdge[4] = {0.0f, 0.0f, 0.0f, 0.8f};
constexpr float kRadarSelected[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kRadarCamera[4] = {1.0f, 1.0f, 1.0f, 0.85f};
constexpr glm::vec4 kRadarTownFree{0.8f, 0.8f, 0.75f, 0.8f};
constexpr glm::vec4 kRadarTownBlink{1.0f, 0.75f, 0.2f, 1.0f};
constexpr glm::vec4 kRadarMarker{1.0f, 0.3f, 0.2f, 1.0f};
// Ping colours by kind: attack, help, on my way.

// The map's width and depth in metres.
glm::vec2 radarMapSize(const MatchWorld& world) {
    const Terrain& t = world.terrain;
    return {static_cast<float>(t.width) * t.cellSize, static_cast<float>(t.depth) * t.cellSize};
}

// A rectangle around a centre, clamped to the map rectangle.
void radarClampedRect(Renderer& renderer, glm::vec2 centre, glm::vec2 half, glm::vec2 low, glm::vec2 high,
                      const float* fill, const float* border) {
    // Both corners are clamped on their own, so a mark over the edge is cut there, and one wholly
    // outside shrinks to a sliver on the border instead of spilling onto the HUD.
    const glm::vec2 a = glm::clamp(centre - half, low, high);
    const glm::vec2 b = glm::clamp(centre + half, low, high);
    renderer.drawBox(a, b, fill, border);
}

// The outline of a square as four lines of the width.
void radarSquareOutline(Renderer& renderer, glm::vec2 c, float half, float width, const float* colour) {
    // The corners go round in order, so that joining each to the next, modulo 4, closes the square
    // without crossing it.
    const glm::vec2 p[4] = {c + glm::vec2(-half, -half), c + glm::vec2(half, -half), c + glm::vec2(half, half),
                            c + glm::vec2(-half, half)};
    for (int32_t i = 0; i < 4; ++i) renderer.drawLine(p[i], p[(i + 1) % 4], width, colour);
}

// A circle of straight segments.
void radarCircle(Renderer& renderer, glm::vec2 c, float radius, int32_t segments, float width, const float* colour) {
    const float step = kTwoPi / static_cast<float>(segments);
    for (int32_t i = 0; i < segments; ++i) {
        const float a0 = static_cast<float>(i) * step, a1 = static_cast<float>(i + 1) * step;
        renderer.drawLine(c + radius * glm::vec2(std::cos(a0), std::sin(a0)),
                          c + radius * glm::vec2(std::cos(a1), std::sin(a1)), width, colour);
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Map rectangle
//-----------------------------------------------------------------------------

void Game::radarMapMin(glm::vec2& point) const {
    const float s = hudScale(), h = static_cast<float>(input.pixelHeight);
    // A square of 190 scaled units, 10 in from the left and bottom edges. It is the answer as it
    // stands when there is no world or the map has no extent.
    const glm::vec2 innerMin(10.0f * s, h - 200.0f * s), innerMax(200.0f * s, h - 10.0f * s);
    point = innerMin;
    if (world == nullptr) return;
    const glm::vec2 size = radarMapSize(*world);
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
    const glm::vec2 inner = innerMax - innerMin;
    // The smaller scale fits the whole map without distortion, and the spare room is split evenly.
    // At scale 1 and height 1080, a map of 400 by 200 m gets k = 0.475 and covers 190 by 95
    // pixels, so its top-left corner is (10, 927.5).
    const float     k = std::min(inner.x / size.x, inner.y / size.y);
    point = innerMin + (inner - size * k) * 0.5f;
}

// Mirrors radarMapMin from the opposite corner; for the map in that example it gives (200,
// 1022.5). The square and the scale must stay the same in both, because radarPoint interpolates
// between the two results.
void Game::radarMapMax(glm::vec2& point) const {
    const float s = hudScale(), h = static_cast<float>(input.pixelHeight);
    const glm::vec2 innerMin(10.0f * s, h - 200.0f * s), innerMax(200.0f * s, h - 10.0f * s);
    point = innerMax;
    if (world == nullptr) return;
    const glm::vec2 size = radarMapSize(*world);
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
    const glm::vec2 inner = innerMax - innerMin;
    const float     k = std::min(inner.x / size.x, inner.y / size.y);
    point = innerMax - (inner - size * k) * 0.5f;
}

void Game::radarPoint(glm::vec2& point, glm::vec2 world2) const {
    glm::vec2 low, high;
    radarMapMin(low);
    radarMapMax(high);
    const glm::vec2 size = world != nullptr ? radarMapSize(*world) : glm::vec2(0.0f);
    // A map without extent puts everything at the rectangle's corner rather than dividing by zero.
    const glm::vec2 share(size.x > 0.0f ? world2.x / size.x : 0.0f, size.y > 0.0f ? world2.y / size.y : 0.0f);
    // Nothing is clamped here: a point off the map lands outside the rectangle, and callers that
    // mind must clamp. On the 400 by 200 m map above, (100, 50) is a quarter along both axes and
    // gives (57.5, 951.25).
    point = low + share * (high - low);
}

//-----------------------------------------------------------------------------
// [SECTION] Tagged things
//-----------------------------------------------------------------------------

std::vector<RadarBlip> Game::taggedBlips(int32_t tag) const {
    std::vector<RadarBlip> blips;
    if (world == nullptr) return blips;
    const Registry& registry = world->registry;
    registry.view<ScriptTag, Transform>().each([&](Entity e, const ScriptTag& s, const Transform& t) {
        if (s.tag != tag) return;
        // A thing with no Health at all still counts; one whose health has run out does not.
        if (const Health* h = registry.tryGet<Health>(e); h != nullptr && h->hp <= 0.0f) return;
        RadarBlip blip{.position = {t.x, t.z}, .size = 6.0f};
        const Building* b = registry.tryGet<Building>(e);
        const Unit*     u = registry.tryGet<Unit>(e);
        // The size is in metres: a 20 by 12 structure gives 0.75 * 20 + 4 = 19, and a unit of
        // radius 2 gets the minimum of 4. Things that are neither keep 6.
        if (b != nullptr && b->def != nullptr) blip.size = 0.75f * std::max(b->def->Size.x, b->def->Size.y) + 4.0f;
        else if (u != nullptr && u->def != nullptr) blip.size = std::max(4.0f, 1.5f * u->def->Radius);
        blips.push_back(blip);
    });
    return blips;
}

//-----------------------------------------------------------------------------
// [SECTION] Radar drawing
//-----------------------------------------------------------------------------

void Game::drawRadar() {
    if (world == nullptr) return;
    const Registry& registry = world->registry;
    glm::vec2       low, high;
    radarMapMin(low);
    radarMapMax(high);
    const glm::vec2 size = radarMapSize(*world);
    // The width alone is enough for both axes, because the map rectangle keeps the map's
    // proportions.
    const float     j = size.x > 0.0f ? (high.x - low.x) / size.x : 0.0f;  // pixels per metre
    const auto      at = [this](float x, float z) {
        glm::vec2 p;
        radarPoint(p, {x, z});
        return p;
    };
    // Supplies, civilian buildings and towns ask whether the ground has been explored, while owned
    // structures and units below ask whether they are seen, a separate test.
    const auto passesFog = [this](float x, float z) { return revealAll || world->fog.isExploredAt(localSeat, {x, z}); };

    // The ground picture under the fog, drawn by the renderer between the bar's background and this.
    renderer.minimapWanted = true;
    // The renderer is given two corners, not a corner and a size.
    renderer.minimapRect[0] = low.x, renderer.minimapRect[1] = low.y;
    renderer.minimapRect[2] = high.x, renderer.minimapRect[3] = high.y;
    // One pixel wider on all sides, so that the frame does not cover the edge of the ground
    // picture.
    renderer.drawBox(low - glm::vec2(1.0f), high + glm::vec2(1.0f), kRadarNone, glm::value_ptr(hudAmber(0.35f)));

    registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile& pile) {
        if (pile.amount <= 0 || !passesFog(t.x, t.z)) return;
        radarClampedRect(renderer, at(t.x, t.z), glm::vec2(2.5f), low, high, kRadarCache, kRadarNone);
    });

    registry.view<Transform, Building, Civilian>().each([&](Entity, const Transform& t, const Building& b,
                                                            const Civilian&) {
        if (b.def == nullptr || !passesFog(t.x, t.z)) return;
        // The half extent goes from metres to pixels with a floor of 1.5, so small buildings stay
        // visible: 2 m at 0.475 pixels per metre would be 0.95 and becomes 1.5.
        const glm::vec2 half = glm::max(footprintHalfExtents(*b.def, t.yaw) * j, glm::vec2(1.5f));
        radarClampedRect(renderer, at(t.x, t.z), half, low, high, kRadarCivilian, kRadarNone);
    });

    for (const Town& town : world->towns) {
        if (!passesFog(town.centre.x, town.centre.y)) continue;
        glm::vec4 colour = kRadarTownFree;
        // In the second half of each 0.8 s cycle a contested town falls through to its owner's
        // colour, or to the free colour when it has no owner, so the blink alternates between the
        // two.
        if (town.contested && std::fmod(elapsed, 0.8) < 0.4) {
            colour = kRadarTownBlink;  // 1.25 Hz
        } else if (town.owner >= 0) {
            const glm::vec4 team = teamColour(town.owner);
            colour = glm::vec4(glm::vec3(team) * 1.3f, team.a);
        }
        const float half = std::max(4.0f, j * town.radius);
        radarClampedRect(renderer, at(town.centre.x, town.centre.y), glm::vec2(half), low, high, kRadarNone,
                         glm::value_ptr(colour));
    }

    registry.view<Transform, Building, Owner>().each([&](Entity e, const Transform& t, const Building& b,
                                                         const Owner& owner) {
        if (b.def == nullptr || !isSeenByLocalPlayer(e)) return;
        glm::vec2 extent;
        // Off the grid, the mark is the upright box around the turned rectangle. A 20 by 10
        // structure at 30 degrees spans 10 * 0.5 + 20 * 0.866 = 22.3 across and 20 * 0.5 + 10 *
        // 0.866 = 18.7 down.
        if (turnsOffGrid(*b.def, t.yaw)) {
            const float c = std::abs(std::cos(t.yaw)), sn = std::abs(std::sin(t.yaw));
            const float w = b.def->Size.x, d = b.def->Size.y;
            extent = {d * sn + w * c, w * sn + d * c};
        } else {
            extent = footprintSizeAtHeading(*b.def, t.yaw);
        }
        const glm::vec2 half = glm::max(extent * 0.5f * j, glm::vec2(2.0f));
        const glm::vec4 team = teamColour(owner.seat);
        const glm::vec4 fill(glm::vec3(team) * 1.2f, team.a);
        radarClampedRect(renderer, at(t.x, t.z), half, low, high, glm::value_ptr(fill), kRadarStructureEdge);
    });

    // May be null, in which case units show by direct sight alone.
    const AirPicture* air = registry.ctx().find<AirPicture>();
    const auto        groups = world->alliances();
    registry.view<Transform, Owner, Unit>().each([&](Entity e, const Transform& t, const Owner& owner,
                                                     const Unit& unit) {
        bool shown = isSeenByLocalPlayer(e);
        // Unseen aircraft and ships can still appear through what the team's air picture reports
        // at their position. This needs a seat to ask for; other ground units stay hidden.
        if (!shown && localSeat >= 0 && air != nullptr) {
            const TargetClass kind = targetClass(registry, e);
            if (kind == TargetClass::Helicopter || kind == TargetClass::Jet)
                shown = air->teamSeesAir(groups, localSeat, t.x, t.z);
            else if (kind == TargetClass::Ground && unit.def != nullptr && unit.def->Naval)
                shown = air->teamSeesSea(groups, localSeat, t.x, t.z);
        }
        if (!shown) return;
        // A quarter of white is mixed in, so a channel of 0.2 becomes 0.4 and units stand out from
        // structures of the same team. It is a named local because the colour pointer below refers
        // into it.
        const glm::vec4 light = glm::vec4(0.25f) + 0.75f * teamColour(owner.seat);
        const float*    colour = registry.allOf<Selected>(e) ? kRadarSelected : glm::value_ptr(light);
        radarClampedRect(renderer, at(t.x, t.z), glm::vec2(1.5f), low, high, colour, kRadarNone);
    });

    for (const Ping& ping : world->pings) {
        // Without a local seat no ping counts as ours, so spectating or revealAll has to let it
        // through.
        const bool ours = ping.seat >= 0 && localSeat >= 0 && world->sameSide(ping.seat, localSeat);
        if (!ours && !spectating && !revealAll) continue;
        // Signed, so that a ping stamped ahead of the counter cannot wrap to an age of centuries.
        const float     age = static_cast<float>(static_cast<int64_t>(world->tickCount) -
                                                 static_cast<int64_t>(ping.tick)) / 30.0f;
        // The diamond swings between 5 and 9 pixels for the first four seconds, then rests at 5.
        const float     d = (age < 4.0f ? 4.0f * std::abs(std::sin(5.0f * age)) : 0.0f) + 5.0f;
        // The clamp keeps a kind outside 0 to 2 from reading past the palette; it takes the
        // nearest entry's colour.
        const glm::vec3 rgb = hud_palette::kPings[std::clamp(ping.kind, 0, 2)];
        // Fades evenly over 30 seconds: a ping 450 ticks old is 15 seconds old and half
        // transparent. One from ahead of the counter is held at full strength.
        const glm::vec4 colour(rgb, std::clamp(1.0f - age / 30.0f, 0.0f, 1.0f));
        const glm::vec2 c = at(ping.point.x, ping.point.y);
        const glm::vec2 corners[4] = {{c.x + d, c.y}, {c.x, c.y + d}, {c.x - d, c.y}, {c.x, c.y - d}};
        for (int32_t i = 0; i < 4; ++i)
            renderer.drawLine(corners[i], corners[(i + 1) % 4], 2.0f, glm::value_ptr(colour));
        renderer.fillRect(c - glm::vec2(1.5f), c + glm::vec2(1.5f), glm::value_ptr(colour));
    }

    const MissionRuntime& mission = world->missionRuntime;
    if (mission.mission != nullptr) {
        const float clock = static_cast<float>(elapsed);
        // Neither marks nor flares are tested against the fog, so a mission can point at ground
        // the player has not explored. A tag shared by several things gets a square on each of
        // them, and the blip's own size is not used here.
        for (const TagMark& mark : mission.marks) {
            const float r = 2.0f * std::abs(std::sin(3.0f * clock)) + 5.0f;
            for (const RadarBlip& blip : taggedBlips(mark.tag))
                radarSquareOutline(renderer, at(blip.position.x, blip.position.y), r, 2.0f,
                                   glm::value_ptr(kRadarMarker));
        }
        for (const AreaFlare& flare : mission.flares) {
            // A flare naming an area the mission does not have shows nothing.
            const MissionArea* area = missionArea(*mission.mission, flare.area);
            if (area == nullptr) continue;
            const glm::vec2 c = at(area->centreX, area->centreZ);
            // The radius in pixels comes from mapping the centre and a point on the rim, with a
            // floor of 4 so that tiny areas stay readable.
            const float     e = std::max(4.0f, glm::distance(c, at(area->centreX + area->radius, area->centreZ)));
            radarCircle(renderer, c, e, 16, 2.0f, glm::value_ptr(kRadarMarker));
            const float half = 1.5f * std::abs(std::sin(3.0f * clock)) + 2.0f;
            renderer.fillRect(c - glm::vec2(half), c + glm::vec2(half), glm::value_ptr(kRadarMarker));
            // A ring that widens once every 1.25 s.
            const float     f = std::fmod(0.8f * clock, 1.0f);
            const glm::vec4 ring(glm::vec3(kRadarMarker), 1.0f - f);
            // The ring grows from e + 4 to e + 18 while its alpha falls from 1 to 0; at f = 0.5 it
            // is at e + 11 and half faded. It has vanished by the time f wraps, which hides the
            // jump back.
            radarCircle(renderer, c, f * 14.0f + e + 4.0f, 20, 1.5f, glm::value_ptr(ring));
        }
    }

    // The ground the camera sees; rays above the horizon reach 2000 m out.
    const float     w = static_cast<float>(input.pixelWidth), top = hudBarTop();
    // The lower corners stop at the top of the HUD bar, so the outline leaves out ground hidden
    // behind it.
    const glm::vec2 screen[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, top}, {0.0f, top}};
    glm::vec2       corner[4];
    for (int32_t i = 0; i < 4; ++i) {
        const Ray ray = camera.screenRay(screen[i].x, screen[i].y);
        glm::vec3 p = ray.origin + 2000.0f * ray.direction;
        // The ray is met with the level plane at height 2, not with the terrain. From height 52
        // with a downward slope of 0.5 the factor is -50 / -0.5 = 100. The -0.001 limit keeps
        // nearly level rays from dividing by almost nothing.
        if (ray.direction.y < -0.001f) p = ray.origin + ray.direction * ((2.0f - ray.origin.y) / ray.direction.y);
        // Corners are clamped one by one, so a view reaching past the map is pinned to the radar's
        // edge and its outline may change shape.
        corner[i] = glm::clamp(at(p.x, p.z), low, high);
    }
    for (int32_t i = 0; i < 4; ++i) renderer.drawLine(corner[i], corner[(i + 1) % 4], 1.5f, kRadarCamera);
}

}  // namespace bkn
