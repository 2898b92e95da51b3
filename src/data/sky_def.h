#pragma once
// [Sky] and [Weather] records.

#include <cstdint>
#include <string>
#include <utility>

#include <glm/vec3.hpp>

namespace bkn {

// Lighting and colour grading of a scene. Colours are red, green, blue.
struct SkyDef {
    std::string id;
    glm::vec3   Zenith        = {0.36f, 0.52f, 0.74f};  // written 0..255
    glm::vec3   Horizon       = {0.74f, 0.77f, 0.80f};  // written 0..255
    glm::vec3   SunGlow       = {0.95f, 0.85f, 0.65f};  // written 0..255
    float       SunGlowAmount = 0.25f;
    float       SunElevation  = 55.0f;   // degrees, 2..89
    float       SunAzimuth    = 308.0f;  // degrees
    glm::vec3   Sun           = {1.0f, 0.93f, 0.80f};
    glm::vec3   AmbientSky    = {0.275f, 0.32f, 0.40f};
    glm::vec3   AmbientGround = {0.165f, 0.143f, 0.121f};
    float       SunDisc       = 1.0f;
    float       Clouds        = 0.4f;                     // 0..1
    glm::vec3   CloudColor    = {0.96f, 0.96f, 0.97f};  // written 0..255
    float       CloudScale    = 1400.0f;                  // metres, at least 50
    float       CloudSpeed    = 8.0f;
    float       CloudShadow   = 0.35f;
    float       HazeStart     = 120.0f;   // metres
    float       Visibility    = 1300.0f;  // metres, at least HazeStart + 50
    int32_t     Tonemap       = 1;        // 0 ACES, 1 AgX
    float       Exposure      = 0.85f;    // above 0
    float       Saturation    = 1.0f;
    float       Contrast      = 1.0f;  // above 0
    glm::vec3   Tint          = {1.0f, 1.0f, 1.0f};
    std::pair<float, float> Bloom = {0.35f, 0.8f};  // amount >= 0, start 0..1 (below 1)
    float       Vignette      = 0.0f;               // 0..1
    float       NightLights   = 0.0f;               // 0..1
};

enum : int32_t { kTonemapACES = 0, kTonemapAgX = 1 };
enum : int32_t { kPrecipitationNone = 0, kPrecipitationRain = 1, kPrecipitationSnow = 2 };

// The skies of a day and what falls from them.
struct WeatherDef {
    std::string id;
    SkyDef*     Sky           = nullptr;
    SkyDef*     DuskSky       = nullptr;
    SkyDef*     NightSky      = nullptr;
    int32_t     Precipitation = kPrecipitationNone;
    float       Density       = 0.7f;  // 0..1
    float       Wind          = 2.0f;
    float       Wetness       = 0.0f;  // 0..1
    float       SnowCover     = 0.0f;  // 0..1
    float       Mist          = 0.0f;  // per metre, 0..0.1
    float       MistHeight    = 6.0f;  // metres, at least 0.5
};

}  // namespace bkn
