/*
 * Turns one ini section into a sky or weather record inside the rules. Both readers find or add
 * the record by the section's id, put it back to its defaults, then read the keys with the
 * record's current values as the usual fallbacks. Limits are tested after the values are stored,
 * so a refused record still holds them and only the load's error marks the failure. A weather
 * doesn't copy its skies but points to records in the sky table.
 */
#include "data/sky_def.h"

#include "data/rules.h"
#include "base/numbers.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

// Index of this file:
// [SECTION] [Sky]
// [SECTION] [Weather]

// ---------------------------------------------------------------------------
// [SECTION] [Sky]
// ---------------------------------------------------------------------------

namespace {

// Written so that a "nan" value fails every limit instead of slipping through
// to the renderer.

// The first failed limit of a sky, or null.
const char* skyLimitProblem(const SkyDef& s) {
    // The amount has no upper limit. A start of 0 passes, while exactly 1 is refused.
    if (!(s.Bloom.first >= 0.0f) || !(s.Bloom.second >= 0.0f && s.Bloom.second < 1.0f))
        return "Bloom must be an amount >= 0 and a start 0..1 (below 1)";
    if (!(s.Exposure > 0.0f)) return "Exposure must be above 0";
    if (!(s.Contrast > 0.0f)) return "Contrast must be above 0";
    if (!within(s.SunElevation, 2.0f, 89.0f)) return "SunElevation must be 2..89 degrees";
    if (!within(s.Clouds, 0.0f, 1.0f)) return "Clouds must be 0..1";
    if (!(s.CloudScale >= 50.0f)) return "CloudScale must be at least 50 m";
    // Writing HazeStart = 1260 alone fails: Visibility keeps its default 1300, and 1260 + 50 =
    // 1310 exceeds it.
    if (!(s.HazeStart + 50.0f <= s.Visibility)) return "Visibility must be at least HazeStart + 50 m";
    return nullptr;
}

}  // namespace

void readSkySection(SectionLoad& load, const IniSection& section) {
    SkyDef& sky = load.rules.skies.findOrAdd(section.id);
    // The reset comes before any key is read, so a second section with the same id replaces the
    // first instead of adding to it.
    resetKeepingId(sky);
    SectionReader r(section, load.error);

    // True marks a colour written as 0..255; the light colours and Tint pass false and use the
    // record's own scale.
    sky.Zenith        = r.getColour("Zenith", sky.Zenith, true);
    sky.Horizon       = r.getColour("Horizon", sky.Horizon, true);
    sky.SunGlow       = r.getColour("SunGlow", sky.SunGlow, true);
    sky.SunGlowAmount = r.getNumber("SunGlowAmount", sky.SunGlowAmount);
    sky.SunElevation  = r.getNumber("SunElevation", sky.SunElevation);
    sky.SunAzimuth    = r.getNumber("SunAzimuth", sky.SunAzimuth);
    sky.Sun           = r.getColour("Sun", sky.Sun, false);
    sky.AmbientSky    = r.getColour("AmbientSky", sky.AmbientSky, false);
    sky.AmbientGround = r.getColour("AmbientGround", sky.AmbientGround, false);
    sky.SunDisc       = r.getNumber("SunDisc", sky.SunDisc);
    sky.Clouds        = r.getNumber("Clouds", sky.Clouds);
    sky.CloudColor    = r.getColour("CloudColor", sky.CloudColor, true);
    sky.CloudScale    = r.getNumber("CloudScale", sky.CloudScale);
    sky.CloudSpeed    = r.getNumber("CloudSpeed", sky.CloudSpeed);
    sky.CloudShadow   = r.getNumber("CloudShadow", sky.CloudShadow);
    sky.HazeStart     = r.getNumber("HazeStart", sky.HazeStart);
    sky.Visibility    = r.getNumber("Visibility", sky.Visibility);

    // Without the key the default AgX stays. An unknown word is reported at its entry and changes
    // nothing; case doesn't matter.
    if (const IniEntry* e = r.find("Tonemap")) {
        if (equalsNoCase(e->value, "AgX")) sky.Tonemap = kTonemapAgX;
        else if (equalsNoCase(e->value, "ACES")) sky.Tonemap = kTonemapACES;
        else r.entryError(*e, "Tonemap must be AgX or ACES");
    }

    sky.Exposure    = r.getNumber("Exposure", sky.Exposure);
    sky.Saturation  = r.getNumber("Saturation", sky.Saturation);
    sky.Contrast    = r.getNumber("Contrast", sky.Contrast);
    sky.Tint        = r.getColour("Tint", sky.Tint, false);
    sky.Bloom       = r.getTwoNumbers("Bloom", sky.Bloom);
    // These two are pulled into range instead of refused: 1.5 becomes 1 with no error.
    sky.Vignette    = std::clamp(r.getNumber("Vignette", sky.Vignette), 0.0f, 1.0f);
    sky.NightLights = std::clamp(r.getNumber("NightLights", sky.NightLights), 0.0f, 1.0f);

    // The check waits for every key because one limit compares two of them.
    if (const char* problem = skyLimitProblem(sky)) r.fail(section.line, problem);
    // Must stay last: the reader is given no list of valid keys, so it can only know a key from
    // having been asked for it.
    r.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Weather]
// ---------------------------------------------------------------------------

namespace {

// Null means either a missing key, which is no error, or a sky that isn't found, which is reported
// at the entry. Code that uses a weather must therefore expect null skies.
SkyDef* skyRef(SectionReader& r, const Rules& rules, const char* key) {
    const IniEntry* e = r.find(key);
    if (!e) return nullptr;
    SkyDef* sky = rules.skies.find(e->value);
    if (!sky) r.entryError(*e, "no [Sky " + e->value + "]");
    return sky;
}

}  // namespace

void readWeatherSection(SectionLoad& load, const IniSection& section) {
    WeatherDef& w = load.rules.weathers.findOrAdd(section.id);
    resetKeepingId(w);
    SectionReader r(section, load.error);

    w.Sky      = skyRef(r, load.rules, "Sky");
    w.DuskSky  = skyRef(r, load.rules, "DuskSky");
    w.NightSky = skyRef(r, load.rules, "NightSky");

    // A missing key reads as None. A word outside the three is an error and leaves the default in
    // place.
    const std::string precipitation = r.getString("Precipitation", "None");
    if (equalsNoCase(precipitation, "None")) w.Precipitation = kPrecipitationNone;
    else if (equalsNoCase(precipitation, "Rain")) w.Precipitation = kPrecipitationRain;
    else if (equalsNoCase(precipitation, "Snow")) w.Precipitation = kPrecipitationSnow;
    else r.fail(section.line, "Precipitation must be None, Rain or Snow");

    w.Density    = r.getNumber("Density", w.Density);
    w.Wind       = r.getNumber("Wind", w.Wind);
    w.Wetness    = r.getNumber("Wetness", w.Wetness);
    w.SnowCover  = r.getNumber("SnowCover", w.SnowCover);
    w.Mist       = r.getNumber("Mist", w.Mist);
    w.MistHeight = r.getNumber("MistHeight", w.MistHeight);

    // The tests don't return, so one section can fail several; the load keeps its first error.
    if (!within(w.Density, 0.0f, 1.0f) || !within(w.Wetness, 0.0f, 1.0f) || !within(w.SnowCover, 0.0f, 1.0f))
        r.fail(section.line, "Density, Wetness and SnowCover must be 0..1");
    if (!within(w.Mist, 0.0f, 0.1f)) r.fail(section.line, "Mist must be 0..0.1 per m");
    if (!(w.MistHeight >= 0.5f)) r.fail(section.line, "MistHeight must be at least 0.5 m");
    r.checkUnknownKeys();
}

}  // namespace bkn
