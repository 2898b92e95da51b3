// The world events of a frame: pings, mission messages, captures, effects,
// sounds, scares, shakes and the rebuilds that the change needs.

#include "game/game.h"

namespace bkn {

void Game::handleWorldEvent(const MatchEvent& event) {
    if (event.kind == EventGroundLevelled) refreshLevelledGround(event);
}

}  // namespace bkn
