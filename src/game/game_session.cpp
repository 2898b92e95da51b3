// The Game's side of a multiplayer session: hosting, joining, leaving, the
// lobby's match set-up, the match start on this machine and the session log.
//
// Index:
// [SECTION] Hosting and joining
// [SECTION] Leaving
// [SECTION] Seats and the match set-up
// [SECTION] The match on this machine
// [SECTION] Session log

#include "game/game.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "net/udp_link.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace bkn {

namespace game_session {

constexpr int32_t kNoMapPlayers = 2;     // the seats of a set-up without a map
constexpr float   kShownWait    = 0.4f;  // seconds: a longer wait is on screen
constexpr int32_t kHostSeat     = 0;

// The map's player count held to the eight slot rows; two without a map.
int32_t mapPlayers(const MapDef* map) {
    return std::clamp(map != nullptr ? map->players : kNoMapPlayers, 0, int32_t(kSettingsSlots));
}

bool chatSwitchedOff(const Game& game) { return !game.settings.chat || game.options.chatOff; }

// The turn state reads the session's adapter, so it goes first; each pointer is
// nulled before its object goes (the session's destructor says BYE).
void dropSession(Game& game) {
    std::unique_ptr<LockstepState> turns(game.lockstep.release());
    turns.reset();
    std::unique_ptr<NetSession> leaving(game.session.release());
    leaving.reset();
}

// A failed host or join: the message, no session, the multiplayer menu.
void failOpening(Game& game, const std::string& message) {
    game.multiplayer.status = message;
    dropSession(game);
    game.screen = 5;
}

// Clears what a new host or join starts without.
void startAfresh(Game& game) {
    game.multiplayer.status.clear();
    game.chatLines.clear();
}

// The session to join with: the Game's own when it has one, else a new one.
NetSession& joiningSession(Game& game) {
    if (game.session == nullptr) game.session = std::make_unique<NetSession>(cachedBuildId());
    game.session->setChatOff(chatSwitchedOff(game));
    return *game.session;
}

// The first map that is not one of the user's own, in file order; null when none.
const MapDef* firstDataMap(const Rules& data) {
    for (const MapDef* map : data.mapOrder)
        if (map != nullptr && !map->fromUserFolder) return map;
    return nullptr;
}

// The difficulty of an AI row: the first, replaced by each later one the row
// names exactly or, for a row that names none, by each later default.
const DifficultyDef* rowDifficulty(const Rules& data, const std::string& level) {
    if (data.difficultyOrder.empty()) return nullptr;
    const DifficultyDef* chosen = data.difficultyOrder.front();
    for (size_t i = 1; i < data.difficultyOrder.size(); ++i) {
        const DifficultyDef* d = data.difficultyOrder[i];
        if (level.empty() ? d->Default : d->id == level) chosen = d;
    }
    return chosen;
}

int32_t countForLog(uint64_t value) { return int32_t(std::min<uint64_t>(value, uint64_t(INT32_MAX))); }

}  // namespace game_session

// ---------------------------------------------------------------------------
// [SECTION] Hosting and joining
// ---------------------------------------------------------------------------

void Game::hostGame(bool overSteam) {
    using namespace game_session;
    startAfresh(*this);
    // A turn state left over would read the replaced session's adapter.
    lockstep.reset();
    session = std::make_unique<NetSession>(cachedBuildId());  // the old one goes now, freeing its port
    session->setChatOff(chatSwitchedOff(*this));
    std::string       error;
    const std::string name = playerName();
    const bool        opened = overSteam ? session->hostSteam(name, error)
                                         : session->hostLan(name, kDefaultGamePort, error, options.hostLoopback);
    if (!opened) return failOpening(*this, "Can't host: " + error);

    multiplayer.roomAddress.clear();
    if (!overSteam) {
        // A host on the loopback address can be reached only there.
        multiplayer.roomAddress = options.hostLoopback ? "127.0.0.1" : localAddressText();
        if (multiplayer.roomAddress.empty()) multiplayer.roomAddress = "this PC's address";
    }
    const int32_t players = mapPlayers(currentRules().findMap(settings.skirmishMap));
    const bool    hasHuman = std::any_of(settings.slots.begin(), settings.slots.end(),
                                         [](const SettingsSlot& slot) { return slot.seatKind == kSlotHuman; });
    if (!hasHuman) settings.slots[0].seatKind = kSlotHuman;
    if (openSeatCount() == 0)
        for (int32_t row = 0; row < players; ++row) {
            SettingsSlot& slot = settings.slots[size_t(row)];
            if (slot.seatKind == kSlotHuman) continue;
            slot.seatKind = kSlotRemote;
            break;
        }
    screen = 6;
}

void Game::joinGame(const std::string& address) {
    using namespace game_session;
    startAfresh(*this);
    UdpAddress host;
    if (!resolveAddress(address, kDefaultGamePort, host)) {
        // Nothing was opened for it: a session kept from before stays as it was.
        multiplayer.status = "Can't find " + address;
        screen = 5;
        return;
    }
    std::string error;
    if (!joiningSession(*this).joinLan(host, playerName(), error, options.hostLoopback))
        return failOpening(*this, "Can't join: " + error);
    screen = 6;
}

void Game::joinSteamGame(uint64_t lobby) {
    using namespace game_session;
    startAfresh(*this);
    std::string error;
    if (!joiningSession(*this).joinSteam(lobby, playerName(), error)) return failOpening(*this, "Can't join: " + error);
    screen = 6;
}

// ---------------------------------------------------------------------------
// [SECTION] Leaving
// ---------------------------------------------------------------------------

void Game::endSession() {
    logSessionStats();
    // The replay and summary are kept while the match is still a multiplayer
    // one: the summary says so, and the main menu's autosave finds nothing.
    saveLastReplay();
    game_session::dropSession(*this);
    multiplayer.waits.current = 0.0f;
    multiplayer.chatTyping = false;
    chatTyped.clear();
    window.setTextInput(false);
    chatLines.clear();
    multiplayer.status.clear();
    goToMainMenu();
}

// ---------------------------------------------------------------------------
// [SECTION] Seats and the match set-up
// ---------------------------------------------------------------------------

int32_t Game::openSeatCount() const {
    const int32_t players = game_session::mapPlayers(currentRules().findMap(settings.skirmishMap));
    int32_t       open    = 0;
    for (int32_t row = 0; row < players; ++row)
        if (settings.slots[size_t(row)].seatKind == kSlotRemote) ++open;
    return open;
}

int32_t Game::totalResends() const {
    if (session == nullptr) return 0;
    uint64_t sum = 0;
    for (size_t seat = 0; seat < session->names.size(); ++seat) sum += session->linkResends(int32_t(seat));
    return game_session::countForLog(sum);
}

MatchSpec Game::lobbyMatchSpec() const {
    using namespace game_session;
    const Rules& data = currentRules();
    MatchSpec    spec;
    // The user's own maps are not on the other machines.
    const MapDef* map = data.findMap(settings.skirmishMap);
    if (map == nullptr || map->fromUserFolder) map = firstDataMap(data);
    if (map != nullptr) {
        spec.map          = map->id;
        spec.terrainSeed  = map->seed;
        spec.terrainCells = map->widthCells;
    }
    spec.fog          = settings.fogOfWar;
    spec.superweapons = settings.superweapons;
    spec.aiSeed       = uint32_t(matchSeed());

    const FactionDef* byDefault = data.findFaction(settings.faction);
    if (byDefault == nullptr && !data.factionOrder.empty()) byDefault = data.factionOrder.front();

    // The host's own row first, the others in row order.
    std::vector<int32_t> order;
    const int32_t        players = mapPlayers(map);
    for (int32_t row = 0; row < players; ++row) {
        const int32_t kind = settings.slots[size_t(row)].seatKind;
        if (kind == kSlotHuman)
            order.insert(order.begin(), row);
        else if (kind == kSlotAI || kind == kSlotRemote)
            order.push_back(row);
    }
    spec.players = std::min(int32_t(order.size()), int32_t(spec.seats.size()));

    // Everyone on one team is no team.
    const int32_t firstTeam = order.empty() ? 0 : settings.slots[size_t(order.front())].seatTeam;
    const bool    oneTeam   = !order.empty() && firstTeam > 0 &&
                         std::all_of(order.begin(), order.end(), [&](int32_t row) {
                             return settings.slots[size_t(row)].seatTeam == firstTeam;
                         });

    for (int32_t k = 0; k < spec.players; ++k) {
        const int32_t       row  = order[size_t(k)];
        const SettingsSlot& slot = settings.slots[size_t(row)];
        SeatSpec&           seat = spec.seats[size_t(k)];
        const FactionDef*   side = slot.faction.empty() ? nullptr : data.findFaction(slot.faction);
        if (side == nullptr) side = byDefault;
        seat.faction    = side != nullptr ? side->id : std::string();
        seat.team       = oneTeam || slot.seatTeam <= 0 ? -1 : slot.seatTeam - 1;
        seat.ai         = slot.seatKind == kSlotAI;
        seat.start      = row;
        seat.startMoney = settings.startMoney;
        if (!seat.ai) continue;
        if (const DifficultyDef* level = rowDifficulty(data, slot.aiLevel)) {
            seat.difficulty = level->id;
            seat.income     = level->Income;
            seat.aiDelay    = level->WaveDelay;
        }
    }
    return spec;
}

std::string Game::seatChatName(int32_t seat) const {
    if (session == nullptr || seat < 0 || size_t(seat) >= session->names.size()) return "?";
    const std::string& name = session->names[size_t(seat)];
    return session->isChatOff(seat) ? name + " (chat off)" : name;
}

// ---------------------------------------------------------------------------
// [SECTION] The match on this machine
// ---------------------------------------------------------------------------

void Game::beginNetMatch() {
    // Only a started session has a set-up to build the match from.
    if (session == nullptr || session->role != NetSession::kRunning) return;
    screen = 0;
    menuBackdrop = spectating = watchingOn = replayPlayback = false;
    options.showcase = options.menuBattle = false;
    options.stressCount = 0;
    options.mission.clear();
    gameSpeed = 1;
    multiplayer.waits = WaitFigures{};
    saveSettings();
    startMatch();

    const int32_t players = world != nullptr ? world->playerCount : 0;
    SDL_Log("Multiplayer: match started on %s as player %d of %d (%d peers)", session->spec.map.c_str(),
            localSeat + 1, players, session->lockstep.seatCount);
    if (world == nullptr || localSeat < 0 || localSeat >= int32_t(world->seats.size())) return;
    if (const FactionDef* faction = world->seats[size_t(localSeat)].faction)
        showToast("You are " + faction->Name + ", player " + std::to_string(localSeat + 1));
}

// ---------------------------------------------------------------------------
// [SECTION] Session log
// ---------------------------------------------------------------------------

void Game::logSessionStats() const {
    using namespace game_session;
    if (lockstep == nullptr) return;
    const WaitFigures& waits = multiplayer.waits;
    // A wait still in progress that is on screen counts, and may be the longest.
    const int32_t shown   = waits.shown + (waits.current > kShownWait ? 1 : 0);
    const float   longest = std::max(waits.longest, waits.current);
    const uint64_t tick   = world != nullptr ? world->tickCount : 0;
    SDL_Log("Multiplayer: left at tick %llu (turn %lld), waited %.1f s (%d waits shown, longest %.1f s, %d stalled "
            "steps), %d resends, %s",
            static_cast<unsigned long long>(tick), static_cast<long long>(lockstep->turnOf()), double(waits.total),
            shown, double(longest), lockstep->stalledSteps, totalResends(),
            lockstep->desyncTurn < 0 ? "in sync" : "OUT OF SYNC");

    const bool  host = session != nullptr && session->localSeat == kHostSeat;
    std::string roundTrip;
    if (host) roundTrip = ", worst round trip " + std::to_string(lockstep->worstRoundTrip()) + " ms";
    SDL_Log("Multiplayer: turn delay at the end %d turns%s", lockstep->turnDelay, roundTrip.c_str());

    if (session == nullptr) return;
    // The host has a link to every other seat, a client only to the host.
    for (int32_t seat = 0; seat < int32_t(session->names.size()); ++seat) {
        if (host ? seat == session->localSeat : seat != kHostSeat) continue;
        const std::string connection = session->connectionText(seat);
        SDL_Log("Multiplayer: link to %s: %d resends%s%s", session->names[size_t(seat)].c_str(),
                countForLog(session->linkResends(seat)), connection.empty() ? "" : ", ", connection.c_str());
    }
}

}  // namespace bkn
