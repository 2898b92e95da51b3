// The Game's side of a multiplayer session: hosting, joining, leaving, the
// lobby's match set-up, the match start on this machine and the session log.

#include "game/game.h"

namespace bkn {

void        Game::hostGame(bool) {}
void        Game::joinGame(const std::string&) {}
void        Game::joinSteamGame(uint64_t) {}
void        Game::endSession() {}
void        Game::beginNetMatch() {}
void        Game::logSessionStats() const {}
int32_t     Game::openSeatCount() const { return 0; }
int32_t     Game::totalResends() const { return 0; }
MatchSpec   Game::lobbyMatchSpec() const { return {}; }
std::string Game::seatChatName(int32_t) const { return "?"; }

}  // namespace bkn
