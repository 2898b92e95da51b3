// Engineers at a bridge: rebuilding a fallen one or wiring a standing one to blow.

#include "sim/match_world.h"

#include "data/rules.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Engineers work from the road within this distance of the nearer bridge end.
constexpr float kBridgeWorkReach = 14.0f;
// The shortest job a rules value can ask for, in seconds.
constexpr float kShortestBridgeJob = 0.1f;

// A job names an existing bridge that is down for a rebuild, or standing and
// destructible for wiring.
bool bridgeJobValid(const BridgeState& state, const Builder& builder) {
    if (builder.bridge < 0 || static_cast<size_t>(builder.bridge) >= state.bridges.size()) return false;
    const Bridge& bridge = state.bridgeAt(builder.bridge);
    return builder.wireBridge ? !bridge.down && !bridge.indestructible : bridge.down;
}

// Seconds a job takes; a value that is no number takes the shortest.
float bridgeJobTime(const float seconds) { return std::max(kShortestBridgeJob, seconds); }

}  // namespace

void MatchWorld::updateBridgeWork(const float dt) {
    BridgeState* state = registry.ctx().find<BridgeState>();
    if (!state) return;
    // A step that is no number, endless or backwards does no work.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    registry.view<Transform, Builder>().each([&](Entity e, Transform& t, Builder& builder) {
        if (builder.bridge < 0) return;
        if (!bridgeJobValid(*state, builder)) {
            builder.bridge = -1;
            return;
        }
        const int32_t   index  = builder.bridge;
        Bridge&         bridge = state->bridgeAt(index);
        const glm::vec2 at(t.x, t.z);
        const bool      firstEnd = glm::distance(at, bridge.endA) <= glm::distance(at, bridge.endB);
        const glm::vec2 end      = firstEnd ? bridge.endA : bridge.endB;
        if (!(glm::distance(at, end) <= kBridgeWorkReach)) {
            if (!registry.allOf<MoveOrder>(e)) sendUnitTo(e, end);
            return;
        }
        registry.remove<MoveOrder, Path>(e);
        builder.working      = 1;
        const float time     = builder.wireBridge ? rules.game.BridgeWireTime : rules.game.BridgeRepairTime;
        bridge.workProgress += step / bridgeJobTime(time);
        if (!(bridge.workProgress >= 1.0f)) return;

        bridge.workProgress = 0.0f;
        if (builder.wireBridge) {
            bridge.hitPoints = 0.0f;
            state->fallen.push_back(index);
        } else {
            state->reopened.push_back(index);
        }
        // The job is done for everyone on it, this engineer included.
        registry.view<Builder>().each([&](Entity, Builder& other) {
            if (other.bridge == index) other.bridge = -1;
        });
    });
}

}  // namespace bkn
