// Picks: what lies under a point of the edited map, and what a pick names.

#include "game/game.h"

namespace bkn {

std::vector<Pick> Game::pickCandidates(glm::vec2 point) const {
    (void)point;
    return {};
}

Pick Game::pickAt(glm::vec2 point) const {
    const std::vector<Pick> candidates = pickCandidates(point);
    return candidates.empty() ? Pick{} : candidates.front();
}

bool Game::pickValid(const Pick& pick) const {
    (void)pick;
    return false;
}

glm::vec2 Game::pickPosition(const Pick& pick) const {
    (void)pick;
    return glm::vec2(0.0f);
}

bool Game::currentPickValid() const { return pickValid(editor.pick); }

glm::vec2 Game::currentPickPosition() const { return pickPosition(editor.pick); }

std::string Game::currentPickLabel() const { return {}; }

void Game::togglePickInList(const Pick& pick) { (void)pick; }

}  // namespace bkn
