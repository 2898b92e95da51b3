// Sky, weather and light of a match or of the editor's map.

#include "game/game.h"

namespace bkn {

const SkyDef* Game::resolveWeatherAndLight(const MapDef*) const { return nullptr; }
const WeatherDef* Game::resolveWeather(const MapDef*) const { return nullptr; }
void Game::applySky(const MapDef*) {}

}  // namespace bkn
