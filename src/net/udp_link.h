#pragma once
#include "net/peer_link.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

// An IPv4 address in host byte order and a port.
struct UdpAddress {
    uint32_t ip   = 0;
    uint16_t port = 0;

    bool operator==(const UdpAddress&) const = default;
};

// A data datagram sent and not yet acknowledged; times in clock nanoseconds.
struct UdpUnacked {
    std::string bytes;
    int64_t     firstSent = 0;
    int64_t     lastSent  = 0;
};

struct UdpPeer {
    UdpAddress                   address;
    uint32_t                     nextSend = 0;
    std::map<uint32_t, UdpUnacked> unacked;
    uint32_t                     nextReceive = 0;
    std::set<uint32_t>           receivedAhead;
    uint32_t                     remoteId = 0;  // the peer's linkId; 0 until its first data datagram
    bool                         dead     = false;
    uint32_t                     resends  = 0;
};

// Datagram header: marker, type, sender's link id, sequence number.
constexpr uint8_t kUdpMarker      = 0x42;
constexpr size_t  kUdpHeaderBytes = 10;
constexpr size_t  kMaxLinkMessage = 60000;
constexpr int64_t kUdpResendNs    = 120'000'000;
constexpr int64_t kUdpGiveUpNs    = 12'000'000'000;
// Most raw datagrams kept untaken: discovery answers beyond it are dropped.
constexpr size_t  kMaxRawQueued   = 1024;

// The local-network link over UDP datagrams; also carries raw datagrams
// outside the peer scheme for discovery.
class UdpLink : public PeerLink {
public:
    int                 socket    = -1;  // invalid while closed
    uint16_t            localPort = 0;
    uint32_t            linkId    = 0;   // fixed at construction, never 0
    std::vector<UdpPeer> peers;         // by peer index
    std::deque<std::pair<int32_t, std::string>>    delivered;
    std::deque<std::pair<UdpAddress, std::string>> raw;

    UdpLink();
    ~UdpLink() override;
    UdpLink(const UdpLink&)            = delete;
    UdpLink& operator=(const UdpLink&) = delete;

    bool     isOpen() const override;
    void     close() override;
    void     pump() override;
    void     send(int32_t peer, const std::string& message) override;
    bool     receive(int32_t& peer, std::string& message) override;
    bool     isPeerDead(int32_t peer) const override;
    uint32_t resendCount(int32_t peer) const override;

    // Port 0 lets the system choose; localOnly binds 127.0.0.1.
    bool    open(uint16_t port, std::string& error, bool localOnly);
    // The peer of that address, or a new one; -1 when the link holds kMaxLinkPeers.
    int32_t peerFor(const UdpAddress& address);
    void    sendRaw(const UdpAddress& address, const std::string& payload);
    bool    receiveRaw(UdpAddress& address, std::string& payload);
};

// Starts the sockets library once per process; whether that worked, every time.
bool        startWinsock();
// "host" or "host:port" (1..65535), resolved for IPv4 datagrams.
bool        resolveAddress(const std::string& text, uint16_t defaultPort, UdpAddress& address);
// "a.b.c.d:port".
std::string addressText(const UdpAddress& address);
// The address of the interface that reaches the internet, "a.b.c.d", or empty.
std::string localAddressText();

}  // namespace bkn
