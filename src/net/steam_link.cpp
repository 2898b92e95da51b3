// The link over Steam peer messages: packets with a short header, acknowledged
// and resent per peer, and peers watched through Steam's session reports.
//
// Index:
// [SECTION] Packets
// [SECTION] Opening, closing and queries
// [SECTION] Sending
// [SECTION] Receiving
// [SECTION] Watching peers
// [SECTION] Pumping

#include "net/steam_link.h"

#include "net/net_clock.h"
#include "net/steam_api.h"
#include "net/steam_services.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Packets
// ---------------------------------------------------------------------------

namespace steam_link {

// The type byte that opens each packet. takePacket drops a packet with any other value.
constexpr uint8_t kData = 'D', kAck = 'A';
constexpr int32_t kChannel        = 0;
// Limits one call to Steam, not one pump: pump keeps asking until a batch comes back empty.
constexpr int32_t kReceiveBatch   = 32;
constexpr int64_t kMs             = 1'000'000;
// Resend intervals: twice the ping within these bounds, doubling per try up to the longest.
constexpr int64_t kShortestResendMs = 150;
// Also the wait used while the ping is unknown.
constexpr int64_t kLongestResendMs  = 1000;

// Header layout: the type byte, then link id and sequence, each as four bytes with the lowest
// first, so sequence 258 is written as 2, 1, 0, 0. That makes the kSteamHeaderBytes that
// takePacket strips again.
std::string packet(uint8_t type, uint32_t linkId, uint32_t sequence) {
    std::string out;
    out.reserve(kSteamHeaderBytes);
    out.push_back(char(type));
    for (const uint32_t value : {linkId, sequence})
        for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
    return out;
}

// Undoes the byte order of packet() by starting from the highest byte. The caller must have
// checked that four bytes exist at that offset. The cast keeps a negative char from spreading its
// sign over the higher bits.
uint32_t readU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// Zero is kept out because a peer's remoteId of 0 means that no data has been heard from it yet.
uint32_t newLinkId() {
    std::random_device device;
    uint32_t           id = 0;
    while (id == 0) id = uint32_t(device());
    return id;
}

// Silence is counted from creation; with lastHeard left at 0, watchPeers could take a new peer for
// one long silent.
SteamPeer freshPeer(uint64_t steamId, int64_t now) {
    SteamPeer peer;
    peer.steamId   = steamId;
    peer.lastHeard = now;
    return peer;
}

// Dead entries stay in the list and are passed over, so a Steam id that comes back after a loss
// gets a new index.
int32_t livePeerOf(const std::vector<SteamPeer>& peers, uint64_t steamId) {
    for (size_t i = 0; i < peers.size(); ++i)
        if (peers[i].steamId == steamId && !peers[i].dead) return int32_t(i);
    return -1;
}

// Milliseconds to wait before sending a packet again after `tries` sends.
int64_t resendIntervalMs(int32_t ping, uint32_t tries) {
    // With a ping of 40, twice the ping is 80 and is raised to 150; the waits after one to four
    // sends are then 150, 300, 600 and 1000, the last cut from 1200. The loop stops at the longest
    // wait, so a high try count can't overflow.
    int64_t interval = ping < 1 ? kLongestResendMs : std::clamp(int64_t(ping) * 2, kShortestResendMs, kLongestResendMs);
    for (uint32_t t = 1; t < tries && interval < kLongestResendMs; ++t) interval *= 2;
    return std::min(interval, kLongestResendMs);
}

}  // namespace steam_link

// ---------------------------------------------------------------------------
// [SECTION] Opening, closing and queries
// ---------------------------------------------------------------------------

SteamLink::SteamLink(SteamApi* api) : linkId(steam_link::newLinkId()), api_(api) {}

SteamLink::~SteamLink() { close(); }

// Looked up at each use, so a later setSteamApi also reaches a link that is already open.
SteamApi& SteamLink::api() const { return api_ ? *api_ : steamApi(); }

// The link doesn't own the calls: they must outlive it, since the destructor may still close
// sessions through them.
void SteamLink::setApi(SteamApi* api) { api_ = api; }

// Contacts no one; sessions are first used when packets are sent. The error is written only on
// failure.
bool SteamLink::open(std::string& error) {
    if (!steamAvailable()) {
        error = "Steam isn't running";
        return false;
    }
    opened = true;
    return true;
}

bool SteamLink::isOpen() const { return opened; }

// The sessions are closed before the list is cleared, as the ids come from it. Peer indices handed
// out earlier mean nothing afterwards. A second call finds nothing left to do.
void SteamLink::close() {
    if (opened && steamAvailable())
        for (const SteamPeer& peer : peers) api().closeSessionWithUser(peer.steamId);
    opened = false;
    peers.clear();
    delivered.clear();
}

// Dead peers count towards the limit too, because entries are removed only by close(). Adding one
// may move the vector, so no SteamPeer reference may be held across this call.
int32_t SteamLink::peerFor(uint64_t steamId) {
    if (const int32_t live = steam_link::livePeerOf(peers, steamId); live >= 0) return live;
    if (peers.size() >= kMaxLinkPeers) return -1;
    peers.push_back(steam_link::freshPeer(steamId, netNowNs()));
    return int32_t(peers.size() - 1);
}

// Hands messages out in order of arrival, not of sequence. What a peer sent before it was lost can
// still be read.
bool SteamLink::receive(int32_t& peer, std::string& message) {
    if (delivered.empty()) return false;
    peer    = delivered.front().first;
    message = std::move(delivered.front().second);
    delivered.pop_front();
    return true;
}

bool SteamLink::isPeerDead(int32_t peer) const {
    return peer >= 0 && size_t(peer) < peers.size() && peers[size_t(peer)].dead;
}

uint32_t SteamLink::resendCount(int32_t peer) const {
    return peer >= 0 && size_t(peer) < peers.size() ? peers[size_t(peer)].resends : 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Sending
// ---------------------------------------------------------------------------

void SteamLink::send(int32_t peer, const std::string& message) {
    // A message to an unknown or dead peer is dropped silently; callers learn of a loss through
    // isPeerDead.
    if (!opened || peer < 0 || size_t(peer) >= peers.size() || peers[size_t(peer)].dead) return;
    SteamPeer&     p        = peers[size_t(peer)];
    // Counted per peer from 0, where the receiver's nextReceive starts as well.
    const uint32_t sequence = p.nextSend++;
    std::string    bytes    = steam_link::packet(steam_link::kData, linkId, sequence) + message;
    // Whether Steam took it is not asked: the resend timing covers a lost packet.
    if (steamAvailable()) api().sendMessageToUser(p.steamId, bytes, kSteamSendFlags, steam_link::kChannel);
    // The whole packet is kept, header included, so a resend carries the same sequence and the
    // receiver can tell it is a duplicate. It is moved only after the send has used it.
    p.unacked[sequence] = {std::move(bytes), netNowNs(), 1};
}

// ---------------------------------------------------------------------------
// [SECTION] Receiving
// ---------------------------------------------------------------------------

namespace steam_link {

void takePacket(SteamLink& link, SteamApi& calls, const SteamMessage& message) {
    if (message.identityType != kSteamIdentitySteamId || message.steamId == 0 ||
        message.bytes.size() < kSteamHeaderBytes)
        return;
    const uint8_t  type     = uint8_t(message.bytes[0]);
    const uint32_t remoteId = readU32(message.bytes, 1);
    const uint32_t sequence = readU32(message.bytes, 5);
    const int64_t  now      = netNowNs();

    if (type == kAck) {
        // An acknowledgement never creates a peer. A repeated one erases nothing and only
        // refreshes lastHeard.
        if (const int32_t live = livePeerOf(link.peers, message.steamId); live >= 0) {
            link.peers[size_t(live)].unacked.erase(sequence);
            link.peers[size_t(live)].lastHeard = now;
        }
        return;
    }
    if (type != kData) return;

    // Far ahead of what is expected (from a fresh or restarted sender, of 0): no
    // honest sender gets there, so it makes no peer, resets none and is not acked.
    const int32_t  known    = livePeerOf(link.peers, message.steamId);
    const bool     sameLink = known >= 0 && link.peers[size_t(known)].remoteId == remoteId;
    const uint32_t expected = sameLink ? link.peers[size_t(known)].nextReceive : 0;
    // With 10 expected, 65545 is still taken and 65546 is dropped. The first comparison keeps an
    // older sequence from wrapping to a huge distance in the unsigned subtraction.
    if (sequence >= expected && sequence - expected >= kMaxReceiveAhead) return;

    const int32_t index = link.peerFor(message.steamId);
    if (index < 0) return;
    SteamPeer& peer = link.peers[size_t(index)];
    // On first contact remoteId is 0 and only the id is noted, which keeps messages already
    // waiting for acknowledgement. A different nonzero id replaces the whole record, with its
    // unacked packets and both sequence counters.
    if (remoteId != peer.remoteId) {
        // The other side has restarted: start over with it.
        if (peer.remoteId != 0) peer = freshPeer(message.steamId, now);
        peer.remoteId = remoteId;
    }
    peer.lastHeard = now;
    // Sent before the duplicate check: a duplicate may mean the first acknowledgement was lost,
    // and without another the sender would keep resending.
    calls.sendMessageToUser(message.steamId, packet(kAck, link.linkId, sequence), kSteamSendFlags, kChannel);
    if (sequence < peer.nextReceive || !peer.receivedAhead.insert(sequence).second) return;  // a duplicate
    // Moves past every sequence now received without a gap: with 3 expected and 4 and 5 held, the
    // arrival of 3 moves nextReceive to 6 and empties the set.
    while (!peer.receivedAhead.empty() && *peer.receivedAhead.begin() == peer.nextReceive) {
        peer.receivedAhead.erase(peer.receivedAhead.begin());
        ++peer.nextReceive;
    }
    // Queued at once, even if an earlier sequence is still missing.
    link.delivered.emplace_back(index, message.bytes.substr(kSteamHeaderBytes));
}

}  // namespace steam_link

// ---------------------------------------------------------------------------
// [SECTION] Watching peers
// ---------------------------------------------------------------------------

namespace steam_link {

// One pass per pump: takes in each live peer's session state, decides whether it is lost, then
// resends what is due.
void watchPeers(SteamLink& link, SteamApi& calls) {
    const int64_t now = netNowNs();
    for (SteamPeer& peer : link.peers) {
        if (peer.dead) continue;
        SteamSessionInfo info;
        const int32_t    state = calls.sessionConnectionInfo(peer.steamId, info);
        const auto       id    = static_cast<unsigned long long>(peer.steamId);

        if (state == kSteamStateConnected) {
            const std::string description = std::string((info.flags & kSteamRelayedFlag) ? "Steam relay" : "direct") +
                                            ", " + std::to_string(info.ping) + " ms";
            // Connecting cuts the allowed silence from 40 to 15 seconds, so the count restarts
            // here; a peer that took 20 seconds to connect could otherwise be lost at once.
            if (!peer.connected) {
                SDL_Log("Steam: connected to %llu: %s", id, description.c_str());
                peer.connected = true;
                peer.lastHeard = now;
            }
            peer.description = description;
            peer.ping        = info.ping;
            peer.broken      = false;
        } else if (peer.connected && state == kSteamStateProblemLocally && !peer.broken) {
            // Steam restarts the session by itself (the send flags ask it to).
            SDL_Log("Steam: session with %llu broke (%s); reconnecting", id, info.endDebug.c_str());
            // Keeps the break from being logged on every pass, until the session is connected
            // again.
            peer.broken = true;
        }

        const int64_t limit       = peer.connected ? kSteamLostConnectedNs : kSteamLostNs;
        // A closed state counts only after a connection; before one, the peer gets the full 40
        // seconds.
        const bool    closedByPeer = peer.connected && state == kSteamStateClosedByPeer;
        if (closedByPeer || now - peer.lastHeard > limit) {
            SDL_Log("Steam: lost %llu (%s)", id, closedByPeer ? "they closed the session" : "nothing heard");
            // The entry stays in place so that the indices of the other peers don't shift.
            peer.dead = true;
            peer.unacked.clear();
            continue;
        }

        for (auto& [sequence, entry] : peer.unacked) {
            // Worked out anew each pass, so a changed ping also affects packets already waiting.
            if (now - entry.lastSent < resendIntervalMs(peer.ping, entry.tries) * kMs) continue;
            calls.sendMessageToUser(peer.steamId, entry.bytes, kSteamSendFlags, kChannel);
            entry.lastSent = now;
            ++entry.tries;
            ++peer.resends;
        }
    }
}

}  // namespace steam_link

// ---------------------------------------------------------------------------
// [SECTION] Pumping
// ---------------------------------------------------------------------------

void SteamLink::pump() {
    if (!opened || !steamAvailable()) return;
    SteamApi&                 calls = api();
    std::vector<SteamMessage> batch;
    for (;;) {
        // The receive call appends, so without this the batch would never be empty and the loop
        // would not end.
        batch.clear();
        calls.receiveMessagesOnChannel(steam_link::kChannel, steam_link::kReceiveBatch, batch);
        if (batch.empty()) break;
        for (const SteamMessage& message : batch) steam_link::takePacket(*this, calls, message);
    }
    // Runs after receiving, so acknowledgements just read prevent needless resends and fresh
    // packets count against a loss.
    steam_link::watchPeers(*this, calls);
}

}  // namespace bkn
