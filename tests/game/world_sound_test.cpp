// The match's sound on a started match with the engine mixing offline: the
// low-power warning, the engine hum, ambience areas and waterfalls, the menu
// music, the announcer's cues and the units' answers when selected.

#include "match_start.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "data/faction_def.h"
#include "data/sound_def.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "sim/components.h"

namespace bkn::world_sound_test {

// One request as the probe caught it. The probe hands over a pointer to the position, so the point
// is copied here; a null pointer means an unplaced sound and leaves placed false and position at
// zero.
struct Heard {
    const SoundDef* sound = nullptr;
    bool            placed = false;
    glm::vec3       position{0.0f};
    float           volume = 0.0f;
};

// A clip of the given length for every file of the sound, in one and two
// channels, so that nothing is decoded and its length is known.
void giveClip(Audio& audio, const SoundDef& sound, double seconds) {
    // Clips are cached by sound, variant and channel count, so both channel counts need an entry.
    // The frame count is truncated before it is multiplied by the channels, so a stereo clip holds
    // whole frames and lasts as long as the mono one.
    for (int32_t channels = 1; channels <= 2; ++channels) {
        auto clip = std::make_shared<Audio::Clip>();
        clip->channels = channels;
        clip->samples.assign(static_cast<size_t>(seconds * kMixRate) * static_cast<size_t>(channels), 0.25f);
        // A sound without files still gets variant 0. The variants share one clip, which is enough
        // because the tests look at which sound was asked for and how long it lasts, not at the
        // samples.
        for (int32_t variant = 0; variant < std::max<int32_t>(1, static_cast<int32_t>(sound.files.size())); ++variant)
            audio.clipCache[Audio::clipKey(sound, variant, channels)] = clip;
    }
}

// A started skirmish on the small two-seat map, the engine offline, every request
// kept, the camera 50 m out over the middle of the map (well away from both bases),
// every unit of the start standing still.
class WorldSoundMatch : public test::MatchStartData {
protected:
    // Each test calls this first; the fixture has no SetUp that would do it. The local seat is
    // checked to be 0 because the tests then change seats[0] and expect the game to read it as the
    // local one.
    void startMatch() {
        game = skirmishOn("Duo");
        game->startMatch();
        ASSERT_TRUE(game->world);
        ASSERT_EQ(game->localSeat, 0);
        ASSERT_FALSE(game->spectating);
        game->audio.openOffline();
        // The probe records requests at the moment they are made, in order, and heard keeps
        // growing until a test clears it. Tests therefore clear it just before the update they
        // want to judge.
        game->audio.requestProbe = [this](const SoundDef* sound, const glm::vec3* position, float volume) {
            heard.push_back({sound, position != nullptr, position != nullptr ? *position : glm::vec3(0.0f), volume});
        };
        // The sounds that the tests wait on get half-second clips. Lookups that find nothing are
        // skipped here; a test that needs one of these sounds asserts it for itself.
        const AudioSettings& sounds = rules().audio;
        for (const SoundDef* sound : {sounds.Error, sounds.EngineLoop, sounds.MenuMusic,
                                      rules().findSound("AmbienceStream"), rules().findSound("AmbienceWaterfall")})
            if (sound != nullptr) giveClip(game->audio, *sound, 0.5);
        for (const SoundDef* line : localFaction().Announce)
            if (line != nullptr) giveClip(game->audio, *line, 0.5);
        // Focus and distance fix the radius that the expected values rest on: at 50 m the listener
        // radius r is 45 m, so vehicles count within 1.3 r = 58.5 m and ambience within at least
        // 1.5 r = 67.5 m.
        game->camera.focus = kFocus;
        game->camera.distance = 50.0f;
        // Vehicles of the starting force would otherwise be able to add to the engine hum, and the
        // hum cases count exactly the tanks they spawn.
        game->world->registry.view<Unit>().each([](Entity, Unit& unit) { unit.speed = 0.0f; });
    }

    // The requests of the sound.
    std::vector<Heard> heardOf(const SoundDef* sound) const {
        // Matches by address, so the definition must come from the same rules the game uses. The
        // copies keep the order of the requests, which the waterfall test relies on.
        std::vector<Heard> found;
        for (const Heard& h : heard)
            if (h.sound == sound) found.push_back(h);
        return found;
    }

    // Makes a unit of the local seat and writes its speed straight into the component, so a case
    // can have a moving vehicle without giving an order or stepping the simulation.
    Entity spawn(const UnitDef& def, glm::vec2 at, float speed = 0.0f) {
        const Entity e = createUnitEntity(game->world->registry, game->world->terrain, def, game->localSeat, at, 0.0f);
        game->world->registry.get<Unit>(e).speed = speed;
        return e;
    }

    // Reads seat 0 and not localSeat, because some tests move localSeat outside the records. A
    // test that clears the seat's faction has to keep its own pointer first.
    const FactionDef& localFaction() const { return *game->world->seats[0].faction; }

    static constexpr glm::vec2 kFocus{128.0f, 128.0f};
    std::unique_ptr<Game> game;
    std::vector<Heard>    heard;
};

// These add nothing to the fixture; each gives its group of tests a suite name of its own while
// sharing startMatch and the helpers.
class WorldSoundAmbience : public WorldSoundMatch {};
class WorldSoundHum : public WorldSoundMatch {};
class WorldSoundVoiceCues : public WorldSoundMatch {};
class WorldSoundSelection : public WorldSoundMatch {};

// Compared with the toast character by character, so a change of wording in the game has to be
// made here too.
constexpr const char* kLowPowerText = "Low power: defences offline, production slowed";
// Cues are queued as plain integers and the same number indexes a faction's Announce lines, hence
// the cast once here.
constexpr int32_t     kLowPowerCue = static_cast<int32_t>(Announcement::LowPower);

// ---------------------------------------------------------------------------
// Low power, ambience, waterfalls and the menus
// ---------------------------------------------------------------------------

TEST_F(WorldSoundAmbience, LowPowerWarnsOnceAndAgainOnlyAfterRecovering) {
    startMatch();
    SeatState& seat = game->world->seats[0];
    // Supply stays at 10 while the cases vary the demand. Short means demand above supply: 10 of
    // 10 is enough, 11 of 10 is not.
    seat.powerMade = 10;
    struct Case {
        const char* name;
        int32_t     used;
        bool        warned;
    };
    // The order matters, since the game remembers between cases that it has warned. 20 warns, the
    // next 20 and 11 are the same shortage and stay silent, 10 ends it, and so the second 11 warns
    // again.
    const Case cases[] = {
        {"enough power", 0, false},        {"short", 20, true},        {"still short", 20, false},
        {"still short again", 11, false},  {"demand met exactly", 10, false},
        {"short again", 11, true},         {"recovered", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seat.powerUsed = c.used;
        // Clears what a warning writes but not the remembered shortage in worldSound. A silent
        // case must then leave these cleared values untouched, which shows that nothing was
        // written at all.
        game->toastText.clear();
        game->toastSeconds = 0.0f;
        game->toastColour = glm::vec3(0.0f);
        game->voiceCues.clear();
        heard.clear();
        game->updateAmbientSound();
        EXPECT_EQ(game->toastText, c.warned ? kLowPowerText : "");
        EXPECT_EQ(game->toastSeconds, c.warned ? 3.5f : 0.0f);
        EXPECT_EQ(game->toastColour, c.warned ? glm::vec3(1.0f, 0.45f, 0.35f) : glm::vec3(0.0f));
        EXPECT_EQ(heardOf(rules().audio.Error).size(), c.warned ? 1u : 0u);
        // The cue is still in the queue because speaking it is the work of updateVoiceCues, which
        // this test does not call.
        EXPECT_EQ(game->voiceCues, c.warned ? std::deque<int32_t>{kLowPowerCue} : std::deque<int32_t>{});
    }
    // A local seat outside the records is never short of power.
    seat.powerUsed = 3;
    // One frame with demand at 3 ends the last shortage. Without it the remembered warning would
    // keep the following checks silent whatever the seat.
    game->updateAmbientSound();
    seat.powerUsed = 20;
    for (const int32_t outside : {8, -1, 1000}) {
        game->localSeat = outside;
        game->toastText.clear();
        game->updateAmbientSound();
        EXPECT_EQ(game->toastText, "") << outside;
        EXPECT_FALSE(game->worldSound.lowPower) << outside;
    }
    // Nobody plays the menus' backdrop battle, a watched one or a replay: no warning beeps over them.
    game->localSeat = 0;
    struct Watch {
        const char* name;
        bool Game::*flag;
    };
    for (const Watch& w : {Watch{"backdrop", &Game::menuBackdrop}, Watch{"watching", &Game::spectating},
                           Watch{"replay", &Game::replayPlayback}}) {
        SCOPED_TRACE(w.name);
        // Each round first recovers with the flag still off, then raises the flag and the demand.
        // The shortage is therefore a new one that would warn in a played match, so the silence
        // must come from the flag.
        seat.powerUsed = 3;
        game->updateAmbientSound();
        (*game).*w.flag = true;
        seat.powerUsed = 20;
        heard.clear();
        game->toastText.clear();
        game->updateAmbientSound();
        EXPECT_EQ(game->toastText, "");
        EXPECT_TRUE(heardOf(rules().audio.Error).empty());
        (*game).*w.flag = false;
    }
}

TEST_F(WorldSoundAmbience, WaterfallsPlayByTheirDropOnTheirTimers) {
    startMatch();
    const SoundDef* fall = rules().findSound("AmbienceWaterfall");
    ASSERT_NE(fall, nullptr);
    // The expected times rest on a sound with no length of its own, for which 8 s is assumed. With
    // a length set, the 4.8 s wait below would not hold.
    ASSERT_LE(fall->length, 0.0f);
    // r = 45 m: the falls are heard within max(Range, 67.5 m).
    const float reach = std::max(fall->range, 67.5f);
    // The first three falls lie near the focus with drops of 10, 1 and 6 m. The last has its foot
    // 1 m beyond the reach, so it must stay silent although its drop is as large as the first
    // one's.
    game->waterfalls = {
        {.upperX = 120.0f, .lowerX = 125.0f, .lowerZ = 128.0f, .upperLevel = 14.0f, .lowerLevel = 4.0f},
        {.upperX = 140.0f, .lowerX = 138.0f, .lowerZ = 130.0f, .upperLevel = 3.0f, .lowerLevel = 2.0f},
        {.upperX = 130.0f, .lowerX = 131.0f, .lowerZ = 128.0f, .upperLevel = 6.0f, .lowerLevel = 0.0f},
        {.lowerX = 128.0f + reach + 1.0f, .lowerZ = 128.0f, .upperLevel = 10.0f, .lowerLevel = 0.0f},
    };
    // Timers that no longer match the falls start afresh.
    game->waterfallTimers = {500.0};
    // Earlier than the stale timer of 500, so if that timer were kept the first fall would be
    // silent in every case below.
    game->elapsed = 100.0;

    struct Case {
        const char*            name;
        double                 clock;
        std::vector<float>     volumes;  // in the falls' order
    };
    // One run of the clock: playing at 100.0 sets the next time to 100.0 + 0.6 x 8 = 104.8. At
    // 104.79 the falls still wait, and reaching 104.8 exactly is enough to play again.
    const Case cases[] = {
        {"first frame: 10 m, 1 m and 6 m falls", 100.0, {1.3f, 0.4f, 1.0f}},
        {"a frame later: waiting", 100.1, {}},
        {"just before 0.6 x 8 s", 104.79, {}},
        {"after 0.6 x 8 s", 104.8, {1.3f, 0.4f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        game->elapsed = c.clock;
        game->updateAmbientSound();
        const std::vector<Heard> plays = heardOf(fall);
        ASSERT_EQ(plays.size(), c.volumes.size());
        // Requests and falls can be paired by index because the falls are visited in order and the
        // silent one is last. The sound is placed at the foot of the fall, not at its top.
        for (size_t i = 0; i < plays.size(); ++i) {
            const Waterfall& w = game->waterfalls[i];
            EXPECT_TRUE(plays[i].placed);
            EXPECT_EQ(plays[i].position, glm::vec3(w.lowerX, w.lowerLevel, w.lowerZ));
            EXPECT_FLOAT_EQ(plays[i].volume, c.volumes[i]);
        }
    }
    // The second play at 104.8 moved the timer on by another 4.8 s, to 109.6. The fall out of
    // reach was never scheduled and keeps its zero.
    EXPECT_DOUBLE_EQ(game->waterfallTimers[0], 104.8 + 4.8);
    EXPECT_EQ(game->waterfallTimers[3], 0.0);
}

// Each case puts a single area in the world and follows it through a first play, a wait and a
// second play. The point within the area may vary, so the test checks bounds and not an exact
// position.
TEST_F(WorldSoundAmbience, AreasPlayAPointInsideThemOnTheirTimers) {
    startMatch();
    const SoundDef* stream = rules().findSound("AmbienceStream");
    ASSERT_NE(stream, nullptr);
    const float reach = std::max(stream->range, 67.5f);
    struct Case {
        const char* name;
        MapAmbience area;
        bool        heard;
    };
    // Reach is measured to the edge of the area, not to its centre. With a radius of 10 m, a
    // centre at reach + 9 has its edge 1 m inside, and one at reach + 11 has it 1 m outside. The
    // lower-case id must find the very same definition, as requests are matched by address.
    const Case cases[] = {
        {"at the camera", {"AmbienceStream", 128.0f, 128.0f, 20.0f}, true},
        {"the id in another case", {"ambiencestream", 100.0f, 140.0f, 8.0f}, true},
        {"its edge within reach", {"AmbienceStream", 128.0f + reach + 9.0f, 128.0f, 10.0f}, true},
        {"its edge beyond reach", {"AmbienceStream", 128.0f + reach + 11.0f, 128.0f, 10.0f}, false},
        {"no such sound", {"NoSuchSound", 128.0f, 128.0f, 20.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->world->ambience = {c.area};
        // An empty list makes the update create the timer itself, due at once, so no case inherits
        // the wait of the one before.
        game->worldSound.ambienceTimers.clear();
        game->elapsed = 50.0;
        heard.clear();
        game->updateAmbientSound();
        ASSERT_EQ(game->worldSound.ambienceTimers.size(), 1u);
        const std::vector<Heard> plays = heardOf(stream);
        ASSERT_EQ(plays.size(), c.heard ? 1u : 0u);
        if (!c.heard) {
            // An area that is out of reach or has no known sound does not start a wait; its timer
            // stays at zero.
            EXPECT_EQ(game->worldSound.ambienceTimers[0], 0.0);
            continue;
        }
        const Heard& h = plays[0];
        EXPECT_TRUE(h.placed);
        EXPECT_EQ(h.volume, 1.0f);
        // The area is a disc in x and z. The millimetre of slack allows for rounding when the
        // point lies on the rim.
        EXPECT_LE(std::hypot(h.position.x - c.area.x, h.position.z - c.area.z), c.area.radius + 0.001f);
        EXPECT_FLOAT_EQ(h.position.y, game->surfaceHeightAt(h.position.x, h.position.z));
        // Length unset: (0.55 .. 0.85) x 8 s of silence.
        const double timer = game->worldSound.ambienceTimers[0];
        // Starting at 50.0, the next play must fall between 54.4 and 56.8.
        EXPECT_GE(timer, 50.0 + 0.55 * 8.0);
        EXPECT_LE(timer, 50.0 + 0.85 * 8.0);
        // The wait was picked within a range, so the test takes the stored timer as its reference:
        // a hundredth of a second before it nothing plays, and on it the area sounds once more.
        heard.clear();
        game->elapsed = timer - 0.01;
        game->updateAmbientSound();
        EXPECT_TRUE(heardOf(stream).empty());
        game->elapsed = timer;
        game->updateAmbientSound();
        EXPECT_EQ(heardOf(stream).size(), 1u);
    }
    // The timers follow the areas.
    game->world->ambience.assign(3, MapAmbience{"NoSuchSound", 0.0f, 0.0f, 1.0f});
    game->updateAmbientSound();
    // Three areas give three timers, and with no sound of that id to play they all stay at zero.
    EXPECT_EQ(game->worldSound.ambienceTimers, std::vector<double>(3, 0.0));
}

// Sets up a scene that would be loud in a match, with hum, a stream and a waterfall at the camera,
// and then checks that the menu screens silence it and raise the music, and that returning to the
// match reverses both.
TEST_F(WorldSoundAmbience, TheMenusStopHumAndAmbienceAndBringTheMusic) {
    startMatch();
    const UnitDef* tank = rules().findUnit("T72B");
    ASSERT_NE(tank, nullptr);
    // Six tanks at 5 m/s, at most 10 m from the focus, are enough for the full hum of 0.7.
    for (int32_t i = 0; i < 6; ++i) spawn(*tank, kFocus + glm::vec2(2.0f * float(i), 0.0f), 5.0f);
    game->world->ambience = {{"AmbienceStream", 128.0f, 128.0f, 20.0f}};
    game->waterfalls = {{.lowerX = 128.0f, .lowerZ = 128.0f, .upperLevel = 10.0f}};
    game->waterfallTimers = {0.0};
    game->settings.music = 0.6f;
    const SoundDef* music = rules().audio.MenuMusic;
    const SoundDef* engine = rules().audio.EngineLoop;
    ASSERT_NE(music, nullptr);
    ASSERT_NE(engine, nullptr);

    struct Case {
        const char* name;
        int32_t     screen;
        float       hum;    // before the sound's Volume
        float       music;  // before the sound's Volume
        size_t      placed;
    };
    // The match comes last: nothing was placed during the menus, so the stream and the waterfall
    // are both still due and give the two placed sounds at once.
    const Case cases[] = {
        {"menus up", 1, 0.0f, 0.6f, 0},
        {"options screen", 3, 0.0f, 0.6f, 0},
        {"back in the match", 0, 0.7f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->screen = c.screen;
        // Refilled for each case, so that the checks below show the menus clearing the queue and
        // the counts and not merely finding them empty.
        game->voiceCues = {kLowPowerCue};
        game->worldSound.constructionCount = 3;
        heard.clear();
        game->updateAmbientSound();
        game->updateVoiceCues(0.0f);
        // The loop stays the engine sound in the menus too; it is silenced through a target volume
        // of zero.
        EXPECT_EQ(game->audio.loopSound, engine);
        EXPECT_FLOAT_EQ(game->audio.loopTarget, c.hum * engine->volume);
        EXPECT_FLOAT_EQ(game->audio.musicTarget, c.music * music->volume);
        // Counts placed requests alone, because back in the match the queued low-power cue is
        // spoken as well, and the announcer is not placed.
        const size_t placed = static_cast<size_t>(
            std::count_if(heard.begin(), heard.end(), [](const Heard& h) { return h.placed; }));
        EXPECT_EQ(placed, c.placed);
        if (c.screen != 0) {
            EXPECT_TRUE(game->voiceCues.empty());
            // Minus one stands for no measure taken. The first frame back in the match then
            // measures the base afresh and does not announce what changed behind the menus.
            EXPECT_EQ(game->worldSound.constructionCount, -1);
            EXPECT_EQ(game->worldSound.structureHealth, -1.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// Engine hum
// ---------------------------------------------------------------------------

TEST_F(WorldSoundHum, MovingVehiclesNearTheCameraSetTheLoop) {
    startMatch();
    const UnitDef* tank = rules().findUnit("T72B");
    const UnitDef* rifleman = rules().findUnit("RifleInfantry");
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(rifleman, nullptr);
    // The infantry case proves something only if this type really is infantry, since it is
    // expected to stay silent at a speed and distance where tanks are heard.
    ASSERT_TRUE(rifleman->Infantry);
    const SoundDef* engine = rules().audio.EngineLoop;
    ASSERT_NE(engine, nullptr);
    // r = 45 m: a vehicle counts below 58.5 m from the camera's focus.
    struct Case {
        const char*    name;
        const UnitDef* def;
        int32_t        count;
        float          speed;
        float          distance;
        float          hum;  // before the sound's Volume
    };
    // The hum is min(count / 6, 1) x 0.7: five tanks give 5/6 x 0.7, about 0.583, and nine give no
    // more than six. Speed counts by its size, so reversing at 3 m/s is heard, and 1 m/s is the
    // lowest that counts. The two far cases lie either side of 58.5 m.
    const Case cases[] = {
        {"nothing moves", tank, 6, 0.0f, 5.0f, 0.0f},
        {"one tank", tank, 1, 5.0f, 5.0f, 0.7f / 6.0f},
        {"five tanks", tank, 5, 5.0f, 5.0f, 5.0f / 6.0f * 0.7f},
        {"six tanks", tank, 6, 5.0f, 5.0f, 0.7f},
        {"nine tanks", tank, 9, 5.0f, 5.0f, 0.7f},
        {"five reversing", tank, 5, -3.0f, 5.0f, 5.0f / 6.0f * 0.7f},
        {"at 1 m/s", tank, 2, 1.0f, 5.0f, 2.0f / 6.0f * 0.7f},
        {"creeping", tank, 6, 0.99f, 5.0f, 0.0f},
        {"just inside 1.3 r", tank, 3, 5.0f, 58.0f, 3.0f / 6.0f * 0.7f},
        {"at 1.3 r", tank, 3, 5.0f, 58.6f, 0.0f},
        {"infantry only", rifleman, 6, 5.0f, 5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entity> made;
        for (int32_t i = 0; i < c.count; ++i) {
            // Steps of half a radian spread the vehicles round a circle, so all of them have the
            // distance of the case without standing on one spot.
            const float angle = 0.5f * static_cast<float>(i);
            made.push_back(spawn(*c.def, kFocus + c.distance * glm::vec2(std::cos(angle), std::sin(angle)), c.speed));
        }
        game->updateAmbientSound();
        EXPECT_EQ(game->audio.loopSound, engine);
        EXPECT_NEAR(game->audio.loopTarget, c.hum * engine->volume, 1e-6f);
        // The world is shared by the cases, so tanks left behind would be counted in the next one.
        for (const Entity e : made) game->world->registry.destroy(e);
    }
    // The listener follows the camera.
    EXPECT_EQ(game->audio.listenerPosition, kFocus);
    // The listener sits at the point the camera looks at, not at its eye, and faces the way the
    // camera is turned.
    EXPECT_EQ(game->audio.listenerDirection, game->camera.yawDirection());
    EXPECT_FLOAT_EQ(game->audio.listenerRadius, 45.0f);
}

// ---------------------------------------------------------------------------
// The announcer
// ---------------------------------------------------------------------------

TEST_F(WorldSoundVoiceCues, ACueSpeaksThenWaitsItsLengthAndCoolsDown) {
    startMatch();
    const FactionDef& faction = localFaction();
    // Seconds, in the order of the Announcement values. The array takes its size from the count,
    // so a new announcement without an entry here would be expected to have a cool-down of 0.
    const float cooldowns[kAnnouncementCount] = {2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 20.0f, 6.0f, 4.0f, 2.0f, 2.0f};
    for (int32_t cue = 0; cue < static_cast<int32_t>(kAnnouncementCount); ++cue) {
        SCOPED_TRACE(cue);
        const SoundDef* line = faction.Announce[static_cast<size_t>(cue)];
        ASSERT_NE(line, nullptr);
        giveClip(game->audio, *line, 0.5);
        // Every cue is judged alone: a cool-down or a speaking time left from the one before could
        // hold it back.
        game->cueCooldowns = {};
        game->worldSound.cueTimer = 0.0f;
        game->voiceCues = {cue};
        heard.clear();
        game->updateVoiceCues(0.1f);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].sound, line);
        EXPECT_FALSE(heard[0].placed);
        EXPECT_EQ(heard[0].volume, 1.0f);
        EXPECT_GT(game->audio.clipLength(line), 0.0f);
        // The line's length plus a pause of a quarter second, about 0.75 s for these clips. Both
        // this timer and the cool-down are found at their full values after a step of 0.1 s, so
        // time is taken off before the cue starts, not after.
        EXPECT_FLOAT_EQ(game->worldSound.cueTimer, game->audio.clipLength(line) + 0.25f);
        EXPECT_EQ(game->cueCooldowns[static_cast<size_t>(cue)], cooldowns[cue]);
        EXPECT_TRUE(game->voiceCues.empty());
    }
    // The next cue waits for the one playing; time runs both timers down.
    game->cueCooldowns = {};
    game->worldSound.cueTimer = 1.0f;
    game->voiceCues = {1, 2};
    heard.clear();
    // Of the 1.0 s still to speak 0.4 s remain, so both cues wait. The next 0.5 s uses that up and
    // cue 1 is spoken, while cue 2 stays queued because one update speaks one cue.
    game->updateVoiceCues(0.6f);
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(game->worldSound.cueTimer, 0.4f);
    game->updateVoiceCues(0.5f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sound, faction.Announce[1]);
    EXPECT_EQ(game->voiceCues, std::deque<int32_t>{2});
    // Its cool-down runs out while the next one speaks.
    heard.clear();
    // Five seconds outlast both the 0.75 s of speech and the 2 s cool-down of cue 1. The cool-down
    // stops at exactly zero and does not go negative.
    game->updateVoiceCues(5.0f);
    EXPECT_EQ(game->cueCooldowns[1], 0.0f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sound, faction.Announce[2]);
    EXPECT_TRUE(game->voiceCues.empty());
}

TEST_F(WorldSoundVoiceCues, ACueOfASeatWithoutAFactionIsDropped) {
    startMatch();
    struct Case {
        const char* name;
        int32_t     seat;
        bool        noFaction;
    };
    const Case cases[] = {
        {"seat past the records", 8, false},
        {"seat far past the records", 1000, false},
        {"negative seat", -1, false},
        {"seat without a faction", 0, true},
    };
    const FactionDef* faction = game->world->seats[0].faction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->localSeat = c.seat;
        // Seat 0 gets its faction back in the cases that do not ask for a missing one; the pointer
        // was saved before the loop for this.
        game->world->seats[0].faction = c.noFaction ? nullptr : faction;
        game->cueCooldowns = {};
        game->worldSound.cueTimer = 0.0f;
        game->worldSound.responseTimer = 0.7f;
        game->voiceCues = {kLowPowerCue, 6};
        heard.clear();
        game->updateVoiceCues(0.1f);
        EXPECT_TRUE(heard.empty());
        // One update takes one cue off the queue even when nobody can speak it, so the second is
        // left. The dropped cue costs nothing: no speaking time and no cool-down.
        EXPECT_EQ(game->voiceCues, std::deque<int32_t>{6});
        EXPECT_EQ(game->worldSound.cueTimer, 0.0f);
        EXPECT_EQ(game->cueCooldowns[static_cast<size_t>(kLowPowerCue)], 0.0f);
        // A cue that is really spoken sets this timer to zero to cut the units' answer short; a
        // dropped one must leave the answer alone.
        EXPECT_FLOAT_EQ(game->worldSound.responseTimer, 0.7f);
    }
    game->localSeat = 0;
    game->world->seats[0].faction = faction;
}

TEST_F(WorldSoundVoiceCues, BuildingSitesAndLostHealthQueueTheirCues) {
    startMatch();
    const FactionDef& faction = localFaction();
    Registry&         registry = game->world->registry;
    std::vector<Entity> finished;
    // Looks for a building of the local seat that is already finished, so that its health can be
    // changed without a construction site being involved.
    registry.view<Building, Owner, Health>().each([&](Entity e, Building&, Owner& o, Health&) {
        if (o.seat == 0 && !registry.allOf<Construction>(e)) finished.push_back(e);
    });
    ASSERT_FALSE(finished.empty());
    const Entity building = finished.front();
    Entity       site = kNullEntity;
    // Remembers the new entity in site, which the later case uses to finish it. The cases
    // therefore depend on one another and on their order.
    auto         laySite = [&](Registry& r) {
        site = r.create();
        r.emplace<Building>(site, Building{.def = registry.get<Building>(building).def});
        r.emplace<Owner>(site, 0);
        r.emplace<Health>(site, 10.0f, 500.0f);
        r.emplace<Construction>(site);
    };

    struct Case {
        const char*                    name;
        std::function<void(Registry&)> change;
        const SoundDef*                line;  // null: nothing said
    };
    // Each case is compared with the state the last one left. One more site announces a start; one
    // fewer says nothing. A loss of 1 hp is ignored and one of 5 hp is reported, while gains are
    // silent. Destroying the building takes all its health away, so that case too is expected to
    // speak the attack line.
    const Case cases[] = {
        {"nothing changed", [](Registry&) {}, nullptr},
        {"a site laid", laySite, faction.announcement(Announcement::ConstructionStarted)},
        {"the site finished", [&](Registry& r) { r.remove<Construction>(site); }, nullptr},
        {"a scratch of 1 hp", [&](Registry& r) { r.get<Health>(building).hp -= 1.0f; }, nullptr},
        {"a hit of 5 hp", [&](Registry& r) { r.get<Health>(building).hp -= 5.0f; },
         faction.announcement(Announcement::BaseAttacked)},
        {"repaired", [&](Registry& r) { r.get<Health>(building).hp += 30.0f; }, nullptr},
        {"sold", [&](Registry& r) { r.destroy(building); }, faction.announcement(Announcement::BaseAttacked)},
    };
    // The first frame only takes the base's measure.
    game->updateVoiceCues(0.0f);
    EXPECT_GE(game->worldSound.constructionCount, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(registry);
        // Two cases expect the same line within its cool-down. Clearing both timers lets a cue be
        // queued and spoken in the same update, which is what the checks below look for.
        game->cueCooldowns = {};
        game->worldSound.cueTimer = 0.0f;
        heard.clear();
        game->updateVoiceCues(0.0f);
        ASSERT_EQ(heard.size(), c.line != nullptr ? 1u : 0u);
        if (c.line != nullptr) { EXPECT_EQ(heard[0].sound, c.line); }
        EXPECT_TRUE(game->voiceCues.empty());
    }
}

// ---------------------------------------------------------------------------
// Units answering
// ---------------------------------------------------------------------------

// Unit types of the test with voice sets of their own, their lines 0.1 s long.
struct Voices {
    // A deque keeps its elements in place as it grows at the end; a vector could move them and
    // leave the voice sets pointing nowhere. The unit types likewise point at the sets in this
    // object, so a copy of it would still refer to the original.
    std::deque<SoundDef> lines;  // fixed addresses: the sets point at them
    VoiceSetDef          chatty, terse, other;
    UnitDef              tank, carrier, silent;

    SoundDef* line(const std::string& id) {
        SoundDef& s = lines.emplace_back();
        s.id = id;
        s.files = {"voices/" + id + ".wav"};
        s.range = 0.0f;
        s.pitchVariation = 0.0f;
        return &s;
    }
    explicit Voices(const UnitDef& base) : tank(base), carrier(base), silent(base) {
        // The rows are select, move and attack, in that order. Only chatty fills all three; terse
        // has a single select line, for the test of repeats, and other has no attack line.
        chatty.lists = {{{line("SelectA"), line("SelectB"), line("SelectC")}, {line("MoveA")}, {line("AttackA")}}};
        terse.lists = {{{line("Yes")}, {}, {}}};
        other.lists = {{{line("OtherSelect")}, {line("OtherMove")}, {}}};
        // The types start as copies of a real one, and a faction's own voice set would go before
        // Voice. Clearing the pairs makes Voice decide.
        tank.FactionVoice.clear();
        carrier.FactionVoice.clear();
        silent.FactionVoice.clear();
        tank.Voice = &chatty;
        carrier.Voice = &terse;
        silent.Voice = nullptr;
    }
    void giveClips(Audio& audio) {
        for (const SoundDef& s : lines) giveClip(audio, s, 0.1);
    }
};

TEST_F(WorldSoundSelection, AGroupAnswersOnceWithinThreeSecondsAndANewcomerAfter) {
    startMatch();
    Voices voices(*rules().findUnit("T72B"));
    voices.giveClips(game->audio);
    Registry& registry = game->world->registry;
    const Entity a = spawn(voices.tank, kFocus);
    const Entity b = spawn(voices.tank, kFocus + glm::vec2(4.0f, 0.0f));
    const Entity c = spawn(voices.tank, kFocus + glm::vec2(8.0f, 0.0f));
    // Belongs to seat 1 and has a different voice set, so an answer from it could not be mistaken
    // for one from the group.
    const Entity enemy = createUnitEntity(registry, game->world->terrain, voices.carrier, 1, kFocus, 0.0f);
    // Replaces the whole selection, as a new click would; the update has to work out for itself
    // who is new.
    auto select = [&](std::vector<Entity> units) {
        registry.clearComponents<Selected>();
        for (const Entity e : units) registry.emplace<Selected>(e);
    };
    struct Step {
        const char*         name;
        std::vector<Entity> selection;
        float               dt;
        bool                answers;
    };
    // Time since the first answer runs 0.5, 1.0, 1.5, 2.5, 2.9, 3.4. At 2.9 s the group is newly
    // selected but too early; at 3.4 s it is late enough but holds nobody new. Unit c at 3.9 s
    // meets both conditions and restarts the count. After that an enemy in the selection and a
    // shrunken group bring no answer, but b and c returning do.
    const Step steps[] = {
        {"a group selected", {a, b}, 0.1f, true},
        {"kept", {a, b}, 0.5f, false},
        {"cleared", {}, 0.5f, false},
        {"the group again at 1.5 s", {a, b}, 0.5f, false},
        {"cleared again", {}, 1.0f, false},
        {"the group again at 2.9 s", {a, b}, 0.4f, false},
        {"kept past 3 s", {a, b}, 0.5f, false},
        {"a unit added at 3.9 s", {a, b, c}, 0.5f, true},
        {"an enemy selected", {a, b, c, enemy}, 3.5f, false},
        {"one of the group again after 3 s", {a}, 0.1f, false},
        {"the others again", {a, b, c}, 0.1f, true},
    };
    const std::vector<SoundDef*>& selectLines = voices.chatty.lists[0];
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        select(s.selection);
        heard.clear();
        game->updateSelectionVoice(s.dt);
        ASSERT_EQ(heard.size(), s.answers ? 1u : 0u);
        if (s.answers) {
            // Which of the three select lines is spoken is left open, so any of them will do.
            EXPECT_NE(std::find(selectLines.begin(), selectLines.end(), heard[0].sound), selectLines.end());
            EXPECT_FALSE(heard[0].placed);
            EXPECT_EQ(heard[0].volume, 1.0f);
            EXPECT_EQ(game->worldSound.lastSelectVoiceSet, &voices.chatty);
            EXPECT_EQ(game->worldSound.sinceSelect, 0.0f);
            EXPECT_EQ(game->worldSound.responseRow, 0);
            // The 0.1 s line plus a margin of 0.15 s, about a quarter second in which the answer
            // counts as still being spoken.
            EXPECT_FLOAT_EQ(game->worldSound.responseTimer, game->audio.clipLength(heard[0].sound) + 0.15f);
        }
    }
}

TEST_F(WorldSoundSelection, ListsOfOneLineRepeatItAndLongerListsNever) {
    startMatch();
    Voices voices(*rules().findUnit("T72B"));
    voices.giveClips(game->audio);
    struct Case {
        const char*                   name;
        const UnitDef*                def;
        const std::vector<SoundDef*>* lines;
    };
    const Case cases[] = {
        {"one line", &voices.carrier, &voices.terse.lists[0]},
        {"three lines", &voices.tank, &voices.chatty.lists[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity unit = spawn(*c.def, kFocus);
        std::vector<const SoundDef*> said;
        for (int32_t i = 0; i < 12; ++i) {
            game->world->registry.emplace<Selected>(unit);
            heard.clear();
            game->updateSelectionVoice(0.1f);
            ASSERT_EQ(heard.size(), 1u) << i;
            said.push_back(heard[0].sound);
            game->world->registry.remove<Selected>(unit);
            // An update with nothing selected makes the unit a newcomer again, and its 3 s get
            // past the hold on repeated select answers. Without either, the next round would be
            // silent.
            game->updateSelectionVoice(3.0f);
        }
        for (size_t i = 0; i < said.size(); ++i) {
            if (c.lines->size() == 1) { EXPECT_EQ(said[i], c.lines->front()) << i; }
            // Rules out the same line twice running, not a line coming back later. With a single
            // line there is no other choice, so it repeats.
            if (i > 0 && c.lines->size() > 1) { EXPECT_NE(said[i], said[i - 1]) << i; }
        }
        // Every line of a longer list comes up.
        for (const SoundDef* line : *c.lines)
            EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line->id;
        game->world->registry.destroy(unit);
    }
}

TEST_F(WorldSoundSelection, TheCommonestTypeSpeaksInItsFactionsVoice) {
    startMatch();
    Voices voices(*rules().findUnit("T72B"));
    voices.giveClips(game->audio);
    FactionDef* own = rules().findFaction(localFaction().id);
    FactionDef* enemy = nullptr;
    // Ends with the last faction in the order that is not the local one; any other faction would
    // serve.
    for (FactionDef* f : rules().factionOrder)
        if (f != own) enemy = f;
    ASSERT_NE(enemy, nullptr);
    UnitDef byFaction = voices.tank, byOtherFaction = voices.tank;
    // The foreign pair stands first on purpose: taking the first pair without comparing factions
    // would give terse lines where other is expected. Both types keep chatty as their general
    // voice, which the second falls back on.
    byFaction.FactionVoice = {{enemy, &voices.terse}, {own, &voices.other}};
    byOtherFaction.FactionVoice = {{enemy, &voices.other}};

    const std::vector<SoundDef*>* tankLines = &voices.chatty.lists[0];
    const std::vector<SoundDef*>* carrierLines = &voices.terse.lists[0];
    struct Case {
        const char*                   name;
        std::vector<const UnitDef*>   defs;
        const std::vector<SoundDef*>* lines;  // null: silent
    };
    // In the tie of two each, the order is carrier, tank, tank, carrier: the tank reaches two at
    // the third unit and wins, though a carrier came first. In the last case the silent type is
    // the commonest, and the carrier does not speak in its place.
    const Case cases[] = {
        {"two carriers, one tank", {&voices.tank, &voices.carrier, &voices.carrier}, carrierLines},
        {"a tie: the first to two", {&voices.carrier, &voices.tank, &voices.tank, &voices.carrier}, tankLines},
        {"a tie of one each: the first", {&voices.carrier, &voices.tank}, carrierLines},
        {"the local faction's pair", {&byFaction}, &voices.other.lists[0]},
        {"another faction's pair only", {&byOtherFaction}, tankLines},
        {"no voice set", {&voices.silent, &voices.silent, &voices.carrier}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entity> units;
        for (const UnitDef* def : c.defs) units.push_back(spawn(*def, kFocus));
        // Forgets the last answer, so that neither the 3 s hold nor a line still being spoken can
        // silence the next case.
        game->worldSound = WorldSoundState{};
        heard.clear();
        game->playUnitVoice(0, units);
        ASSERT_EQ(heard.size(), c.lines != nullptr ? 1u : 0u);
        if (c.lines != nullptr) {
            EXPECT_NE(std::find(c.lines->begin(), c.lines->end(), heard[0].sound), c.lines->end());
        }
        for (const Entity e : units) game->world->registry.destroy(e);
    }
}

TEST_F(WorldSoundSelection, TheAnnouncerGoesFirst) {
    startMatch();
    Voices voices(*rules().findUnit("T72B"));
    voices.giveClips(game->audio);
    const FactionDef& faction = localFaction();
    for (const SoundDef* line : faction.Announce) giveClip(game->audio, *line, 0.5);
    const Entity unit = spawn(voices.tank, kFocus);
    const std::vector<Entity> units{unit};
    // Finds a voice by its key afresh at each use, since updates may change the engine's list and
    // a kept pointer could then be stale. Null means that the voice is gone.
    auto voiceOf = [&](uint64_t key) -> const Audio::Voice* {
        for (const Audio::Voice& v : game->audio.voices)
            if (v.key == key) return &v;
        return nullptr;
    };

    // An answer cut short by a cue: its voice fades over 960 frames.
    game->world->registry.emplace<Selected>(unit);
    game->updateSelectionVoice(0.0f);
    const uint64_t answer = game->worldSound.responseKey;
    ASSERT_NE(answer, 0u);
    ASSERT_NE(voiceOf(answer), nullptr);
    // Minus one marks a voice that is not fading, so the later value can be put down to the cue.
    EXPECT_EQ(voiceOf(answer)->fade, -1);
    game->queueVoiceCue(kLowPowerCue);
    ASSERT_EQ(game->voiceCues.size(), 1u);
    heard.clear();
    game->updateVoiceCues(0.0f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sound, faction.Announce[static_cast<size_t>(kLowPowerCue)]);
    ASSERT_NE(voiceOf(answer), nullptr);
    // The answer is faded out, not removed at once. Nothing has been mixed since the cue began, so
    // the full number of fade frames is still to go.
    EXPECT_EQ(voiceOf(answer)->fade, kVoiceFadeFrames);
    EXPECT_EQ(game->worldSound.responseTimer, 0.0f);

    // No answer while a cue plays or waits, of any row.
    struct Case {
        const char* name;
        float       cueTimer;
        bool        queued;
        bool        answers;
    };
    const Case cases[] = {
        {"a cue plays", 0.3f, false, false},
        {"a cue waits", 0.0f, true, false},
        {"both", 0.3f, true, false},
        {"neither", 0.0f, false, true},
    };
    for (const Case& c : cases) {
        for (int32_t row = 0; row < 3; ++row) {
            SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(row));
            game->worldSound = WorldSoundState{};
            // The speaking time is part of worldSound, so it has to be set after the reset above,
            // which would wipe it. The queued cue stays waiting because updateVoiceCues is not
            // called here.
            game->worldSound.cueTimer = c.cueTimer;
            game->voiceCues.clear();
            if (c.queued) game->voiceCues.push_back(6);
            heard.clear();
            game->playUnitVoice(row, units);
            ASSERT_EQ(heard.size(), c.answers ? 1u : 0u);
            const std::vector<SoundDef*>& lines = voices.chatty.lists[static_cast<size_t>(row)];
            if (c.answers) { EXPECT_NE(std::find(lines.begin(), lines.end(), heard[0].sound), lines.end()); }
        }
    }
}

TEST_F(WorldSoundSelection, OnlyMovesAndAttacksCutASelectAnswerShort) {
    startMatch();
    Voices voices(*rules().findUnit("T72B"));
    voices.giveClips(game->audio);
    const std::vector<Entity> units{spawn(voices.tank, kFocus)};
    struct Case {
        const char* name;
        int32_t     playing;  // row of the answer playing
        int32_t     row;      // row asked for
        bool        cuts;
    };
    // A new answer gets through in two cases alone: a move or an attack over a select. Moves and
    // attacks are not interrupted, not even by each other, and a row outside the three neither
    // speaks nor stops what is playing.
    const Case cases[] = {
        {"move over select", 0, 1, true},  {"attack over select", 0, 2, true}, {"select over move", 1, 0, false},
        {"move over move", 1, 1, false},   {"attack over move", 1, 2, false},  {"move over attack", 2, 1, false},
        {"select over select", 0, 0, false},
        {"a row past Attack", 0, 3, false},  {"a negative row", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->worldSound = WorldSoundState{};
        // Far enough apart that the engine starts the same line again.
        std::vector<float> block(2 * 2048, 0.0f);
        game->audio.mix(block.data(), 2048);
        game->playUnitVoice(c.playing, units);
        // Kept because a new answer overwrites responseKey, and the check below needs the voice of
        // the old one.
        const uint64_t first = game->worldSound.responseKey;
        ASSERT_NE(first, 0u);
        // A Select within 3 s of itself is held back anyway: forget it for this case.
        game->worldSound.lastSelectVoiceSet = nullptr;
        heard.clear();
        game->playUnitVoice(c.row, units);
        EXPECT_EQ(heard.size(), c.cuts ? 1u : 0u);
        const Audio::Voice* voice = nullptr;
        for (const Audio::Voice& v : game->audio.voices)
            if (v.key == first) voice = &v;
        ASSERT_NE(voice, nullptr);
        // A cut starts the fade of the first voice; otherwise it must play on untouched, and
        // responseRow still names its row.
        EXPECT_EQ(voice->fade, c.cuts ? kVoiceFadeFrames : -1);
        EXPECT_EQ(game->worldSound.responseRow, c.cuts ? c.row : c.playing);
    }
    // A row the voice sets don't have says nothing, with nothing playing either.
    for (const int32_t row : {3, -1, 100}) {
        // With a fresh state no earlier answer can be the reason for the silence, so the row
        // itself must be refused before it is used as an index into the lists.
        game->worldSound = WorldSoundState{};
        heard.clear();
        game->playUnitVoice(row, units);
        EXPECT_TRUE(heard.empty()) << row;
        EXPECT_EQ(game->worldSound.responseTimer, 0.0f) << row;
    }
}

TEST_F(WorldSoundSelection, NoAnswersOffTheLocalSeatsMatch) {
    startMatch();
    Voices voices(*rules().findUnit("T72B"));
    voices.giveClips(game->audio);
    const Entity unit = spawn(voices.tank, kFocus);
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
    };
    // Each entry switches one thing off. The last also clears the offline flag, so that the engine
    // is neither open nor mixing offline.
    const Case cases[] = {
        {"menus up", [](Game& g) { g.screen = 1; }},
        {"watching", [](Game& g) { g.spectating = true; }},
        {"a replay", [](Game& g) { g.replayPlayback = true; }},
        {"sound closed", [](Game& g) { g.audio.close(); g.audio.offline = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes whatever the case before switched off. The clips are given again after the engine
        // is opened, so no case depends on the cache outliving a close.
        game->screen = 0;
        game->spectating = game->replayPlayback = false;
        game->audio.openOffline();
        voices.giveClips(game->audio);
        game->worldSound = WorldSoundState{};
        game->world->registry.clearComponents<Selected>();
        // An update with nothing selected and everything still on. The unit selected after the
        // switch is then a newcomer and would answer in a normal match.
        game->updateSelectionVoice(0.0f);
        c.set(*game);
        game->world->registry.emplace<Selected>(unit);
        heard.clear();
        game->updateSelectionVoice(0.1f);
        EXPECT_TRUE(heard.empty());
        // Asks for a move answer directly, which does not pass through the selection check, so
        // playUnitVoice has to refuse by itself.
        game->playUnitVoice(1, {unit});
        EXPECT_TRUE(heard.empty());
        // Off the local match the selection is not remembered either, though the unit is selected.
        // With the sound merely closed the test leaves that open.
        if (game->screen != 0 || game->spectating || game->replayPlayback) {
            EXPECT_TRUE(game->worldSound.previousSelection.empty());
        }
    }
}

}  // namespace bkn::world_sound_test
