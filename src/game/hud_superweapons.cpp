// The superweapon panel: every known superweapon listed at the top left, and
// a row with a charge bar above the right panel for each of the local
// player's own, where a click on a charged one arms its launch.
//
// Index
//   [SECTION] Charge
//   [SECTION] Panel
//   [SECTION] Aim

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "render/font.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Charge
//-----------------------------------------------------------------------------

namespace {

// What a superweapon's charge reads as.
struct ChargeReading {
    float   fraction = 1.0f;  // of the bar, 0..1
    int32_t secondsLeft = 0;  // rounded up; 0 or less is READY
};

ChargeReading readCharge(const SuperweaponDef& weapon, const SuperCharge& charge) {
    const float charged = std::isfinite(charge.charge) ? charge.charge : 0.0f;
    // Nothing to charge is charged: no division by a time of 0 or less.
    if (!(weapon.ChargeTime > 0.0f)) return {};
    constexpr float kLongestWait = 1e8f;  // keeps a wild time within an int
    const float left = std::min(std::ceil(weapon.ChargeTime - charged), kLongestWait);
    return {std::clamp(charged / weapon.ChargeTime, 0.0f, 1.0f), static_cast<int32_t>(left)};
}

// "NAME  m:ss" while charging, "NAME  READY" after.
std::string chargeText(const std::string& name, int32_t secondsLeft) {
    if (secondsLeft <= 0) return name + "  READY";
    char clock[32];
    std::snprintf(clock, sizeof clock, "  %d:%02d", secondsLeft / 60, secondsLeft % 60);
    return name + clock;
}

const SuperweaponDef* superweaponOf(const Registry& registry, Entity e) {
    const Building* building = registry.tryGet<Building>(e);
    return building != nullptr && building->def != nullptr ? building->def->Superweapon : nullptr;
}

constexpr glm::vec4 kSuperOwnText{0.95f, 0.85f, 0.5f, 1.0f};
constexpr glm::vec4 kSuperOtherText{1.0f, 0.45f, 0.4f, 1.0f};
constexpr glm::vec4 kSuperListBack{0.0f, 0.0f, 0.0f, 0.5f};
constexpr glm::vec4 kSuperChargingFill{0.03f, 0.035f, 0.03f, 0.92f};
constexpr glm::vec4 kSuperReadyFill{0.45f, 0.12f, 0.08f, 0.95f};
constexpr glm::vec4 kSuperHoverLift{0.12f, 0.05f, 0.03f, 0.0f};
constexpr glm::vec4 kSuperArmedBorder{1.0f, 0.6f, 0.2f, 1.0f};
constexpr glm::vec4 kSuperChargingBar{0.95f, 0.7f, 0.25f, 1.0f};
constexpr glm::vec4 kSuperReadyBar{1.0f, 0.4f, 0.2f, 1.0f};
constexpr glm::vec4 kSuperReadyText{1.0f, 0.9f, 0.8f, 1.0f};

// A flat ring of the given size lying level at the point.
MeshInstance aimRing(glm::vec3 at, float scale, const glm::vec4& colour) {
    MeshInstance ring;
    for (int32_t axis = 0; axis < 3; ++axis) ring.model[axis * 4 + axis] = scale;
    ring.model[12] = at.x;
    ring.model[13] = at.y;
    ring.model[14] = at.z;
    for (int32_t i = 0; i < 4; ++i) ring.color[i] = colour[i];
    return ring;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Panel
//-----------------------------------------------------------------------------

void Game::drawSuperweaponPanel() {
    if (world == nullptr) return;
    const Registry& registry = world->registry;

    // Every known superweapon, top left.
    constexpr float kListSize = 1.8f;
    float           y = 12.0f;
    registry.view<Building, Owner, SuperCharge>().each(
        [&](Entity e, const Building& building, const Owner& owner, const SuperCharge& charge) {
            const SuperweaponDef* weapon = building.def != nullptr ? building.def->Superweapon : nullptr;
            if (weapon == nullptr || registry.tryGet<Construction>(e) != nullptr) return;
            const bool own = owner.seat == localSeat;
            const bool spotted = seatInRange(localSeat) && building.seenBy[size_t(localSeat)] != 0;
            if (!own && !spotted && !revealAll) return;
            const std::string text = chargeText(weapon->Name, readCharge(*weapon, charge).secondsLeft);
            const float       width = textWidth(text.c_str(), kListSize);
            renderer.fillRect({8.0f, y - 4.0f}, {width + 16.0f, y + 18.6f}, glm::value_ptr(kSuperListBack));
            renderer.drawText({12.0f, y}, text.c_str(), kListSize,
                              glm::value_ptr(own ? kSuperOwnText : kSuperOtherText));
            y += 24.0f;
        });

    // The local player's own, above the right panel.
    const float s = hudScale();
    for (const SuperweaponRow& row : superweaponRows()) {
        const SuperweaponDef* weapon = superweaponOf(registry, row.entity);
        const SuperCharge*    charge = registry.tryGet<SuperCharge>(row.entity);
        if (weapon == nullptr || charge == nullptr) continue;
        const glm::vec2 lo(row.left, row.top), hi(row.right, row.bottom);
        const bool ready = world->isSuperweaponCharged(row.entity);
        const bool hovered = mouseIn(lo, hi);
        const bool armed = aimedSuperweapon == row.entity;

        const glm::vec4 lift = ready && hovered ? kSuperHoverLift : glm::vec4(0.0f);
        const glm::vec4 fill = (ready ? kSuperReadyFill : kSuperChargingFill) + lift;
        const glm::vec4 border = armed ? kSuperArmedBorder : hudAmber(ready ? 0.8f : 0.35f);
        renderer.drawBox(lo, hi, glm::value_ptr(fill), glm::value_ptr(border));

        const ChargeReading reading = readCharge(*weapon, *charge);
        const float           barEnd = lo.x + 1.0f + (hi.x - lo.x - 2.0f) * reading.fraction;
        renderer.fillRect({lo.x + 1.0f, hi.y - 4.0f * s}, {barEnd, hi.y - 1.0f},
                          glm::value_ptr(ready ? kSuperReadyBar : kSuperChargingBar));

        const std::string text = !ready ? chargeText(weapon->Name, reading.secondsLeft)
                                        : (armed ? weapon->Name + ": pick a target" : "LAUNCH " + weapon->Name);
        renderer.drawText({lo.x + 10.0f * s, (lo.y + hi.y - 10.5f * s) / 2.0f - s}, text.c_str(), 1.5f * s,
                          glm::value_ptr(ready ? kSuperReadyText : hud_palette::kTextWhite));

        // Only over the match itself: a click on a menu screen above the row is the menu's.
        if (ready && hovered && screen == 0 && input.mousePressed[1] != 0) {
            aimedSuperweapon = row.entity;
            placing = nullptr;
            sellMode = false;
            audio.play(world->rules.audio.Click, 1.0f);
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Aim
//-----------------------------------------------------------------------------

void Game::drawSuperweaponAim() {
    if (world == nullptr || !world->registry.valid(aimedSuperweapon)) return;
    const SuperweaponDef* weapon = superweaponOf(world->registry, aimedSuperweapon);
    if (weapon == nullptr) return;
    float x = 0.0f, z = 0.0f;
    if (mouseOverHud({input.mouseX, input.mouseY}) || !groundUnderCursor(x, z)) return;
    constexpr float kAimLift = 0.4f;  // metres over the top surface
    const glm::vec3 at(x, world->terrain.heightAt(x, z) + kAimLift, z);
    // The outer ring, the whole reach of the strike, pulses.
    const float pulse = 0.6f + 0.4f * std::sin(6.0f * static_cast<float>(elapsed));
    renderer.ringInstances.push_back(aimRing(at, weapon->Radius + weapon->Spread, {1.0f, 0.25f, 0.15f, pulse}));
    renderer.ringInstances.push_back(aimRing(at, weapon->Radius / 2.0f, {1.0f, 0.6f, 0.2f, 0.9f}));
}

}  // namespace bkn
