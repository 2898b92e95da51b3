// The farm animals: adopted from the field furniture, then each frame startled
// by the units nearby, run over by vehicles, fleeing within their fields and
// otherwise grazing, wandering, standing and lying down.
//
// Index
// [SECTION] Draws and angles
// [SECTION] Set-up
// [SECTION] Frame
// [SECTION] Scares
// [SECTION] Drawing

#include "world/livestock.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "base/det_math.h"
#include "data/wildlife_defs.h"

namespace bkn {

namespace {

constexpr float kHerdPi = 3.1415927f;
constexpr float kHerdTwoPi = 6.2831855f;

// Squared reach is widened by this much before the square root decides, so the
// quick test never drops a mover that the exact distance would count.
constexpr float kHerdReachMargin = 1.0001f;

// The turns a fleeing animal tries, in order, when the way ahead leaves its field.
constexpr std::array<float, 8> kFleeTurns = {0.0f, 0.6f, -0.6f, 1.2f, -1.2f, 1.9f, -1.9f, kHerdPi};

struct HerdTurn {
    float c = 1.0f;
    float s = 0.0f;
};

const std::array<HerdTurn, 8>& fleeTurnTable() {
    static const std::array<HerdTurn, 8> table = [] {
        std::array<HerdTurn, 8> t{};
        for (size_t i = 0; i < kFleeTurns.size(); ++i) t[i] = {detCos(kFleeTurns[i]), detSin(kFleeTurns[i])};
        return t;
    }();
    return table;
}

// The stand model is the graze model when the definition names none.
const ModelDef* standModelOf(const LivestockDef& def) { return def.stand ? def.stand : def.graze; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Draws and angles
//-----------------------------------------------------------------------------

float LivestockHerds::nextDraw() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) * 0x1p-24f;
}

float LivestockHerds::wrapHeading(float angle) {
    // Infinity would never leave the loops below, and a huge angle would take
    // billions of turns; neither comes from a sane frame.
    if (!std::isfinite(angle)) return 0.0f;
    if (std::fabs(angle) > 64.0f) angle = std::fmod(angle, kHerdTwoPi);
    while (angle > kHerdPi) angle -= kHerdTwoPi;
    while (angle < -kHerdPi) angle += kHerdTwoPi;
    return angle;
}

//-----------------------------------------------------------------------------
// [SECTION] Set-up
//-----------------------------------------------------------------------------

void LivestockHerds::setUp(std::vector<ClutterInstance>& instances, const std::deque<LivestockDef>& table,
                           FieldTest inFieldTest, uint32_t seed) {
    animals.clear();
    inField = std::move(inFieldTest);
    state = seed | 1u;
    adoptAnimals(instances, table);
}

void LivestockHerds::adoptAnimals(std::vector<ClutterInstance>& instances, const std::deque<LivestockDef>& table) {
    size_t kept = 0;
    for (size_t i = 0; i < instances.size(); ++i) {
        const ClutterInstance& item = instances[i];
        const LivestockDef*    def = nullptr;
        // A missing model would match every definition without a Lie model.
        if (item.model != nullptr) {
            for (const LivestockDef& candidate : table) {
                if (item.model == candidate.graze || item.model == standModelOf(candidate) ||
                    item.model == candidate.lie) {
                    def = &candidate;
                    break;
                }
            }
        }
        if (def == nullptr) {
            if (kept != i) instances[kept] = item;
            ++kept;
            continue;
        }

        LivestockAnimal animal;
        animal.def = def;
        animal.x = item.x;
        animal.y = item.y;
        animal.z = item.z;
        animal.heading = item.yaw;
        animal.scale = item.scale;
        if (item.model == def->lie)
            animal.activity = Activity::Lie;
        else if (item.model == standModelOf(*def))
            animal.activity = Activity::Stand;
        else
            animal.activity = Activity::Graze;
        animal.timer = 4.0f + 30.0f * nextDraw();
        animals.push_back(animal);
    }
    instances.resize(kept);
}

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

void LivestockHerds::update(float dt, std::span<const LivestockMover> movers, const GroundHeight& ground,
                            const HitCallback& hit) {
    // A NaN step would spread into every animal.
    if (animals.empty() || !(dt > 0.0f)) return;
    dt = std::min(dt, 0.1f);

    for (LivestockAnimal& a : animals) {
        if (a.dead) continue;
        const LivestockDef& def = *a.def;
        const float         startX = a.x, startZ = a.z;

        // Units nearby: a vehicle that touches the animal kills it, a moving unit
        // that comes at it (or is very close) sends it off to one side.
        bool killed = false;
        for (const LivestockMover& m : movers) {
            const float dx = a.x - m.x, dz = a.z - m.z;
            const float d2 = dx * dx + dz * dz;
            const float touch = def.Radius + m.radius;
            const float shy = m.onFoot ? def.Shy * 0.3f : def.Shy;
            const float reach = std::max(touch, shy);
            if (d2 > reach * reach * kHerdReachMargin) continue;
            const float dist = std::sqrt(d2);

            if (!m.onFoot && m.speed > 0.5f && dist < touch) {
                a.dead = 1;
                a.y = ground(a.x, a.z);
                hit(glm::vec3(a.x, a.y, a.z), def);
                killed = true;
                break;
            }
            if (!(m.speed >= 0.3f) || !(dist <= shy)) continue;
            if (!(dx * m.headingX + dz * m.headingZ > 0.0f) && !(dist < 0.4f * shy)) continue;

            const float side = dz * m.headingX - dx * m.headingZ >= 0.0f ? 0.8f : -0.8f;
            const float nx = dist > 0.1f ? dx / dist : 1.0f;
            const float nz = dist > 0.1f ? dz / dist : 0.0f;
            const float fx = -m.headingZ * side + nx;
            const float fz = m.headingX * side + nz;
            if (!(a.fleeTimer > 0.0f) && a.activity != Activity::Lie) {
                a.activity = Activity::Stand;
                a.timer = 0.3f + 0.7f * nextDraw();
            }
            const float length = std::max(std::sqrt(fx * fx + fz * fz), 1e-6f);
            a.fleeX = fx / length;
            a.fleeZ = fz / length;
            a.fleeTimer = std::max(a.fleeTimer, 2.5f + 2.0f * nextDraw());
        }
        if (killed) continue;

        if (a.fleeTimer > 0.0f) {
            a.fleeTimer -= dt;
            if (a.activity == Activity::Lie) {
                a.activity = Activity::Stand;
                a.timer = 1.0f + 0.8f * nextDraw();
            } else if (a.activity == Activity::Stand && a.timer > 0.0f) {
                a.timer -= dt;  // the startled pause before it bolts
            } else {
                runFrom(a, dt);
            }
            if (!(a.fleeTimer > 0.0f)) {
                a.activity = Activity::Stand;
                a.timer = 3.0f + 4.0f * nextDraw();
            }
        } else {
            a.timer -= dt;
            if (a.activity == Activity::Walk)
                walkOn(a, dt);
            else if (!(a.timer > 0.0f))
                chooseNextActivity(a);
        }

        a.y = ground(a.x, a.z);

        const float mx = a.x - startX, mz = a.z - startZ;
        const float moved = std::sqrt(mx * mx + mz * mz);
        a.stride += moved / std::max(0.2f, 2.0f * def.Radius * a.scale);
        const float speed = moved / dt;
        float       gaitTarget = 0.0f;
        if (!(speed < 0.05f)) {
            gaitTarget = std::clamp(speed / std::max(0.1f, def.Walk), 0.6f, 1.0f);
            if (a.activity == Activity::Run) gaitTarget += 0.6f;
        }
        a.gait += (gaitTarget - a.gait) * std::min(1.0f, 6.0f * dt);
    }
}

void LivestockHerds::runFrom(LivestockAnimal& a, float dt) {
    a.activity = Activity::Run;

    // The first way whose point 2 m ahead is still in the field; boxed in, straight on.
    float gx = a.fleeX, gz = a.fleeZ;
    if (inField) {
        for (const HerdTurn& turn : fleeTurnTable()) {
            const float tx = a.fleeX * turn.c - a.fleeZ * turn.s;
            const float tz = a.fleeX * turn.s + a.fleeZ * turn.c;
            if (inField(a.x + 2.0f * tx, a.z + 2.0f * tz)) {
                gx = tx;
                gz = tz;
                break;
            }
        }
    }

    const float turnMax = 4.0f * dt;
    const float turn = std::clamp(wrapHeading(detAtan2(gx, gz) - a.heading), -turnMax, turnMax);
    a.heading = wrapHeading(a.heading + turn);

    const float step = a.def->Run * dt;
    const float nx = a.x + detSin(a.heading) * step;
    const float nz = a.z + detCos(a.heading) * step;
    if (accepts(nx, nz)) {
        a.x = nx;
        a.z = nz;
    }
}

void LivestockHerds::walkOn(LivestockAnimal& a, float dt) {
    const float tx = a.targetX - a.x, tz = a.targetZ - a.z;
    const float dist = std::sqrt(tx * tx + tz * tz);
    if (dist < 0.2f || !(a.timer > 0.0f)) {
        a.activity = Activity::Graze;
        a.timer = 6.0f + 16.0f * nextDraw();
        return;
    }
    const float turn = std::clamp(wrapHeading(detAtan2(tx, tz) - a.heading), -dt, dt);
    a.heading = wrapHeading(a.heading + turn);

    const float step = std::min(dist, a.def->Walk * dt);
    const float nx = a.x + detSin(a.heading) * step;
    const float nz = a.z + detCos(a.heading) * step;
    if (!accepts(nx, nz)) {
        a.timer = 0.0f;  // grazes next frame rather than leave the field
        return;
    }
    a.x = nx;
    a.z = nz;
}

void LivestockHerds::chooseNextActivity(LivestockAnimal& a) {
    const float u = nextDraw();
    if (u < 0.5f) {
        a.activity = Activity::Graze;
        a.timer = 6.0f + 20.0f * nextDraw();
    } else if (u < 0.8f) {
        const float angle = a.heading + (nextDraw() - 0.5f) * 2.4f;
        const float distance = 1.5f + 4.0f * nextDraw();
        const float tx = a.x + distance * detSin(angle);
        const float tz = a.z + distance * detCos(angle);
        if (accepts(tx, tz)) {
            a.activity = Activity::Walk;
            a.targetX = tx;
            a.targetZ = tz;
            a.timer = 20.0f;
        } else {
            // Faces back into the field and grazes a while.
            a.activity = Activity::Graze;
            a.heading = wrapHeading(a.heading + (nextDraw() + 0.5f) * kHerdPi);
            a.timer = 3.0f + 6.0f * nextDraw();
        }
    } else if (u < 0.93f || a.def->lie == nullptr) {
        a.activity = Activity::Stand;
        a.timer = 3.0f + 8.0f * nextDraw();
    } else {
        a.activity = Activity::Lie;
        a.timer = 40.0f + 90.0f * nextDraw();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Scares
//-----------------------------------------------------------------------------

void LivestockHerds::scareFrom(glm::vec2 point, float strength) {
    for (LivestockAnimal& a : animals) {
        if (a.dead) continue;
        // A negative reach would scare as far as its size once squared.
        const float reach = strength * a.def->Startle;
        if (!(reach >= 0.0f)) continue;
        const float dx = a.x - point.x, dz = a.z - point.y;
        const float d2 = dx * dx + dz * dz;
        if (!(d2 <= reach * reach)) continue;

        if (!(a.fleeTimer > 0.0f) && a.activity != Activity::Lie) {
            a.activity = Activity::Stand;
            a.timer = 0.3f + 0.7f * nextDraw();
        }
        a.fleeTimer = std::max(a.fleeTimer, 3.0f + 3.0f * nextDraw());
        const float dist = std::sqrt(d2);
        if (dist > 0.1f) {
            a.fleeX = dx / dist;
            a.fleeZ = dz / dist;
        } else {
            const float b = 6.28f * nextDraw();
            a.fleeX = detCos(b);
            a.fleeZ = detSin(b);
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------

void LivestockHerds::emitInstances(glm::vec2 point, float range, const AnimalInstanceCallback& sink) const {
    if (!(range >= 0.0f)) return;
    const float range2 = range * range;
    for (const LivestockAnimal& a : animals) {
        if (a.dead) continue;
        const float dx = a.x - point.x, dz = a.z - point.y;
        if (!(dx * dx + dz * dz <= range2)) continue;

        const LivestockDef& def = *a.def;
        const ModelDef*     model = def.graze;
        if (a.activity == Activity::Lie)
            model = def.lie;
        else if (a.activity == Activity::Stand || a.activity == Activity::Run)
            model = def.stand;
        if (model == nullptr) model = def.graze;
        if (model == nullptr) continue;

        // Translation, then the turn about the vertical, then the scale.
        const float c = detCos(a.heading) * a.scale, s = detSin(a.heading) * a.scale;
        glm::mat4   m(1.0f);
        m[0] = glm::vec4(c, 0.0f, -s, 0.0f);
        m[1] = glm::vec4(0.0f, a.scale, 0.0f, 0.0f);
        m[2] = glm::vec4(s, 0.0f, c, 0.0f);
        m[3] = glm::vec4(a.x, a.y, a.z, 1.0f);
        sink(*model, m, a.gait, a.stride);
    }
}

}  // namespace bkn
