#pragma once
// Weapons, units and a flat world without fog for the turrets phase's tests.

#include "sim/turrets.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "sim/footprint.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/air_picture.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn::test::turrets {

using test::SimWorld;

// A weapon with sure aim that hits the ground and nothing else.
inline WeaponDef& turWeapon(Rules& rules, const std::string& id) {
    WeaponDef& w     = rules.weapons.findOrAdd(id);
    w.hitsJets       = false;
    w.Accuracy       = 1.0f;
    w.Range          = 60.0f;
    w.TurretTurnRate = 2.0f;
    w.Reload         = 1.0f;
    return w;
}

// A weapon that hits helicopters only and gains range under its seat's radar.
inline WeaponDef& turAntiAir(Rules& rules, const std::string& id) {
    WeaponDef& w      = turWeapon(rules, id);
    w.hitsGround      = false;
    w.hitsHelicopters = true;
    w.RadarBonus      = 1.0f;
    return w;
}

inline UnitDef& turUnitDef(Rules& rules, const std::string& id, WeaponDef* primary) {
    UnitDef& def      = test::addUnit(rules, id);
    def.primaryWeapon = primary;
    return def;
}

// A Turret line of the weapon slot at x, z of the body, 2 m up.
inline TurretDef turLine(int32_t slot, float x, float z, float facing, float arc) {
    TurretDef t;
    t.weapon   = slot;
    t.position = {x, 2.0f, z};
    t.facing   = facing;
    t.arc      = arc;
    t.isTurret = true;
    return t;
}

// A flat world without fog, stepped by the turrets phase alone.
struct TurretScene {
    SimWorld      s;
    MatchWorld&   w = *s.world;
    Registry&     r = w.registry;
    LowPowerFlags lowPower = {};
    UnitDef&      plain    = test::addUnit(s.rules, "Plain");
    int32_t       ticks    = 0;
    std::vector<int32_t> shotTicks;  // the tick of each shot event, in order

    TurretScene() { w.fog.reset({128.0f, 128.0f}, false); }

    // A unit whose turret searches on the next step.
    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at, float yaw = 0.0f) {
        const Entity e = w.createUnit(def, seat, at, yaw);
        if (Turret* t = r.tryGet<Turret>(e)) t->retargetTicks = 1;
        return e;
    }
    Entity foe(glm::vec2 at, int32_t seat = 1) { return unit(plain, seat, at); }
    Turret& turret(Entity e) { return r.get<Turret>(e); }

    void step(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            const size_t before = w.events.size();
            updateTurrets(r, s.rules, w.terrain, w.navGrid, w.fog, lowPower, kTickSeconds, w.events);
            ++ticks;
            for (size_t k = before; k < w.events.size(); ++k)
                if (w.events[k].kind == EventShot) shotTicks.push_back(ticks);
        }
    }
    // Steps until the check holds, at most n times; false when it never did.
    template <class F>
    bool stepUntil(int32_t n, F&& check) {
        for (int32_t i = 0; i < n; ++i) {
            step();
            if (check()) return true;
        }
        return false;
    }
    std::vector<MatchEvent> shots(const WeaponDef* weapon = nullptr) const {
        std::vector<MatchEvent> out;
        for (const MatchEvent& e : w.events)
            if (e.kind == EventShot && (!weapon || e.weapon == weapon)) out.push_back(e);
        return out;
    }
    // The projectiles made so far, in the order made.
    std::vector<Entity> projectiles() {
        std::vector<Entity> out;
        r.view<Projectile>().each([&](Entity e) { out.push_back(e); });
        std::reverse(out.begin(), out.end());
        return out;
    }
};
}  // namespace bkn::test::turrets
