#include "net/lockstep.h"

#include "sim/match_world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace bkn {

namespace lockstep_state {

// The turn code's ranges: at least one seat and one tick a turn, a delay it can
// bridge without freezing play for long, and history for a few seconds of turns.
constexpr int32_t  kMostSeats      = 8;
constexpr int32_t  kFewestDelay    = 1;
constexpr int32_t  kMostDelay      = 10;
constexpr uint64_t kFewestHistory = 64;

int64_t tickOf(const MatchWorld* world) { return world ? int64_t(world->tickCount) : 0; }

}  // namespace lockstep_state

LockstepState::LockstepState(MatchWorld& matchWorld, Transport& turnTransport, const LockstepSettings& given)
    : world(&matchWorld), transport(&turnTransport), settings(given) {
    using namespace lockstep_state;
    settings.seatCount  = std::clamp(settings.seatCount, 1, kMostSeats);
    settings.turnTicks  = std::max(settings.turnTicks, 1);
    settings.delayTurns = std::clamp(settings.delayTurns, kFewestDelay, kMostDelay);
    settings.history    = std::max(settings.history, kFewestHistory);
    turnDelay = settings.delayTurns;
    leftAtTurn.fill(-1);
    roundTrip.fill({-1.0, 0.0});
    desyncTurn   = -1;
    desyncPlayer = -1;
    stalledSteps = 0;
    startMs      = transport->nowMs();
}

int64_t LockstepState::turnOf() const { return lockstep_state::tickOf(world) / settings.turnTicks; }

bool LockstepState::hasLeft(const int32_t seat) const {
    return seat >= 0 && seat < settings.seatCount && leftAtTurn[size_t(seat)] >= 0;
}

std::vector<int32_t> LockstepState::missingSeats() const {
    std::vector<int32_t> missing;
    // The turn the next step belongs to: tick 0 waits for turn 0, ticks 1..n for turn 1.
    const int64_t turn = (lockstep_state::tickOf(world) + settings.turnTicks - 1) / settings.turnTicks;
    if (turn < settings.delayTurns) return missing;
    for (int32_t seat = 0; seat < settings.seatCount; ++seat) {
        const int64_t left = leftAtTurn[size_t(seat)];
        if (left >= 0 && turn >= left) continue;
        if (!inputs.contains({turn, settings.seatIds[size_t(seat)]})) missing.push_back(seat);
    }
    return missing;
}

int32_t LockstepState::worstRoundTrip() const {
    if (settings.seatCount < 2) return -1;
    double worst = -1.0;
    for (int32_t seat = 1; seat < settings.seatCount; ++seat) {
        const auto [ms, deviation] = roundTrip[size_t(seat)];
        if (leftAtTurn[size_t(seat)] >= 0 || ms < 0.0) continue;
        worst = std::max(worst, ms + 2.0 * deviation);
    }
    if (worst < 0.0) return -1;
    // A figure the turn code got wrong must not wrap into a negative wait.
    return int32_t(std::min(std::round(worst), double(INT32_MAX)));
}

}  // namespace bkn
