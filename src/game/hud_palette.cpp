// The match HUD's build palette, unit card and definition pictures.

#include "game/game.h"

namespace bkn {

bool Game::tabHasOffer(const BuildTabDef&) const { return false; }

void Game::followFactoryTab() {}

void Game::keepBuildTab() {}

std::vector<PaletteEntry> Game::layoutBuildPalette() { return {}; }

const PaletteEntry* Game::drawBuildPalette(const std::vector<PaletteEntry>&) { return nullptr; }

uint32_t Game::defPortraitTexture(const BuildingDef*, const UnitDef*) { return 0; }

void Game::drawUnitCard(const PaletteEntry&) {}

void Game::renderPortraits() {}

void Game::dropPictureCache() {}

}  // namespace bkn
