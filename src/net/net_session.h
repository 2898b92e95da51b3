#pragma once
#include "net/lockstep.h"
#include "net/steam_link.h"
#include "net/udp_link.h"
#include "sim/match_record.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

// A chat line or a notice about a seat, for the chat display.
struct IncomingChat {
    int32_t     seat     = -1;
    bool        teamOnly = false;
    bool        notice   = false;
    std::string text;
};

// One open game of the browser: an address on the local network or a Steam lobby.
struct GameListing {
    uint32_t    ip    = 0;
    uint16_t    port  = 0;
    uint64_t    lobby = 0;
    std::string hostName;
    std::string mapName;
    std::string hostBuild;
    int32_t     playerCount = 0;
    int32_t     seatLimit   = 0;
};

constexpr int32_t  kProtocolNumber   = 3;
constexpr uint16_t kDefaultGamePort  = 47910;
constexpr int64_t  kPingIntervalNs   = 2'000'000'000;
// Bounds on what peers can make a session keep.
constexpr size_t   kMaxLanGames      = 200;
constexpr size_t   kMaxChatQueued    = 256;
constexpr size_t   kMaxTrafficBytes  = size_t(16) << 20;
constexpr size_t   kMaxSessionSeats  = 8;

// One multiplayer session seen from this machine: the host's lobby or a
// client's place in it, then the match's game traffic. Advances only in poll.
class NetSession {
public:
    // Roles.
    static constexpr int32_t kIdle = 0, kHosting = 1, kJoining = 2, kJoined = 3, kRunning = 4, kEnded = 5;

    // The session's Transport face for the turn code.
    class Adapter : public Transport {
    public:
        NetSession* session = nullptr;

        void   send(int32_t seat, const std::string& bytes) override;
        bool   receive(int32_t& seat, std::string& text) override;
        double nowMs() override;
    };

    UdpLink                 udp;
    SteamLink               steam;
    bool                    useSteam  = false;
    uint64_t                steamLobby = 0;  // the lobby being joined until its owner is known
    int32_t                 role      = kIdle;
    std::string             status;          // why the session ended
    std::string             ownName;
    std::string             mapName;
    int32_t                 maxSeats  = 2;
    int32_t                 localSeat = 0;
    std::vector<std::string> names;          // word form, by seat
    std::vector<int32_t>    peers;           // host: each seat's link peer, -1 itself; client: the host's
    std::vector<bool>       leftSeats;
    std::vector<bool>       chatOffSeats;
    bool                    ownChatOff = false;
    std::deque<IncomingChat> chat;
    std::deque<std::pair<int32_t, std::string>> traffic;  // (seat, whole line)
    std::vector<GameListing> lanGames;
    std::vector<GameListing> steamGames;
    MatchSpec               spec;
    LockstepSettings        lockstep;
    Adapter                 adapter;
    std::string             buildId;         // word form
    std::string             pendingStart;    // a START that came before WELCOME
    int64_t                 nextPing     = 0;
    size_t                  trafficBytes = 0;  // bytes of the lines in traffic

    explicit NetSession(std::string buildIdentity);
    ~NetSession();
    NetSession(const NetSession&)            = delete;
    NetSession& operator=(const NetSession&) = delete;

    void close();
    bool hostLan(const std::string& name, uint16_t port, std::string& error, bool localOnly);
    bool hostSteam(const std::string& name, std::string& error);
    bool joinLan(const UdpAddress& host, const std::string& name, std::string& error, bool localOnly);
    bool joinSteam(uint64_t lobby, const std::string& name, std::string& error);

    void        poll();
    void        handleMessage(int32_t peer, const std::string& text);
    std::string helloText() const;
    void        sendLobby();
    bool        startMatch(const MatchSpec& setup, std::string& error);
    void        setMapAndSeats(const std::string& map, int32_t seats);
    void        setChatOff(bool off);

    bool                 isChatOff(int32_t seat) const;
    bool                 isSeatGone(int32_t seat) const;
    uint32_t             linkResends(int32_t seat) const;
    std::string          connectionText(int32_t seat) const;
    std::vector<int32_t> chatReaders(bool teamOnly) const;
    std::vector<int32_t> chatNonReaders(bool teamOnly) const;
    int32_t              seatOfPeer(int32_t peer) const;

    // The seats that get a line the speaker says, in seat order.
    std::vector<int32_t> chatRecipients(int32_t speaker, bool teamOnly) const;
    // Host: cleans and sends a line to its readers.
    void                 relayChat(int32_t speaker, bool teamOnly, const std::string& text);
    void                 applyChatFlags(const std::vector<bool>& bits);
    void                 sendChatFlags();
    // Ends the session with a message for the player.
    void                 fail(const std::string& message);

    PeerLink&       link();
    const PeerLink& link() const;
};

}  // namespace bkn
