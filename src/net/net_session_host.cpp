// The host's side of the session: admitting and refusing players, seats in the
// lobby, chat switches and the chat relay, and the match start.
//
// Index:
// [SECTION] Messages from clients
// [SECTION] Lobby and chat flags
// [SECTION] Chat relay
// [SECTION] Starting the match

#include "net/net_session.h"

#include "data/rules.h"
#include "net/net_session_local.h"
#include "net/net_text.h"
#include "net/steam_services.h"

#include <SDL3/SDL_log.h>

#include <algorithm>

namespace bkn {

namespace net_session_host {

using namespace net_session_local;

// Why a HELLO is refused, or empty when it is admitted; checked in this order.
std::string refusalOf(const NetSession& session, int32_t seat, int32_t protocol, const std::string& build,
                      std::string_view hash) {
    // The version is compared ahead of the full build identity, so a player on another version is
    // told both versions, and only one with the same version but a different build is told to
    // install the same one.
    const std::string_view ours   = versionOf(session.buildId);
    const std::string_view theirs = versionOf(build);
    if (protocol != kProtocolNumber || ours != theirs)
        return "The host runs version " + std::string(ours) + "; you have " + std::string(theirs) + ".";
    if (build != session.buildId)
        return "You and the host have different builds of " + std::string(ours) + ": install the same one.";
    if (hash != dataHashText()) return "Your game data differs from the host's (mods or edited data files?).";
    if (session.role != NetSession::kHosting) return "The game has already started.";
    // A negative seat means the peer holds none yet, so a seated client that repeats its HELLO is
    // not turned away by a full lobby. The host counts too: with maxSeats 2, one client fills the
    // game.
    if (seat < 0 && session.names.size() >= size_t(session.maxSeats)) return "The game is full.";
    return {};
}

// Words are read in the order they are sent: protocol, build, data hash, name, chat switch. A
// seated peer that passes the checks again gets no second seat, only its WELCOME and the lobby
// once more.
void handleHello(NetSession& session, int32_t peer, int32_t seat, WordReader& reader) {
    int32_t protocol = 0;
    reader.number(protocol);
    const std::string_view buildWord = reader.word();
    const std::string_view hash      = reader.word();
    const std::string      name      = toWord(reader.word());
    const bool             chatOff   = reader.word() == "1";
    // A missing build stays empty; one with control bytes reaches the log as a word.
    const std::string build  = buildWord.empty() ? std::string() : toWord(buildWord);
    const std::string reason = refusalOf(session, seat, protocol, build, hash);
    if (!reason.empty()) {
        SDL_Log("Multiplayer: refused %s: %s", name.c_str(), reason.c_str());
        sendTo(session, peer, "REJECT " + reason);
        return;
    }
    if (seat < 0) {
        SDL_Log("Multiplayer: %s joined", name.c_str());
        // names, peers and chatOffSeats share the seat as their index, so they grow together. With
        // only the host present, the new entry lands at index 1, which becomes the client's seat.
        session.names.push_back(name);
        session.peers.push_back(peer);
        session.chatOffSeats.resize(session.names.size());
        session.chatOffSeats.back() = chatOff;
        seat                        = int32_t(session.names.size() - 1);
    }
    // WELCOME goes ahead of the lobby because the client puts its own chat switch into the flags
    // at the seat it was given, and sendLobby ends by sending those flags.
    sendTo(session, peer, "WELCOME " + std::to_string(seat));
    session.sendLobby();
}

// Expects a seat taken from names. PING carries the switch as well as CHATOFF, so the usual
// message repeats a known value; a message without the word changes nothing.
void handleChatSwitch(NetSession& session, int32_t seat, WordReader& reader) {
    const std::string_view word = reader.word();
    session.chatOffSeats.resize(session.names.size());
    if (word.empty()) return;
    const bool off = word == "1";
    if (session.chatOffSeats[size_t(seat)] == off) return;
    // The change is made in a copy because applyChatFlags finds the notices to show by comparing
    // the new bits with chatOffSeats, then stores them. Writing to chatOffSeats first would leave
    // no difference to report.
    std::vector<bool> bits   = session.chatOffSeats;
    bits[size_t(seat)]       = off;
    session.applyChatFlags(bits);
    session.sendChatFlags();
}

void handleBye(NetSession& session, int32_t seat) {
    if (session.role == NetSession::kRunning) {
        // Seats keep their numbers once the match runs.
        if (session.leftSeats.size() < session.names.size()) session.leftSeats.resize(session.names.size());
        session.leftSeats[size_t(seat)] = true;
        // Starts at 1 because seat 0 is the host itself, whose peer is -1.
        for (size_t other = 1; other < session.peers.size(); ++other)
            if (int32_t(other) != seat) sendTo(session, session.peers[other], "LEFT " + std::to_string(seat));
    } else if (session.role == NetSession::kHosting) {
        removeLobbySeat(session, seat);
    }
}

}  // namespace net_session_host

// ---------------------------------------------------------------------------
// [SECTION] Messages from clients
// ---------------------------------------------------------------------------

namespace net_session_local {

void handleHostMessage(NetSession& session, int32_t peer, std::string_view command, WordReader& reader) {
    const int32_t seat = session.seatOfPeer(peer);
    if (command == "HELLO") {
        net_session_host::handleHello(session, peer, seat, reader);
    } else if (seat <= 0) {
        // Everything else comes from seated clients only.
    } else if (command == "PING" || command == "CHATOFF") {
        net_session_host::handleChatSwitch(session, seat, reader);
    } else if (command == "CHAT") {
        const bool teamOnly = reader.word() == "T";
        // The speaker is the seat found from the peer, not anything the message says, so a client
        // speaks only as itself.
        session.relayChat(seat, teamOnly, std::string(reader.restOfLine()));
    } else if (command == "BYE") {
        net_session_host::handleBye(session, seat);
    }
}

// Seats after the removed one shift down by one: when seat 1 of 0 to 3 goes, old seat 2 is sent
// WELCOME 1 and old seat 3 WELCOME 2. Seat 0, the host, is never removed.
void removeLobbySeat(NetSession& session, int32_t seat) {
    if (seat <= 0 || size_t(seat) >= session.peers.size()) return;
    session.names.erase(session.names.begin() + seat);
    // chatOffSeats can be shorter than names until the next resize, so a seat without a flag has
    // nothing to erase.
    if (size_t(seat) < session.chatOffSeats.size()) session.chatOffSeats.erase(session.chatOffSeats.begin() + seat);
    session.peers.erase(session.peers.begin() + seat);
    // Every client learns its seat, possibly a new one, before the new lobby.
    for (size_t other = 1; other < session.peers.size(); ++other)
        sendTo(session, session.peers[other], "WELCOME " + std::to_string(other));
    session.sendLobby();
}

}  // namespace net_session_local

// ---------------------------------------------------------------------------
// [SECTION] Lobby and chat flags
// ---------------------------------------------------------------------------

void NetSession::sendLobby() {
    // The count comes first and the client reads at most that many names. Names are in word form,
    // so spaces can separate them.
    std::string message = "LOBBY " + std::to_string(names.size());
    for (const std::string& name : names) message += " " + name;
    net_session_local::sendToClients(*this, message);
    sendChatFlags();
}

void NetSession::sendChatFlags() {
    chatOffSeats.resize(names.size());
    net_session_local::sendToClients(*this, "CHATOFF " + flagsText(chatOffSeats));
}

// ---------------------------------------------------------------------------
// [SECTION] Chat relay
// ---------------------------------------------------------------------------

std::vector<int32_t> NetSession::chatRecipients(int32_t speaker, bool teamOnly) const {
    std::vector<int32_t> seats;
    int32_t              team = -1;
    // Teams are known only once startMatch has filled lockstep and spec, so a team line in the
    // lobby reaches no one.
    if (teamOnly) {
        if (role != kRunning || speaker < 0 || speaker >= lockstep.seatCount || speaker >= int32_t(kMaxSessionSeats))
            return seats;
        // A session seat is not a match seat: with seatIds 0 and 2, session seat 1 plays match
        // seat 2, and that seat's team counts.
        const int32_t player = lockstep.seatIds[size_t(speaker)];
        if (player < 0 || player >= int32_t(kMaxSessionSeats)) return seats;
        team = spec.seats[size_t(player)].team;
        if (team < 0) return seats;
    }
    for (int32_t seat = 0; seat < int32_t(names.size()); ++seat) {
        if (seat == speaker || net_session_local::bitOf(leftSeats, seat)) continue;
        // The host's own entry is -1 and has no link to ask about. On a client, peers holds just
        // the host, so other seats skip this check.
        if (size_t(seat) < peers.size() && peers[size_t(seat)] >= 0 && link().isPeerDead(peers[size_t(seat)]))
            continue;
        if (teamOnly) {
            if (seat >= lockstep.seatCount || seat >= int32_t(kMaxSessionSeats)) continue;
            const int32_t player = lockstep.seatIds[size_t(seat)];
            if (player < 0 || player >= int32_t(kMaxSessionSeats) || spec.seats[size_t(player)].team != team) continue;
        }
        seats.push_back(seat);
    }
    return seats;
}

std::vector<int32_t> NetSession::chatReaders(bool teamOnly) const {
    std::vector<int32_t> seats = chatRecipients(localSeat, teamOnly);
    std::erase_if(seats, [this](int32_t seat) { return isChatOff(seat); });
    return seats;
}

std::vector<int32_t> NetSession::chatNonReaders(bool teamOnly) const {
    // The complement of chatReaders over the same recipients, so each recipient is in exactly one
    // of the two lists.
    std::vector<int32_t> seats = chatRecipients(localSeat, teamOnly);
    std::erase_if(seats, [this](int32_t seat) { return !isChatOff(seat); });
    return seats;
}

void NetSession::relayChat(int32_t speaker, bool teamOnly, const std::string& text) {
    const std::string clean = cleanChatText(text);
    if (clean.empty() || (speaker >= 0 && isChatOff(speaker))) return;
    const std::string line = "SAY " + std::to_string(speaker) + (teamOnly ? " T " : " A ") + clean;
    for (const int32_t seat : chatRecipients(speaker, teamOnly)) {
        if (isChatOff(seat)) continue;
        if (seat == localSeat && !ownChatOff) {
            // The host has no link to itself, so its copy goes straight into the chat queue.
            net_session_local::pushChat(*this, {speaker, teamOnly, false, clean});
        } else if (size_t(seat) < peers.size()) {
            net_session_local::sendTo(*this, peers[size_t(seat)], line);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Starting the match
// ---------------------------------------------------------------------------

bool NetSession::startMatch(const MatchSpec& setup, std::string& error) {
    if (role != kHosting) {
        error = "not hosting";
        return false;
    }
    const int32_t    present = int32_t(names.size());
    LockstepSettings settings;
    settings.seatCount = present;
    settings.localSeat = 0;
    int32_t given      = 0;
    const int32_t seatsInSetup = std::min(setup.players, int32_t(setup.seats.size()));
    // Present players take the non-AI seats in order: for player, AI, player and two present,
    // seatIds becomes 0, 2.
    for (int32_t seat = 0; seat < seatsInSetup && given < present; ++seat)
        if (!setup.seats[size_t(seat)].ai) settings.seatIds[size_t(given++)] = seat;
    if (given < present) {
        error = "the setup has " + std::to_string(given) + " seats for players, but " + std::to_string(present) +
                " are here";
        return false;
    }
    MatchRecord record;
    record.spec     = setup;
    record.version  = buildId;
    record.dataHash = rules().dataFingerprint;
    // The first line holds the count and the match seats, as in START 2 0 2, and the record
    // follows the line break, where the client splits the text. Each client fills in its own
    // localSeat from its WELCOME.
    std::string message = "START " + std::to_string(present);
    for (int32_t seat = 0; seat < present; ++seat) message += " " + std::to_string(settings.seatIds[size_t(seat)]);
    message += "\n" + record.toText();
    net_session_local::sendToClients(*this, message);
    if (useSteam) steamSetJoinable(false);
    spec     = setup;
    lockstep = settings;
    role     = kRunning;
    return true;
}

}  // namespace bkn
