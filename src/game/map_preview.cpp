// Map previews: a small picture of a map drawn from its own data.

#include "game/game.h"

namespace bkn {

uint32_t Game::mapPreviewTexture(const MapDef* map) {
    (void)map;
    return 0;
}

void Game::drawMapPreviewPanel(const MapDef* map, glm::vec2 minCorner, glm::vec2 maxCorner,
                               const std::vector<glm::vec4>& startColours, bool showStarts) {
    (void)map;
    (void)minCorner;
    (void)maxCorner;
    (void)startColours;
    (void)showStarts;
}

void Game::dropMapPreviews() {}

void Game::drawLoadingScreen(const MapDef* map, float progress, const std::string& caption) {
    (void)map;
    (void)progress;
    (void)caption;
}

}  // namespace bkn
