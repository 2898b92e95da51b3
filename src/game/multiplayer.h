#pragma once
// The game's side of multiplayer: the build identity peers compare, the
// player's name, the chat log's entries, what the multiplayer menu and lobby
// keep between frames, and the made-up browser rows of BKN_FAKE_GAMES.

#include "net/net_session.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace bkn {

struct MapDef;

inline constexpr const char* kBuildLabel   = "0.22a";
inline constexpr const char* kVersionLabel = "Pre-release alpha 0.22a";
inline constexpr size_t      kJoinAddressBytes = 60;  // the join address field holds no more

// One line of the chat log: something said, or a notice about the sender.
struct ChatEntry {
    std::string name;           // the sender as shown
    std::string text;
    glm::vec4   colour{1.0f};   // the name's colour
    bool        team   = false;  // went to the sender's team only
    bool        notice = false;  // a notice ("turned chat off") rather than something said
    float       age    = 0.0f;   // seconds since it arrived
};

// One list of the game browser.
struct BrowseSelection {
    float   scroll    = 0.0f;  // rows, 0 .. hidden rows
    int32_t selected  = -1;    // -1: none
    double  clickTime = 0.0;   // the running clock at the last click on the selected row
};

// The waits of a running match; kept by the real-time turn driver, read by the
// session log and the warning line.
struct WaitFigures {
    float   current = 0.0f;  // seconds the present step has waited
    float   total   = 0.0f;
    float   longest = 0.0f;
    int32_t shown   = 0;     // finished waits long enough to be shown
};

// What the multiplayer menu, the lobby and the chat line keep between frames.
struct MultiplayerState {
    std::string             status;         // the menu's and lobby's message: a failed host, join or start
    std::string             roomAddress;    // what a local-network host shows as its address
    std::string             joinAddress;    // typed into JOIN BY ADDRESS, at most kJoinAddressBytes
    std::string             listedMapName;  // the browser row last joined; empty after a typed join
    BrowseSelection         steamBrowse, lanBrowse;
    std::array<uint32_t, 2> browseRefresh{};  // cleared by Refresh; nothing here reads them
    WaitFigures             waits;
    bool                    chatTyping = false;  // the chat line is open
    bool                    chatToTeam = false;
    float                   chatBlink  = 0.0f;   // seconds; the cursor shows below .6 of each
};

// "0.22a+" and eight hex digits from the bytes of the running program file;
// buildIdOf hashes the given file. An unreadable file hashes no byte.
inline constexpr uint64_t kBuildHashStart = 0x6b3f29d1c4e8a057ull;  // ours; builds that must match share it
std::string buildId();
std::string buildIdOf(const std::string& path);
// buildId, computed once per process.
std::string cachedBuildId();
// BKN_NAME, the Steam persona, USERNAME, USER, else "Player"; empty counts as unset.
std::string playerName();

// BKN_FAKE_GAMES read once: 0 unset, -1 "nosteam", else its leading number in 0..200.
int32_t fakeGamesCount();
int32_t parseFakeGamesCount(const char* value);  // the same rule for a given value (null: unset)
// Made-up browser rows: count Steam rows, or local-network rows, against the build.
std::vector<GameListing> makeFakeGames(int32_t count, bool steamRows, const std::string& build);
// The first map of all maps (data and the user's) whose display name is the text exactly.
const MapDef* findMapByName(const std::string& name);

}  // namespace bkn
