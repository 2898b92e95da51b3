// Which sky and weather light a match or a map, and the renderer's
// atmosphere, precipitation, mist and shore look made from them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/rules.h"
#include "game/game.h"

namespace bkn {
namespace {

// Skies and weathers of their own in the process-wide data; the file-order
// lists and the shore settings are put back afterwards.
class SkyTest : public ::testing::Test {
protected:
    // The order lists are emptied so that the shipped skies and weathers cannot be picked as
    // fallbacks. The old contents are copied first, since TearDown has nothing else to restore
    // them from.
    void SetUp() override {
        keptSkyOrder = rules().skyOrder;
        keptWeatherOrder = rules().weatherOrder;
        keptShore = rules().shore;
        rules().skyOrder.clear();
        rules().weatherOrder.clear();
        // Clear has to be first, as the first sky in the list is the last resort when nothing else
        // gives one. The weathers below look these up by id, so the skies must exist before them.
        for (const char* id : {"SkyTest.Clear", "SkyTest.Map", "SkyTest.Rain", "SkyTest.RainDusk", "SkyTest.RainNight"})
            rules().skyOrder.push_back(&freshSky(id));
        storm = &freshWeather("SkyTest.Storm");
        storm->Sky = sky("SkyTest.Rain");
        storm->DuskSky = sky("SkyTest.RainDusk");
        storm->NightSky = sky("SkyTest.RainNight");
        // Has no NightSky, to show that night falls back to the dusk sky.
        duskOnly = &freshWeather("SkyTest.DuskOnly");
        duskOnly->Sky = sky("SkyTest.Rain");
        duskOnly->DuskSky = sky("SkyTest.RainDusk");
        // Has only Sky, so it gives the same sky in any light.
        plain = &freshWeather("SkyTest.Plain");
        plain->Sky = sky("SkyTest.Rain");
        // Storm comes first and is therefore the weather used when none is named.
        rules().weatherOrder = {storm, duskOnly, plain};
    }
    // The SkyTest definitions themselves stay in the tables, but outside the order lists.
    void TearDown() override {
        rules().skyOrder = keptSkyOrder;
        rules().weatherOrder = keptWeatherOrder;
        rules().shore = keptShore;
    }

    // The tables outlive a test, so from the second test on this finds the existing entry.
    // Resetting it drops fields an earlier test set, such as Rain's sun angles, while the id
    // stays, as the lookups and results depend on it.
    static SkyDef& freshSky(const char* id) {
        SkyDef& s = rules().skies.findOrAdd(id);
        resetKeepingId(s);
        return s;
    }
    static WeatherDef& freshWeather(const char* id) {
        WeatherDef& w = rules().weathers.findOrAdd(id);
        resetKeepingId(w);
        return w;
    }
    // Used for ids that SetUp has already added.
    static SkyDef* sky(const char* id) { return rules().skies.find(id); }

    std::vector<SkyDef*>     keptSkyOrder;
    std::vector<WeatherDef*> keptWeatherOrder;
    ShoreSettings            keptShore;
    WeatherDef*              storm = nullptr;
    WeatherDef*              duskOnly = nullptr;
    WeatherDef*              plain = nullptr;
};

// One shape for the three places that can name a sky, a weather or a light. An empty text means
// that the place names none.
struct Source {
    const char* sky = "";
    const char* weather = "";
    const char* light = "";
};

TEST_F(SkyTest, ResolvesTheSkyThatApplies) {
    // mission and hasMap say whether those sources exist at all, which is not the same as existing
    // with empty texts.
    struct Case {
        const char* name;
        Source      options;
        bool        mission;
        Source      missionSource;  // light and weather only
        bool        hasMap;
        Source      map;            // light as "Day", "Dusk" or "Night"
        const char* expected;       // "" for none
    };
    // A known sky in the options beats everything. Otherwise weather and light are each taken from
    // the options, then the mission, then the map. A light from the options or the mission sets
    // the map's own sky aside, even a text such as "Evening" that is not understood. Night falls
    // back to dusk and dusk to Sky. With no weather named the first one is used, but a named
    // unknown weather goes straight to the first sky.
    const Case cases[] = {
        {"mission night sets the map's sky aside", {}, true, {"", "", "Night"}, true,
         {"SkyTest.Map", "SkyTest.Storm", "Day"}, "SkyTest.RainNight"},
        {"night in lower case", {"", "", "night"}, false, {}, true, {"SkyTest.Map", "SkyTest.Storm", "Day"},
         "SkyTest.RainNight"},
        {"dusk with a weather of only Sky", {"", "SkyTest.Plain", "Dusk"}, false, {}, false, {}, "SkyTest.Rain"},
        {"night without NightSky takes DuskSky", {"", "SkyTest.DuskOnly", "Night"}, false, {}, false, {},
         "SkyTest.RainDusk"},
        {"unknown sky, no weather: first sky", {"NoSuchSky", "NoSuchWeather", ""}, false, {}, false, {},
         "SkyTest.Clear"},
        {"nothing named: the first weather's sky", {}, false, {}, false, {}, "SkyTest.Rain"},
        {"the map's own sky", {}, false, {}, true, {"SkyTest.Map", "SkyTest.Storm", "Night"}, "SkyTest.Map"},
        {"the map's sky without regard to case", {}, false, {}, true, {"skytest.MAP", "", "Day"}, "SkyTest.Map"},
        {"the map's light picks the weather's sky", {}, false, {}, true, {"", "SkyTest.Storm", "Night"},
         "SkyTest.RainNight"},
        {"an unknown light text takes the map's light", {"", "", "Evening"}, false, {}, true,
         {"SkyTest.Map", "SkyTest.Storm", "Dusk"}, "SkyTest.RainDusk"},
        {"the mission's weather over the map's", {}, true, {"", "SkyTest.Plain", ""}, true,
         {"", "SkyTest.Storm", "Dusk"}, "SkyTest.Rain"},
        {"the options' weather over the mission's", {"", "SkyTest.Storm", ""}, true, {"", "SkyTest.Plain", ""}, true,
         {"", "", "Dusk"}, "SkyTest.RainDusk"},
        {"a mission without light or weather keeps the map's", {}, true, {}, true, {"SkyTest.Map", "", "Night"},
         "SkyTest.Map"},
        {"the options' sky wins", {"SkyTest.Map", "SkyTest.Storm", "Night"}, true, {"", "", "Dusk"}, true,
         {"SkyTest.Clear", "", "Day"}, "SkyTest.Map"},
        {"a weather without skies: first sky", {"", "NoSuchWeather", "Night"}, false, {}, false, {},
         "SkyTest.Clear"},
    };
    // Outside the loop because each mission runtime keeps a pointer to it, so it has to outlive
    // the games.
    const MissionDef missionDef;
    for (const Case& c : cases) {
        Game game;
        game.options.sky = c.options.sky;
        game.options.weather = c.options.weather;
        game.options.light = c.options.light;
        // Without a mission the game has no world at all, so the lookup must also work before any
        // match exists.
        if (c.mission) {
            game.world = std::make_unique<MatchWorld>(rules());
            game.world->missionRuntime.mission = &missionDef;
            game.world->missionRuntime.light = c.missionSource.light;
            game.world->missionRuntime.weather = c.missionSource.weather;
        }
        MapDef map;
        map.sky = c.map.sky;
        map.weather = c.map.weather;
        const std::string light = c.map.light;
        // A map holds its light as an enum, so the case's text is turned into one. Anything but
        // Night and Dusk, the empty text included, becomes Day.
        map.light = light == "Night" ? MapLight::Night : light == "Dusk" ? MapLight::Dusk : MapLight::Day;
        const SkyDef* got = game.resolveWeatherAndLight(c.hasMap ? &map : nullptr);
        // Null is turned into an empty text, so a missing sky fails as a readable difference and
        // does not crash the test.
        EXPECT_EQ(got != nullptr ? got->id : std::string(), std::string(c.expected)) << c.name;
    }
}

TEST_F(SkyTest, NoSkyInTheDataResolvesToNone) {
    // Both lists have to be emptied: the first weather would otherwise still supply its own sky
    // through its pointer.
    rules().skyOrder.clear();
    rules().weatherOrder.clear();
    Game game;
    EXPECT_EQ(game.resolveWeatherAndLight(nullptr), nullptr);
}

// Compares each component on its own, with room for the rounded decimals in the expected values.
void expectVec(const glm::vec3& got, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(got.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, expected.z, 1e-3f) << what;
}

// The fourth component often holds an amount and not part of a colour or direction, so it is
// checked on its own and more closely.
void expectVec(const glm::vec4& got, const glm::vec4& expected, const char* what) {
    expectVec(glm::vec3(got), glm::vec3(expected), what);
    EXPECT_NEAR(got.w, expected.w, 1e-5f) << what;
}

TEST_F(SkyTest, SunDirectionFromTheMapOrTheSky) {
    SkyDef& rain = *sky("SkyTest.Rain");
    // Given to the sky only for the last case. The others must ignore these angles in favour of
    // the map's.
    rain.SunElevation = 45.0f;
    rain.SunAzimuth = 180.0f;
    struct Case {
        float     elevation, bearing;  // the map's sun
        glm::vec3 expected;
    };
    // Bearing 0 points along -z and 90 along +x, and the height is the sine of the elevation. For
    // 30 and 90 that gives x = cos 30 = 0.866 and y = sin 30 = 0.5. An elevation of 0 counts as
    // set; with -1 the sky's 45 and 180 apply, giving y = 0.7071 and z = +0.7071.
    const Case cases[] = {
        {30.0f, 90.0f, {0.866f, 0.5f, 0.0f}},
        {0.0f, 0.0f, {0.0f, 0.0f, -1.0f}},
        {-1.0f, 90.0f, {0.0f, 0.7071f, 0.7071f}},  // unset: the sky's own sun
    };
    for (const Case& c : cases) {
        Game    game;
        MapDef  map;
        // Plain leads to Rain whatever the map's light is, so it is certain which sky's sun is
        // used.
        map.weather = "SkyTest.Plain";
        map.sunElevation = c.elevation;
        map.sunBearing = c.bearing;
        game.applySky(&map);
        expectVec(game.renderer.sunDir, c.expected, "sun");
    }
}

TEST_F(SkyTest, SkyFieldsGoToTheRenderer) {
    SkyDef& s = *sky("SkyTest.Rain");
    // The values differ from the renderer's defaults, so a field that is not passed on shows up.
    s.Zenith = {0.5f, 0.25f, 1.0f};
    s.Horizon = {0.8f, 0.8f, 0.8f};
    s.SunGlow = {1.0f, 0.5f, 0.0f};
    s.SunGlowAmount = 0.6f;
    s.CloudColor = {0.5f, 0.5f, 0.5f};
    s.Sun = {0.5f, 0.4f, 0.3f};
    s.AmbientSky = {0.1f, 0.2f, 0.3f};
    s.AmbientGround = {0.3f, 0.2f, 0.1f};
    s.SunDisc = 0.5f;
    s.Clouds = 0.7f;
    s.CloudScale = 900.0f;
    s.CloudSpeed = 3.0f;
    s.CloudShadow = 0.2f;
    s.HazeStart = 200.0f;
    s.Visibility = 900.0f;
    s.Tonemap = kTonemapACES;
    s.Exposure = 1.2f;
    s.Saturation = 0.9f;
    s.Contrast = 1.1f;
    s.Tint = {1.0f, 0.9f, 0.8f};
    s.Bloom = {0.5f, 0.7f};
    s.Vignette = 0.3f;
    s.NightLights = 0.8f;
    Game game;
    game.applySky(nullptr);  // the first weather, Storm, by day: its Sky
    const Renderer& r = game.renderer;
    const float     half = 0.21764f;  // 0.5 to the power 2.2
    // The zenith, horizon, glow and cloud colours are raised to the power 2.2: 0.25 becomes
    // 0.04737 and 0.8 becomes 0.61214, while 0 and 1 stay.
    expectVec(r.skyZenith, {half, 0.04737f, 1.0f}, "zenith");
    expectVec(r.skyHorizon, glm::vec3(0.61214f), "horizon");
    // The glow amount travels as the fourth component and is not raised to the power.
    expectVec(r.sunGlow, {1.0f, half, 0.0f, 0.6f}, "sun glow");
    expectVec(r.cloudColor, glm::vec3(half), "cloud colour");
    // Sunlight and ambient light are passed on as they stand. Converting them like the colours
    // above would darken the scene.
    expectVec(r.sunColor, s.Sun, "sun colour unchanged");
    expectVec(r.ambSky, s.AmbientSky, "ambient sky unchanged");
    expectVec(r.ambGround, s.AmbientGround, "ambient ground unchanged");
    EXPECT_EQ(r.sunDisc, 0.5f);
    EXPECT_EQ(r.cloudCover, 0.7f);
    EXPECT_EQ(r.cloudScale, 900.0f);
    EXPECT_EQ(r.cloudSpeed, 3.0f);
    EXPECT_EQ(r.cloudShadow, 0.2f);
    // No cloud altitude is set on the sky above, and the renderer is still expected to have this
    // one.
    EXPECT_EQ(r.cloudAltitude, 1500.0f);
    EXPECT_EQ(r.hazeStart, 200.0f);
    // Visibility is the distance at which the haze ends.
    EXPECT_EQ(r.hazeEnd, 900.0f);
    // Packed as tone mapping, exposure, saturation and contrast. ACES is 0 in the first place.
    expectVec(r.grade, {0.0f, 1.2f, 0.9f, 1.1f}, "grade");
    expectVec(r.gradeTint, s.Tint, "tint");
    // The sky's Bloom pair is split into amount and threshold.
    EXPECT_EQ(r.bloomAmount, 0.5f);
    EXPECT_EQ(r.bloomThreshold, 0.7f);
    EXPECT_EQ(r.vignette, 0.3f);
    EXPECT_EQ(r.nightFactor, 0.8f);
}

TEST_F(SkyTest, WeatherGivesMistAndPrecipitation) {
    struct Case {
        const char* name;
        int32_t     precipitation;
        float       mist, mistHeight;
        glm::vec4   expectedMist;
        int32_t     expectedKind;
    };
    // Mist is packed as amount, a fixed -1.2 and height. With an amount of 0 the whole vector is
    // zero, even though a height of 8 is set.
    const Case cases[] = {
        {"rain with mist", kPrecipitationRain, 0.02f, 8.0f, {0.02f, -1.2f, 8.0f, 0.0f}, 1},
        {"snow, no mist", kPrecipitationSnow, 0.0f, 8.0f, glm::vec4(0.0f), 2},
        {"nothing falls", kPrecipitationNone, 0.0f, 6.0f, glm::vec4(0.0f), 0},
    };
    for (const Case& c : cases) {
        plain->Precipitation = c.precipitation;
        plain->Mist = c.mist;
        plain->MistHeight = c.mistHeight;
        plain->Density = 0.4f;
        plain->Wind = 5.0f;
        plain->Wetness = 0.6f;
        plain->SnowCover = 0.3f;
        Game game;
        game.options.weather = "SkyTest.Plain";
        game.applySky(nullptr);
        const Renderer& r = game.renderer;
        expectVec(r.mist, c.expectedMist, c.name);
        EXPECT_EQ(r.precipKind, c.expectedKind) << c.name;
        // The density is passed on even when nothing falls, so the kind, and not the amount, tells
        // whether there is precipitation.
        EXPECT_EQ(r.precipAmount, 0.4f) << c.name;
        EXPECT_EQ(r.wind, 5.0f) << c.name;
        EXPECT_EQ(r.wetness, 0.6f) << c.name;
        EXPECT_EQ(r.snowCover, 0.3f) << c.name;
    }
    // An unknown weather leaves no precipitation and no mist.
    Game game;
    game.options.weather = "NoSuchWeather";
    // Left over as if from an earlier snowy map. Applying a sky has to overwrite these, or the old
    // weather would carry on into the next match.
    game.renderer.precipKind = 2;
    game.renderer.wind = 9.0f;
    game.renderer.mist = glm::vec4(1.0f);
    game.applySky(nullptr);
    expectVec(game.renderer.mist, glm::vec4(0.0f), "no weather: no mist");
    EXPECT_EQ(game.renderer.precipKind, 0);
    EXPECT_EQ(game.renderer.precipAmount, 0.0f);
    EXPECT_EQ(game.renderer.wind, 0.0f);
}

TEST_F(SkyTest, WithoutASkyEveryDefaultEvenWithTheMapsSun) {
    rules().skyOrder.clear();
    rules().weatherOrder.clear();
    Game game;
    Renderer& r = game.renderer;
    // The fields are set to values other than their defaults, so the checks pass only if applySky
    // writes them back.
    r.sunDir = {0.0f, 1.0f, 0.0f};
    r.skyZenith = r.skyHorizon = r.cloudColor = r.sunColor = r.ambSky = r.ambGround = glm::vec3(0.0f);
    r.sunGlow = glm::vec4(0.0f);
    r.sunDisc = r.cloudCover = r.cloudScale = r.cloudSpeed = r.cloudShadow = r.hazeStart = r.hazeEnd = 0.0f;
    r.grade = glm::vec4(0.0f);
    r.gradeTint = glm::vec3(0.0f);
    // The defaults of vignette and nightFactor are 0, so zeros here would prove nothing about
    // them.
    r.bloomAmount = r.bloomThreshold = r.vignette = r.nightFactor = 7.0f;
    MapDef map;
    // With a sky these angles would give a sun of (0.866, 0.5, 0). Without one they must be
    // ignored.
    map.sunElevation = 30.0f;
    map.sunBearing = 90.0f;
    game.applySky(&map);
    const Renderer fresh;
    // Compared with a new renderer and then with the numbers themselves, so a change to the
    // defaults is noticed too.
    expectVec(r.sunDir, fresh.sunDir, "sun");
    expectVec(r.sunDir, glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f)), "sun");
    expectVec(r.sunColor, {1.0f, 0.93f, 0.8f}, "sun colour");
    expectVec(r.ambSky, {0.275f, 0.32f, 0.4f}, "ambient sky");
    expectVec(r.ambGround, {0.165f, 0.143f, 0.121f}, "ambient ground");
    expectVec(r.skyZenith, {0.09f, 0.2f, 0.47f}, "zenith");
    expectVec(r.skyHorizon, {0.52f, 0.56f, 0.62f}, "horizon");
    expectVec(r.sunGlow, {0.92f, 0.76f, 0.51f, 0.25f}, "sun glow");
    expectVec(r.cloudColor, glm::vec3(0.95f), "cloud colour");
    EXPECT_EQ(r.sunDisc, 1.0f);
    EXPECT_EQ(r.cloudCover, 0.4f);
    EXPECT_EQ(r.cloudScale, 1400.0f);
    EXPECT_EQ(r.cloudSpeed, 8.0f);
    EXPECT_EQ(r.cloudShadow, 0.35f);
    EXPECT_EQ(r.hazeStart, 120.0f);
    EXPECT_EQ(r.hazeEnd, 1400.0f);
    expectVec(r.grade, {1.0f, 0.85f, 1.0f, 1.0f}, "grade");
    expectVec(r.gradeTint, glm::vec3(1.0f), "tint");
    EXPECT_EQ(r.bloomAmount, 0.35f);
    EXPECT_EQ(r.bloomThreshold, 0.8f);
    EXPECT_EQ(r.vignette, 0.0f);
    EXPECT_EQ(r.nightFactor, 0.0f);
    expectVec(r.mist, glm::vec4(0.0f), "mist");
    EXPECT_EQ(r.precipKind, 0);
}

TEST_F(SkyTest, ShoreLookFromTheMapOrTheRules) {
    // Four values unlike those of the cases, so it is plain which source was used. TearDown
    // restores the real ones.
    rules().shore = {.FoamDepth = 0.3f, .FoamOpacity = 0.6f, .WetBand = 0.7f, .WetDarken = 0.8f};
    struct Case {
        const char* name;
        bool        hasMap;
        float       shore[4];
        glm::vec4   expected;
    };
    // The order is foam depth, foam opacity, wet band, wet darkening. The foam depth decides for
    // all four: 0 counts as set, but with -1 the map's 0.2, 0.3 and 0.4 are dropped too and the
    // rules' values are used, never a mixture.
    const Case cases[] = {
        {"map sets its shore", true, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"foam depth 0 is set", true, {0.0f, 0.2f, 0.3f, 0.4f}, {0.0f, 0.2f, 0.3f, 0.4f}},
        {"foam depth -1: the rules' shore", true, {-1.0f, 0.2f, 0.3f, 0.4f}, {0.3f, 0.6f, 0.7f, 0.8f}},
        {"no map: the rules' shore", false, {}, {0.3f, 0.6f, 0.7f, 0.8f}},
    };
    for (const Case& c : cases) {
        Game   game;
        MapDef map;
        for (int32_t i = 0; i < 4; ++i) map.shore[i] = c.shore[i];
        game.applySky(c.hasMap ? &map : nullptr);
        expectVec(game.renderer.shore, c.expected, c.name);
    }
}

}  // namespace
}  // namespace bkn
