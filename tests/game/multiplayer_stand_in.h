#pragma once
// A session and a turn state that carry nothing, for tests of what the game
// does and shows while it is in a multiplayer match.

#include "net/lockstep.h"
#include "net/net_session.h"
#include "sim/match_world.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bkn::test {

// Sends nowhere, receives nothing, and its clock stands at 0.
class SilentTransport : public Transport {
public:
    void   send(int32_t, const std::string&) override {}
    bool   receive(int32_t&, std::string&) override { return false; }
    double nowMs() override { return 0.0; }
};

// An idle session: no link open, role 0.
inline std::unique_ptr<NetSession> idleSession() { return std::make_unique<NetSession>("test-build"); }

// The turn state of a two-seat match on the world, over the silent transport.
inline std::unique_ptr<LockstepState> silentLockstep(MatchWorld& world) {
    static SilentTransport transport;
    return std::make_unique<LockstepState>(world, transport, LockstepSettings{});
}

}  // namespace bkn::test
