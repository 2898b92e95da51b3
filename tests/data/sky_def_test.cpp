/*
 * Feeds small ini texts to the sky and weather section readers and checks the values stored and
 * the exact error messages. Each run keeps its own Rules, and read returns the error text, empty
 * on success. Weather sections point at skies, so the skies have to be read into the same run
 * first. The last test goes through the whole loader instead, to check the order lists it builds.
 */
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ReaderRun;

// Compares with float tolerance, as colours given in 0..255 are divided on reading and need not
// match a decimal literal exactly.
void expectColour(const glm::vec3& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

TEST(SkyDef, EmptySectionGivesTheDefaults) {
    ReaderRun run;
    ASSERT_EQ(run.read("sky.ini", "[Sky Plain]\n", readSkySection), "");
    // The section is named Plain and looked up as plain: ids are found whatever their case.
    const SkyDef& s = *run.rules.skies.find("plain");
    expectColour(s.Zenith, 0.36f, 0.52f, 0.74f);
    expectColour(s.AmbientGround, 0.165f, 0.143f, 0.121f);
    expectColour(s.CloudColor, 0.96f, 0.96f, 0.97f);
    EXPECT_EQ(s.SunElevation, 55.0f);
    EXPECT_EQ(s.Visibility, 1300.0f);
    EXPECT_EQ(s.Tonemap, kTonemapAgX);
    EXPECT_EQ(s.Bloom, std::make_pair(0.35f, 0.8f));
    EXPECT_EQ(s.Vignette, 0.0f);
}

// Two colour forms are read here. Zenith and Horizon are divided by 255 and not capped, so 300
// gives about 1.18, while Sun and Tint are taken as plain numbers, with spaces or commas between
// them. Vignette and NightLights are pulled into range without an error: 3 becomes 1 and -1
// becomes 0.
TEST(SkyDef, ColoursAndClampedValues) {
    ReaderRun run;
    ASSERT_EQ(run.read("sky.ini",
                       "[Sky S]\nZenith = 255 255 255\nHorizon = 300 0 0\nSun = 2 2 1.8\nTint = 1,0.5,0\n"
                       "Vignette = 3\nNightLights = -1\nTonemap = aces\nBloom = 0 0\n",
                       readSkySection),
              "");
    const SkyDef& s = *run.rules.skies.find("S");
    expectColour(s.Zenith, 1.0f, 1.0f, 1.0f);
    expectColour(s.Horizon, 300.0f / 255.0f, 0.0f, 0.0f);
    expectColour(s.Sun, 2.0f, 2.0f, 1.8f);
    expectColour(s.Tint, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(s.Vignette, 1.0f);
    EXPECT_EQ(s.NightLights, 0.0f);
    EXPECT_EQ(s.Tonemap, kTonemapACES);
    EXPECT_EQ(s.Bloom, std::make_pair(0.0f, 0.0f));
}

TEST(SkyDef, LimitsAndWords) {
    struct Case {
        std::string body, error;  // error after "sky.ini:1 [Sky S] " or at the entry's line 2
    };
    const Case cases[] = {
        {"SunElevation = 2", ""},
        {"SunElevation = 89", ""},
        {"SunElevation = 1.5", "sky.ini:1 [Sky S] SunElevation must be 2..89 degrees"},
        {"SunElevation = 90", "sky.ini:1 [Sky S] SunElevation must be 2..89 degrees"},
        {"SunElevation = nan", "sky.ini:2 [Sky S] SunElevation: 'nan' is not a finite number"},
        {"HazeStart = 500\nVisibility = 540", "sky.ini:1 [Sky S] Visibility must be at least HazeStart + 50 m"},
        {"HazeStart = 500\nVisibility = 550", ""},
        {"Bloom = 0.5 1", "sky.ini:1 [Sky S] Bloom must be an amount >= 0 and a start 0..1 (below 1)"},
        {"Bloom = -0.1 0.5", "sky.ini:1 [Sky S] Bloom must be an amount >= 0 and a start 0..1 (below 1)"},
        {"Bloom = 0.5", "sky.ini:2 [Sky S] Bloom: expected two numbers"},
        {"Exposure = 0", "sky.ini:1 [Sky S] Exposure must be above 0"},
        {"Contrast = -1", "sky.ini:1 [Sky S] Contrast must be above 0"},
        {"Clouds = 1.01", "sky.ini:1 [Sky S] Clouds must be 0..1"},
        {"CloudScale = 49", "sky.ini:1 [Sky S] CloudScale must be at least 50 m"},
        {"CloudScale = 50", ""},
        {"Tonemap = Reinhard", "sky.ini:2 [Sky S] Tonemap: Tonemap must be AgX or ACES"},
        {"Zenith = 255 128", "sky.ini:2 [Sky S] Zenith: expected r g b (0..255)"},
        {"AmbientSky = 1 1", "sky.ini:2 [Sky S] AmbientSky: expected three numbers"},
        {"SunAzimuth = west", "sky.ini:2 [Sky S] SunAzimuth: 'west' is not a number"},
        {"Haze = 3", "sky.ini:2 [Sky S] Haze: unknown key"},
        // The first limit in check order wins over later ones.
        {"Exposure = 0\nSunElevation = 90", "sky.ini:1 [Sky S] Exposure must be above 0"},
    };
    for (const Case& c : cases) {
        // A fresh run per case, so no value or section of an earlier case can affect the next.
        ReaderRun run;
        EXPECT_EQ(run.read("sky.ini", "[Sky S]\n" + c.body + "\n", readSkySection), c.error) << c.body;
    }
}

TEST(SkyDef, LaterSectionReplacesTheEarlier) {
    ReaderRun run;
    ASSERT_EQ(run.read("sky.ini", "[Sky S]\nClouds = 0.9\nSunElevation = 10\n[Sky s]\nSunElevation = 20\n",
                       readSkySection),
              "");
    ASSERT_EQ(run.rules.skies.size(), 1u);
    const SkyDef& s = *run.rules.skies.find("S");
    EXPECT_EQ(s.id, "S");
    EXPECT_EQ(s.SunElevation, 20.0f);
    EXPECT_FLOAT_EQ(s.Clouds, 0.4f);
}

TEST(WeatherDef, SkiesPrecipitationAndLimits) {
    ReaderRun run;
    // Both skies go into this run before the weather is read, because Sky and DuskSky are resolved
    // to pointers while reading.
    ASSERT_EQ(run.read("sky.ini", "[Sky Day]\n[Sky Dusk]\n", readSkySection), "");
    ASSERT_EQ(run.read("sky.ini",
                       "[Weather W]\nSky = day\nDuskSky = Dusk\nPrecipitation = snow\nSnowCover = 1\nMist = 0.1\n",
                       readWeatherSection),
              "");
    const WeatherDef& w = *run.rules.weathers.find("W");
    EXPECT_EQ(w.Sky, run.rules.skies.find("Day"));
    EXPECT_EQ(w.DuskSky, run.rules.skies.find("Dusk"));
    // A sky that is not named stays null, so users of a weather have to allow for that.
    EXPECT_EQ(w.NightSky, nullptr);
    EXPECT_EQ(w.Precipitation, kPrecipitationSnow);
    EXPECT_EQ(w.SnowCover, 1.0f);
    EXPECT_FLOAT_EQ(w.Density, 0.7f);
    EXPECT_EQ(w.MistHeight, 6.0f);

    struct Case {
        std::string body, error;
    };
    // These cases share the run above, so its skies are still known and DuskSky = Dawn fails for
    // want of that one sky. An unknown Precipitation word is reported at the header, unlike a
    // missing sky, which is reported at its own line. Mist = 0.1 was accepted above, so that limit
    // is inclusive.
    const Case cases[] = {
        {"Precipitation = Rain", ""},
        {"Precipitation = Hail", "sky.ini:1 [Weather X] Precipitation must be None, Rain or Snow"},
        {"DuskSky = Dawn", "sky.ini:2 [Weather X] DuskSky: no [Sky Dawn]"},
        {"Density = 1.1", "sky.ini:1 [Weather X] Density, Wetness and SnowCover must be 0..1"},
        {"Wetness = -0.1", "sky.ini:1 [Weather X] Density, Wetness and SnowCover must be 0..1"},
        {"SnowCover = 2", "sky.ini:1 [Weather X] Density, Wetness and SnowCover must be 0..1"},
        {"Mist = 0.2", "sky.ini:1 [Weather X] Mist must be 0..0.1 per m"},
        {"MistHeight = 0.4", "sky.ini:1 [Weather X] MistHeight must be at least 0.5 m"},
        {"MistHeight = 0.5", ""},
        {"SunElevation = 30", "sky.ini:2 [Weather X] SunElevation: unknown key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run.read("sky.ini", "[Weather X]\n" + c.body + "\n", readWeatherSection), c.error) << c.body;
}

TEST(WeatherDef, LoaderChecksMapSkiesAndKeepsFileOrder) {
    std::vector<IniSection> sections;
    std::string error;
    // The model, building and start building are there for the loader's sake. Night stands after
    // both weathers, which shows that skies and weathers each keep their own file order when
    // mixed.
    std::istringstream in(
        "[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\n"
        "[Sky Day]\n[Weather Fair]\nSky = Day\n[Weather Rain]\nPrecipitation = Rain\n[Sky Night]\n");
    ASSERT_TRUE(parseIni(in, "sky.ini", sections, error));
    Rules r;
    ASSERT_TRUE(Rules::loadSections(r, sections, "", error)) << error;
    ASSERT_EQ(r.weatherOrder.size(), 2u);
    EXPECT_EQ(r.weatherOrder[0]->id, "Fair");
    EXPECT_EQ(r.findWeather(""), r.weatherOrder[0]);
    ASSERT_EQ(r.skyOrder.size(), 2u);
    EXPECT_EQ(r.skyOrder[1]->id, "Night");
}

}  // namespace
}  // namespace bkn
