#pragma once
// A small turn exchange over a Transport, standing in for the game's real-time
// match driver: each seat sends its orders turnDelay turns ahead, with the
// state digest of the turn it stands at, and steps the world only when every
// seat's orders for the turn are in. The host relays each client's lines to the
// other clients. It never sleeps: a caller steps it in a loop.
//
// Lines (game traffic):
//   O <turn> <player> <index> <command>            one order for the turn
//   E <turn> <player> <orders> <digestTurn> <hex>  the turn's orders end; the
//                                                  sender's digest at digestTurn
//   T p <ms> / T e <ms>                            a round-trip ping and its echo
//
// Round trips are the links' own: the host keeps each client's in the
// client's seat, a client its own to the host in its own seat.

#include "net/lockstep.h"
#include "sim/command.h"
#include "sim/match_world.h"
#include "sim/state_digest.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bkn::test {

// One seat's orders for a turn, chosen from the world as it stands when they are sent.
using TurnOrders = std::function<std::vector<Command>(MatchWorld& world, int32_t player, int64_t turn)>;

// Bounds on what a peer can make a driver keep: lines of turns further ahead
// than this are dropped, and so are a seat's orders beyond the count or the bytes.
constexpr int64_t kDriverTurnsAhead     = 64;
constexpr size_t  kDriverOrdersPerTurn  = 256;
constexpr size_t  kDriverHeldBytes      = size_t(16) << 20;
// A ping to each other machine every this many turns (2 s at the default turn).
constexpr int64_t kDriverPingTurns      = 10;

// A seat's turn complete at this machine: when, and whether the machine stood waiting for it.
struct TurnArrival {
    int64_t turn    = 0;
    int32_t player  = 0;
    double  ms      = 0.0;
    bool    awaited = false;
};

// When lines went out and came in, for the benchmark: the clock is the transport's.
struct TurnTimes {
    std::map<int64_t, double> sentMs;  // own lines of a turn about to go out
    std::vector<TurnArrival>  arrivals;
};

class TurnDriver {
public:
    TurnDriver(LockstepState& state, TurnOrders orders) : state_(state), orders_(std::move(orders)) {}

    // Runs one tick, or returns false when the tick waits for another seat's orders.
    bool step() {
        takeLines();
        MatchWorld&    world = *state_.world;
        const int64_t  ticks = int64_t(world.tickCount);
        const int32_t  turnTicks = state_.settings.turnTicks;
        if (ticks % turnTicks == 0) {
            const int64_t turn = ticks / turnTicks;
            if (sentThrough_ < turn + state_.turnDelay) sendOwnTurn(turn);
            if (turn >= state_.settings.delayTurns) {
                if (!state_.missingSeats().empty()) {
                    if (stalledAt_ != ticks) ++state_.stalledSteps;
                    stalledAt_ = ticks;
                    return false;
                }
                applyTurn(turn);
            }
        }
        world.tick(kTickSeconds);
        for (const MatchEvent& event : world.events) ++eventCounts[event.kind];
        world.events.clear();
        return true;
    }

    // Takes every line the transport has, without stepping.
    void takeLines() {
        int32_t     seat = -1;
        std::string line;
        while (state_.transport->receive(seat, line)) takeLine(seat, line);
    }

    int32_t localPlayer() const { return state_.settings.seatIds[size_t(state_.settings.localSeat)]; }
    bool    isHost() const { return state_.settings.localSeat == 0; }

    std::map<int64_t, uint64_t> digests;  // own state digest at the start of each turn
    uint64_t                    digestsCompared = 0;
    std::map<int32_t, int64_t>  eventCounts;  // the world's events by kind
    TurnTimes                   times;
    uint64_t                    payloadBytes = 0;  // game-traffic bytes handed to the transport
    uint64_t                    linesSent    = 0;
    uint64_t                    linesDropped = 0;  // malformed, out of range or from the wrong seat

private:
    // ---- sending
    void sendTo(int32_t seat, const std::string& line) {
        state_.transport->send(seat, line);
        payloadBytes += line.size();
        ++linesSent;
    }

    // The host sends to every client still in the match; a client to the host.
    void sendAll(const std::string& line, int32_t exceptSeat = -1) {
        if (!isHost()) {
            sendTo(0, line);
            return;
        }
        for (int32_t seat = 1; seat < state_.settings.seatCount; ++seat)
            if (seat != exceptSeat && !state_.hasLeft(seat)) sendTo(seat, line);
    }

    // At the start of turn: the orders for turn + turnDelay and the digest of now.
    void sendOwnTurn(const int64_t turn) {
        MatchWorld&    world  = *state_.world;
        const int64_t  target = turn + state_.turnDelay;
        const int32_t  player = localPlayer();
        const uint64_t digest = stateDigest(world);
        noteOwnDigest(turn, digest);
        const std::vector<Command> commands = orders_ ? orders_(world, player, target) : std::vector<Command>{};
        times.sentMs[target] = state_.transport->nowMs();
        TurnInputs lines;
        for (Command command : commands) {
            if (lines.size() >= kDriverOrdersPerTurn) break;
            command.seat = player;
            lines.push_back(commandToText(command));
            sendAll("O " + std::to_string(target) + " " + std::to_string(player) + " " +
                    std::to_string(lines.size() - 1) + " " + lines.back());
        }
        char end[96];
        std::snprintf(end, sizeof end, "E %" PRId64 " %d %zu %" PRId64 " %016" PRIx64, target, player, lines.size(),
                      turn, digest);
        sendAll(end);
        state_.inputs[{target, player}] = std::move(lines);
        sentThrough_ = target;
        if (turn % kDriverPingTurns == 0) sendAll("T p " + std::to_string(state_.transport->nowMs()));
    }

    // ---- receiving
    struct Partial {
        std::map<int64_t, std::string> lines;          // by index: the link may reorder them
        int64_t                        expected = -1;  // orders named by the end line; -1 before it
    };

    // A decimal number after spaces; the text moves past it.
    static bool readNumber(std::string_view& text, int64_t& value) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data()) return false;
        text.remove_prefix(size_t(end - text.data()));
        return true;
    }

    bool knownPlayer(const int32_t player) const {
        for (int32_t seat = 0; seat < state_.settings.seatCount; ++seat)
            if (state_.settings.seatIds[size_t(seat)] == player) return true;
        return false;
    }

    // The player a line from this seat may speak for: on the host only the
    // seat's own; on a client any other player, all relayed by the host.
    bool mayCarry(const int32_t seat, const int32_t player) const {
        if (player == localPlayer()) return false;
        if (!isHost()) return seat == 0 && knownPlayer(player);
        return seat > 0 && seat < state_.settings.seatCount && state_.settings.seatIds[size_t(seat)] == player;
    }

    // A turn still to be played, and not so far ahead that no honest peer is there.
    bool turnInWindow(const int64_t turn) const {
        const int64_t now = state_.turnOf();
        return turn >= now && turn <= now + state_.turnDelay + kDriverTurnsAhead;
    }

    void takeLine(const int32_t seat, const std::string& line) {
        if (line.size() < 2 || line[1] != ' ') return drop();
        std::string_view rest = std::string_view(line).substr(2);
        switch (line[0]) {
        case 'O': return takeOrder(seat, line, rest);
        case 'E': return takeEnd(seat, line, rest);
        case 'T': return takePing(seat, rest);
        default: return drop();
        }
    }

    void takeOrder(const int32_t seat, const std::string& line, std::string_view rest) {
        int64_t turn = 0, player = 0, index = 0;
        if (!readNumber(rest, turn) || !readNumber(rest, player) || !readNumber(rest, index) || rest.size() < 2 ||
            rest.front() != ' ')
            return drop();
        if (player < 0 || player > 7 || !mayCarry(seat, int32_t(player)) || !turnInWindow(turn)) return drop();
        if (index < 0 || index >= int64_t(kDriverOrdersPerTurn) || heldBytes_ + rest.size() > kDriverHeldBytes)
            return drop();
        const std::pair<int64_t, int32_t> key{turn, int32_t(player)};
        if (state_.inputs.contains(key)) return drop();
        Partial& partial = partial_[key];
        if (partial.expected >= 0 && index >= partial.expected) return drop();
        if (!partial.lines.emplace(index, rest.substr(1)).second) return drop();
        heldBytes_ += rest.size();
        relay(seat, line);
        complete(key);
    }

    void takeEnd(const int32_t seat, const std::string& line, std::string_view rest) {
        int64_t turn = 0, player = 0, count = 0, digestTurn = 0;
        if (!readNumber(rest, turn) || !readNumber(rest, player) || !readNumber(rest, count) ||
            !readNumber(rest, digestTurn) || rest.size() != 17 || rest.front() != ' ')
            return drop();
        uint64_t   digest = 0;
        const auto parsed = std::from_chars(rest.data() + 1, rest.data() + rest.size(), digest, 16);
        if (parsed.ec != std::errc() || parsed.ptr != rest.data() + rest.size()) return drop();
        if (player < 0 || player > 7 || !mayCarry(seat, int32_t(player)) || !turnInWindow(turn)) return drop();
        if (count < 0 || count > int64_t(kDriverOrdersPerTurn)) return drop();
        const std::pair<int64_t, int32_t> key{turn, int32_t(player)};
        if (state_.inputs.contains(key)) return drop();
        Partial& partial = partial_[key];
        // A second end line, or orders already past the count it names.
        if (partial.expected >= 0 || (!partial.lines.empty() && partial.lines.rbegin()->first >= count))
            return drop();
        partial.expected = count;
        relay(seat, line);
        noteRemoteDigest(digestTurn, int32_t(player), digest);
        complete(key);
    }

    void takePing(const int32_t seat, std::string_view rest) {
        if (rest.size() < 3 || rest[1] != ' ') return drop();
        const std::string stamp(rest.substr(2));
        char*             end = nullptr;
        const double      ms  = std::strtod(stamp.c_str(), &end);
        if (end == stamp.c_str() || *end != '\0' || !std::isfinite(ms)) return drop();
        if (rest[0] == 'p') {
            // Answered only along the link it came on: the host to that client, a client to the host.
            if (isHost() ? seat > 0 && seat < state_.settings.seatCount : seat == 0)
                sendTo(seat, "T e " + stamp);
            return;
        }
        if (rest[0] != 'e') return drop();
        // The host keeps each client's round trip; a client its own to the host.
        const int32_t slot = isHost() ? seat : state_.settings.localSeat;
        if (slot <= 0 || slot >= state_.settings.seatCount) return drop();
        const double sample = std::max(0.0, state_.transport->nowMs() - ms);
        auto& [rtt, deviation] = state_.roundTrip[size_t(slot)];
        if (rtt < 0.0) {
            rtt       = sample;
            deviation = sample / 2.0;
        } else {
            deviation = 0.75 * deviation + 0.25 * std::abs(sample - rtt);
            rtt       = 0.875 * rtt + 0.125 * sample;
        }
    }

    // The host passes a client's line on to the other clients.
    void relay(const int32_t seat, const std::string& line) {
        if (isHost()) sendAll(line, seat);
    }

    // Indices below the count only: all are in once there are as many as it names.
    void complete(const std::pair<int64_t, int32_t>& key) {
        const auto found = partial_.find(key);
        if (found == partial_.end() || found->second.expected < 0) return;
        if (int64_t(found->second.lines.size()) != found->second.expected) return;
        TurnInputs& lines = state_.inputs[key];
        for (auto& [index, text] : found->second.lines) lines.push_back(std::move(text));
        forget(found);
        const int64_t ticks = int64_t(state_.world->tickCount);
        times.arrivals.push_back({.turn    = key.first,
                                  .player  = key.second,
                                  .ms      = state_.transport->nowMs(),
                                  .awaited = stalledAt_ == ticks && key.first * state_.settings.turnTicks == ticks});
    }

    void forget(const std::map<std::pair<int64_t, int32_t>, Partial>::iterator at) {
        for (const auto& [index, text] : at->second.lines) heldBytes_ -= std::min(heldBytes_, text.size() + 1);
        partial_.erase(at);
    }

    void drop() { ++linesDropped; }

    // ---- playing a turn
    void applyTurn(const int64_t turn) {
        MatchWorld& world = *state_.world;
        // Orders run in player order, the same on every machine.
        for (auto it = state_.inputs.lower_bound({turn, INT32_MIN});
             it != state_.inputs.end() && it->first.first == turn; ++it) {
            for (const std::string& text : it->second) {
                Command     command;
                std::string message;
                if (!parseCommand(world.rules, text, command, message)) continue;
                command.seat = it->first.second;
                world.pendingCommands.push_back(std::move(command));
            }
        }
        state_.inputs.erase(state_.inputs.begin(), state_.inputs.lower_bound({turn, INT32_MIN}));
        while (!partial_.empty() && partial_.begin()->first.first < turn) forget(partial_.begin());
    }

    // ---- digests
    void noteOwnDigest(const int64_t turn, const uint64_t digest) {
        digests[turn] = digest;
        while (digests.size() > state_.settings.history) digests.erase(digests.begin());
        for (auto it = remoteDigests_.lower_bound({turn, INT32_MIN});
             it != remoteDigests_.end() && it->first.first == turn;)
        {
            compare(turn, it->first.second, it->second);
            it = remoteDigests_.erase(it);
        }
    }

    void noteRemoteDigest(const int64_t turn, const int32_t player, const uint64_t digest) {
        if (const auto own = digests.find(turn); own != digests.end()) return compare(turn, player, digest);
        // Ahead of this machine: kept until it gets there; behind what it keeps: nothing to compare.
        if (turn >= state_.turnOf() && turn <= state_.turnOf() + state_.turnDelay + kDriverTurnsAhead)
            remoteDigests_[{turn, player}] = digest;
    }

    void compare(const int64_t turn, const int32_t player, const uint64_t digest) {
        ++digestsCompared;
        if (digest == digests.at(turn) || state_.desyncTurn >= 0) return;
        state_.desyncTurn   = turn;
        state_.desyncPlayer = player;
    }

    LockstepState& state_;
    TurnOrders     orders_;
    int64_t        sentThrough_ = -1;  // the last turn whose own orders went out
    int64_t        stalledAt_   = -1;  // the tick whose wait was counted
    size_t         heldBytes_   = 0;   // of the orders in partial_
    std::map<std::pair<int64_t, int32_t>, Partial>  partial_;
    std::map<std::pair<int64_t, int32_t>, uint64_t> remoteDigests_;
};

}  // namespace bkn::test
