// Ground lines and rings projected to the screen, and the air picture.
//
// Index
//   [SECTION] Lines and rings
//   [SECTION] Weapon and structure rings
//   [SECTION] Air picture

#include "fx/world_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/renderer.h"
#include "sim/air_picture.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

constexpr float kLineTwoPi = 6.2831855f;
constexpr float kLineNoWater = -1.2f;      // the water level that means no water
constexpr float kLineLift = 0.4f;          // metres above the ground, so that lines do not sink into it
constexpr float kLineScreenBase = 900.0f;  // widths are given for a screen this many pixels high
constexpr glm::vec3 kMinRangeColour{1.0f, 0.35f, 0.3f};

// Both comparisons and std::clamp let NaN through, so points are tested here before any arithmetic
// relies on them.
bool lineFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Never below 1: a 720-pixel screen keeps the nominal widths, an 1800-pixel one doubles them.
float lineScreenScale(const OverlayView& view) { return std::max(1.0f, view.screenHeight / kLineScreenBase); }

// Metres between two ring steps: 5 % of the radius, 2.5 to 20 m.
float ringStepLength(float radius) { return std::clamp(radius * 0.05f, 2.5f, 20.0f); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Lines and rings
//-----------------------------------------------------------------------------

float overlayGroundHeight(const OverlayView& view, glm::vec2 point) {
    // Without a world the ground counts as flat at 0, giving 0.4. A sea bed at -5 is raised to
    // -1.2 first and gives -0.8.
    const float ground = view.world != nullptr ? view.world->terrain.heightAt(point.x, point.y) : 0.0f;
    return std::max(ground, kLineNoWater) + kLineLift;
}

// Narrows the parameter range t0..t1 of a + d * t edge by edge. The end points are written only on
// success; after false they still hold what the caller passed.
bool clipScreenSegment(glm::vec2& a, glm::vec2& b, float width, float barTop) {
    if (!lineFinite(a) || !lineFinite(b) || !std::isfinite(width) || !std::isfinite(barTop)) return false;
    const glm::vec2 d = b - a;
    // A point at t is inside an edge while p * t <= q; the order is left, right, top, bottom.
    const float     p[4] = {-d.x, d.x, -d.y, d.y};
    const float     q[4] = {a.x, width - a.x, a.y, barTop - a.y};
    float           t0 = 0.0f, t1 = 1.0f;
    for (int32_t edge = 0; edge < 4; ++edge) {
        // Also keeps the division below from dividing by zero. A segment of no length takes this
        // branch for all four edges and survives if its point is inside.
        if (p[edge] == 0.0f) {
            if (q[edge] < 0.0f) return false;  // parallel to the edge and outside it
            continue;
        }
        const float r = q[edge] / p[edge];
        // Negative p means the segment enters across this edge, positive that it leaves. With
        // width 100, x from -50 to 50 gives r = 0.5 at the left edge, so t0 = 0.5 and the line
        // starts at x = 0; the right edge gives 1.5 and leaves t1 at 1.
        if (p[edge] < 0.0f) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // Both ends are measured from the old a, which the next line overwrites.
    const glm::vec2 start = a;
    a = start + d * t0;
    b = start + d * t1;
    return true;
}

void drawWorldLine(const OverlayView& view, glm::vec3 a, glm::vec3 b, float width, const glm::vec4& colour) {
    if (view.renderer == nullptr || view.camera == nullptr || !std::isfinite(width)) return;
    glm::vec2 sa, sb;
    // A segment with one end that does not project is dropped whole, not shortened, so long lines
    // should come in short pieces.
    if (!view.camera->worldToScreen(a, sa) || !view.camera->worldToScreen(b, sb)) return;
    if (!clipScreenSegment(sa, sb, view.screenWidth, view.barTop)) return;
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    view.renderer->drawLine(sa, sb, width * lineScreenScale(view), rgba);
}

// From 50 to 400 m the step grows with the radius and the count stays at 126. Below that the 2.5 m
// floor gives fewer steps (25 at 10 m), above it the 20 m ceiling gives more (314 at 1000 m).
int32_t ringSteps(float radius) {
    // Written as a negation so that NaN lands here too.
    if (!(radius > 0.0f)) return 12;
    const float steps = std::round(kLineTwoPi * radius / ringStepLength(radius));
    // Compared as a float first: a huge radius would overflow the integer.
    if (!(steps < static_cast<float>(kRingMaxSteps))) return kRingMaxSteps;
    return std::max(12, static_cast<int32_t>(steps));
}

// One piece for each 4 m of dash or part of it: at 400 m a step is 20 m, a share of 0.6 draws 12 m
// of it, in 3 pieces.
int32_t ringPieces(float radius, float share) {
    if (!std::isfinite(share)) return 1;
    const float pieces = std::ceil(ringStepLength(radius) * std::clamp(share, 0.0f, 1.0f) * 0.25f);
    return std::clamp(static_cast<int32_t>(pieces), 1, 6);
}

// Each step is one dash and one gap: the share is drawn from the step's start and the rest left
// open, so a share of 1 closes the ring.
void drawTerrainRing(const OverlayView& view, glm::vec2 centre, float radius, const glm::vec4& colour, float width,
                     float share) {
    // NaN fails the first test; an infinite ring or centre shows nothing anywhere.
    if (!(radius > 0.5f) || !std::isfinite(radius) || !lineFinite(centre) || !std::isfinite(share)) return;
    const float   f = std::clamp(share, 0.0f, 1.0f);
    const int32_t n = ringSteps(radius);
    const int32_t k = ringPieces(radius, f);
    const float   step = kLineTwoPi / static_cast<float>(n);
    // The 2-D y is the world's z. The height is sampled anew at each point, which is what makes
    // the ring follow the ground.
    const auto    pointAt = [&](float angle) {
        const glm::vec2 ground = centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
        return glm::vec3(ground.x, overlayGroundHeight(view, ground), ground.y);
    };
    for (int32_t i = 0; i < n; ++i) {
        // Taken from the index rather than summed up, so rounding errors do not pile up round the
        // ring.
        const float start = static_cast<float>(i) * step;
        glm::vec3   previous = pointAt(start);
        for (int32_t j = 1; j <= k; ++j) {
            const glm::vec3 next = pointAt(start + step * f * static_cast<float>(j) / static_cast<float>(k));
            drawWorldLine(view, previous, next, width, colour);
            previous = next;
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Weapon and structure rings
//-----------------------------------------------------------------------------

std::string radarGainText(float factor) {
    // Rounded to whole percent, so a factor of 1.004 reads +0%. The plus sign is fixed text:
    // drawRangeRings asks for a label only above 1.
    const float percent = std::round((factor - 1.0f) * 100.0f);
    // Outside what an int holds the number means nothing; keep the text sane.
    const int32_t shown = std::isfinite(percent) ? static_cast<int32_t>(std::clamp(percent, -1e9f, 1e9f)) : 0;
    char          text[32];
    std::snprintf(text, sizeof(text), "RADAR +%d%%", shown);
    return text;
}

// With a radar bonus of 0.5 at the position and a RadarBonus of 0.5 the factor is 1.25: a range of
// 200 m gets a faint thin ring at 200 and the full one at 250.
void drawRangeRings(const OverlayView& view, const WeaponDef& weapon, glm::vec2 position, int32_t seat,
                    const glm::vec4& colour, float width) {
    float factor = 1.0f;
    if (view.airPicture != nullptr && weapon.isAntiAir())
        factor = view.airPicture->radarBonusAt(seat, position.x, position.y) * weapon.RadarBonus + 1.0f;
    // An unbounded factor draws the plain ring: there is no ring at infinity to show.
    if (factor > 1.0f && std::isfinite(factor)) {
        drawTerrainRing(view, position, weapon.Range, {glm::vec3(colour), 0.4f * colour.a}, 0.6f * width, 0.3f);
        drawTerrainRing(view, position, factor * weapon.Range, colour, width, 0.6f);
        // The label stands on the boosted ring on the side facing the camera.
        glm::vec2 toward{0.0f, 1.0f};
        // Without a camera, or with one within 1 m of straight above, the +z default stays, which
        // avoids dividing by a distance near zero.
        if (view.camera != nullptr) {
            const glm::vec2 delta = glm::vec2(view.camera->eye.x, view.camera->eye.z) - position;
            const float     distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
            if (distance > 1.0f && std::isfinite(distance)) toward = delta / distance;
        }
        const glm::vec2 at = position + toward * weapon.Range * factor;
        const glm::vec3 labelPoint{at.x, overlayGroundHeight(view, at), at.y};
        glm::vec2       pixel;
        // The order matters: pixel has no value until worldToScreen succeeds, and calling an empty
        // overHud would throw.
        if (view.renderer != nullptr && view.camera != nullptr && view.camera->worldToScreen(labelPoint, pixel) &&
            lineFinite(pixel) && !(view.overHud && view.overHud(pixel))) {
            const std::string text = radarGainText(factor);
            const float       size = lineScreenScale(view) * 1.5f;
            const float       rgba[4] = {colour.r, colour.g, colour.b, colour.a};
            view.renderer->drawText({pixel.x - textWidth(text.c_str(), size) * 0.5f, pixel.y + 6.0f}, text.c_str(),
                                    size, rgba);
        }
    } else {
        drawTerrainRing(view, position, weapon.Range, colour, width, 0.6f);
    }
    // Radar does not stretch the minimum range. Its colour is fixed; only the alpha comes from the
    // caller.
    if (weapon.MinRange > 0.0f)
        drawTerrainRing(view, position, weapon.MinRange, {kMinRangeColour, 0.75f * colour.a}, 0.8f * width, 0.3f);
}

// The seat decides whose radar raises the range, own only the colours, so an enemy's anti-air ring
// shows that enemy's bonus.
void drawBuildingRings(const OverlayView& view, const BuildingDef& def, glm::vec2 position, int32_t seat, bool own) {
    if (const WeaponDef* weapon = def.Weapon) {
        const glm::vec4& colour = !own ? kRingEnemy : (weapon->hitsGround ? kRingGround : kRingAirOnly);
        drawRangeRings(view, *weapon, position, seat, colour, 2.6f);
    }
    if (def.Radar > 0.0f) drawTerrainRing(view, position, def.Radar, own ? kRingRadar : kRingEnemy, 2.0f, 0.2f);
}

//-----------------------------------------------------------------------------
// [SECTION] Air picture
//-----------------------------------------------------------------------------

namespace {

constexpr int32_t kRingMaxUnits = 6;  // larger selections show no unit rings: a crowd of rings says nothing

// The weapon a unit's ring shows: its first, never a jet's.
const WeaponDef* ringUnitWeapon(const Unit& unit) {
    if (unit.def == nullptr || unit.def->Jet) return nullptr;
    return unit.def->primaryWeapon;
}

}  // namespace

// alpha blends the units' previous and current positions. The unit rings come last because their
// limit returns from the whole function.
void drawAirPicture(const OverlayView& view, float alpha) {
    if (view.world == nullptr || view.renderer == nullptr || view.camera == nullptr) return;
    const Registry& registry = view.world->registry;

    if (view.placing != nullptr && view.hasGroundPoint) {
        // Radar coverage matters only to anti-aircraft weapons, so other structures are previewed
        // without the discs.
        if (view.airPicture != nullptr && view.placing->Weapon != nullptr && view.placing->Weapon->isAntiAir()) {
            for (const CoverageDisc& disc : view.airPicture->radarDiscs) {
                if (disc.owner == view.localSeat)
                    drawTerrainRing(view, {disc.x, disc.z}, disc.radius, kRingCoverage, 1.4f, 0.2f);
            }
        }
        drawBuildingRings(view, *view.placing, view.groundPoint, view.localSeat, true);
    }

    registry.view<Transform, Building, Owner>().each(
        [&](Entity e, const Transform& t, const Building& building, const Owner& owner) {
            if (building.def == nullptr) return;
            const bool own = owner.seat == view.localSeat;
            // Visibility is asked only for the hovered structure; an own selected one shows
            // regardless. Being both still draws its rings once.
            const bool hovered = e == view.hover && (!view.seen || view.seen(e));
            const bool shown = (own && registry.allOf<Selected>(e)) || hovered;
            if (shown) drawBuildingRings(view, *building.def, {t.x, t.z}, owner.seat, own);
        });

    // Counted in a pass of its own, since the limit concerns the whole selection: six armed units
    // all get rings, seven get none. Jets and unarmed units do not count.
    int32_t armed = 0;
    registry.view<Selected, Unit, Owner>().each([&](Entity, const Selected&, const Unit& unit, const Owner& owner) {
        if (owner.seat == view.localSeat && ringUnitWeapon(unit) != nullptr) ++armed;
    });
    if (armed < 1 || armed > kRingMaxUnits) return;
    // A blend factor that is not finite falls back to the current position.
    const float t = std::isfinite(alpha) ? alpha : 1.0f;
    registry.view<Selected, Unit, Owner, Transform, PrevTransform>().each(
        [&](Entity, const Selected&, const Unit& unit, const Owner& owner, const Transform& now,
            const PrevTransform& before) {
            const WeaponDef* weapon = ringUnitWeapon(unit);
            if (owner.seat != view.localSeat || weapon == nullptr) return;
            // With t = 0.25, a unit that went from x = 10 to 14 has its ring at 11.
            const glm::vec2 at = t * glm::vec2(now.x, now.z) + (1.0f - t) * glm::vec2(before.x, before.z);
            glm::vec4       colour = weapon->hitsGround ? kRingGround : kRingAirOnly;
            colour.a *= 0.7f;
            drawRangeRings(view, *weapon, at, view.localSeat, colour, 2.0f);
        });
}

}  // namespace bkn
