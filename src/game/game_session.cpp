// The Game's side of a multiplayer session: hosting, joining, leaving, the
// lobby's match set-up, the match start on this machine and the session log.

#include "game/game.h"

#include "data/rules.h"

namespace bkn {

void        Game::hostGame(bool) {}
void        Game::joinGame(const std::string&) {}
void        Game::joinSteamGame(uint64_t) {}
void        Game::endSession() {}
void        Game::beginNetMatch() {}
void        Game::logSessionStats() const {}

int32_t Game::openSeatCount() const {
    const MapDef* map     = currentRules().findMap(settings.skirmishMap);
    const int32_t players = map != nullptr ? map->players : 2;
    int32_t       open    = 0;
    for (int32_t row = 0; row < players && row < int32_t(kSettingsSlots); ++row)
        if (settings.slots[size_t(row)].seatKind == kSlotRemote) ++open;
    return open;
}

int32_t     Game::totalResends() const { return 0; }
MatchSpec   Game::lobbyMatchSpec() const { return {}; }

std::string Game::seatChatName(int32_t seat) const {
    if (session == nullptr || seat < 0 || size_t(seat) >= session->names.size()) return "?";
    const std::string& name = session->names[size_t(seat)];
    return session->isChatOff(seat) ? name + " (chat off)" : name;
}

}  // namespace bkn
