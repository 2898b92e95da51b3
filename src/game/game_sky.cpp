// Sky, weather and light of a match or of the editor's map: which [Sky] and
// [Weather] apply, and the renderer's atmosphere, precipitation, mist and
// shore look made from them.
//
// Index
//   [SECTION] Lookups
//   [SECTION] Resolution
//   [SECTION] Renderer inputs

#include "game/game.h"

#include <cmath>
#include <string>
#include <string_view>

#include <glm/exponential.hpp>

#include "base/numbers.h"
#include "base/ini.h"
#include "data/rules.h"
#include "defs/map_def.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Lookups
//-----------------------------------------------------------------------------

// The [Sky] of the present data with that id; the first in file order for an
// empty name. Walks the file-order list, so a sky a reload dropped is not found.
const SkyDef* findSky(const Rules& data, std::string_view name) {
    if (name.empty()) return data.skyOrder.empty() ? nullptr : data.skyOrder.front();
    for (const SkyDef* sky : data.skyOrder)
        if (sky != nullptr && equalsNoCase(sky->id, name)) return sky;
    return nullptr;
}

// 0 Day, 1 Dusk, 2 Night; -1 for any other text.
int32_t lightOfText(std::string_view text) {
    if (equalsNoCase(text, "Day")) return 0;
    if (equalsNoCase(text, "Dusk")) return 1;
    if (equalsNoCase(text, "Night")) return 2;
    return -1;
}

glm::vec3 toLinear(const glm::vec3& displayColour) { return glm::pow(displayColour, glm::vec3(2.2f)); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Resolution
//-----------------------------------------------------------------------------

namespace {

// The mission being played, or none.
const MissionRuntime* missionOf(const MatchWorld* world) {
    return world != nullptr && world->missionRuntime.mission != nullptr ? &world->missionRuntime : nullptr;
}

}  // namespace

const WeatherDef* Game::resolveWeather(const MapDef* map) const {
    const MissionRuntime* mission = missionOf(world.get());
    std::string name = !options.weather.empty() || mission == nullptr ? options.weather : mission->weather;
    if (name.empty() && map != nullptr) name = map->weather;
    return rules().findWeather(name);
}

const SkyDef* Game::resolveWeatherAndLight(const MapDef* map) const {
    const Rules&          data = rules();
    const MissionRuntime* mission = missionOf(world.get());
    const std::string& lightText = !options.light.empty() || mission == nullptr ? options.light : mission->light;
    const WeatherDef*  weather = resolveWeather(map);

    int32_t light = lightOfText(lightText);
    if (light < 0) light = map != nullptr ? static_cast<int32_t>(map->light) : 0;

    // A light named by the options or the mission sets the map's own sky
    // aside, so that the weather's sky for that light is used.
    std::string skyName = options.sky;
    if (skyName.empty() && map != nullptr && lightText.empty()) skyName = map->sky;
    if (!skyName.empty())
        if (const SkyDef* named = findSky(data, skyName)) return named;

    if (weather != nullptr) {
        const SkyDef* fromWeather = weather->Sky;
        if (light == 1) fromWeather = weather->DuskSky != nullptr ? weather->DuskSky : weather->Sky;
        if (light == 2)
            fromWeather = weather->NightSky != nullptr  ? weather->NightSky
                          : weather->DuskSky != nullptr ? weather->DuskSky
                                                        : weather->Sky;
        if (fromWeather != nullptr) return fromWeather;
    }
    return findSky(data, "");
}

//-----------------------------------------------------------------------------
// [SECTION] Renderer inputs
//-----------------------------------------------------------------------------

namespace {

// A renderer no sky has touched: the defaults of every atmosphere input.
const Renderer& untouchedRenderer() {
    static const Renderer fresh;
    return fresh;
}

void writeDefaultAtmosphere(Renderer& r) {
    const Renderer& fresh = untouchedRenderer();
    r.sunDir = fresh.sunDir;
    r.sunColor = fresh.sunColor;
    r.ambSky = fresh.ambSky;
    r.ambGround = fresh.ambGround;
    r.skyZenith = fresh.skyZenith;
    r.skyHorizon = fresh.skyHorizon;
    r.sunGlow = fresh.sunGlow;
    r.sunDisc = fresh.sunDisc;
    r.cloudColor = fresh.cloudColor;
    r.cloudCover = fresh.cloudCover;
    r.cloudScale = fresh.cloudScale;
    r.cloudSpeed = fresh.cloudSpeed;
    r.cloudShadow = fresh.cloudShadow;
    r.cloudAltitude = fresh.cloudAltitude;
    r.hazeStart = fresh.hazeStart;
    r.hazeEnd = fresh.hazeEnd;
    r.grade = fresh.grade;
    r.gradeTint = fresh.gradeTint;
    r.bloomAmount = fresh.bloomAmount;
    r.bloomThreshold = fresh.bloomThreshold;
    r.vignette = fresh.vignette;
    r.nightFactor = fresh.nightFactor;
}

void writeSkyAtmosphere(Renderer& r, const SkyDef& sky, const MapDef* map) {
    const bool  mapSun = map != nullptr && map->sunElevation >= 0.0f;
    const float elevation = (mapSun ? map->sunElevation : sky.SunElevation) * kDegreesToRadians;
    const float azimuth = (mapSun ? map->sunBearing : sky.SunAzimuth) * kDegreesToRadians;
    r.sunDir = glm::vec3(std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                         -std::cos(azimuth) * std::cos(elevation));
    r.sunColor = sky.Sun;
    r.ambSky = sky.AmbientSky;
    r.ambGround = sky.AmbientGround;
    r.skyZenith = toLinear(sky.Zenith);
    r.skyHorizon = toLinear(sky.Horizon);
    r.sunGlow = glm::vec4(toLinear(sky.SunGlow), sky.SunGlowAmount);
    r.sunDisc = sky.SunDisc;
    r.cloudColor = toLinear(sky.CloudColor);
    r.cloudCover = sky.Clouds;
    r.cloudScale = sky.CloudScale;
    r.cloudSpeed = sky.CloudSpeed;
    r.cloudShadow = sky.CloudShadow;
    r.cloudAltitude = untouchedRenderer().cloudAltitude;  // the same for every sky
    r.hazeStart = sky.HazeStart;
    r.hazeEnd = sky.Visibility;
    r.grade = glm::vec4(sky.Tonemap == kTonemapAgX ? 1.0f : 0.0f, sky.Exposure, sky.Saturation, sky.Contrast);
    r.gradeTint = sky.Tint;
    r.bloomAmount = sky.Bloom.first;
    r.bloomThreshold = sky.Bloom.second;
    r.vignette = sky.Vignette;
    r.nightFactor = sky.NightLights;
}

void writeWeather(Renderer& r, const WeatherDef* weather) {
    r.mist = glm::vec4(0.0f);
    r.precipKind = 0;
    r.precipAmount = 0.0f;
    r.wind = 0.0f;
    r.wetness = 0.0f;
    r.snowCover = 0.0f;
    if (weather == nullptr) return;
    // The mist lies on the sea level.
    if (weather->Mist > 0.0f) r.mist = glm::vec4(weather->Mist, -1.2f, weather->MistHeight, 0.0f);
    if (weather->Precipitation == kPrecipitationRain || weather->Precipitation == kPrecipitationSnow)
        r.precipKind = weather->Precipitation;
    r.precipAmount = weather->Density;
    r.wind = weather->Wind;
    r.wetness = weather->Wetness;
    r.snowCover = weather->SnowCover;
}

}  // namespace

void Game::applySky(const MapDef* map) {
    const WeatherDef* weather = resolveWeather(map);
    const SkyDef*     sky = resolveWeatherAndLight(map);
    if (sky != nullptr) writeSkyAtmosphere(renderer, *sky, map);
    else writeDefaultAtmosphere(renderer);
    writeWeather(renderer, weather);

    const ShoreSettings& shore = rules().shore;
    renderer.shore = map != nullptr && map->shore[0] >= 0.0f
                         ? glm::vec4(map->shore[0], map->shore[1], map->shore[2], map->shore[3])
                         : glm::vec4(shore.FoamDepth, shore.FoamOpacity, shore.WetBand, shore.WetDarken);
}

}  // namespace bkn
