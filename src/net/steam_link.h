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

class SteamApi;

// A data packet sent and not yet acknowledged; time in clock nanoseconds.
struct SteamUnacked {
    std::string bytes;
    int64_t     lastSent = 0;
    uint32_t    tries    = 1;
};

struct SteamPeer {
    uint64_t    steamId   = 0;
    int64_t     lastHeard = 0;
    bool        dead      = false;
    bool        connected = false;
    bool        broken    = false;
    std::string description;  // "direct" or "Steam relay", ", ", the ping, " ms"
    int32_t     ping    = -1;
    uint32_t    resends = 0;
    uint32_t    nextSend = 0;
    std::map<uint32_t, SteamUnacked> unacked;
    uint32_t    nextReceive = 0;
    std::set<uint32_t> receivedAhead;
    uint32_t    remoteId = 0;
};

constexpr size_t  kSteamHeaderBytes      = 9;
constexpr int64_t kSteamLostNs           = 40'000'000'000;  // never connected
constexpr int64_t kSteamLostConnectedNs  = 15'000'000'000;

// The link over Steam peer messages, with the local link's acknowledgements
// and its own resend timing and loss rules.
class SteamLink : public PeerLink {
public:
    uint32_t linkId = 0;
    bool     opened = false;  // the link is open
    std::vector<SteamPeer> peers;  // by peer index
    std::deque<std::pair<int32_t, std::string>> delivered;

    // api: the library's calls; nullptr reads steamApi() at each call.
    explicit SteamLink(SteamApi* api = nullptr);
    ~SteamLink() override;
    SteamLink(const SteamLink&)            = delete;
    SteamLink& operator=(const SteamLink&) = delete;

    bool     isOpen() const override;
    void     close() override;
    void     pump() override;
    void     send(int32_t peer, const std::string& message) override;
    bool     receive(int32_t& peer, std::string& message) override;
    bool     isPeerDead(int32_t peer) const override;
    uint32_t resendCount(int32_t peer) const override;

    // Another set of the library's calls for this link (a test's own Steam); nullptr reads steamApi().
    void    setApi(SteamApi* api);
    bool    open(std::string& error);
    // The first live peer of that Steam id, or a new one; -1 when the link holds kMaxLinkPeers.
    int32_t peerFor(uint64_t steamId);

private:
    SteamApi* api_ = nullptr;
    SteamApi& api() const;
};

}  // namespace bkn
