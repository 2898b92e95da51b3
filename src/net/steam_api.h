#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// One message taken from Steam's peer messages; released once read.
struct SteamMessage {
    uint32_t    identityType = 0;  // kSteamIdentitySteamId for a Steam id
    uint64_t    steamId      = 0;
    std::string bytes;
};

// The connection state of a Steam peer session and what the link reads of it.
struct SteamSessionInfo {
    uint32_t    flags = 0;  // kSteamRelayedFlag: through the relay
    std::string endDebug;
    int32_t     ping = -1;  // milliseconds; below 1 unknown
};

constexpr uint32_t kSteamIdentitySteamId = 16;
constexpr int32_t  kSteamSendFlags       = 0x29;  // no Nagle, reliable, restart a broken session
constexpr uint32_t kSteamRelayedFlag     = 1u << 16;
constexpr int32_t  kSteamStateConnected  = 3;
constexpr int32_t  kSteamStateClosedByPeer = 4;
constexpr int32_t  kSteamStateProblemLocally = 5;
constexpr int32_t  kSteamLobbyPublic     = 2;

// The calls of the Steam client library the game makes. The library itself is
// not part of this program: the one in place reports Steam unavailable, and
// tests put a fake in its place.
class SteamApi {
public:
    virtual ~SteamApi() = default;
    // SteamUser and SteamFriends.
    virtual uint64_t    userId()      = 0;
    virtual std::string personaName() = 0;
    virtual void        inviteFriends(uint64_t lobby) = 0;
    // SteamMatchMaking: the two asks return their pending call.
    virtual uint64_t    createLobby(int32_t lobbyType, int32_t members) = 0;
    virtual uint64_t    joinLobby(uint64_t lobby)                       = 0;
    virtual void        leaveLobby(uint64_t lobby)                      = 0;
    virtual std::string lobbyData(uint64_t lobby, const std::string& key) = 0;
    virtual void        setLobbyData(uint64_t lobby, const std::string& key, const std::string& value) = 0;
    virtual void        setLobbyMemberLimit(uint64_t lobby, int32_t members) = 0;
    virtual void        setLobbyJoinable(uint64_t lobby, bool joinable)      = 0;
    // SteamNetworkingMessages.
    virtual void    sendMessageToUser(uint64_t steamId, const std::string& bytes, int32_t flags, int32_t channel) = 0;
    // Up to max messages of the channel appended to out; how many.
    virtual int32_t receiveMessagesOnChannel(int32_t channel, int32_t max, std::vector<SteamMessage>& out) = 0;
    virtual void    closeSessionWithUser(uint64_t steamId) = 0;
    // The session's connection state (kSteamState*), with its info.
    virtual int32_t sessionConnectionInfo(uint64_t steamId, SteamSessionInfo& info) = 0;
};

}  // namespace bkn
