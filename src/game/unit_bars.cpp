// The HUD's services over the world: the selection, status bars over
// things, picking under the pointer and the service word.
//
// Index
//   [SECTION] Selection
//   [SECTION] Status bars
//   [SECTION] Picking
//   [SECTION] Service word

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "data/building_def.h"
#include "data/unit_def.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Selection
//-----------------------------------------------------------------------------

void Game::selectedUnits(std::vector<Entity>& units) const {
    // Emptied before the early return, so a caller in a replay, a spectated game or the editor
    // gets an empty list and not the units of an earlier call.
    units.clear();
    if (world == nullptr || spectating || replayPlayback || menuBackdrop || editor.active || localSeat < 0) return;
    world->registry.view<Selected, Owner, Unit>().each([&](Entity e, const Selected&, const Owner& o, const Unit&) {
        // Selected things of other seats are skipped, so the list holds only units the local seat
        // owns.
        if (o.seat == localSeat) units.push_back(e);
    });
}

//-----------------------------------------------------------------------------
// [SECTION] Status bars
//-----------------------------------------------------------------------------

namespace {

constexpr float kUnitBarsBack[4] = {0.0f, 0.0f, 0.0f, 0.6f};
constexpr float kUnitBarsBorder[4] = {0.0f, 0.0f, 0.0f, 0.9f};
// Zero alpha: a box filled with this shows its border alone, which marks a spent pip.
constexpr float kUnitBarsNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kUnitBarsBuild[4] = {0.95f, 0.8f, 0.2f, 1.0f};
constexpr float kUnitBarsRound[4] = {0.95f, 0.8f, 0.25f, 1.0f};
constexpr float kUnitBarsEmpty[4] = {0.95f, 0.3f, 0.2f, 1.0f};
constexpr float kUnitBarsRearm[4] = {0.95f, 0.8f, 0.25f, 0.6f};
// A row of pips is never wider than this many, whatever a data file gives a jet to carry.
constexpr int32_t kUnitBarsMostPips = 64;

// Clamped so that a NaN lands on the low bound: max(lo, NaN) is lo.
float unitBarsClamp(float value, float lo, float hi) { return std::min(std::max(lo, value), hi); }

// Below its maximum. A thing without a positive maximum has no health to
// lose: never damaged, its bar full.
bool unitBarsDamaged(const Health& h) { return h.maxHp > 0.0f && h.hp < h.maxHp; }

// The maximum is tested first, so a zero maximum never divides. Health 30 of 120 gives 0.25;
// health above the maximum gives 1 and below zero gives 0.
float unitBarsFill(const Health& h) { return h.maxHp > 0.0f ? unitBarsClamp(h.hp / h.maxHp, 0.0f, 1.0f) : 1.0f; }

// Red through yellow at one half to green.
void unitBarsColour(float f, float colour[4]) {
    // The two ramps meet at one half, where both give (1, 0.9, 0.1), so the colour never jumps. In
    // this lower half f = 0.25 makes t 0.5 and the colour (0.95, 0.5, 0.1).
    if (f <= 0.5f) {
        const float t = 2.0f * f;
        colour[0] = t + 0.9f * (1.0f - t);
        colour[1] = 0.9f * t + 0.1f * (1.0f - t);
        colour[2] = 0.1f;
    } else {
        // Stretches the upper half to 0..1: f = 0.75 makes t 0.5 and the colour (0.6, 0.9, 0.15),
        // and full health ends at (0.2, 0.9, 0.2).
        const float t = 2.0f * (f - 0.5f);
        colour[0] = 0.2f * t + (1.0f - t);
        colour[1] = 0.9f;
        colour[2] = 0.2f * t + 0.1f * (1.0f - t);
    }
    colour[3] = 1.0f;
}

}  // namespace

// Works in two passes, health and building progress first, then the jets' pips. Both hang from the
// same anchor, and the second pass works out for itself whether the first drew a health bar, so a
// change to the condition for drawing bars must be made in both.
void Game::drawUnitBars() {
    if (world == nullptr) return;
    const Registry& registry = world->registry;
    const float     width = static_cast<float>(input.pixelWidth);
    const float     height = static_cast<float>(input.pixelHeight);
    // The point above the thing's top the bars hang from; false when it is off
    // the screen or under the HUD.
    const auto anchor = [&](const Transform& t, const Body& body, glm::vec2& s) {
        if (!camera.worldToScreen({t.x, t.y + body.height + 1.2f, t.z}, s)) return false;
        // Written as a negated range test so that a NaN coordinate, which fails every comparison,
        // is rejected too.
        if (!(s.x >= 0.0f && s.x <= width && s.y >= 0.0f && s.y <= height)) return false;
        return !mouseOverHud(s);
    };

    registry.view<Transform, Health, Body>().each(
        [&](Entity e, const Transform& t, const Health& h, const Body& body) {
            // The building bar further down sits behind this return as well, so an undamaged site
            // shows its progress only while selected.
            if (!unitBarsDamaged(h) && !registry.allOf<Selected>(e)) return;
            if (!isSeenByLocalPlayer(e)) return;
            glm::vec2 s;
            if (!anchor(t, body, s)) return;
            const float f = unitBarsFill(h);
            // Half the bar's width in pixels: radius 4 gives 36, so a bar 72 wide. The clamp keeps
            // small bodies readable at 40 and large ones at 110.
            const float g = unitBarsClamp(body.radius * 9.0f, 20.0f, 55.0f);
            renderer.drawBox({s.x - g, s.y - 3.0f}, {s.x + g, s.y + 3.0f}, kUnitBarsBack, kUnitBarsBorder);
            float colour[4];
            unitBarsColour(f, colour);
            // The fill stays one pixel inside the box: with g = 36 the full length is 70, and half
            // health fills 35 of it.
            renderer.fillRect({s.x - g + 1.0f, s.y - 2.0f}, {s.x - g + 1.0f + (2.0f * g - 2.0f) * f, s.y + 2.0f},
                              colour);
            const Construction* site = registry.tryGet<Construction>(e);
            const Building*     building = registry.tryGet<Building>(e);
            if (site == nullptr || building == nullptr || building->def == nullptr) return;
            // A building time of nothing is done at once.
            const float buildTime = building->def->BuildTime;
            const float share = buildTime > 0.0f ? unitBarsClamp(site->progress / buildTime, 0.0f, 1.0f) : 1.0f;
            // Starts one pixel below the health box, which ends at s.y + 3, and spans that box's
            // full width.
            renderer.fillRect({s.x - g, s.y + 4.0f}, {s.x - g + 2.0f * g * share, s.y + 7.0f}, kUnitBarsBuild);
        });

    registry.view<Transform, Jet, Unit, Body, Owner>().each(
        [&](Entity e, const Transform& t, const Jet& jet, const Unit& unit, const Body& body, const Owner& owner) {
            // Only the local seat's jets show what they carry, which is why this pass makes no
            // visibility test.
            if (unit.def == nullptr || owner.seat != localSeat) return;
            const int32_t n = std::min(unit.def->Ammo, kUnitBarsMostPips);
            if (n <= 0) return;
            const bool selected = registry.allOf<Selected>(e);
            const bool parked = jet.mode == JetParked;
            // An unselected jet that isn't parked and has all its stores draws nothing; a spent
            // round, a selection or parking brings the row up.
            if (!selected && !parked && jet.stores >= n) return;
            glm::vec2 s;
            if (!anchor(t, body, s)) return;
            const Health* h = registry.tryGet<Health>(e);
            // Repeats the first pass's condition: under a health bar the pips begin at s.y + 6,
            // clear of its lower edge, and otherwise they take the bar's place.
            const float   top = selected || (h != nullptr && unitBarsDamaged(*h)) ? s.y + 6.0f : s.y - 2.0f;
            // Pips are 6 px wide at a pitch of 8, so n of them span 8n - 2: four span 30 and start
            // 15 left of the anchor.
            const float   left = s.x - static_cast<float>(8 * n - 2) / 2.0f;
            const float   rearmTime = unit.def->RearmTime;
            // How far the next round has loaded. It stays 0 unless the jet is parked, and the test
            // on rearmTime also keeps the division from a zero.
            const float   r = parked && rearmTime > 0.0f ? unitBarsClamp(jet.rearmTimer / rearmTime, 0.0f, 1.0f) : 0.0f;
            const bool    empty = jet.stores <= 0;
            const float*  pip = empty ? kUnitBarsEmpty : kUnitBarsRound;
            for (int32_t j = 0; j < n; ++j) {
                const float px = left + 8.0f * static_cast<float>(j);
                renderer.drawBox({px - 1.0f, top - 1.0f}, {px + 7.0f, top + 5.0f}, kUnitBarsBack, kUnitBarsBorder);
                // With 4 pips, 2 stores and r = 0.5, pips 0 and 1 are full, pip 2 is filled 3 px
                // wide and pip 3 keeps only its background. With no stores, the pips that aren't
                // loading get a red outline.
                if (j < jet.stores) {
                    renderer.fillRect({px, top}, {px + 6.0f, top + 4.0f}, pip);
                } else if (j == jet.stores && r > 0.0f) {
                    renderer.fillRect({px, top}, {px + 6.0f * r, top + 4.0f}, kUnitBarsRearm);
                } else if (empty) {
                    renderer.drawBox({px, top}, {px + 6.0f, top + 4.0f}, kUnitBarsNone, kUnitBarsEmpty);
                }
            }
        });
}

//-----------------------------------------------------------------------------
// [SECTION] Picking
//-----------------------------------------------------------------------------

Entity Game::unitUnderCursor(float x, float y, bool others) const {
    if (world == nullptr) return kNullEntity;
    const Ray ray = camera.screenRay(x, y);
    Entity    best = kNullEntity;
    float     bestT = 1e30f;
    world->registry.view<Transform, Body, Owner>().each(
        [&](Entity e, const Transform& t, const Body& body, const Owner& owner) {
            // With others false this keeps the local seat's things, with others true everyone
            // else's.
            if ((owner.seat == localSeat) == others) return;
            if (!isSeenByLocalPlayer(e)) return;
            const glm::vec3 centre(t.x, t.y + 0.4f * body.height, t.z);
            // The pick shape is a sphere, large enough for tall, thin bodies: radius 1 and height
            // 4 give a sphere of radius 2 centred 1.6 above the ground point.
            const float     radius = std::max(body.radius, 0.5f * body.height);
            const glm::vec3 oc = ray.origin - centre;
            const float     b = glm::dot(ray.direction, oc);
            // The quadratic for where a ray meets a sphere, with its leading term dropped, which
            // holds only for a direction of unit length.
            const float     disc = b * b - (glm::dot(oc, oc) - radius * radius);
            // A negative value is a miss; the negated form drops a NaN as well, before the square
            // root.
            if (!(disc >= 0.0f)) return;
            // Entry behind the eye: the eye is inside the sphere or past it.
            const float entry = -b - std::sqrt(disc);
            // Keeps the nearest entry, so where spheres overlap on screen the one in front is
            // picked.
            if (entry > 0.0f && entry < bestT) {
                bestT = entry;
                best = e;
            }
        });
    return best;
}

//-----------------------------------------------------------------------------
// [SECTION] Service word
//-----------------------------------------------------------------------------

const char* Game::serviceWordFor(Entity entity) const {
    if (world == nullptr || entity == kNullEntity) return nullptr;
    const Registry& registry = world->registry;
    // Validity is tested before any component lookup, and the short circuit keeps a stale handle
    // from reaching allOf. A site still being built offers no service.
    if (!registry.valid(entity) || registry.allOf<Construction>(entity)) return nullptr;
    const Building* building = registry.tryGet<Building>(entity);
    if (building == nullptr || building->def == nullptr) return nullptr;
    const BuildingDef& def = *building->def;
    const bool         repairable = world->isRepairCandidate(entity, localSeat);
    // A structure serves only its own side's units, so another side's never offers its service.
    const Owner*       owner = registry.tryGet<Owner>(entity);
    const bool         ours = owner != nullptr && owner->seat == localSeat;
    const char*        word = nullptr;
    registry.view<Selected, Unit>().each([&](Entity e, const Selected&, const Unit& unit) {
        // The first unit that matches settles the word, and later visits return at once.
        if (word != nullptr || unit.def == nullptr) return;
        // Tested before the building's own service, so a selected builder gives "Repair" for a
        // repair candidate even where the building heals infantry.
        if (repairable && registry.allOf<Builder>(e)) {
            word = "Repair";
        } else if (ours && !unit.def->Jet && def.servesUnit(*unit.def)) {
            word = def.Repairs == RepairsInfantry ? "Heal" : "Repair";
        }
    });
    return word;
}

}  // namespace bkn
