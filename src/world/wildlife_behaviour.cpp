// Wildlife from frame to frame: ground animals graze, wander and flee; birds
// peck, hop, take off as a flock, circle and land; swimmers paddle and flee
// through the water or fly off; basking animals make for the water when
// disturbed. Also the draw instances of every animal.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Frame
//   [SECTION] Scares and flocks
//   [SECTION] Ground animals
//   [SECTION] Birds and swimmers
//   [SECTION] Basking animals
//   [SECTION] Draw instances

#include "world/wildlife.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/wildlife_defs.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// Movers this much farther than the active range from the view point cannot reach an updated animal.
constexpr float kWildMoverReach = 150.0f;
// An aircraft higher than this above the ground is ignored by everything but birds.
constexpr float kWildHighFlight = 40.0f;
// The same 2 m that isDryLand and isWater keep from the edge, for code that checks the border
// without asking about land or water.
constexpr float kWildMapMargin = 2.0f;

// Distance in plan. The y of these vectors is the world's z, and height plays no part.
float wildDistance(glm::vec2 a, glm::vec2 b) {
    const float dx = a.x - b.x, dz = a.y - b.y;
    return std::sqrt(dx * dx + dz * dz);
}

glm::vec2 wildFlat(const WildAnimal& a) { return {a.position.x, a.position.z}; }

// An angle brought into [-pi, pi] by whole turns.
float wildWrap(float angle) {
    if (angle >= -kPi && angle <= kPi) return angle;
    // A heading that is not finite becomes 0, so one bad value does not stay in the animal for
    // good.
    if (!std::isfinite(angle)) return 0.0f;
    // For an angle of 4 the floor gives 1, and one whole turn less is about -2.28.
    return angle - kTwoPi * std::floor((angle + kPi) / kTwoPi);
}

// Turns the heading towards the direction at most rate * dt.
void wildTurnTowards(float& heading, glm::vec2 direction, float rate, float dt) {
    // The arguments are x then z, so heading 0 looks along +z and a quarter turn along +x.
    // wildHeadingVector is the inverse and must keep the same convention.
    const float desired = detAtan2(direction.x, direction.y);
    // Wrapping the difference picks the shorter way round. From heading 3.0 to -3.0 the raw
    // difference is -6.0, but the animal turns by +0.28.
    const float difference = wildWrap(desired - heading);
    heading = wildWrap(heading + std::clamp(difference, -rate * dt, rate * dt));
}

glm::vec2 wildHeadingVector(float heading) { return {detSin(heading), detCos(heading)}; }

glm::vec2 wildRotated(glm::vec2 v, float angle) {
    const float c = detCos(angle), s = detSin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

glm::vec2 wildRandomDirection(WildlifeGroups& wild) {
    const float a = wild.nextDraw() * 6.28f;
    return {detCos(a), detSin(a)};
}

bool wildInsideMap(const WildlifeGroups& wild, glm::vec2 p) {
    return p.x > kWildMapMargin && p.x < wild.width - kWildMapMargin && p.y > kWildMapMargin &&
           p.y < wild.depth - kWildMapMargin;
}

// takeOff and updateFlock both ask this, so a group whose definition has no fly model never leaves
// the ground or the water.
bool wildHasFlyModel(const WildGroup& g) { return g.def != nullptr && g.def->fly != nullptr; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

void WildlifeGroups::update(float dt, glm::vec2 viewPoint, std::span<const WildlifeMover> movers,
                            const HitCallback& hit) {
    // The negated test also turns away a NaN time step, and past this point dt can be used as a
    // divisor.
    if (animals.empty() || !(dt > 0.0f) || inputs.terrain == nullptr) return;

    // Movers are few next to the animals: the positions of those near enough to
    // matter, side by side, for the scan of every updated animal.
    struct NearMover {
        // The pointer leads into the caller's span, so these records are good for this call only.
        float                x, z;
        const WildlifeMover* mover;
    };
    std::vector<NearMover> nearMovers;
    float                  widestMover = 0.0f;
    for (const WildlifeMover& m : movers) {
        // Nearly still movers frighten nothing. The distance is taken from the view point because
        // animals beyond activeRange are not updated, so movers far outside it cannot matter.
        if (!(m.speed > 0.3f) || !(wildDistance({m.x, m.z}, viewPoint) < activeRange + kWildMoverReach)) continue;
        if (nearMovers.empty()) nearMovers.reserve(movers.size());
        nearMovers.push_back({m.x, m.z, &m});
        widestMover = std::max(widestMover, m.radius);
    }

    // A long frame counts as at most 0.1 s. An animal running at 8 m/s then moves no more than 0.8
    // m between two ground tests.
    dt = std::min(dt, 0.1f);

    // Flocks go before the animals, so each bird steers by this frame's circle angle and landing
    // state. The range is tested on the flock's centre, not on its birds.
    for (size_t g = 0; g < groups.size(); ++g)
        if (wildDistance(groups[g].centre, viewPoint) < activeRange) updateFlock(g, dt);

    for (WildAnimal& a : animals) {
        if (a.hidden != 0 || a.def == nullptr) continue;
        const glm::vec2 at = wildFlat(a);
        // Beyond the range an animal is frozen, timers included, and goes on from the same state
        // when the view returns.
        if (!(wildDistance(at, viewPoint) <= activeRange)) continue;
        const WildlifeDef& def = *a.def;
        // Farther than this no mover can startle or hit the animal: most pairs end at a
        // squared distance (the margin keeps every borderline pair for the exact test).
        const float reachable = std::max({def.Shy * 1.5f, def.Shy, widestMover + def.Radius}) * 1.001f + 0.01f;
        const float reachable2 = reachable * reachable;

        for (const NearMover& near : nearMovers) {
            const float dx = at.x - near.x, dz = at.y - near.z;
            if (dx * dx + dz * dz > reachable2) continue;
            const WildlifeMover* m = near.mover;
            if (m->air != 0 && def.moves != MovesBird && !(m->height <= kWildHighFlight)) continue;
            const glm::vec2 from{m->x, m->z};
            const float     distance = wildDistance(at, from);
            const bool      grounded = def.moves == MovesGround || def.moves == MovesBask;
            // Only vehicles on the ground run animals over, and only grounded kinds are hit.
            // Hiding the animal takes it out of later updates and drawing, so the remaining movers
            // are skipped.
            if (grounded && m->air == 0 && m->infantry == 0 && m->speed > 0.5f && a.state != kWildSubmerged &&
                distance < m->radius + def.Radius) {
                a.hidden = 1;
                if (hit) hit(a.position);
                break;
            }
            // With Shy 20 an aircraft is noticed at 30 m, infantry at 7 m and a vehicle at 20 m.
            const float reach = m->air != 0 ? def.Shy * 1.5f : m->infantry != 0 ? def.Shy * 0.35f : def.Shy;
            // The dot product with the mover's heading is positive when the animal lies in front
            // of it. Behind the mover the reach is halved, so a vehicle noticed at 20 m ahead is
            // noticed at 10 m once it has passed.
            const bool  ahead = (at.x - m->x) * m->headingX + (at.y - m->z) * m->headingZ > 0.0f;
            if (distance <= reach && (ahead || distance < reach * 0.5f)) startle(a, from, 0.0f);
        }
        if (a.hidden != 0) continue;

        // Birds and swimmers steer by their group's centre and landing spot, so one without a
        // valid group is left as it is.
        const bool grouped = a.group >= 0 && size_t(a.group) < groups.size();
        switch (def.moves) {
        case MovesGround: updateGroundAnimal(a, dt); break;
        case MovesBird:
            if (grouped) updateBird(a, groups[size_t(a.group)], dt);
            break;
        case MovesSwim:
            if (grouped) updateSwimmer(a, groups[size_t(a.group)], dt);
            break;
        case MovesBask: updateBasker(a, dt); break;
        default: break;
        }
    }

    // A flock that is coming down lands once none of its birds is still in the air.
    bool anyLanding = false;
    for (const WildGroup& g : groups) anyLanding = anyLanding || (g.airborne && g.landingNow);
    if (!anyLanding) return;
    // Marks groups that still have a visible bird in the air. Hidden birds are left out, as they
    // could never land and would hold the flock up.
    std::vector<uint8_t> flying(groups.size(), 0);
    for (const WildAnimal& a : animals)
        if (a.hidden == 0 && a.state == kWildFlying && a.group >= 0 && size_t(a.group) < groups.size())
            flying[size_t(a.group)] = 1;
    for (size_t g = 0; g < groups.size(); ++g) {
        WildGroup& group = groups[g];
        if (!group.airborne || !group.landingNow || flying[g] != 0) continue;
        group.airborne = false;
        group.landingNow = false;
        group.centre = group.landing;
        const float aloft = group.def != nullptr ? group.def->Aloft : 0.0f;
        // The wait on the ground shrinks as Aloft grows. With Aloft 0.5 it is 45 s times 0.5 to
        // 1.5, plus 30, so 52.5 to 97.5 s.
        group.timer = (1.0f - aloft) * 90.0f * (nextDraw() + 0.5f) + 30.0f;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Scares and flocks
//-----------------------------------------------------------------------------

void WildlifeGroups::scareFrom(glm::vec2 point, float strength, glm::vec2 viewPoint) {
    // The extra 200 m lets a scare outside the active range still reach animals inside it.
    if (!(wildDistance(point, viewPoint) <= activeRange + 200.0f)) return;
    for (WildAnimal& a : animals) {
        if (a.def == nullptr) continue;
        // Strength scales the kind's own startle distance: strength 2 with Startle 30 reaches 60
        // m.
        if (wildDistance(wildFlat(a), point) <= strength * a.def->Startle) startle(a, point, strength);
    }
}

void WildlifeGroups::startle(WildAnimal& a, glm::vec2 from, float strength) {
    if (a.hidden != 0 || a.state == kWildSubmerged || a.def == nullptr) return;
    const WildlifeDef& def = *a.def;
    const glm::vec2    at = wildFlat(a);
    const float        distance = wildDistance(at, from);
    // Closer than 0.1 m there is no usable direction and the division could be by zero, so a
    // random one is taken.
    const glm::vec2    away = distance > 0.1f ? (at - from) / distance : wildRandomDirection(*this);
    const bool         grouped = a.group >= 0 && size_t(a.group) < groups.size();

    if (def.moves == MovesBird) {
        // Birds answer as a flock: one startled bird sends up the whole group. A flock that is
        // already circling only has its time aloft raised to at least 10 s.
        if (!grouped) return;
        WildGroup& g = groups[size_t(a.group)];
        if (g.airborne && !g.landingNow) g.timer = std::max(g.timer, 10.0f);
        else takeOff(size_t(a.group), from, true);
        return;
    }
    // Swimmers that can fly leave the water for a strong scare, or when the source is nearer than
    // half of Shy. Otherwise they paddle away by the flee code below.
    if (def.moves == MovesSwim && def.fly != nullptr && (strength >= 1.0f || distance < def.Shy * 0.5f)) {
        if (grouped && !(groups[size_t(a.group)].airborne && !groups[size_t(a.group)].landingNow))
            takeOff(size_t(a.group), from, true);
        return;
    }
    if (def.moves == MovesSwim && grouped && groups[size_t(a.group)].airborne) return;

    // The pause belongs to the first scare only. While the animal already pauses or flees, another
    // scare just extends the flight; otherwise a mover that stays near would hold it standing.
    if (a.fleeTimer <= 0.0f && a.state != kWildFleeing) {
        a.state = kWildStanding;
        a.timer = nextDraw() * 0.5f + 0.2f;  // the startle pause
    }
    // One scare gives 4 to 8 s of flight, and a later one can lengthen the time left but not
    // shorten it.
    a.fleeTimer = std::max(a.fleeTimer, nextDraw() * 4.0f + 4.0f);
    a.flee = away;
}

// Lifts a whole group: sets the circle it will fly, then gives each visible member that is not yet
// flying its first push. updateFlock passes the flock's own centre as the source, which makes the
// direction random.
void WildlifeGroups::takeOff(size_t index, glm::vec2 from, bool startled) {
    if (index >= groups.size() || !wildHasFlyModel(groups[index])) return;
    WildGroup&         g = groups[index];
    const WildlifeDef& def = *g.def;
    const float        distance = wildDistance(g.centre, from);
    const glm::vec2    d = distance > 0.5f ? (g.centre - from) / distance : wildRandomDirection(*this);
    // A startled flock moves its circle 40 to 120 m away from the source. One that rises by itself
    // keeps circling over its place.
    if (startled) g.centre += d * (nextDraw() * 80.0f + 40.0f);
    g.airborne = true;
    // Keeps the centre of the circle 20 m inside the map. The lower bound is applied last, so it
    // wins on a map narrower than 40 m.
    g.centre.x = std::max(20.0f, std::min(g.centre.x, width - 20.0f));
    g.centre.y = std::max(20.0f, std::min(g.centre.y, depth - 20.0f));
    g.altitude = def.Altitude.min + nextDraw() * (def.Altitude.max - def.Altitude.min);
    // Between 20 and 50 m and so never 0, which matters because updateFlock divides by it.
    g.circleRadius = nextDraw() * 30.0f + 20.0f;
    // A startled flock stays up for 15 to 40 s. Otherwise the time follows Aloft: with 0.5 it is
    // 40 s times 0.5 to 1.5, plus 20, so 40 to 80 s.
    g.timer = startled ? nextDraw() * 25.0f + 15.0f : (nextDraw() + 0.5f) * (def.Aloft * 80.0f) + 20.0f;

    for (WildAnimal& a : animals) {
        if (a.group != int32_t(index) || a.def != &def || a.hidden != 0) continue;
        if (a.state == kWildFlying) continue;  // keeps its motion
        a.state = kWildFlying;
        // Drawn in separate declarators so that their order is fixed; inside one expression the
        // compiler could choose it.
        const float u1 = nextDraw(), u2 = nextDraw(), u3 = nextDraw();
        glm::vec2   j{d.x + u2 - 0.5f, d.y + u1 - 0.5f};
        // After the jitter the direction is brought back to length 1. The small floor avoids a
        // division by zero if the jitter cancels it.
        j /= std::max(glm::length(j), 1e-4f);
        a.velocity = {j.x * 3.0f, u3 * 2.0f + 3.0f, j.y * 3.0f};
        a.timer = nextDraw() * 0.4f;  // the take-off delay
    }
}

void WildlifeGroups::updateFlock(size_t index, float dt) {
    if (index >= groups.size() || !wildHasFlyModel(groups[index])) return;
    WildGroup&         g = groups[index];
    const WildlifeDef& def = *g.def;
    if (def.moves == MovesGround) return;
    g.timer -= dt;

    if (!g.airborne) {
        if (g.timer > 0.0f) return;
        // When the wait is over the flock rises with a chance of 1.5 times Aloft, so 45 percent
        // for 0.3 and at least 3 percent for any kind. Otherwise it waits again.
        if (nextDraw() < std::max(def.Aloft, 0.02f) * 1.5f) takeOff(index, g.centre, false);
        else g.timer = (1.0f - def.Aloft) * 90.0f * (nextDraw() + 0.5f) + 20.0f;
        return;
    }

    // Speed over radius is the angular speed: 10 m/s on a 40 m circle is 0.25 rad/s, about 25 s a
    // round.
    g.circleAngle = wildWrap(g.circleAngle + def.FlySpeed * g.turnSign / g.circleRadius * dt);
    // Once a landing spot is chosen it stays fixed while the birds come down. update ends the
    // flight when none of them is left in the air.
    if (g.landingNow) return;
    const float fromHome = wildDistance(g.centre, g.home);
    // A flock more than 200 m out drifts home at 4 m/s, so repeated scares cannot drive it away
    // for good.
    if (fromHome > 200.0f) g.centre += (g.home - g.centre) / fromHome * std::min(4.0f * dt, fromHome);
    if (g.timer > 0.0f) return;

    // The search is centred between the flock and home, nearer the flock: from a centre 100 m away
    // it starts 60 m from home.
    const glm::vec2 base = g.centre * 0.6f + g.home * 0.4f;
    // If no try succeeds, this base point serves when the kind can stand there, even outside its
    // habitat.
    glm::vec2       spot = base;
    bool            found = false;
    constexpr int32_t kLandingTries = 60;
    for (int32_t t = 0; t < kLandingTries && !found; ++t) {
        const float     angle = nextDraw() * kTwoPi;
        const float     distance = std::sqrt(nextDraw()) * 120.0f;
        const glm::vec2 p = base + glm::vec2(detCos(angle), detSin(angle)) * distance;
        if (wildInsideMap(*this, p) && (uint32_t(habitatAt(p)) & def.habitat) != 0 && suitsKind(def, p)) {
            spot = p;
            found = true;
        }
    }
    // A spot where the kind cannot stand would keep the flock in the air for
    // good; home passed that test when the group was placed.
    if (!found && !suitsKind(def, spot)) spot = g.home;
    g.landing = spot;
    g.landingNow = true;
}

//-----------------------------------------------------------------------------
// [SECTION] Ground animals
//-----------------------------------------------------------------------------

void WildlifeGroups::updateGroundAnimal(WildAnimal& a, float dt) {
    const WildlifeDef& def = *a.def;
    const glm::vec2    before = wildFlat(a);
    glm::vec2          at = before;

    if (a.fleeTimer > 0.0f) {
        a.fleeTimer -= dt;
        // fleeTimer runs through the startle pause as well, so the pause is part of the flight
        // time.
        if (a.state == kWildStanding && a.timer > 0.0f) {
            a.timer -= dt;
        } else {
            a.state = kWildFleeing;
            // The smallest turns come first, to either side, and turning right back is the last
            // resort, so the animal bends round water with as little change as possible.
            static constexpr float kTurns[] = {0.0f, 0.6f, -0.6f, 1.2f, -1.2f, 1.9f, -1.9f, kPi};
            for (const float turn : kTurns) {
                const glm::vec2 direction = wildRotated(a.flee, turn);
                if (suitsKind(def, at + direction * 3.0f)) {
                    // The turned direction is stored, so the next frame starts from it and does
                    // not head for the same obstacle again. If no turn fits, the old direction
                    // stays.
                    a.flee = direction;
                    break;
                }
            }
            wildTurnTowards(a.heading, a.flee, 5.0f, dt);
            // The step follows the heading, not the flee direction, so the animal runs in an arc
            // while it turns. The place is tested again, and where it does not suit, the animal
            // turns on the spot.
            const glm::vec2 next = at + wildHeadingVector(a.heading) * (def.Run * dt);
            if (suitsKind(def, next)) at = next;
        }
        if (a.fleeTimer <= 0.0f) {
            a.state = kWildStanding;
            a.timer = nextDraw() * 5.0f + 3.0f;
        }
    } else {
        a.timer -= dt;
        if (a.state == kWildWalking) {
            const float distance = wildDistance(a.target, at);
            if (distance < 0.2f || a.timer <= 0.0f) {
                a.state = kWildGrazing;
                a.timer = nextDraw() * 14.0f + 4.0f;
            } else {
                wildTurnTowards(a.heading, a.target - at, 1.5f, dt);
                // The step is never longer than the distance left, so the animal does not
                // overshoot its target and circle round it.
                const glm::vec2 next = at + wildHeadingVector(a.heading) * std::min(distance, def.Walk * dt);
                if (suitsKind(def, next)) at = next;
                else a.timer = 0.0f;
            }
        } else if (a.timer <= 0.0f) {
            const float r1 = nextDraw();
            // A draw below 0.45 tries a walk, one up to 0.75 grazes and the rest stands. A kind
            // without a graze model stands in both of the latter cases.
            if (r1 < 0.45f) {
                const float     r2 = nextDraw(), r3 = nextDraw();
                // The target lies 2 to 10 m off and within 1.2 rad of the present heading, which
                // gives a wandering path without sharp turns.
                const float     b = a.heading + (r3 - 0.5f) * 2.4f;
                const glm::vec2 target = at + wildHeadingVector(b) * (r2 * 8.0f + 2.0f);
                if (suitsKind(def, target)) {
                    a.target = target;
                    a.state = kWildWalking;
                    a.timer = 30.0f;
                } else {
                    // Where the target does not suit, the animal turns by a quarter to three
                    // quarters of a turn and chooses anew 2 s later, which leads it away from a
                    // shore.
                    a.heading = wildWrap(a.heading + (nextDraw() + 0.5f) * kPi);
                    a.timer = 2.0f;
                }
            } else if (r1 < 0.75f && def.graze != nullptr) {
                a.state = kWildGrazing;
                a.timer = nextDraw() * 15.0f + 5.0f;
            } else {
                a.state = kWildStanding;
                a.timer = nextDraw() * 6.0f + 2.0f;
            }
        }
    }

    a.position = {at.x, inputs.surfaceHeight(at.x, at.y), at.y};

    const float moved = wildDistance(at, before);
    // Taken from the ground really covered, so an animal whose step was refused lets its legs come
    // to rest.
    const float pace = moved / dt;
    // The cycle counts body lengths, not time, which ties the steps to the ground. With Radius 0.5
    // and scale 1 it advances by one per metre, and the floor of 0.15 avoids a division by zero.
    a.cycle += moved / std::max(0.15f, def.Radius * 2.0f * a.scale);
    float gaitTarget = 0.0f;
    // Walking gives 0.6 to 1 and fleeing adds 0.7, so a flight shows as values up to 1.7. The
    // value is eased in below, so the gait does not jump.
    if (pace >= 0.05f)
        gaitTarget = std::clamp(pace / std::max(0.1f, def.Walk), 0.6f, 1.0f) + (a.state == kWildFleeing ? 0.7f : 0.0f);
    a.gait += (gaitTarget - a.gait) * std::min(6.0f * dt, 1.0f);
    // One arc for each whole step of the cycle, so the feet are down whenever the cycle is a whole
    // number.
    a.hop = def.Hop > 0.0f && pace > 0.05f ? std::fabs(detSin(kPi * a.cycle)) * def.Hop * std::min(a.gait, 1.0f)
                                           : 0.0f;
}

//-----------------------------------------------------------------------------
// [SECTION] Birds and swimmers
//-----------------------------------------------------------------------------

void WildlifeGroups::updateBird(WildAnimal& a, WildGroup& g, float dt) {
    // Serves birds and also swimmers that fly or rest on the water; the kind decides which height
    // counts as ground.
    const WildlifeDef& def = *a.def;
    const bool         swims = def.moves == MovesSwim;
    const auto         groundAt = [&](glm::vec2 p) {
        return swims ? inputs.waterLevel(p.x, p.y) : inputs.surfaceHeight(p.x, p.y);
    };
    // Flight clears whichever is higher, water or land, so a bird over a lake is held above its
    // surface and not above its bed.
    const auto highestAt = [&](glm::vec2 p) {
        return std::max(inputs.waterLevel(p.x, p.y), inputs.surfaceHeight(p.x, p.y));
    };

    if (a.state != kWildFlying) {
        glm::vec2 at = wildFlat(a);
        a.timer -= dt;
        if (a.state == kWildWalking) {
            const float distance = wildDistance(a.target, at);
            if (distance < 0.1f || a.timer <= 0.0f) {
                a.state = kWildGrazing;
                a.timer = nextDraw() * 6.0f + 2.0f;
            } else {
                wildTurnTowards(a.heading, a.target - at, 3.0f, dt);
                const glm::vec2 next = at + wildHeadingVector(a.heading) * std::min(distance, def.Walk * dt);
                if (suitsKind(def, next)) at = next;
                else a.timer = 0.0f;
            }
        } else if (a.timer <= 0.0f) {
            // The second draw serves either branch: as the length of a walk of 0.4 to 2.4 m, or as
            // the choice between pecking and standing.
            const float r1 = nextDraw(), r2 = nextDraw();
            if (r1 < 0.5f) {
                const float length = r2 * 2.0f + 0.4f;
                const float b = a.heading + (nextDraw() - 0.5f) * 3.0f;
                glm::vec2   target = at + wildHeadingVector(b) * length;
                // Keeps the flock together: a target beyond Spread is moved halfway to the centre.
                // The target itself is not tested for footing; a step that does not suit ends the
                // walk instead.
                if (wildDistance(target, g.centre) > def.Spread) target = (target + g.centre) * 0.5f;
                a.target = target;
                a.state = kWildWalking;
                a.timer = 8.0f;
            } else {
                a.state = r2 < 0.6f ? kWildGrazing : kWildStanding;
                a.timer = nextDraw() * 5.0f + 1.5f;
            }
        }
        a.cycle += dt;
        a.position = {at.x, groundAt(at), at.y};
        return;
    }

    if (a.timer > 0.0f) {  // the take-off delay
        a.timer -= dt;
        return;
    }

    glm::vec2 goal;
    float     goalHeight = 0.0f;
    float     speed = def.FlySpeed;
    if (g.landingNow) {
        // Phase and size give each bird its own fixed place round the landing spot, so they do not
        // all come down on one point. With Spread 10 the places lie 2.4 to 4.8 m out.
        goal = g.landing + glm::vec2(detCos(a.phase), detSin(a.phase)) * (def.Spread * 0.4f * a.size);
        // A place in the formation where the kind cannot stand would keep the
        // bird, and so its flock, in the air for good: it comes down on the spot itself.
        if (!suitsKind(def, goal)) goal = g.landing;
        const float ground = groundAt(goal);
        const float w = wildDistance(wildFlat(a), goal);
        // The bird slows as it nears its place: 10 m away it aims at 6 m/s, close by at 1.5, and
        // never at more than FlySpeed on the far approach.
        speed = 1.0f + w / 2.0f > def.FlySpeed ? def.FlySpeed : std::max(1.5f, 1.0f + w / 2.0f);
        // Beyond 25 m the goal sinks along a slope of 0.3, so at 50 m it is 15 m above the ground,
        // or the flock's altitude if that is lower. Nearer than that it is the ground itself.
        goalHeight = w > 25.0f ? ground + std::min(g.altitude, 0.3f * w) : ground;
        if (w < 1.2f && a.position.y - ground < 0.8f && suitsKind(def, goal)) {
            a.position = {goal.x, goalHeight, goal.y};
            a.velocity = glm::vec3(0.0f);
            // In flight the gait holds the strength of the wing beat, so it is cleared before the
            // bird stands.
            a.bank = a.pitch = a.gait = 0.0f;
            a.state = swims ? kWildGrazing : kWildStanding;
            a.timer = nextDraw() * 6.0f + 2.0f;
            return;
        }
    } else {
        // The phase spreads the birds round the common circle, and size varies both their radius
        // and their height, so they do not fly in one ring.
        const float angle = g.circleAngle + a.phase;
        goal = g.centre + glm::vec2(detCos(angle), detSin(angle)) * (g.circleRadius * a.size);
        goalHeight = highestAt(goal) + g.altitude * (0.8f + 0.4f * a.size);
    }

    const glm::vec3 toGoal{goal.x - a.position.x, goalHeight - a.position.y, goal.y - a.position.z};
    const float     reach = glm::length(toGoal);
    const glm::vec3 desired = reach > 0.01f ? toGoal / reach * speed : glm::vec3(0.0f);
    // The velocity moves towards the wanted one by a share per second, which gives curved paths.
    // The cap of 1 keeps a large step from overshooting.
    a.velocity += (desired - a.velocity) * std::min(1.6f * dt, 1.0f);
    a.position += a.velocity * dt;

    // A circling flock keeps 1.5 m clear of the surface. The clearance is dropped when landing, or
    // no bird could come low enough to touch down.
    const float floor = highestAt(wildFlat(a)) + (g.landingNow ? 0.0f : 1.5f);
    if (a.position.y < floor) {
        a.position.y = floor;
        a.velocity.y = std::max(0.0f, a.velocity.y);
    }

    const float flatSpeed = std::sqrt(a.velocity.x * a.velocity.x + a.velocity.z * a.velocity.z);
    const float previous = a.heading;
    // At very low speed the direction of the velocity is mostly noise, so the old heading is kept.
    if (flatSpeed > 0.3f) a.heading = detAtan2(a.velocity.x, a.velocity.z);
    // The bank leans with the rate of turn: 1 rad/s gives -0.5, and the limit is 0.8 either way.
    // It is eased below so that one sharp frame does not tip the bird over.
    const float bankTarget = std::clamp(-0.5f * wildWrap(a.heading - previous) / std::max(dt, 0.0001f), -0.8f, 0.8f);
    a.bank += (bankTarget - a.bank) * std::min(3.0f * dt, 1.0f);
    a.pitch = detAtan2(a.velocity.y, std::max(0.5f, flatSpeed)) * 0.6f;

    a.hop -= dt;  // the flap timer
    if (a.hop <= 0.0f) a.hop = nextDraw() * 2.5f + 1.0f;
    // Besides climbing, slow and landing flight, the timer mixes beats with gliding. It runs down
    // from 1 to 3.5 s, and the wings beat while it is above Glide * 3.5: nearly all the time for
    // Glide 0, not at all for Glide 1.
    const bool  flapping = a.velocity.y > 0.6f || flatSpeed < def.FlySpeed * 0.6f || g.landingNow ||
                          a.hop > def.Glide * 3.5f;
    const float flapTarget = flapping ? 1.0f : 0.06f;
    a.gait += (flapTarget - a.gait) * std::min(5.0f * dt, 1.0f);
    a.cycle += dt * def.Flap * std::max(0.15f, a.gait);
}

void WildlifeGroups::updateSwimmer(WildAnimal& a, WildGroup& g, float dt) {
    // Flight comes before fleeing, so a swimmer in the air ignores time left on its flee timer.
    // Calm swimmers paddle by the bird code.
    if (a.state == kWildFlying || !(a.fleeTimer > 0.0f)) {
        updateBird(a, g, dt);
        return;
    }
    const WildlifeDef& def = *a.def;
    glm::vec2          at = wildFlat(a);
    a.fleeTimer -= dt;
    static constexpr float kTurns[] = {0.0f, 0.6f, -0.6f, 1.2f, -1.2f, 2.0f, -2.0f, kPi};
    // As for ground animals, the smallest turn that leads to water 2 m ahead is taken and
    // remembered.
    for (const float turn : kTurns) {
        const glm::vec2 direction = wildRotated(a.flee, turn);
        if (isWater(at + direction * 2.0f)) {
            a.flee = direction;
            break;
        }
    }
    wildTurnTowards(a.heading, a.flee, 3.0f, dt);
    const glm::vec2 next = at + wildHeadingVector(a.heading) * (def.Run * dt);
    if (isWater(next)) at = next;
    // Each fleeing swimmer draws the group's centre after it. Without this the Spread limit in
    // updateBird would send it back towards the place it fled from.
    g.centre += (at - g.centre) * std::min(0.5f * dt, 1.0f);
    a.position = {at.x, inputs.waterLevel(at.x, at.y), at.y};
    if (a.fleeTimer <= 0.0f) {
        a.state = kWildStanding;
        a.timer = nextDraw() * 3.0f + 2.0f;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Basking animals
//-----------------------------------------------------------------------------

void WildlifeGroups::updateBasker(WildAnimal& a, float dt) {
    const WildlifeDef& def = *a.def;

    if (a.state == kWildSubmerged) {
        a.timer -= dt;
        if (a.timer > 0.0f) return;
        if (a.group >= 0 && size_t(a.group) < groups.size()) {
            // It comes up at its own place round home, not where it dived. If that place is not
            // dry land, it appears where it went under.
            const glm::vec2 spot = groups[size_t(a.group)].home +
                                   glm::vec2(detCos(a.phase), detSin(a.phase)) * (def.Spread * 0.4f * a.size);
            if (isDryLand(spot)) a.position = {spot.x, inputs.surfaceHeight(spot.x, spot.y), spot.y};
        }
        a.state = kWildGrazing;
        a.timer = nextDraw() * 40.0f + 20.0f;
        return;
    }

    if (a.fleeTimer > 0.0f && a.state != kWildStanding) a.state = kWildFleeing;
    if (a.state == kWildStanding && a.fleeTimer > 0.0f) {  // the startle pause
        a.timer -= dt;
        if (a.timer <= 0.0f) a.state = kWildFleeing;
        return;
    }

    if (a.state == kWildFleeing) {
        glm::vec2 at = wildFlat(a);
        glm::vec2 goal = a.flee;
        constexpr int32_t kProbes = 12;
        // Looks for water 6 m away in steps of 30 degrees from +x. The first hit wins even when it
        // lies towards the scare; with none, the animal runs straight away from it.
        for (int32_t k = 0; k < kProbes; ++k) {
            const float     angle = float(k) * kPi / 6.0f;
            const glm::vec2 direction{detCos(angle), detSin(angle)};
            if (isWater(at + direction * 6.0f)) {
                goal = direction;
                break;
            }
        }
        wildTurnTowards(a.heading, goal, 2.0f, dt);
        const glm::vec2 next = at + wildHeadingVector(a.heading) * (def.Run * dt);
        // Only the map edge is tested, not dry land, because the animal has to cross the waterline
        // to dive.
        if (wildInsideMap(*this, next)) at = next;
        a.position = {at.x, inputs.surfaceHeight(at.x, at.y), at.y};
        a.fleeTimer -= dt;
        a.cycle += def.Run * dt;
        if (isWater(at)) {
            a.state = kWildSubmerged;
            a.fleeTimer = 0.0f;
            a.timer = nextDraw() * 120.0f + 60.0f;
        } else if (a.fleeTimer <= -10.0f) {
            a.state = kWildGrazing;
            a.fleeTimer = 0.0f;
        }
        return;
    }

    a.timer -= dt;
    if (a.timer > 0.0f) return;
    // Undisturbed, it alternates between 10 to 40 s of basking and 2 to 6 s of standing.
    if (a.state == kWildGrazing) {
        a.state = kWildStanding;
        a.timer = nextDraw() * 4.0f + 2.0f;
    } else {
        a.state = kWildGrazing;
        a.timer = nextDraw() * 30.0f + 10.0f;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Draw instances
//-----------------------------------------------------------------------------

void WildlifeGroups::emitInstances(glm::vec2 viewPoint, const AnimalInstanceCallback& callback) const {
    if (!callback) return;
    for (const WildAnimal& a : animals) {
        if (a.hidden != 0 || a.state == kWildSubmerged || a.def == nullptr) continue;
        const WildlifeDef& def = *a.def;
        // The draw range belongs to the kind and is separate from activeRange, so an animal beyond
        // the active range can still be drawn, motionless.
        if (!(wildDistance(wildFlat(a), viewPoint) <= def.DrawRange)) continue;

        const bool      flying = a.state == kWildFlying && def.fly != nullptr;
        const ModelDef* model = nullptr;
        float           tilt = 0.0f;
        float           y = a.position.y;
        if (flying) {
            model = def.fly;
            // A positive tilt lowers the front, so climbing needs the opposite sign. Pecking below
            // uses the positive side only.
            tilt = -a.pitch;
        } else {
            if (def.moves == MovesSwim) model = def.swim;
            else if (a.state == kWildGrazing) model = def.graze != nullptr ? def.graze : def.stand;
            else model = def.stand;
            // The hop is added for ground kinds alone, because birds use the same field as their
            // flap timer.
            if (def.moves == MovesGround) y += a.hop;
            else if (def.moves == MovesSwim) y += detSin(a.cycle * 2.1f + a.phase) * 0.02f;
            else if (def.moves == MovesBird && a.state == kWildGrazing)
                tilt = std::max(0.0f, detSin(a.cycle * 5.0f + a.phase)) * 0.45f;  // pecking
        }
        if (model == nullptr) continue;

        // Translation, turn about +y by the heading, tilt about +x, bank about +z, scale.
        glm::mat4 m(1.0f);
        m[3] = glm::vec4(a.position.x, y, a.position.z, 1.0f);
        const float ch = detCos(a.heading), sh = detSin(a.heading);
        // The third column equals wildHeadingVector of the heading, so a model's front must point
        // along +z.
        m[0] = glm::vec4(ch, 0.0f, -sh, 0.0f);
        m[2] = glm::vec4(sh, 0.0f, ch, 0.0f);
        if (tilt != 0.0f) {
            const float     ct = detCos(tilt), st = detSin(tilt);
            // Both columns are copied first, since each new one is mixed from both old ones.
            const glm::vec4 c1 = m[1], c2 = m[2];
            m[1] = c1 * ct + c2 * st;
            m[2] = c2 * ct - c1 * st;
        }
        if (flying && a.bank != 0.0f) {
            const float     cb = detCos(a.bank), sb = detSin(a.bank);
            const glm::vec4 c0 = m[0], c1 = m[1];
            m[0] = c0 * cb + c1 * sb;
            m[1] = c1 * cb - c0 * sb;
        }
        // The scale is applied to the three axes only; scaling the fourth column would move the
        // animal.
        m[0] *= a.scale;
        m[1] *= a.scale;
        m[2] *= a.scale;
        callback(*model, m, a.gait, a.cycle);
    }
}

}  // namespace bkn
