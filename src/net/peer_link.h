#pragma once
#include <cstdint>
#include <string>

namespace bkn {

// A link that carries whole messages to and from peers known by a small index,
// delivers each message once (not always in order) and tells when a peer has
// stopped answering.
class PeerLink {
public:
    virtual ~PeerLink() = default;
    virtual bool     isOpen() const = 0;
    virtual void     close() = 0;
    // Receives everything pending, acknowledges, delivers, resends and watches peers.
    virtual void     pump() = 0;
    virtual void     send(int32_t peer, const std::string& message) = 0;
    virtual bool     receive(int32_t& peer, std::string& message) = 0;
    virtual bool     isPeerDead(int32_t peer) const = 0;
    virtual uint32_t resendCount(int32_t peer) const = 0;
};

// Most peers one link keeps: a datagram from a further address is ignored.
constexpr size_t kMaxLinkPeers = 64;
// A data datagram this far or further above the next expected one is dropped unacknowledged.
constexpr uint32_t kMaxReceiveAhead = 65536;

}  // namespace bkn
