// Stamps: copies kept as small map folders and loaded back into the clipboard.

#include "game/game.h"

namespace bkn {

std::vector<std::string> Game::listStamps() const { return {}; }
bool Game::saveStamp(const std::string& /*name*/) { return false; }
bool Game::loadStamp(const std::string& /*folderName*/) { return false; }

}  // namespace bkn
