// Whole matches over loopback: two sessions in one process, each world staged
// from the set-up its START brought, play a scripted match of moves, fights
// and production through the turn driver in step; one changed unit on one side
// is found out within a turn by both.

#include "net/loopback_match.h"
#include "net/scripted_match.h"

#include "sim/match_world.h"
#include "sim/state_digest.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bkn {
namespace net_match_test {

constexpr uint64_t kMatchTicks = 3000;

// A host and one client, the scripted match started and staged on both.
bool startPair(test::LoopbackMatch& match) {
    std::string error;
    const bool  ok = match.open(2, error) &&
                    match.start(test::scriptedMatchSpec(2), test::shippedRules(), &test::scriptedOrders, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(NetMatch, TwoSessionsPlayTheScriptedMatchInStep) {
    test::LoopbackMatch match;
    ASSERT_TRUE(startPair(match));
    const test::LoopbackMachine& host   = match.machines[0];
    const test::LoopbackMachine& client = match.machines[1];
    EXPECT_EQ(client.state->settings.localSeat, 1);
    EXPECT_EQ(client.driver->localPlayer(), 1);
    EXPECT_EQ(stateDigest(*host.world), stateDigest(*client.world));  // staged alike

    ASSERT_TRUE(match.playTo(kMatchTicks)) << host.world->tickCount << " " << client.world->tickCount;
    match.settle();
    EXPECT_EQ(host.world->tickCount, kMatchTicks);
    EXPECT_EQ(client.world->tickCount, kMatchTicks);
    EXPECT_EQ(stateDigest(*host.world), stateDigest(*client.world));
    // A digest of every turn's start on both, each checked against the other's.
    EXPECT_EQ(host.driver->digests.size(), kMatchTicks / 6);
    EXPECT_EQ(host.driver->digests, client.driver->digests);
    EXPECT_GE(host.driver->digestsCompared, kMatchTicks / 6 - 2);
    EXPECT_GE(client.driver->digestsCompared, kMatchTicks / 6 - 2);
    for (const test::LoopbackMachine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        EXPECT_EQ(m->state->desyncTurn, -1);
        EXPECT_EQ(m->state->desyncPlayer, -1);
        EXPECT_EQ(m->driver->linesDropped, 0u);
        EXPECT_GE(m->state->roundTrip[1].first, 0.0);  // the one link's round trip, measured
        EXPECT_GE(m->state->worstRoundTrip(), 0);
        // Moves, production and fights all happened.
        EXPECT_GE(m->driver->eventCounts[EventStructureComplete], 2);
        EXPECT_GE(m->driver->eventCounts[EventUnitReady], 4);
        EXPECT_GE(m->driver->eventCounts[EventShot], 10);
        EXPECT_GE(m->driver->eventCounts[EventDeath], 1);
    }
    EXPECT_EQ(host.session->role, NetSession::kRunning);
    EXPECT_EQ(client.session->role, NetSession::kRunning);
}

TEST(NetMatch, OneChangedUnitIsFoundOutWithinATurnByBothSides) {
    test::LoopbackMatch match;
    ASSERT_TRUE(startPair(match));
    test::LoopbackMachine& host   = match.machines[0];
    test::LoopbackMachine& client = match.machines[1];
    constexpr uint64_t kChangedAt = 600;  // the start of turn 100
    ASSERT_TRUE(match.playTo(kChangedAt));
    EXPECT_EQ(host.state->desyncTurn, -1);
    EXPECT_EQ(client.state->desyncTurn, -1);

    bool changed = false;
    client.world->registry.view<Health, Owner>().findIf([&](Entity, Health& health, const Owner& owner) {
        if (owner.seat != 0 || health.hp <= 1.0f) return false;
        health.hp -= 1.0f;
        return changed = true;
    });
    ASSERT_TRUE(changed);
    ASSERT_TRUE(match.playTo(kChangedAt + 6));
    match.settle();
    EXPECT_EQ(host.state->desyncTurn, 100);
    EXPECT_EQ(host.state->desyncPlayer, 1);
    EXPECT_EQ(client.state->desyncTurn, 100);
    EXPECT_EQ(client.state->desyncPlayer, 0);
}

}  // namespace net_match_test
}  // namespace bkn
