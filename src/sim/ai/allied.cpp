// Allied coordination: answering allies' pings, announcing waves, calling for
// help, following human allies' attacks, and joining an attack with the army.
//
// [SECTION] Ages and sums
// [SECTION] Pings
// [SECTION] The per-think pass
// [SECTION] Joining an attack

#include "sim/ai/computer_player.h"

#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Ages and sums
// ---------------------------------------------------------------------------

namespace allied {

constexpr uint64_t kAnsweredKept     = 900;   // the world forgets a ping by then too
constexpr uint64_t kPingFresh        = 600;
constexpr int64_t  kBusyAfterAttack  = 1800;  // a seat attacked this lately keeps its army
constexpr int64_t  kHelpAfterAttack  = 150;
constexpr uint64_t kHelpPeriod       = 1800;
constexpr uint64_t kFollowPeriod     = 450;
constexpr uint64_t kFollowRest       = 3600;
constexpr float    kNearHome         = 250.0f;  // announcing or following a target this close tells nobody anything
constexpr float    kHelpRadius       = 200.0f;
constexpr int32_t  kFollowLeastUnits = 5;
constexpr float    kFollowLeastValue = 3000.0f;
constexpr float    kWaveAlreadyThere = 150.0f;

// Ticks from `then` to `now`; a tick ahead of now (a replay's or a test's) is no age at all.
uint64_t ageOf(uint64_t now, uint64_t then) { return now > then ? now - then : 0; }

// Ticks since the seat was last attacked; -1 when it never was.
int64_t sinceAttacked(const Perception& perception) {
    if (perception.lastAttackTick < 0) return -1;
    return static_cast<int64_t>(ageOf(perception.thinkTick, static_cast<uint64_t>(perception.lastAttackTick)));
}

glm::vec2 startOf(const MatchWorld& world, int32_t seat) {
    return seatInRange(seat) ? world.starts[static_cast<size_t>(seat)] : glm::vec2(0.0f);
}

// Summed combat value with health of the seat's units within the radius of the point.
float ownValueNear(const AiContext& context, glm::vec2 point, float radius) {
    float sum = 0.0f;
    context.world.registry.view<Transform, Unit, Owner, Health>().each(
        [&](Entity, const Transform& t, const Unit& unit, const Owner& owner, const Health& health) {
            if (owner.seat != context.seat) return;
            if (!(glm::length(glm::vec2(t.x, t.z) - point) <= radius)) return;
            sum += combatValue(unit.def, healthFraction(health.hp, health.maxHp));
        });
    return sum;
}

// Another seat of the match on the seat's side still in play.
bool hasLivingAlly(const AiContext& context) {
    const MatchWorld& world = context.world;
    for (int32_t other = 0; other < world.seatsInPlay(); ++other)
        if (other != context.seat && world.sameSide(context.seat, other) && !world.isPlayerDefeated(other))
            return true;
    return false;
}

// What one seat's attack-moves add up to.
struct AllyAdvance {
    int32_t   units = 0;
    glm::vec2 sum   = glm::vec2(0.0f);
    float     value = 0.0f;
};

}  // namespace allied

// ---------------------------------------------------------------------------
// [SECTION] Pings
// ---------------------------------------------------------------------------

void AllyState::sendPing(AiContext& context, glm::vec2 point, int32_t kind) {
    Command command;
    command.kind  = CommandKind::Ping;
    command.seat  = context.seat;
    command.point = point;
    command.ping  = kind;
    context.world.pendingCommands.push_back(std::move(command));
}

bool AllyState::answerPing(AiContext& context, Perception& perception, ArmyState& army, glm::vec2 point, bool help) {
    const int64_t since = allied::sinceAttacked(perception);
    if (since >= 0 && since < allied::kBusyAfterAttack) return false;
    if (!help && context.world.tickCount < army.firstWaveTick) return false;
    if (!army.joinAttack(context, perception, point, help)) return false;
    sendPing(context, point, 2);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] The per-think pass
// ---------------------------------------------------------------------------

void AllyState::update(AiContext& context, Perception& perception, ArmyState& army) {
    MatchWorld&    world = context.world;
    const uint64_t now   = world.tickCount;
    if (!allied::hasLivingAlly(context)) return;

    for (auto entry = answered.begin(); entry != answered.end();) {
        if (allied::ageOf(now, entry->first.second) > allied::kAnsweredKept)
            entry = answered.erase(entry);
        else
            ++entry;
    }

    // A ping of a seat outside 0..7 (a mission's or a replay's) is on nobody's side: passed over.
    for (const Ping& ping : world.pings) {
        if (ping.seat == context.seat || !world.sameSide(context.seat, ping.seat)) continue;
        if (ping.kind != 0 && ping.kind != 1) continue;
        if (allied::ageOf(now, ping.tick) > allied::kPingFresh) continue;
        const std::pair<int32_t, uint64_t> key(ping.seat, ping.tick);
        if (answered.count(key) != 0) continue;
        answered[key] = answerPing(context, perception, army, ping.point, ping.kind == 1);
    }

    const glm::vec2 ownStart = allied::startOf(world, context.seat);
    if (army.wavesLaunched > wavesAnnounced) {
        wavesAnnounced = army.wavesLaunched;
        if (glm::length(army.lastWaveTarget - ownStart) > allied::kNearHome) sendPing(context, army.lastWaveTarget, 0);
    }

    const int64_t since = allied::sinceAttacked(perception);
    if (now >= nextHelpCall && since >= 0 && since < allied::kHelpAfterAttack) {
        const float defence = allied::ownValueNear(context, perception.lastAttackPos, allied::kHelpRadius);
        if (perception.lastAttackValue > 1.2f * defence) {
            sendPing(context, perception.lastAttackPos, 1);
            nextHelpCall = now + allied::kHelpPeriod;
        }
    }

    if (now < nextFollowCheck) return;
    nextFollowCheck = now + allied::kFollowPeriod;

    // The human allies that may be followed, then one pass over the units for all of them.
    std::array<bool, kSeatCount> followed = {};
    bool                         any      = false;
    for (int32_t j = 0; j < world.seatsInPlay(); ++j) {
        if (j == context.seat || !world.sameSide(context.seat, j) || world.findAiState(j) != nullptr) continue;
        if (world.isPlayerDefeated(j)) continue;
        if (const auto rest = followCooldowns.find(j); rest != followCooldowns.end() && rest->second > now) continue;
        followed[static_cast<size_t>(j)] = true;
        any                              = true;
    }
    if (!any) return;

    std::array<allied::AllyAdvance, kSeatCount> advances = {};
    world.registry.view<Unit, Owner, MoveOrder>().each(
        [&](Entity, const Unit& unit, const Owner& owner, const MoveOrder& move) {
            if (!seatInRange(owner.seat) || !followed[static_cast<size_t>(owner.seat)] || move.attackMove == 0) return;
            if (!(glm::length(move.goal - world.starts[static_cast<size_t>(owner.seat)]) >= allied::kNearHome)) return;
            allied::AllyAdvance& advance = advances[static_cast<size_t>(owner.seat)];
            ++advance.units;
            advance.sum += move.goal;
            advance.value += combatValue(unit.def, 1.0f);
        });

    for (int32_t j = 0; j < world.seatsInPlay(); ++j) {
        const allied::AllyAdvance& advance = advances[static_cast<size_t>(j)];
        if (!followed[static_cast<size_t>(j)] || advance.units < allied::kFollowLeastUnits) continue;
        if (!(advance.value >= allied::kFollowLeastValue)) continue;
        if (since >= 0 && since < allied::kBusyAfterAttack) continue;
        if (now < army.firstWaveTick) continue;
        const glm::vec2 goal = advance.sum / static_cast<float>(advance.units);
        if (!army.joinAttack(context, perception, goal, false)) continue;
        sendPing(context, goal, 2);
        followCooldowns[j] = now + allied::kFollowRest;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Joining an attack
// ---------------------------------------------------------------------------

namespace allied {

// The route to the goal: planned, or straight when planning gives none.
std::vector<glm::vec2> routeTo(ArmyState& army, AiContext& context, const Perception& perception, glm::vec2 from,
                               glm::vec2 goal, bool direct) {
    if (direct) return {goal};
    std::vector<glm::vec2> route = planRoute(army, context, perception, from, goal, 0);
    if (route.empty()) route.push_back(goal);
    return route;
}

}  // namespace allied

bool ArmyState::joinAttack(AiContext& context, Perception& perception, glm::vec2 point, bool direct) {
    MatchWorld&         world = context.world;
    const glm::vec2     goal  = world.navGrid.nearestPassable(point, MoveGround);
    std::vector<Entity> free  = freeArmyUnits(context);

    for (const TaskGroup& group : groups)
        if (group.kind == GroupKind::Wave && group.state == 0 && !group.waypoints.empty() &&
            glm::length(group.waypoints.back() - goal) <= allied::kWaveAlreadyThere)
            return true;

    if (free.size() >= 4) {
        std::stable_sort(free.begin(), free.end(), byDistanceTo(world, point));
        free.pop_back();  // the farthest keeps the home
        const glm::vec2        from  = centroidOf(world, free);
        std::vector<glm::vec2> route = allied::routeTo(*this, context, perception, from, goal, direct);
        return formGroup(context, GroupKind::Wave, std::move(free), std::move(route)) != nullptr;
    }

    // Too few to send: a wave on its way whose detour stays short takes the new goal.
    // A wave with no members left is nobody to redirect.
    for (size_t i = 0; i < groups.size(); ++i) {
        const TaskGroup& wave = groups[i];
        if (wave.kind != GroupKind::Wave || wave.state != 0 || wave.members.empty() || wave.waypoints.empty())
            continue;
        const glm::vec2 centroid = centroidOf(world, wave.members);
        if (!(glm::length(goal - centroid) <= 1.5f * glm::length(wave.waypoints.back() - centroid) + 100.0f))
            continue;
        std::vector<glm::vec2> route = allied::routeTo(*this, context, perception, centroid, goal, direct);
        TaskGroup&             group = groups[i];  // planning may have grown the list
        group.waypoints              = std::move(route);

        // A day of ticks at most, as formGroup holds it, so that a far goal cannot wrap the tick.
        const double distance  = static_cast<double>(glm::length(group.waypoints.front() - centroid));
        double       allowance = (0.25 * distance + 20.0) * 30.0;
        if (!(allowance >= 0.0)) allowance = 20.0 * 30.0;
        allowance             = std::min(allowance, 30.0 * 86400.0);
        group.arrivalDeadline = world.tickCount + static_cast<uint64_t>(allowance);
        orderGroup(context, group, group.waypoints.front(), true);
        return true;
    }
    return false;
}

}  // namespace bkn
