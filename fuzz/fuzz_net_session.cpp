// The session's handling of what peers send. The first byte picks the role
// the session is in (seated by hand, no link open), the second the peer that
// speaks, and the rest, cut at zero bytes, is its messages. After every
// message the session must keep its seats within a match's eight, its queues
// within their bounds and its texts printable.

#include "data/rules.h"
#include "net/net_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz_net_session {

using bkn::NetSession;

constexpr const char* kBuild = "0.22a+fuzz";

// A few definitions, so that a set-up's commands can name something.
void addDefinitions() {
    bkn::Rules& data = bkn::rules();
    for (const char* id : {"Barracks", "Refinery"}) data.buildings.findOrAdd(id);
    for (const char* id : {"Rifleman", "Tank"}) data.units.findOrAdd(id);
}

void seat(NetSession& session, uint8_t choice) {
    const int32_t role = int32_t(choice % 8);
    session.ownChatOff = (choice & 8) != 0;
    session.maxSeats   = 4;
    if (role == 1 || role == 4) {
        // The host, with two clients on peers 0 and 1; peers 2 and up have no seat.
        session.role         = role == 1 ? NetSession::kHosting : NetSession::kRunning;
        session.names        = {"Host", "Ann", "Bo"};
        session.peers        = {-1, 0, 1};
        session.chatOffSeats = {false, (choice & 16) != 0, false};
    } else {
        // A client at seat 1 whose host is peer 0.
        const int32_t roles[] = {NetSession::kIdle, 0, NetSession::kJoining, NetSession::kJoined, 0,
                                 NetSession::kRunning, NetSession::kEnded, NetSession::kJoined};
        session.role      = roles[role];
        session.peers     = {0};
        session.localSeat = role == 2 ? 0 : 1;
        if (role != 2) session.names = {"Host", "Me", "You"};
    }
    if (session.role == NetSession::kRunning) {
        session.spec.players     = 3;
        session.spec.seats[0].team = 1;
        session.spec.seats[1].team = 1;
        session.lockstep.seatCount = 3;
        session.lockstep.localSeat = session.localSeat;
    }
}

bool printable(std::string_view text, uint8_t lowest) {
    for (const char c : text)
        if (uint8_t(c) < lowest || uint8_t(c) == 127) return false;
    return true;
}

// What no message may break; the first broken rule, or nullptr.
const char* brokenRule(const NetSession& s, bool asHost) {
    const size_t most = bkn::kMaxSessionSeats;
    if (s.names.size() > most || s.chatOffSeats.size() > most || s.leftSeats.size() > most) return "seat lists";
    if (s.chat.size() > bkn::kMaxChatQueued || s.lanGames.size() > bkn::kMaxLanGames) return "queue bounds";
    size_t bytes = 0;
    for (const auto& [seat, line] : s.traffic) bytes += line.size();
    if (bytes != s.trafficBytes || bytes > bkn::kMaxTrafficBytes) return "traffic bytes";
    if (s.localSeat < 0 || s.localSeat >= int32_t(most)) return "local seat";
    if (asHost && s.peers.size() != s.names.size()) return "host's peers";
    if (!asHost && s.role == NetSession::kRunning) {
        const bkn::LockstepSettings& l = s.lockstep;
        if (l.seatCount < 1 || l.seatCount > int32_t(most) || l.localSeat < 0 || l.localSeat >= l.seatCount)
            return "match seats";
        for (int32_t i = 0; i < l.seatCount; ++i)
            if (l.seatIds[size_t(i)] < 0 || l.seatIds[size_t(i)] >= s.spec.players) return "match seat ids";
    }
    if (!printable(s.status, 32)) return "status text";
    for (const std::string& name : s.names)
        if (name.empty() || !printable(name, 33)) return "name text";
    for (const bkn::IncomingChat& line : s.chat)
        if (!printable(line.text, 32) || line.seat < 0 || line.seat >= int32_t(most)) return "chat line";
    return nullptr;
}

// The queries the screens make, over every seat and a few beyond.
void askEverything(const NetSession& s) {
    for (int32_t seat = -2; seat < 10; ++seat) {
        (void)s.isChatOff(seat);
        (void)s.isSeatGone(seat);
        (void)s.linkResends(seat);
        (void)s.connectionText(seat);
        (void)s.chatRecipients(seat, true);
        (void)s.chatRecipients(seat, false);
    }
    (void)s.chatReaders(true);
    (void)s.chatNonReaders(false);
}

}  // namespace fuzz_net_session

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_net_session::addDefinitions(), true);
    (void)ready;
    if (size < 2) return 0;
    bkn::NetSession session(fuzz_net_session::kBuild);
    fuzz_net_session::seat(session, data[0]);
    const bool             asHost = data[0] % 8 == 1 || data[0] % 8 == 4;
    const int32_t          peer   = int32_t(data[1] % 4);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find('\0', start), rest.size());
        session.handleMessage(peer, std::string(rest.substr(start, end - start)));
        if (const char* rule = fuzz_net_session::brokenRule(session, asHost)) {
            std::fprintf(stderr, "broken after a message: %s\n", rule);
            std::abort();
        }
        start = end + 1;
    }
    fuzz_net_session::askEverything(session);
    return 0;
}
