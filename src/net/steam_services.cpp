// The process's Steam state and the service functions over the library's calls.
//
// Index:
// [SECTION] The library's calls
// [SECTION] Identity
// [SECTION] Lobbies
// [SECTION] Reading the state

#include "net/steam_services.h"

#include <algorithm>
#include <string>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] The library's calls
// ---------------------------------------------------------------------------

namespace steam_services {

// The Steam client library is not part of this build: its place is kept by
// calls that do nothing and answer with empty values.
class AbsentSteam : public SteamApi {
public:
    uint64_t    userId() override { return 0; }
    std::string personaName() override { return {}; }
    void        inviteFriends(uint64_t) override {}
    // 0 is also what the state holds when no call is pending.
    uint64_t    createLobby(int32_t, int32_t) override { return 0; }
    uint64_t    joinLobby(uint64_t) override { return 0; }
    void        leaveLobby(uint64_t) override {}
    std::string lobbyData(uint64_t, const std::string&) override { return {}; }
    void        setLobbyData(uint64_t, const std::string&, const std::string&) override {}
    void        setLobbyMemberLimit(uint64_t, int32_t) override {}
    void        setLobbyJoinable(uint64_t, bool) override {}
    void        sendMessageToUser(uint64_t, const std::string&, int32_t, int32_t) override {}
    // Appends nothing, so a link's pump stops at its first empty batch.
    int32_t     receiveMessagesOnChannel(int32_t, int32_t, std::vector<SteamMessage>&) override { return 0; }
    void        closeSessionWithUser(uint64_t) override {}
    // 0 is none of the kSteamState values, and info keeps its defaults, with the ping unknown.
    int32_t     sessionConnectionInfo(uint64_t, SteamSessionInfo&) override { return 0; }
};

// Stands in whenever no other calls are set, so steamApi() can always return a reference.
AbsentSteam g_absent;
// Not owned: whoever sets it must keep it alive until it is replaced.
SteamApi*   g_api = nullptr;

constexpr int32_t kMinMembers = 1;
constexpr int32_t kMaxMembers = 8;  // the session's seats

// Leaves the lobby the player is in, if any, and forgets every lobby call.
void leaveAndClear(SteamServicesState& state) {
    // Must come before the id is zeroed below. Pending calls are only forgotten here; the library
    // isn't told.
    if (state.lobbyId != 0) steamApi().leaveLobby(state.lobbyId);
    state.lobbyId    = 0;
    state.lobbyOwner = 0;
    state.createCall = 0;
    state.joinCall   = 0;
    // A new attempt starts without the last one's error; steamLeaveLobby, in contrast, keeps the
    // text.
    state.errorText.clear();
}

// Guards the functions that change a lobby. While a create or join is still pending the id is 0,
// so they do nothing.
bool inLobby() { return steamServicesState().available && steamServicesState().lobbyId != 0; }

}  // namespace steam_services

SteamServicesState& steamServicesState() {
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static SteamServicesState state;
    return state;
}

SteamApi& steamApi() { return steam_services::g_api ? *steam_services::g_api : steam_services::g_absent; }

// nullptr brings back the absent library. The available flag is separate and isn't changed here.
void setSteamApi(SteamApi* api) { steam_services::g_api = api; }

// ---------------------------------------------------------------------------
// [SECTION] Identity
// ---------------------------------------------------------------------------

bool steamAvailable() { return steamServicesState().available; }

// Empty without Steam; steamUserId gives 0 in the same case.
std::string steamPersonaName() { return steamAvailable() ? steamApi().personaName() : std::string(); }

uint64_t steamUserId() { return steamAvailable() ? steamApi().userId() : 0; }

// ---------------------------------------------------------------------------
// [SECTION] Lobbies
// ---------------------------------------------------------------------------

void steamCreateLobby(int32_t members) {
    SteamServicesState& state = steamServicesState();
    if (!state.available) return;
    // The player is in one lobby at a time, so the old one is left before the new call is made.
    // Clearing afterwards would wipe the new createCall.
    steam_services::leaveAndClear(state);
    // A request for 0 becomes 1 and one for 12 becomes 8. The result is kept for steamSetSeats to
    // compare with.
    state.lobbyMembers = std::clamp(members, steam_services::kMinMembers, steam_services::kMaxMembers);
    state.createCall   = steamApi().createLobby(kSteamLobbyPublic, state.lobbyMembers);
}

void steamJoinLobby(uint64_t lobby) {
    SteamServicesState& state = steamServicesState();
    if (!state.available) return;
    steam_services::leaveAndClear(state);
    // Only the pending call is known at this point; lobbyId is still 0 when this returns.
    state.joinCall = steamApi().joinLobby(lobby);
}

// The ids and pending calls are cleared even when Steam is unavailable; only the call to the
// library depends on being in a lobby.
void steamLeaveLobby() {
    SteamServicesState& state = steamServicesState();
    if (steam_services::inLobby()) steamApi().leaveLobby(state.lobbyId);
    state.lobbyId    = 0;
    state.lobbyOwner = 0;
    state.createCall = 0;
    state.joinCall   = 0;
}

void steamInviteFriends() {
    if (steam_services::inLobby()) steamApi().inviteFriends(steamServicesState().lobbyId);
}

void steamSetJoinable(bool joinable) {
    if (steam_services::inLobby()) steamApi().setLobbyJoinable(steamServicesState().lobbyId, joinable);
}

void steamSetSeats(int32_t count) {
    SteamServicesState& state = steamServicesState();
    // Clamped before the comparison: asking for 10 in a lobby of 8 changes nothing and makes no
    // call.
    count = std::clamp(count, steam_services::kMinMembers, steam_services::kMaxMembers);
    if (!steam_services::inLobby() || count == state.lobbyMembers) return;
    state.lobbyMembers = count;
    steamApi().setLobbyMemberLimit(state.lobbyId, count);
    const std::string seats = std::to_string(count);
    // The member limit and the "seats" value are separate in the library, so both are set. The
    // value is read first and written only if it differs.
    if (steamApi().lobbyData(state.lobbyId, "seats") != seats) steamApi().setLobbyData(state.lobbyId, "seats", seats);
}

void steamSetLobbyData(const std::string& key, const std::string& value) {
    if (!steam_services::inLobby()) return;
    const uint64_t lobby = steamServicesState().lobbyId;
    // Callers may repeat the same value freely: an unchanged one is not written again.
    if (steamApi().lobbyData(lobby, key) != value) steamApi().setLobbyData(lobby, key, value);
}

// ---------------------------------------------------------------------------
// [SECTION] Reading the state
// ---------------------------------------------------------------------------

uint64_t steamLobbyId() { return steamServicesState().lobbyId; }

uint64_t steamLobbyOwner() { return steamServicesState().lobbyOwner; }

std::string steamErrorText() { return steamServicesState().errorText; }

// Refers to the shared state itself, so the contents can change under a caller that holds on to
// it; the text getters return copies.
const std::vector<SteamLobbyEntry>& steamLobbies() { return steamServicesState().lobbies; }

std::string steamStatusText() { return steamServicesState().statusText; }

}  // namespace bkn
