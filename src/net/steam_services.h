#pragma once
#include "net/steam_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// One open lobby of this game, as the browser lists it.
struct SteamLobbyEntry {
    uint64_t    lobby = 0;
    std::string hostName;
    std::string map;
    std::string build;
    int32_t     players = 0;
    int32_t     seats   = 0;
};

// The process's Steam state. The calls below change it; the library's results
// and callbacks keep the rest up to date (the lobby entered, errors, the list).
struct SteamServicesState {
    bool        available    = false;
    uint64_t    lobbyId      = 0;
    uint64_t    lobbyOwner   = 0;
    uint64_t    createCall   = 0;
    uint64_t    joinCall     = 0;
    int32_t     lobbyMembers = 2;  // the member limit last asked for, 1..8
    std::string errorText;
    std::vector<SteamLobbyEntry> lobbies;
    std::string statusText = "Steam isn't set up yet";
};

SteamServicesState& steamServicesState();
// The library's calls: a stand-in that does nothing unless a test put its own.
SteamApi&           steamApi();
// nullptr puts the stand-in back.
void                setSteamApi(SteamApi* api);

bool        steamAvailable();
std::string steamPersonaName();
uint64_t    steamUserId();
void        steamCreateLobby(int32_t members);
void        steamJoinLobby(uint64_t lobby);
void        steamLeaveLobby();
void        steamInviteFriends();
void        steamSetJoinable(bool joinable);
void        steamSetSeats(int32_t count);
void        steamSetLobbyData(const std::string& key, const std::string& value);
uint64_t    steamLobbyId();
uint64_t    steamLobbyOwner();
std::string steamErrorText();
const std::vector<SteamLobbyEntry>& steamLobbies();
std::string steamStatusText();

}  // namespace bkn
