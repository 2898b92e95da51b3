// The game browser: the lists of open games with their selection, and the
// made-up rows of BKN_FAKE_GAMES.

#include "game/game.h"

namespace bkn {

int32_t                  fakeGamesCount() { return 0; }
int32_t                  parseFakeGamesCount(const char*) { return 0; }
std::vector<GameListing> makeFakeGames(int32_t, bool, const std::string&) { return {}; }
const MapDef*            findMapByName(const std::string&) { return nullptr; }

bool Game::drawBrowserButtons(glm::vec2, glm::vec2, const std::vector<GameListing>&, BrowseSelection&, bool) {
    return false;
}
void Game::drawGameBrowser(glm::vec2, glm::vec2, const std::vector<GameListing>&, BrowseSelection&, bool,
                           const std::string&) {}
void Game::joinListedGame(const GameListing&, bool) {}

}  // namespace bkn
