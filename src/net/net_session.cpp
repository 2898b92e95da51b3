// The session's life: opening and closing, the poll that drives it, the
// dispatch of messages and the queries of the screens.
//
// Index:
// [SECTION] Construction and closing
// [SECTION] Opening
// [SECTION] Polling
// [SECTION] Dispatch
// [SECTION] Settings and queries

#include "net/net_session.h"

#include "data/rules.h"
#include "net/net_clock.h"
#include "net/net_session_local.h"
#include "net/net_text.h"
#include "net/steam_services.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bkn {

namespace net_session_local {

std::string dataHashText() {
    // Sixteen hex digits, padded with zeros, so the text has one fixed width: 0xab becomes
    // 00000000000000ab. The buffer must hold those and the closing zero.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(rules().dataFingerprint));
    return text;
}

// "1.4+abc" gives "1.4"; without a '+', find returns npos and the whole text comes back. The
// result points into the caller's text and must not outlive it.
std::string_view versionOf(std::string_view build) { return build.substr(0, build.find('+')); }

}  // namespace net_session_local

namespace net_session_core {

using namespace net_session_local;

// What a client leaves behind when it joins again from an ended session.
void forgetLastSession(NetSession& session) {
    // joinLan may keep the old link and skip close(), so these leftovers have to go here or they
    // would leak into the new session.
    session.leftSeats.clear();
    session.pendingStart.clear();
    session.traffic.clear();
    session.trafficBytes = 0;
}

void becomeHost(NetSession& session, const std::string& name) {
    session.role         = NetSession::kHosting;
    session.ownName      = name;
    // names, chatOffSeats and peers run side by side, indexed by seat. The host sits in seat 0,
    // whose peer is -1 because no link leads to itself.
    session.names        = {toWord(name)};
    session.chatOffSeats = {session.ownChatOff};
    session.peers        = {-1};
    session.localSeat    = 0;
    session.status.clear();
}

// DISCOVER and GAME: a browser's question and a host's answer.
void handleRawDatagram(NetSession& session, const UdpAddress& from, const std::string& payload) {
    WordReader             reader(payload);
    const std::string_view command = reader.word();
    if (command == "DISCOVER") {
        // Only an open lobby answers, so a match that is already running doesn't show up in
        // browsers.
        if (session.role != NetSession::kHosting) return;
        // The order of the fields must match the reads further down: protocol, build, players,
        // seats, map, host. Each text has to travel as one word, or the fields after it would
        // shift.
        session.udp.sendRaw(from, "GAME " + std::to_string(kProtocolNumber) + " " + session.buildId + " " +
                                      std::to_string(session.names.size()) + " " + std::to_string(session.maxSeats) +
                                      " " + toWord(session.mapName) + " " + toWord(session.ownName));
        return;
    }
    if (command != "GAME") return;
    int32_t protocol = 0, players = 0, seats = 0;
    reader.number(protocol);
    const std::string_view build = reader.word();
    reader.number(players);
    reader.number(seats);
    const std::string_view map  = reader.word();
    const std::string_view host = reader.word();
    // The reads above aren't checked one by one; this single test drops an answer that is cut
    // short or speaks another protocol.
    if (reader.failed || protocol != kProtocolNumber) return;
    GameListing listing;
    listing.ip          = from.ip;
    listing.port        = from.port;
    listing.hostName    = wordToText(toWord(host));
    listing.mapName     = wordToText(toWord(map));
    listing.hostBuild   = toWord(build);
    listing.playerCount = players;
    listing.seatLimit   = seats;
    // A host is known by its address and port. A repeated answer replaces its listing in place,
    // which refreshes the player count without growing or reordering the list.
    for (GameListing& known : session.lanGames)
        if (known.ip == from.ip && known.port == from.port) {
            known = std::move(listing);
            return;
        }
    // Every answering address makes a listing: past the bound new ones are dropped.
    if (session.lanGames.size() < kMaxLanGames) session.lanGames.push_back(std::move(listing));
}

}  // namespace net_session_core

// ---------------------------------------------------------------------------
// [SECTION] Construction and closing
// ---------------------------------------------------------------------------

NetSession::NetSession(std::string buildIdentity) : buildId(toWord(buildIdentity)) { adapter.session = this; }

NetSession::~NetSession() { close(); }

// Everything sent or received goes through the link chosen here, so useSteam must be set before a
// Steam session first uses it and cleared only after its last use.
PeerLink& NetSession::link() { return useSteam ? static_cast<PeerLink&>(steam) : udp; }

const PeerLink& NetSession::link() const { return useSteam ? static_cast<const PeerLink&>(steam) : udp; }

// Puts the session back to idle from whatever state it is in. The order matters: the goodbyes need
// peers, useSteam and an open link, all of which are cleared further down. status, ownName,
// mapName and maxSeats are kept, so a message from fail() and the chosen map survive.
void NetSession::close() {
    if (link().isOpen()) {
        // Datagrams get lost: the local network says goodbye twice.
        const int copies = useSteam ? 1 : 2;
        for (const int32_t peer : peers)
            for (int i = 0; peer >= 0 && i < copies; ++i) link().send(peer, "BYE");
        // The link is closed right after this, so this is the last chance for the goodbyes to go
        // out.
        link().pump();
    }
    if (useSteam) steamLeaveLobby();
    udp.close();
    steam.close();
    useSteam   = false;
    steamLobby = 0;
    role       = kIdle;
    names.clear();
    peers.clear();
    leftSeats.clear();
    chatOffSeats.clear();
    chat.clear();
    traffic.clear();
    trafficBytes = 0;
    lanGames.clear();
    pendingStart.clear();
}

// Only the role and the status change. The link stays open and the peers stay listed until close()
// or a new host or join call, so the screens can still show why the session ended.
void NetSession::fail(const std::string& message) {
    SDL_Log("Multiplayer: %s", message.c_str());
    role   = kEnded;
    status = message;
}

// ---------------------------------------------------------------------------
// [SECTION] Opening
// ---------------------------------------------------------------------------

bool NetSession::hostLan(const std::string& name, uint16_t port, std::string& error, bool localOnly) {
    // close() also clears useSteam, so link() means the UDP link from here on. If the port can't
    // be opened the session stays idle.
    close();
    if (!udp.open(port, error, localOnly)) return false;
    net_session_core::becomeHost(*this, name);
    return true;
}

bool NetSession::hostSteam(const std::string& name, std::string& error) {
    close();
    if (!steam.open(error)) return false;
    // Set only after the open succeeded; a failure above leaves the session idle with UDP as its
    // link.
    useSteam = true;
    steamCreateLobby(maxSeats);
    net_session_core::becomeHost(*this, name);
    return true;
}

bool NetSession::joinLan(const UdpAddress& host, const std::string& name, std::string& error, bool localOnly) {
    // An idle or ended LAN session keeps its open link, and with it the games found so far, which
    // close() would clear. Any other state is shut down first.
    if ((role != kIdle && role != kEnded) || useSteam) close();
    if (!udp.isOpen() && !udp.open(0, error, localOnly)) return false;
    int32_t hostPeer = udp.peerFor(host);
    if (hostPeer < 0) {
        // An ended session's link full of strangers: start afresh.
        close();
        if (!udp.open(0, error, localOnly)) return false;
        hostPeer = udp.peerFor(host);
    }
    net_session_core::forgetLastSession(*this);
    ownName = name;
    names.clear();
    chatOffSeats.clear();
    // A client's list starts with the host as its only peer.
    peers  = {hostPeer};
    role   = kJoining;
    status.clear();
    udp.send(hostPeer, helloText());
    // The HELLO has just gone out, so the first ping waits a full interval.
    nextPing = netNowNs() + kPingIntervalNs;
    return true;
}

bool NetSession::joinSteam(uint64_t lobby, const std::string& name, std::string& error) {
    close();
    if (!steam.open(error)) return false;
    useSteam = true;
    steamJoinLobby(lobby);
    // A nonzero steamLobby marks a join still under way. The lobby's owner, and so the peer to
    // greet, isn't known yet: poll() sends the HELLO once it is. It must be set after close(),
    // which zeroes it.
    steamLobby = lobby;
    ownName    = name;
    names.clear();
    chatOffSeats.clear();
    peers.clear();
    role = kJoining;
    status.clear();
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Polling
// ---------------------------------------------------------------------------

void NetSession::poll() {
    // Rebuilt from nothing at each poll, so references to its entries don't last beyond one. This
    // happens before the check for an open link, so the list also fills while no session is open.
    steamGames.clear();
    for (const SteamLobbyEntry& entry : steamLobbies()) {
        GameListing listing;
        listing.lobby       = entry.lobby;
        listing.hostName    = entry.hostName;
        listing.mapName     = entry.map;
        listing.hostBuild   = entry.build;
        listing.playerCount = entry.players;
        listing.seatLimit   = entry.seats;
        steamGames.push_back(std::move(listing));
    }

    // Second half of joinSteam, tried at each poll until the lobby is entered and its owner is
    // known.
    if (useSteam && role == kJoining && steamLobby != 0) {
        if (const std::string error = steamErrorText(); !error.empty()) return fail(error);
        if (steamLobbyId() == steamLobby) {
            const uint64_t owner = steamLobbyOwner();
            if (owner != 0 && owner == steamUserId())
                return fail("That game is hosted by your own Steam account: join from another account.");
            if (owner != 0) {
                // Zero ends the waiting, so the HELLO is sent once and not at each poll.
                steamLobby = 0;
                peers      = {steam.peerFor(owner)};
                net_session_local::sendTo(*this, peers[0], helloText());
                nextPing = netNowNs() + kPingIntervalNs;
            }
        }
    }
    if (useSteam && role == kHosting) {
        if (const std::string error = steamErrorText(); !error.empty()) return fail(error);
    }

    if (!link().isOpen()) return;
    link().pump();

    // Discovery datagrams come with an address instead of a peer, so they are drained apart from
    // the messages below.
    if (!useSteam) {
        UdpAddress  from;
        std::string payload;
        while (udp.receiveRaw(from, payload)) net_session_core::handleRawDatagram(*this, from, payload);
    }

    int32_t     peer = -1;
    std::string message;
    while (link().receive(peer, message)) handleMessage(peer, message);

    // The comparison relies on the order of the role values: those that need pings must lie
    // between kHosting and kRunning.
    if (role >= kHosting && role <= kRunning) {
        const int64_t now = netNowNs();
        if (now >= nextPing) {
            // Counted from now and not from the missed time, so a long pause is followed by one
            // ping rather than a burst.
            nextPing = now + kPingIntervalNs;
            // Pings also carry the chat switches: the host sends those of all seats, a client just
            // its own.
            const std::string ping = net_session_local::isHostSide(*this) ? "PING " + flagsText(chatOffSeats)
                                                                          : std::string(ownChatOff ? "PING 1" : "PING 0");
            for (const int32_t to : peers) net_session_local::sendTo(*this, to, ping);
        }
    }

    // The host peer is negative while a Steam join still waits for the lobby's owner, and then
    // there is no link to judge. A dead link during a running match isn't handled here; it shows
    // through isSeatGone.
    if (role == kJoining || role == kJoined) {
        const int32_t host = net_session_local::hostPeer(*this);
        if (host >= 0 && link().isPeerDead(host))
            return fail(role == kJoining ? "No answer from the host." : "Lost the connection to the host.");
    }

    if (role == kHosting) {
        // Counts down so that removing a seat can't disturb those still to be checked, and stops
        // before the host's own seat 0: with three peers it visits 2, then 1.
        for (size_t seat = peers.size(); seat-- > 1;)
            if (peers[seat] >= 0 && link().isPeerDead(peers[seat]))
                net_session_local::removeLobbySeat(*this, int32_t(seat));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Dispatch
// ---------------------------------------------------------------------------

void NetSession::handleMessage(int32_t peer, const std::string& text) {
    if (peer < 0) return;
    // Game traffic is told by its first two bytes and queued unread.
    if (text.size() >= 2 && text[1] == ' ' && std::string_view("OFXTE").find(text[0]) != std::string_view::npos) {
        const int32_t seat = seatOfPeer(peer);
        // Only a match's turn code reads the queue.
        if (seat < 0 || (role != kJoined && role != kRunning)) return;
        // Tested before the line is added, so the queue can't pass the bound. Going over it ends
        // the session instead of dropping a line. trafficBytes must stay the sum of the queued
        // lines, so code that takes lines out has to lower it.
        if (trafficBytes + text.size() > kMaxTrafficBytes) return fail("Too much game traffic.");
        trafficBytes += text.size();
        traffic.emplace_back(seat, text);
        return;
    }
    net_session_local::WordReader reader(text);
    const std::string_view        command = reader.word();
    // The host hears every peer, including one without a seat yet, whose HELLO must get through. A
    // client listens to its host alone and ignores other peers.
    if (net_session_local::isHostSide(*this)) {
        net_session_local::handleHostMessage(*this, peer, command, reader);
    } else if (peer == net_session_local::hostPeer(*this)) {
        net_session_local::handleClientMessage(*this, peer, command, reader, text);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Settings and queries
// ---------------------------------------------------------------------------

std::string NetSession::helloText() const {
    // Protocol, build, data hash, name and chat switch, in the order the host has to read them.
    return "HELLO " + std::to_string(kProtocolNumber) + " " + buildId + " " + net_session_local::dataHashText() + " " +
           toWord(ownName) + (ownChatOff ? " 1" : " 0");
}

void NetSession::setMapAndSeats(const std::string& map, int32_t seats) {
    mapName  = map;
    maxSeats = std::clamp(seats, 1, int32_t(kMaxSessionSeats));
    // A Steam lobby holds its own copy of these, so changes are pushed to it. On the local network
    // nothing needs sending, as each GAME answer reads the current values.
    if (useSteam && role == kHosting) {
        steamSetSeats(maxSeats);
        steamSetLobbyData("map", mapName);
        steamSetLobbyData("version", buildId);
    }
}

void NetSession::setChatOff(bool off) {
    // Without a change nothing is sent and the chat is kept.
    if (off == ownChatOff) return;
    ownChatOff = off;
    if (off) chat.clear();
    // The local seat may not be in the list yet, for instance after a join has cleared it.
    if (localSeat >= 0 && size_t(localSeat) < chatOffSeats.size()) chatOffSeats[size_t(localSeat)] = off;
    if (!link().isOpen()) return;
    if (net_session_local::isHostSide(*this)) {
        sendChatFlags();
    } else if (role == kJoined || role == kRunning) {
        net_session_local::sendTo(*this, net_session_local::hostPeer(*this), off ? "CHATOFF 1" : "CHATOFF 0");
    }
}

bool NetSession::isChatOff(int32_t seat) const { return net_session_local::bitOf(chatOffSeats, seat); }

bool NetSession::isSeatGone(int32_t seat) const {
    if (seat < 0) return false;
    // A seat is gone when it was marked as left or when its link has died. A seat with peer -1,
    // such as the host's own, has no link that could die and counts as present unless marked.
    if (net_session_local::bitOf(leftSeats, seat)) return true;
    if (size_t(seat) < peers.size() && peers[size_t(seat)] >= 0) return link().isPeerDead(peers[size_t(seat)]);
    return false;
}

uint32_t NetSession::linkResends(int32_t seat) const {
    // A seat without a link gives 0, the same as a link that never had to resend.
    if (!link().isOpen() || seat < 0 || size_t(seat) >= peers.size() || peers[size_t(seat)] < 0) return 0;
    return link().resendCount(peers[size_t(seat)]);
}

std::string NetSession::connectionText(int32_t seat) const {
    if (!useSteam || seat < 0 || size_t(seat) >= peers.size()) return {};
    const int32_t peer = peers[size_t(seat)];
    // The peer number is used as an index into the Steam link's own peer list, hence the second
    // bound.
    if (peer < 0 || size_t(peer) >= steam.peers.size()) return {};
    return steam.peers[size_t(peer)].description;
}

int32_t NetSession::seatOfPeer(int32_t peer) const {
    // peer must not be negative: on the host, -1 would match its own entry and return seat 0.
    // handleMessage turns such peers away before asking.
    const auto found = std::find(peers.begin(), peers.end(), peer);
    return found == peers.end() ? -1 : int32_t(found - peers.begin());
}

}  // namespace bkn
