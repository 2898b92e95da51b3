#pragma once
// A loopback Steam for tests: a hub joins endpoints in one process, each a
// SteamApi with its own Steam id and persona name. What one endpoint sends
// arrives in the addressee's inbox; sessions, lobbies and failures are scripted.
//
// Use:
//   test::FakeSteamHub hub;
//   auto& host   = hub.add(76561198000000001, "Host");
//   auto& client = hub.add(76561198000000002, "Client");
//   SteamLink hostLink(&host), clientLink(&client);  // or link.setApi(&host)
//   hub.activate(host);          // steamApi() and steamServicesState() are host's now
//   steamCreateLobby(4);
//   hub.runCallbacks();          // host's steamLobbyId and steamLobbyOwner are filled
//   hub.activate(client);        // the client's own services state comes in
//   steamJoinLobby(hostLobby);
//   hub.runCallbacks();          // the client's steamLobbyOwner is host's id
//
// Each endpoint keeps its own services state (available from the start); the
// active one's lives in steamServicesState(), the others' in the endpoint.
// hub.makeLobby makes a lobby without calls, for instance one owned by the
// player's own account. The hub puts the stand-in Steam and a fresh state back
// when it goes: declare it before the links and sessions that call its endpoints.
//
// Sessions: unless the test scripts one (endpoint.script), the state an
// endpoint sees of another is 0 until a message has passed between them, then
// 3 (connected, direct, kDefaultPing ms); after the other closed the session
// it is 4 until it sends again. setDelivery drops or holds a direction's
// messages; releaseHeld lets held ones through in order.

#include "net/steam_api.h"
#include "net/steam_services.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bkn::test {

// How many times an endpoint was called, call by call.
struct FakeSteamCalls {
    int userId = 0, personaName = 0, inviteFriends = 0;
    int createLobby = 0, joinLobby = 0, leaveLobby = 0, lobbyData = 0, setLobbyData = 0;
    int setLobbyMemberLimit = 0, setLobbyJoinable = 0;
    int sendMessage = 0, receiveMessages = 0, closeSession = 0, sessionInfo = 0;

    int total() const {
        return userId + personaName + inviteFriends + createLobby + joinLobby + leaveLobby + lobbyData + setLobbyData +
               setLobbyMemberLimit + setLobbyJoinable + sendMessage + receiveMessages + closeSession + sessionInfo;
    }
};

// One message an endpoint handed to Steam.
struct FakeSteamSent {
    uint64_t    to = 0;
    std::string bytes;
    int32_t     flags   = 0;
    int32_t     channel = 0;
};

// A session state the test has set: what sessionConnectionInfo answers.
struct FakeSteamSession {
    int32_t     state = 0;
    uint32_t    flags = 0;  // kSteamRelayedFlag: through the relay
    int32_t     ping  = -1;
    std::string endDebug;
};

struct FakeSteamLobby {
    uint64_t                           id          = 0;
    uint64_t                           owner       = 0;
    int32_t                            memberLimit = 0;
    bool                               joinable    = true;
    std::map<std::string, std::string> data;
    std::vector<uint64_t>              members;  // in joining order, the owner first
};

enum class FakeSteamDelivery { deliver, drop, hold };

constexpr int32_t kDefaultPing = 20;

class FakeSteamHub;

class FakeSteamEndpoint : public SteamApi {
public:
    FakeSteamEndpoint(FakeSteamHub& hub, uint64_t steamId, std::string personaName)
        : id(steamId), persona(std::move(personaName)), hub_(hub) {
        services.available = true;
    }

    uint64_t                id;
    std::string             persona;
    SteamServicesState      services;  // this account's state while another endpoint is active
    FakeSteamCalls          calls;
    std::vector<FakeSteamSent> sent;
    std::deque<std::pair<int32_t, SteamMessage>> inbox;  // (channel, message)
    std::vector<uint64_t>   closedWith;                   // closeSessionWithUser, in order
    std::vector<uint64_t>   invitedTo;                    // inviteFriends, in order
    // The lobby calls in order: "create 2 4", "join <lobby>", "leave <lobby>", "limit <lobby> 4",
    // "set <lobby> seats=4", "joinable <lobby> 0".
    std::vector<std::string> lobbyTrail;
    int32_t                 lastLobbyType = -1;
    std::string             failNextCreate;  // set: the next created lobby fails with this error text
    std::string             failNextJoin;    // set: the next join fails with this error text

    // Sets the session state this endpoint sees with peer; ping below 1 is unknown.
    void script(uint64_t peer, int32_t state, int32_t ping = kDefaultPing, uint32_t flags = 0,
                std::string endDebug = "") {
        scripted_[peer] = {state, flags, ping, std::move(endDebug)};
    }
    // Back to the automatic state.
    void unscript(uint64_t peer) { scripted_.erase(peer); }
    // Puts any message in the inbox, as if Steam had received it.
    void inject(uint32_t identityType, uint64_t from, std::string bytes, int32_t channel = 0) {
        inbox.push_back({channel, SteamMessage{identityType, from, std::move(bytes)}});
    }
    void resetCalls() {
        calls = {};
        sent.clear();
        lobbyTrail.clear();
    }

    // SteamApi
    uint64_t userId() override {
        ++calls.userId;
        return id;
    }
    std::string personaName() override {
        ++calls.personaName;
        return persona;
    }
    void inviteFriends(uint64_t lobby) override {
        ++calls.inviteFriends;
        invitedTo.push_back(lobby);
    }
    uint64_t    createLobby(int32_t lobbyType, int32_t members) override;
    uint64_t    joinLobby(uint64_t lobby) override;
    void        leaveLobby(uint64_t lobby) override;
    std::string lobbyData(uint64_t lobby, const std::string& key) override;
    void        setLobbyData(uint64_t lobby, const std::string& key, const std::string& value) override;
    void        setLobbyMemberLimit(uint64_t lobby, int32_t members) override;
    void        setLobbyJoinable(uint64_t lobby, bool joinable) override;
    void        sendMessageToUser(uint64_t steamId, const std::string& bytes, int32_t flags, int32_t channel) override;
    int32_t     receiveMessagesOnChannel(int32_t channel, int32_t max, std::vector<SteamMessage>& out) override {
        ++calls.receiveMessages;
        int32_t taken = 0;
        for (auto it = inbox.begin(); it != inbox.end() && taken < max;) {
            if (it->first != channel) {
                ++it;
                continue;
            }
            out.push_back(std::move(it->second));
            it = inbox.erase(it);
            ++taken;
        }
        return taken;
    }
    void    closeSessionWithUser(uint64_t steamId) override;
    int32_t sessionConnectionInfo(uint64_t steamId, SteamSessionInfo& info) override {
        ++calls.sessionInfo;
        if (const auto it = scripted_.find(steamId); it != scripted_.end()) {
            info.flags    = it->second.flags;
            info.ping     = it->second.ping;
            info.endDebug = it->second.endDebug;
            return it->second.state;
        }
        if (closedByPeer_.count(steamId)) return kSteamStateClosedByPeer;
        if (!talked_.count(steamId)) return 0;
        info.ping = kDefaultPing;
        return kSteamStateConnected;
    }

private:
    friend class FakeSteamHub;
    struct Pending {
        uint64_t call    = 0;
        bool     create  = false;
        int32_t  members = 0;  // create
        uint64_t lobby   = 0;  // join
    };
    FakeSteamHub&                       hub_;
    std::map<uint64_t, FakeSteamSession> scripted_;
    std::set<uint64_t>                  talked_;
    std::set<uint64_t>                  closedByPeer_;
    std::vector<Pending>                pending_;
};

class FakeSteamHub {
public:
    FakeSteamHub() = default;
    ~FakeSteamHub() {
        setSteamApi(nullptr);
        steamServicesState() = SteamServicesState{};
    }
    FakeSteamHub(const FakeSteamHub&)            = delete;
    FakeSteamHub& operator=(const FakeSteamHub&) = delete;

    // Endpoints stay at their addresses for the hub's life.
    FakeSteamEndpoint& add(uint64_t steamId, std::string personaName) {
        return endpoints_.emplace_back(*this, steamId, std::move(personaName));
    }
    FakeSteamEndpoint* find(uint64_t steamId) {
        for (FakeSteamEndpoint& endpoint : endpoints_)
            if (endpoint.id == steamId) return &endpoint;
        return nullptr;
    }

    // Makes endpoint the account of steamApi() and steamServicesState(); the
    // account active before keeps its state in its endpoint.
    void activate(FakeSteamEndpoint& endpoint) {
        if (active_ == &endpoint) return;
        if (active_) active_->services = steamServicesState();
        steamServicesState() = endpoint.services;
        setSteamApi(&endpoint);
        active_ = &endpoint;
    }
    FakeSteamEndpoint* active() const { return active_; }
    // The endpoint's services state wherever it is kept now.
    SteamServicesState& servicesOf(FakeSteamEndpoint& endpoint) {
        return active_ == &endpoint ? steamServicesState() : endpoint.services;
    }

    void setDelivery(uint64_t from, uint64_t to, FakeSteamDelivery delivery) { delivery_[{from, to}] = delivery; }
    // Lets the held messages of one direction through, in order; how many.
    size_t releaseHeld(uint64_t from, uint64_t to) {
        std::vector<std::pair<int32_t, std::string>> held = std::move(held_[{from, to}]);
        held_.erase({from, to});
        for (auto& [channel, bytes] : held) arrive(from, to, channel, std::move(bytes));
        return held.size();
    }

    // A lobby that exists already, owner its first member: no call is made.
    uint64_t makeLobby(FakeSteamEndpoint& owner, int32_t memberLimit, std::map<std::string, std::string> data = {}) {
        FakeSteamLobby lobby;
        lobby.id          = nextLobby_++;
        lobby.owner       = owner.id;
        lobby.memberLimit = memberLimit;
        lobby.data        = std::move(data);
        lobby.members     = {owner.id};
        lobbies_[lobby.id] = lobby;
        return lobby.id;
    }
    FakeSteamLobby* lobby(uint64_t id) {
        const auto it = lobbies_.find(id);
        return it == lobbies_.end() ? nullptr : &it->second;
    }
    const std::map<uint64_t, FakeSteamLobby>& lobbies() const { return lobbies_; }

    // What the library's results and callbacks do: every pending create or join
    // that is still the account's current call ends in a lobby entered (lobby id
    // and owner set) or in the account's error text; every account's lobby list
    // then holds the joinable lobbies.
    void runCallbacks() {
        for (FakeSteamEndpoint& endpoint : endpoints_) {
            std::vector<FakeSteamEndpoint::Pending> pending = std::move(endpoint.pending_);
            endpoint.pending_.clear();
            for (const FakeSteamEndpoint::Pending& call : pending) finish(endpoint, call);
        }
        for (FakeSteamEndpoint& endpoint : endpoints_) {
            std::vector<SteamLobbyEntry>& list = servicesOf(endpoint).lobbies;
            list.clear();
            for (const auto& [id, lobby] : lobbies_) {
                if (!lobby.joinable) continue;
                const FakeSteamEndpoint* owner = find(lobby.owner);
                list.push_back({id, owner ? owner->persona : "", dataOf(lobby, "map"), dataOf(lobby, "version"),
                                int32_t(lobby.members.size()), std::atoi(dataOf(lobby, "seats").c_str())});
            }
        }
    }

private:
    friend class FakeSteamEndpoint;

    static std::string dataOf(const FakeSteamLobby& lobby, const std::string& key) {
        const auto it = lobby.data.find(key);
        return it == lobby.data.end() ? std::string() : it->second;
    }

    uint64_t newCall() { return nextCall_++; }

    void route(uint64_t from, uint64_t to, int32_t channel, std::string bytes) {
        const auto mode = delivery_.find({from, to});
        if (mode != delivery_.end() && mode->second == FakeSteamDelivery::drop) return;
        if (mode != delivery_.end() && mode->second == FakeSteamDelivery::hold) {
            held_[{from, to}].emplace_back(channel, std::move(bytes));
            return;
        }
        arrive(from, to, channel, std::move(bytes));
    }

    void arrive(uint64_t from, uint64_t to, int32_t channel, std::string bytes) {
        FakeSteamEndpoint* sender = find(from);
        FakeSteamEndpoint* target = find(to);
        if (!target) return;
        if (sender) sender->talked_.insert(to);
        target->talked_.insert(from);
        target->closedByPeer_.erase(from);
        target->inbox.push_back({channel, SteamMessage{kSteamIdentitySteamId, from, std::move(bytes)}});
    }

    void closed(uint64_t by, uint64_t with) {
        if (FakeSteamEndpoint* self = find(by)) self->talked_.erase(with);
        if (FakeSteamEndpoint* other = find(with)) {
            other->talked_.erase(by);
            other->closedByPeer_.insert(by);
        }
    }

    void leave(uint64_t member, uint64_t id) {
        FakeSteamLobby* found = lobby(id);
        if (!found) return;
        std::erase(found->members, member);
        if (found->members.empty()) {
            lobbies_.erase(id);
            return;
        }
        if (found->owner == member) found->owner = found->members.front();
    }

    void finish(FakeSteamEndpoint& endpoint, const FakeSteamEndpoint::Pending& call) {
        SteamServicesState& state = servicesOf(endpoint);
        if (call.create) {
            if (state.createCall != call.call) return;  // asked again since, or left
            state.createCall = 0;
            if (!endpoint.failNextCreate.empty()) {
                state.errorText = std::exchange(endpoint.failNextCreate, "");
                return;
            }
            state.lobbyId    = makeLobby(endpoint, call.members);
            state.lobbyOwner = endpoint.id;
            return;
        }
        if (state.joinCall != call.call) return;
        state.joinCall         = 0;
        FakeSteamLobby* target = lobby(call.lobby);
        std::string     error  = std::exchange(endpoint.failNextJoin, "");
        if (error.empty() && !target) error = "The lobby is gone.";
        if (error.empty() && !target->joinable) error = "The lobby is closed.";
        if (error.empty() && int32_t(target->members.size()) >= target->memberLimit &&
            std::find(target->members.begin(), target->members.end(), endpoint.id) == target->members.end())
            error = "The lobby is full.";
        if (!error.empty()) {
            state.errorText = error;
            return;
        }
        if (std::find(target->members.begin(), target->members.end(), endpoint.id) == target->members.end())
            target->members.push_back(endpoint.id);
        state.lobbyId    = target->id;
        state.lobbyOwner = target->owner;
    }

    std::deque<FakeSteamEndpoint>  endpoints_;
    FakeSteamEndpoint*             active_    = nullptr;
    uint64_t                       nextCall_  = 1001;
    uint64_t                       nextLobby_ = 109775240000000001ull;
    std::map<uint64_t, FakeSteamLobby> lobbies_;
    std::map<std::pair<uint64_t, uint64_t>, FakeSteamDelivery> delivery_;
    std::map<std::pair<uint64_t, uint64_t>, std::vector<std::pair<int32_t, std::string>>> held_;
};

// ---------------------------------------------------------------------------
// The endpoint's calls that reach the hub
// ---------------------------------------------------------------------------

inline uint64_t FakeSteamEndpoint::createLobby(int32_t lobbyType, int32_t members) {
    ++calls.createLobby;
    lastLobbyType = lobbyType;
    lobbyTrail.push_back("create " + std::to_string(lobbyType) + " " + std::to_string(members));
    const uint64_t call = hub_.newCall();
    pending_.push_back({call, true, members, 0});
    return call;
}

inline uint64_t FakeSteamEndpoint::joinLobby(uint64_t lobby) {
    ++calls.joinLobby;
    lobbyTrail.push_back("join " + std::to_string(lobby));
    const uint64_t call = hub_.newCall();
    pending_.push_back({call, false, 0, lobby});
    return call;
}

inline void FakeSteamEndpoint::leaveLobby(uint64_t lobby) {
    ++calls.leaveLobby;
    lobbyTrail.push_back("leave " + std::to_string(lobby));
    hub_.leave(id, lobby);
}

inline std::string FakeSteamEndpoint::lobbyData(uint64_t lobby, const std::string& key) {
    ++calls.lobbyData;
    const FakeSteamLobby* found = hub_.lobby(lobby);
    return found ? FakeSteamHub::dataOf(*found, key) : std::string();
}

inline void FakeSteamEndpoint::setLobbyData(uint64_t lobby, const std::string& key, const std::string& value) {
    ++calls.setLobbyData;
    lobbyTrail.push_back("set " + std::to_string(lobby) + " " + key + "=" + value);
    if (FakeSteamLobby* found = hub_.lobby(lobby)) found->data[key] = value;
}

inline void FakeSteamEndpoint::setLobbyMemberLimit(uint64_t lobby, int32_t members) {
    ++calls.setLobbyMemberLimit;
    lobbyTrail.push_back("limit " + std::to_string(lobby) + " " + std::to_string(members));
    if (FakeSteamLobby* found = hub_.lobby(lobby)) found->memberLimit = members;
}

inline void FakeSteamEndpoint::setLobbyJoinable(uint64_t lobby, bool joinable) {
    ++calls.setLobbyJoinable;
    lobbyTrail.push_back("joinable " + std::to_string(lobby) + " " + (joinable ? "1" : "0"));
    if (FakeSteamLobby* found = hub_.lobby(lobby)) found->joinable = joinable;
}

inline void FakeSteamEndpoint::sendMessageToUser(uint64_t steamId, const std::string& bytes, int32_t flags,
                                                 int32_t channel) {
    ++calls.sendMessage;
    sent.push_back({steamId, bytes, flags, channel});
    hub_.route(id, steamId, channel, bytes);
}

inline void FakeSteamEndpoint::closeSessionWithUser(uint64_t steamId) {
    ++calls.closeSession;
    closedWith.push_back(steamId);
    hub_.closed(id, steamId);
}

}  // namespace bkn::test
