// The local-network link: datagrams with a short header, acknowledged and
// resent per peer, and raw datagrams for discovery.
//
// Index:
// [SECTION] Datagrams
// [SECTION] The link
// [SECTION] Addresses

#include "net/udp_link.h"

#include "net/net_clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Datagrams
// ---------------------------------------------------------------------------

namespace udp_link {

// The type byte decides the path in pump(): data is acknowledged and queued in delivered, an
// acknowledgement removes an entry from unacked, and a raw datagram goes to the raw queue with
// neither acknowledgement nor resend.
constexpr uint8_t kData = 'D', kAck = 'A', kRaw = 'R';
// Reading stops after this many errors in a row that are not "nothing left":
// a socket whose reads keep failing must not hold the frame.
constexpr int kMaxReadErrors = 64;

// Lowest byte first, by shifts, so the host's byte order doesn't matter: 0x01020304 goes out as 04
// 03 02 01.
void putU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}

// Undoes putU32. Each byte is widened before its shift, since a plain uint8_t would become a
// signed int and a high top byte would reach the sign bit. The caller must have checked that four
// bytes are there.
uint32_t getU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Marker at byte 0, type at 1, link id at 2 to 5, sequence at 6 to 9: ten bytes in all. pump()
// reads at these same offsets, so both must change together.
std::string header(uint8_t type, uint32_t linkId, uint32_t sequence) {
    std::string out;
    out.reserve(kUdpHeaderBytes);
    out.push_back(char(kUdpMarker));
    out.push_back(char(type));
    putU32(out, linkId);
    putU32(out, sequence);
    return out;
}

sockaddr_in socketAddress(const UdpAddress& address) {
    sockaddr_in out{};
    out.sin_family      = AF_INET;
    out.sin_addr.s_addr = htonl(address.ip);
    out.sin_port        = htons(address.port);
    return out;
}

void sendTo(int socket, const UdpAddress& address, const std::string& bytes) {
    if (socket < 0) return;
    const sockaddr_in to = socketAddress(address);
    // A datagram the system did not send is covered by the resend scan.
    (void)::sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The index found is what callers hold as the peer's number. It stays good until close(), because
// peers are appended and reset in place but not removed one by one.
int32_t findPeer(const std::vector<UdpPeer>& peers, const UdpAddress& address) {
    for (size_t i = 0; i < peers.size(); ++i)
        if (peers[i].address == address) return int32_t(i);
    return -1;
}

// The port after the colon: 1 to 5 digits, 1..65535.
bool parsePort(const std::string& digits, uint32_t& port) {
    // The five-digit cap keeps the sum below at 99999 at most, so it can't overflow. "70000"
    // passes here and is refused by the range test at the end.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = 0;
    for (const char c : digits) port = port * 10 + uint32_t(c - '0');
    return port >= 1 && port <= 65535;
}

// The real steady clock, never the test clock: links made under one test clock still differ.
uint32_t newLinkId() {
    // Only the low 32 bits of the nanosecond count are kept, and the multiplication spreads nearby
    // readings apart. The last bit is forced on because 0 is taken: a remoteId of 0 means no data
    // has come from that peer yet.
    const auto ns = std::chrono::steady_clock::now().time_since_epoch();
    const uint32_t low = uint32_t(std::chrono::duration_cast<std::chrono::nanoseconds>(ns).count());
    return (low * 2654435761u) | 1u;
}

}  // namespace udp_link

// ---------------------------------------------------------------------------
// [SECTION] The link
// ---------------------------------------------------------------------------

UdpLink::UdpLink() : linkId(udp_link::newLinkId()) {}

UdpLink::~UdpLink() { close(); }

bool UdpLink::isOpen() const { return socket >= 0; }

// Messages received but not yet taken are lost, and peer indices handed out earlier no longer
// hold. A second call finds socket at -1 and closes nothing.
void UdpLink::close() {
    if (socket >= 0) ::close(socket);
    socket    = -1;
    localPort = 0;
    peers.clear();
    delivered.clear();
    raw.clear();
}

// Works on a local descriptor and stores it only once everything has succeeded, so a failure
// leaves the link closed with the reason in error.
bool UdpLink::open(uint16_t port, std::string& error, bool localOnly) {
    close();
    if (!startWinsock()) {
        error = "Winsock didn't start";
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        error = "no UDP socket (error " + std::to_string(errno) + ")";
        return false;
    }
    // pump() reads until the system says nothing is left; a blocking socket would stall there
    // instead.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const int yes = 1;
    // Without this option the system refuses to send to a broadcast address, and sendTo() would
    // not report it.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    // An unconnected UDP socket on this system reports no ICMP port-unreachable
    // as a receive error: nothing to switch off.
    sockaddr_in local{};
    local.sin_family      = AF_INET;
    local.sin_addr.s_addr = htonl(localOnly ? INADDR_LOOPBACK : INADDR_ANY);
    local.sin_port        = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // The text is built before the descriptor is closed, since closing may overwrite errno.
        error = "port " + std::to_string(port) + " is in use (error " + std::to_string(errno) + ")";
        ::close(fd);
        return false;
    }
    sockaddr_in bound{};
    socklen_t   size = sizeof bound;
    // With port 0 the system picked the port in bind, so the real one is read back for localPort.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    socket    = fd;
    localPort = ntohs(bound.sin_port);
    return true;
}

// A dead peer keeps its slot and still counts towards the limit. Adding a peer may move the
// vector, so take references into peers after this call, as pump() does.
int32_t UdpLink::peerFor(const UdpAddress& address) {
    if (const int32_t known = udp_link::findPeer(peers, address); known >= 0) return known;
    if (peers.size() >= kMaxLinkPeers) return -1;
    UdpPeer peer;
    peer.address = address;
    peers.push_back(std::move(peer));
    return int32_t(peers.size() - 1);
}

// Refused messages are dropped silently and use up no sequence number, so the receiver sees no
// gap. An accepted one is sent at once, and its full datagram is kept so that pump() can resend
// the same bytes.
void UdpLink::send(int32_t peer, const std::string& message) {
    if (peer < 0 || size_t(peer) >= peers.size()) return;
    UdpPeer& p = peers[size_t(peer)];
    if (p.dead || message.size() > kMaxLinkMessage) return;
    const uint32_t sequence = p.nextSend++;
    std::string    bytes    = udp_link::header(udp_link::kData, linkId, sequence) + message;
    udp_link::sendTo(socket, p.address, bytes);
    const int64_t now = netNowNs();
    // firstSent stays as it is and measures the time to giving up; lastSent moves with each
    // resend.
    p.unacked[sequence] = {std::move(bytes), now, now};
}

void UdpLink::sendRaw(const UdpAddress& address, const std::string& payload) {
    if (payload.size() > kMaxLinkMessage) return;
    udp_link::sendTo(socket, address, udp_link::header(udp_link::kRaw, linkId, 0) + payload);
}

// Messages come out in order of arrival, not of sequence: if 0, 2, 1 arrive, they are handed over
// as 0, 2, 1. The outputs are untouched when this returns false.
bool UdpLink::receive(int32_t& peer, std::string& message) {
    if (delivered.empty()) return false;
    peer    = delivered.front().first;
    message = std::move(delivered.front().second);
    delivered.pop_front();
    return true;
}

bool UdpLink::receiveRaw(UdpAddress& address, std::string& payload) {
    if (raw.empty()) return false;
    address = raw.front().first;
    payload = std::move(raw.front().second);
    raw.pop_front();
    return true;
}

// An index that names no peer counts as not dead.
bool UdpLink::isPeerDead(int32_t peer) const {
    return peer >= 0 && size_t(peer) < peers.size() && peers[size_t(peer)].dead;
}

uint32_t UdpLink::resendCount(int32_t peer) const {
    return peer >= 0 && size_t(peer) < peers.size() ? peers[size_t(peer)].resends : 0;
}

// Reads everything waiting, then resends what is overdue. Acknowledgements are thus handled first,
// and a datagram just acknowledged isn't sent again. Resending has no timer of its own, so it
// happens only as often as this is called.
void UdpLink::pump() {
    if (socket < 0) return;
    thread_local std::vector<uint8_t> buffer(65536);
    int errorsInRow = 0;
    for (;;) {
        sockaddr_in from{};
        socklen_t   fromSize = sizeof from;
        // MSG_TRUNC returns the datagram's true length even when it was cut to fit, which the size
        // test below relies on.
        const ssize_t got = ::recvfrom(socket, buffer.data(), buffer.size(), MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (++errorsInRow >= udp_link::kMaxReadErrors) break;
            continue;
        }
        errorsInRow = 0;
        // Larger than the buffer: one datagram lost, as a failed read would be.
        if (size_t(got) > buffer.size() || size_t(got) < kUdpHeaderBytes || buffer[0] != kUdpMarker) continue;
        const UdpAddress sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
        const uint8_t    type     = buffer[1];
        const uint32_t   remoteId = udp_link::getU32(&buffer[2]);
        const uint32_t   sequence = udp_link::getU32(&buffer[6]);
        const char*      payload  = reinterpret_cast<const char*>(buffer.data()) + kUdpHeaderBytes;
        const size_t     length   = size_t(got) - kUdpHeaderBytes;

        if (type == udp_link::kRaw) {
            if (raw.size() < kMaxRawQueued) raw.emplace_back(sender, std::string(payload, length));
        } else if (type == udp_link::kAck) {
            // An acknowledgement from an unknown sender makes no peer, and a repeated one finds
            // nothing to erase.
            if (const int32_t index = udp_link::findPeer(peers, sender); index >= 0)
                peers[size_t(index)].unacked.erase(sequence);
        } else if (type == udp_link::kData) {
            // Far ahead of what is expected (from a fresh or restarted sender, of 0): no
            // honest sender gets there, so it makes no peer, resets none and is not acked.
            const int32_t known    = udp_link::findPeer(peers, sender);
            const bool    sameLink = known >= 0 && peers[size_t(known)].remoteId == remoteId;
            const uint32_t expected = sameLink ? peers[size_t(known)].nextReceive : 0;
            // The first comparison guards the unsigned subtraction: with 10 expected, a late 3
            // would wrap to a huge distance and be dropped, though it still needs its
            // acknowledgement. Sequence 10 + kMaxReceiveAhead is the first one refused.
            if (sequence >= expected && sequence - expected >= kMaxReceiveAhead) continue;
            const int32_t index = peerFor(sender);
            if (index < 0) continue;
            UdpPeer& peer = peers[size_t(index)];
            if (remoteId != peer.remoteId) {
                // A changed id means the sender started anew and counts from 0 again, so the old
                // numbers would make its messages look like duplicates. The reset also clears dead
                // and whatever was unacknowledged. On first contact only the id is stored, which
                // keeps messages already sent to this peer.
                if (peer.remoteId != 0) {
                    peer         = UdpPeer{};
                    peer.address = sender;
                }
                peer.remoteId = remoteId;
            }
            // Duplicates are acknowledged too, since the earlier acknowledgement may have been
            // lost; otherwise the sender would go on resending and finally give this side up.
            udp_link::sendTo(socket, sender, udp_link::header(udp_link::kAck, linkId, sequence));
            if (sequence < peer.nextReceive || peer.receivedAhead.count(sequence) != 0) continue;
            peer.receivedAhead.insert(sequence);
            // Moves past every number now received without a gap: with nextReceive 5 and 6, 7
            // held, the arrival of 5 empties the set and leaves nextReceive at 8.
            while (!peer.receivedAhead.empty() && *peer.receivedAhead.begin() == peer.nextReceive) {
                peer.receivedAhead.erase(peer.receivedAhead.begin());
                ++peer.nextReceive;
            }
            delivered.emplace_back(index, std::string(payload, length));
        }
    }

    // Resend scan.
    const int64_t now = netNowNs();
    for (UdpPeer& peer : peers) {
        if (peer.dead) continue;
        for (auto& [sequence, entry] : peer.unacked) {
            // One message unacknowledged for more than 12 s makes the whole peer dead, however
            // often it was resent.
            if (now - entry.firstSent > kUdpGiveUpNs) {
                peer.dead = true;
                break;
            }
            // Counted from the last sending: a datagram sent at 0 ms and resent by a call at 130
            // ms is due again from 250 ms.
            if (now - entry.lastSent >= kUdpResendNs) {
                udp_link::sendTo(socket, peer.address, entry.bytes);
                entry.lastSent = now;
                ++peer.resends;
            }
        }
        // Cleared only after the loop, which is still walking this map when it sets dead.
        if (peer.dead) peer.unacked.clear();
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Addresses
// ---------------------------------------------------------------------------

bool startWinsock() {
    // POSIX sockets need no start; the answer stays the same for the process.
    static std::once_flag once;
    static bool           started = false;
    std::call_once(once, [] { started = true; });
    return started;
}

// Splits at the first colon, so "host:" and text with several colons fail in parsePort. The name
// lookup may block, and address is written only on success.
bool resolveAddress(const std::string& text, uint16_t defaultPort, UdpAddress& address) {
    if (!startWinsock()) return false;
    std::string host = text;
    uint32_t    port = defaultPort;
    if (const size_t colon = text.find(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        if (!udp_link::parsePort(text.substr(colon + 1), port)) return false;
    }
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family   = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found   = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    // The hints ask for IPv4 only, which makes this cast valid. The first result is taken, and
    // copied before the list is freed.
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address        = {ntohl(in->sin_addr.s_addr), uint16_t(port)};
    freeaddrinfo(found);
    return true;
}

std::string addressText(const UdpAddress& address) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (address.ip >> 24) & 255u, (address.ip >> 16) & 255u,
                  (address.ip >> 8) & 255u, address.ip & 255u, unsigned(address.port));
    return text;
}

// Lets the system choose a route to a public address, then reads which local address it picked.
// With no route, connect fails and the text stays empty.
std::string localAddressText() {
    if (!startWinsock()) return {};
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) return {};
    // Connecting a datagram socket only picks the route; nothing is sent.
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port   = htons(53);
    inet_pton(AF_INET, "8.8.8.8", &remote.sin_addr);
    std::string out;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        sockaddr_in local{};
        socklen_t   size = sizeof local;
        char        text[INET_ADDRSTRLEN] = {};
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
            inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) != nullptr && local.sin_addr.s_addr != 0)
            out = text;
    }
    ::close(fd);
    return out;
}

}  // namespace bkn
