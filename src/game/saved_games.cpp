// Saved games: writing a save, listing the saves, loading one and catching up
// to it, and the medals of won missions.

#include "game/game.h"

namespace bkn {

std::string localTimeText(const char* format) { return format ? std::string() : std::string(); }

bool Game::canSave() const { return false; }

bool Game::saveGame(bool) { return false; }

void Game::listSavedGames() {
    savedGames.clear();
    selectedSave = -1;
}

bool Game::loadSave(const std::string&) { return false; }

void Game::catchUpToSave() {}

void Game::awardMedal() {}

}  // namespace bkn
