#pragma once
// Sessions on 127.0.0.1 in one process: a host and its clients joined, the
// match started from a set-up, each machine's world staged from what START
// brought it, and a turn driver per machine, stepped in turn by one loop.

#include "net/lockstep.h"
#include "net/net_session.h"
#include "net/raw_udp_socket.h"
#include "net/turn_driver.h"
#include "records/match_staging.h"
#include "sim/match_world.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bkn::test {

struct LoopbackMachine {
    std::unique_ptr<NetSession>    session;
    std::unique_ptr<MatchWorld>    world;
    std::unique_ptr<LockstepState> state;
    std::unique_ptr<TurnDriver>    driver;
};

class LoopbackMatch {
public:
    std::vector<LoopbackMachine> machines;  // the host first

    // A host and players - 1 clients, all seated in its lobby.
    bool open(const int32_t players, std::string& error) {
        machines.clear();
        machines.resize(size_t(players));
        for (LoopbackMachine& m : machines) m.session = std::make_unique<NetSession>("quillmoor-1.0");
        NetSession& host = *machines[0].session;
        if (!host.hostLan("Host", 0, error, true)) return false;
        host.setMapAndSeats("", players);
        for (size_t i = 1; i < machines.size(); ++i)
            if (!machines[i].session->joinLan({kLoopbackIp, host.udp.localPort}, "Guest " + std::to_string(i), error,
                                              true))
                return false;
        if (pollAllUntil([&] { return allInRole(NetSession::kJoined, 1) && int32_t(host.names.size()) == players; }))
            return true;
        error = "the clients were not all seated";
        return false;
    }

    // The host starts the set-up; every machine stages the set-up START brought it.
    bool start(const MatchSpec& spec, const Rules& data, const TurnOrders& orders, std::string& error) {
        if (!machines[0].session->startMatch(spec, error)) return false;
        if (!pollAllUntil([&] { return allInRole(NetSession::kRunning, 0); })) {
            error = "the match did not start everywhere";
            return false;
        }
        for (LoopbackMachine& m : machines) {
            m.world = std::make_unique<MatchWorld>(data);
            if (!stageMatchWorld(*m.world, m.session->spec)) {
                error = "the set-up did not stage";
                return false;
            }
            m.state  = std::make_unique<LockstepState>(*m.world, m.session->adapter, m.session->lockstep);
            m.driver = std::make_unique<TurnDriver>(*m.state, orders);
        }
        return true;
    }

    // Every machine stepped in turn until all stand at the tick; false when
    // none could move for 5 s (or a million rounds).
    bool playTo(const uint64_t tick) {
        auto lastMove = std::chrono::steady_clock::now();
        for (int64_t idle = 0; idle < 1'000'000;) {
            bool moved = false, done = true;
            for (LoopbackMachine& m : machines) {
                if (m.world->tickCount < tick) {
                    moved = m.driver->step() || moved;
                    done  = done && m.world->tickCount >= tick;
                } else {
                    m.driver->takeLines();
                }
            }
            if (done) return true;
            if (moved) {
                idle     = 0;
                lastMove = std::chrono::steady_clock::now();
            } else if (++idle % 1024 == 0 && std::chrono::steady_clock::now() - lastMove > std::chrono::seconds(5)) {
                return false;
            }
        }
        return false;
    }

    template <class Done>
    bool pollAllUntil(Done done) {
        return pumpUntil([&] { for (LoopbackMachine& m : machines) m.session->poll(); }, done);
    }

    // Every line in flight taken by every driver.
    void settle() {
        for (int round = 0; round < 4; ++round)
            for (LoopbackMachine& m : machines) m.driver->takeLines();
    }

private:
    bool allInRole(const int32_t role, const size_t from) const {
        for (size_t i = from; i < machines.size(); ++i)
            if (machines[i].session->role != role) return false;
        return true;
    }
};

}  // namespace bkn::test
