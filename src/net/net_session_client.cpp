// The client's side of the session: its seat, the lobby, chat and chat
// switches from the host, and the match set-up. Whatever the host sends, a
// seat stays within the eight a match has.
//
// Index:
// [SECTION] Messages from the host
// [SECTION] Match set-up
// [SECTION] Dispatch
// [SECTION] Chat flags

#include "net/net_session.h"

#include "data/rules.h"
#include "net/net_session_local.h"
#include "net/net_text.h"

#include <array>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Messages from the host
// ---------------------------------------------------------------------------

namespace net_session_client {

using namespace net_session_local;

constexpr int32_t kMaxSeat = int32_t(kMaxSessionSeats) - 1;

void handleWelcome(NetSession& session, int32_t peer, WordReader& reader) {
    int32_t seat = -1;
    // Seats are fixed once the match runs, and a match has eight.
    if (!reader.number(seat) || seat < 0 || seat > kMaxSeat || session.role == NetSession::kRunning) return;
    session.localSeat = seat;
    sendTo(session, peer, session.ownChatOff ? "CHATOFF 1" : "CHATOFF 0");
    if (session.role == NetSession::kJoining) session.role = NetSession::kJoined;
    if (!session.pendingStart.empty()) {
        const std::string start = std::move(session.pendingStart);
        session.pendingStart.clear();
        session.handleMessage(peer, start);
    }
}

void handleFlags(NetSession& session, WordReader& reader) {
    const std::string_view word = reader.word();
    if (word.empty()) return;
    std::vector<bool> bits;
    for (const char c : word) {
        if (bits.size() == kMaxSessionSeats) break;
        if (c == '1' || c == '0') bits.push_back(c == '1');
    }
    if (session.localSeat >= 0 && size_t(session.localSeat) < bits.size())
        bits[size_t(session.localSeat)] = session.ownChatOff;
    session.applyChatFlags(bits);
}

void handleSay(NetSession& session, WordReader& reader) {
    int32_t seat = -1;
    reader.number(seat);
    const bool        teamOnly = reader.word() == "T";
    const std::string text     = cleanChatText(reader.restOfLine());
    // A speaker the lobby doesn't name is no one a chat line can be shown for.
    if (session.ownChatOff || seat < 0 || seat == session.localSeat || size_t(seat) >= session.names.size() ||
        text.empty())
        return;
    pushChat(session, {seat, teamOnly, false, text});
}

void handleLobby(NetSession& session, WordReader& reader) {
    int64_t count = 0;
    reader.number(count);
    session.names.clear();
    while (int64_t(session.names.size()) < count && session.names.size() < kMaxSessionSeats) {
        const std::string_view name = reader.word();
        if (name.empty()) break;
        session.names.push_back(toWord(name));
    }
}

void handleLeft(NetSession& session, WordReader& reader) {
    uint32_t seat = 0;
    if (!reader.number(seat) || seat >= session.names.size()) return;
    if (session.leftSeats.size() <= seat) session.leftSeats.resize(size_t(seat) + 1);
    session.leftSeats[seat] = true;
}

void handleReject(NetSession& session, WordReader& reader) {
    const std::string_view rest = reader.restOfLine();
    // A reason reaches the player's screen and the log: printable and short.
    std::string reason = rest.empty() ? std::string() : cleanChatText(rest.substr(1));
    if (reason.empty()) reason = "The host refused.";
    session.fail(reason);
}

// ---------------------------------------------------------------------------
// [SECTION] Match set-up
// ---------------------------------------------------------------------------

// Seats that name match seats each once, all of them seats of the match, and
// this machine among them.
bool seatListIsSound(const LockstepSettings& settings, int32_t entriesRead, int32_t players) {
    if (settings.seatCount < 1 || settings.seatCount > int32_t(kMaxSessionSeats)) return false;
    if (entriesRead != settings.seatCount) return false;
    if (settings.localSeat < 0 || settings.localSeat >= settings.seatCount) return false;
    std::array<bool, kMaxSessionSeats> taken{};
    for (int32_t seat = 0; seat < settings.seatCount; ++seat) {
        const int32_t player = settings.seatIds[size_t(seat)];
        if (player < 0 || player >= players || taken[size_t(player)]) return false;
        taken[size_t(player)] = true;
    }
    return true;
}

void handleStart(NetSession& session, const std::string& text) {
    if (session.role == NetSession::kJoining) {
        // WELCOME overtaken on the way: kept until it comes.
        session.pendingStart = text;
        return;
    }
    if (session.role != NetSession::kJoined) return;
    const size_t     lineEnd = text.find('\n');
    WordReader       reader(std::string_view(text).substr(0, lineEnd));
    LockstepSettings settings;
    reader.word();
    reader.number(settings.seatCount);
    int32_t read = 0;
    while (read < settings.seatCount && read < int32_t(kMaxSessionSeats) &&
           reader.number(settings.seatIds[size_t(read)]))
        ++read;
    const std::string_view replay = lineEnd == std::string::npos ? std::string_view() : std::string_view(text).substr(lineEnd + 1);
    MatchRecord record;
    std::string error;
    // The parser's message quotes the host's text: printable and short on screen and in the log.
    if (!record.parse(rules(), replay, error))
        return session.fail("Bad match setup from the host: " + cleanChatText(error));
    settings.localSeat = session.localSeat;
    if (!seatListIsSound(settings, read, record.spec.players))
        return session.fail("Bad match setup from the host: bad seat list");
    session.lockstep = settings;
    session.spec     = record.spec;
    session.role     = NetSession::kRunning;
}

}  // namespace net_session_client

// ---------------------------------------------------------------------------
// [SECTION] Dispatch
// ---------------------------------------------------------------------------

namespace net_session_local {

void handleClientMessage(NetSession& session, int32_t peer, std::string_view command, WordReader& reader,
                         const std::string& text) {
    if (command == "PING" || command == "CHATOFF") {
        net_session_client::handleFlags(session, reader);
    } else if (command == "SAY") {
        net_session_client::handleSay(session, reader);
    } else if (command == "WELCOME") {
        net_session_client::handleWelcome(session, peer, reader);
    } else if (command == "REJECT") {
        net_session_client::handleReject(session, reader);
    } else if (command == "LOBBY") {
        net_session_client::handleLobby(session, reader);
    } else if (command == "BYE") {
        session.fail("The host left.");
    } else if (command == "LEFT") {
        net_session_client::handleLeft(session, reader);
    } else if (command == "START") {
        net_session_client::handleStart(session, text);
    }
}

}  // namespace net_session_local

// ---------------------------------------------------------------------------
// [SECTION] Chat flags
// ---------------------------------------------------------------------------

void NetSession::applyChatFlags(const std::vector<bool>& bits) {
    if (role == kRunning && bits.size() == chatOffSeats.size() && !bits.empty() && !ownChatOff) {
        for (size_t seat = 0; seat < bits.size(); ++seat) {
            if (int32_t(seat) == localSeat || bits[seat] == chatOffSeats[seat]) continue;
            net_session_local::pushChat(*this, {int32_t(seat), false, true,
                                                bits[seat] ? "turned chat off" : "turned chat on"});
        }
    }
    chatOffSeats = bits;
}

}  // namespace bkn
