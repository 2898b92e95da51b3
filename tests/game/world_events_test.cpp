// The world events of a frame as the local player meets them: toasts, HUD
// messages, voice cues, the sounds asked of the audio engine, camera shakes,
// the rebuilds that follow, and the indices that name nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "drawn_world.h"
#include "game/game_events.h"

namespace bkn {
namespace {

// One request to play a sound, copied out of the probe's arguments so that it can be checked after
// the call. When the position pointer is null the sound belongs to the interface: placed stays
// false and position stays at zero. A request whose sound is null is kept as well and is left out
// only by heard().
struct HeardSound {
    const SoundDef* sound = nullptr;
    bool            placed = false;
    glm::vec3       position{0.0f};
    float           volume = 0.0f;
};

// Cues travel as plain integers, and the same number indexes a faction's Announce, the game's
// cueCooldowns and the entries of voiceCues. UnitReady, for one, is slot 2 in the tables further
// down.
constexpr int32_t cueOf(Announcement line) { return static_cast<int32_t>(line); }

// A 128 m world of four seats: 0 the local player's (North, every announcement),
// 1 its ally (East), 2 and 3 enemies on two other sides (South, West). The fog is
// on and the local side sees only the fog cell at (41, 41). The audio is open and
// every request to play is kept in `requests`.
struct EventWorld {
    // Events carry pointers to these definitions, so the fixture owns them and they must outlive
    // the calls. An expected sound has to be taken from the same EventWorld that handled the
    // event, because the tests compare addresses and not names.
    Rules                   data;
    Game                    game;
    std::vector<HeardSound> requests;
    FactionDef*             north = nullptr;
    FactionDef*             east = nullptr;
    SoundDef*               fire = nullptr;
    SoundDef*               impact = nullptr;
    WeaponDef               shell;
    SuperweaponDef          strike;
    // The two loud definitions bring a DeathSound of their own while tank and depot have none, so
    // a test can pick between a unit's own sound and the general one from the audio settings.
    UnitDef                 tank, rifleman, loudTank;
    BuildingDef             depot, loudDepot;

    EventWorld() {
        // Each setting gets a sound under a different name, which gives each one a different
        // address. A wrong choice by the game therefore shows up as a different pointer.
        AudioSettings& audio = data.audio;
        audio.Click = &data.sounds.findOrAdd("Click");
        audio.UnitReady = &data.sounds.findOrAdd("UnitReadyChime");
        audio.StructureReady = &data.sounds.findOrAdd("StructureReadyChime");
        audio.VehicleDestroyed = &data.sounds.findOrAdd("VehicleDestroyed");
        audio.InfantryDestroyed = &data.sounds.findOrAdd("InfantryDestroyed");
        audio.StructureDestroyed = &data.sounds.findOrAdd("StructureDestroyed");
        audio.StructureSold = &data.sounds.findOrAdd("StructureSold");
        audio.SuperweaponWarning = &data.sounds.findOrAdd("SuperweaponWarning");
        fire = &data.sounds.findOrAdd("ShellFire");
        impact = &data.sounds.findOrAdd("ShellImpact");
        shell.FireSound = fire;
        shell.ImpactSound = impact;
        strike.Name = "Tempest";
        // The missile shares its two sounds with the ordinary shell on purpose: what sets a
        // superweapon event apart is its superweapon pointer, not the sound it asks for.
        strike.missileWeapon.FireSound = fire;
        strike.missileWeapon.ImpactSound = impact;
        rifleman.Infantry = true;
        loudTank.DeathSound = &data.sounds.findOrAdd("TankDeath");
        loudDepot.DeathSound = &data.sounds.findOrAdd("DepotDeath");

        north = &data.factions.findOrAdd("North");
        north->Name = "North";
        // North gets a sound for each announcement, so a test that wants a missing line has to
        // clear it. East is given no lines here.
        for (size_t i = 0; i < kAnnouncementCount; ++i)
            north->Announce[i] = &data.sounds.findOrAdd(std::string("Announce") + kAnnouncementNames[i]);
        east = &data.factions.findOrAdd("East");
        east->Name = "East";

        // The world has to be laid before the next line, which dereferences game.world. The
        // definitions above are filled first because the world is built from data.
        test::layDrawnWorld(game, data);
        MatchWorld& w = *game.world;
        w.playerCount = 4;
        const FactionDef* factions[4] = {north, east, &data.factions.findOrAdd("South"),
                                         &data.factions.findOrAdd("West")};
        // Seats 0 and 1 share team 0, and the other two have a team each. That gives the tests an
        // ally and two enemies who are also each other's enemies.
        const int32_t     teams[4] = {0, 0, 1, 2};
        for (size_t seat = 0; seat < 4; ++seat) {
            w.seats[seat].faction = factions[seat];
            w.seats[seat].team = teams[seat];
        }
        // Alliances are derived from the team numbers, so this must follow the loop that sets
        // them. Without it the ally cases would rest on whatever the seats held before.
        w.updateAlliances();
        w.fog.reset({128.0f, 128.0f}, true);
        // The index is column plus row times width, here column 10 in row 10, so the cell can be
        // marked only after reset has been given the map's size. The outer index is the fog team
        // of seat 0, which makes the cell visible to the local side alone.
        w.fog.visibleNow[static_cast<size_t>(w.fog.teamOfSeat(0))][10 + 10 * static_cast<size_t>(w.fog.width)] = 1;
        game.localSeat = 0;
        // The middle of the 128 m map. The shake test measures its distances from this point, and
        // the mission camera test uses it to see whether the view has moved.
        game.camera.focus = {64.0f, 64.0f};
        // Offline mixing counts as open audio without needing a sound device. Clearing the offline
        // flag later is how the tests produce a game that has no sound at all.
        game.audio.openOffline();
        // The probe captures this, so an EventWorld must stay where it was constructed: a copy or
        // a move would go on writing into the first object's requests. Each test builds its
        // fixture in place for that reason.
        game.audio.requestProbe = [this](const SoundDef* sound, const glm::vec3* position, float volume) {
            requests.push_back({sound, position != nullptr, position != nullptr ? *position : glm::vec3(0.0f), volume});
        };
    }

    // What the engine would play: the requests that name a sound.
    std::vector<const SoundDef*> heard() const {
        // The order of the requests and any repeats are kept. Comparing the result with a vector
        // of one sound therefore also proves that nothing else was asked for.
        std::vector<const SoundDef*> sounds;
        for (const HeardSound& r : requests)
            if (r.sound != nullptr) sounds.push_back(r.sound);
        return sounds;
    }
    const AudioSettings& audio() const { return data.audio; }
};

// Lies in the one fog cell that the constructor marks as visible, so sounds at this point pass the
// sight check for any owner.
const glm::vec3 kSeenPoint{41.0f, 1.0f, 41.0f};
// Inside the map but outside the visible cell. Something heard from here is heard for a reason
// other than sight, such as being the local player's own.
const glm::vec3 kFoggedPoint{100.0f, 1.0f, 100.0f};

// Fills only what nearly all tests need. The meaning of value, index and subject depends on the
// kind, so each test sets those itself, and the default position keeps fog out of tests that are
// not about it.
MatchEvent eventOf(int32_t kind, int32_t seat, glm::vec3 position = kSeenPoint) {
    MatchEvent event;
    event.kind = kind;
    event.owner = seat;
    event.position = position;
    return event;
}

//-----------------------------------------------------------------------------
// Pings, captures and mission lines
//-----------------------------------------------------------------------------

TEST(WorldEvents, AllysPingNamesTheSeatAndItsLabelWithAClick) {
    // The value picks one of three labels, 0 attack, 1 help and 2 on my way, and is clamped to
    // that range: -3 reads as 0 and 7 as 2. The later rows use seats whose pings the local player
    // must not be told about, his own among them.
    struct Case {
        const char* name;
        int32_t     seat;
        int32_t     value;
        bool        computer;
        bool        noFaction;
        bool        backdrop;
        const char* toast;  // empty: no toast and no click
    };
    const Case cases[] = {
        {"ally, help", 1, 1, false, false, false, "East: help needed here"},
        {"value below the labels", 1, -3, false, false, false, "East: attack here"},
        {"value above the labels", 1, 7, false, false, false, "East: on my way"},
        {"a computer player", 1, 2, true, false, false, "East (AI): on my way"},
        {"a seat without a faction", 1, 0, false, true, false, "Ally: attack here"},
        {"own ping", 0, 0, false, false, false, ""},
        {"enemy ping", 2, 0, false, false, false, ""},
        {"seat past the last", 9, 0, false, false, false, ""},
        {"no seat", -1, 0, false, false, false, ""},
        {"menu backdrop", 1, 0, false, false, true, ""},
    };
    for (const Case& c : cases) {
        // A new world for each row, so that a toast or a request left by one case cannot satisfy
        // or spoil the next.
        EventWorld ew;
        Game&      game = ew.game;
        // Listing the seat among the computer players is what adds the (AI) mark after the
        // faction's name.
        if (c.computer) game.world->computerPlayers.emplace_back(c.seat);
        // With no faction there is no name to show, and the toast falls back to the word Ally.
        if (c.noFaction) game.world->seats[1].faction = nullptr;
        game.menuBackdrop = c.backdrop;
        MatchEvent ping = eventOf(EventPing, c.seat);
        ping.value = c.value;
        game.handleWorldEvent(ping);
        EXPECT_EQ(game.toastText, c.toast) << c.name;
        // An empty toast in the table means the ping was ignored altogether, so the click must be
        // missing too, and there is no colour or duration to check.
        if (std::string(c.toast).empty()) {
            EXPECT_TRUE(ew.heard().empty()) << c.name;
            continue;
        }
        EXPECT_EQ(game.toastColour, glm::vec3(0.95f, 0.80f, 0.40f)) << c.name;
        EXPECT_EQ(game.toastSeconds, 3.0f) << c.name;
        ASSERT_EQ(ew.requests.size(), 1u) << c.name;
        EXPECT_EQ(ew.requests[0].sound, ew.audio().Click) << c.name;
        // The click is an interface sound, so it comes without a position and at full volume even
        // though the ping itself has a place on the map.
        EXPECT_FALSE(ew.requests[0].placed) << c.name;
        EXPECT_EQ(ew.requests[0].volume, 1.0f) << c.name;
    }
}

TEST(WorldEvents, TownCaptureSpeaksOnlyForTheLocalSide) {
    // The capturer travels in the event's owner, the previous owner in value and the town in
    // index. Both seats may be -1 or past the last seat, and such a seat belongs to no side.
    struct Case {
        const char* name;
        int32_t     capturer;
        int32_t     previous;
        int32_t     town;
        const char* toast;  // empty: nothing at all
        int32_t     cue;
    };
    const int32_t captured = cueOf(Announcement::TownCaptured);
    const int32_t lost = cueOf(Announcement::TownLost);
    // Sides are compared by team and not by seat: seat 1 taking a town counts as ours, and seat 2
    // taking one from seat 1 counts as our loss. A fight between teams 1 and 2 gives no toast and
    // no cue.
    const Case    cases[] = {
        {"we take it from an enemy", 0, 2, 0, "Millbrook taken", captured},
        {"an ally takes an empty town", 1, -1, 0, "Millbrook taken", captured},
        {"an enemy takes it from an ally", 2, 1, 0, "Millbrook lost", lost},
        {"an enemy takes it from us", 3, 0, 0, "Millbrook lost", lost},
        {"between two other sides", 2, 3, 0, "", 0},
        {"another side takes an empty town", 3, -1, 0, "", 0},
        {"a capturer past the last seat", 9, -1, 0, "", 0},
        {"a previous owner past the last seat", 2, 11, 0, "", 0},
        {"the second town", 0, 2, 1, "Stonegate taken", captured},
        {"a town index below the list", 0, 2, -1, "", 0},
        {"a town index past the list", 0, 2, 2, "", 0},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        Game&      game = ew.game;
        // Two towns make 0 and 1 the valid indices, so the -1 and 2 in the table lie just outside
        // the list at either end.
        game.world->towns.resize(2);
        game.world->towns[0].name = "Millbrook";
        game.world->towns[1].name = "Stonegate";
        MatchEvent event = eventOf(EventTownCaptured, c.capturer);
        event.value = c.previous;
        event.index = c.town;
        game.handleWorldEvent(event);
        EXPECT_EQ(game.toastText, c.toast) << c.name;
        if (std::string(c.toast).empty()) {
            EXPECT_TRUE(game.voiceCues.empty()) << c.name;
            continue;
        }
        // Colour and cue go together: green for a town gained by our side, red for one lost.
        const bool ours = c.cue == captured;
        EXPECT_EQ(game.toastColour, ours ? glm::vec3(0.55f, 0.95f, 0.45f) : glm::vec3(1.0f, 0.45f, 0.35f)) << c.name;
        EXPECT_EQ(game.toastSeconds, 3.0f) << c.name;
        // Comparing the whole queue proves that exactly one cue was added.
        EXPECT_EQ(game.voiceCues, std::deque<int32_t>{c.cue}) << c.name;
    }

    // The backdrop battle behind the menu shows nobody's towns, and a player
    // without a seat loses no empty town.
    for (const bool backdrop : {true, false}) {
        EventWorld ew;
        ew.game.world->towns.resize(1);
        ew.game.menuBackdrop = backdrop;
        // An empty town has previous owner -1, the same number as a missing local seat. Matching
        // the two as plain integers would announce the loss of a town that nobody held, and this
        // half of the loop guards against that.
        if (!backdrop) ew.game.localSeat = -1;
        // On the backdrop the capturer is seat 0, which would give a toast and a cue in an
        // ordinary match, so the silence comes from the backdrop flag alone.
        MatchEvent event = eventOf(EventTownCaptured, backdrop ? 0 : 2);
        event.index = 0;
        event.value = -1;
        ew.game.handleWorldEvent(event);
        EXPECT_TRUE(ew.game.toastText.empty()) << backdrop;
        EXPECT_TRUE(ew.game.voiceCues.empty()) << backdrop;
    }
}

// A mission of two objectives that has posted two messages.
struct MissionWorld : EventWorld {
    MissionDef mission;

    MissionWorld() {
        mission.objectives.push_back({.id = "hold", .text = "Hold the bridge"});
        mission.objectives.push_back({.id = "scout", .text = "Scout the hills"});
        game.world->missionRuntime.mission = &mission;
        game.world->missionRuntime.messages = {"Reinforcements are on their way.", "The ferry has sunk."};
    }
};

TEST(WorldEvents, MissionMessagesAndObjectivesGoIntoTheFeed) {
    // For an objective, index names the entry and value its state: 1 new, 2 complete, 3 failed.
    // State 0 hides the objective and adds no line, and neither does a state the game does not
    // know, such as 4. For a message only the index counts.
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     index;
        int32_t     value;
        const char* line;  // empty: nothing added
        glm::vec4   colour;
        bool        click;
    };
    const Case cases[] = {
        {"message", EventMissionMessage, 1, -1, "The ferry has sunk.", {0.92f, 0.90f, 0.82f, 1.0f}, true},
        {"message below the list", EventMissionMessage, -1, -1, "", {}, false},
        {"message past the list", EventMissionMessage, 2, -1, "", {}, false},
        {"new objective", EventObjectiveChanged, 0, 1, "New objective: Hold the bridge", {0.95f, 0.70f, 0.25f, 1.0f},
         false},
        {"objective complete", EventObjectiveChanged, 1, 2, "Objective complete: Scout the hills",
         {0.55f, 0.95f, 0.45f, 1.0f}, false},
        {"objective failed", EventObjectiveChanged, 0, 3, "Objective failed: Hold the bridge",
         {1.0f, 0.45f, 0.35f, 1.0f}, false},
        {"objective hidden again", EventObjectiveChanged, 0, 0, "", {}, false},
        {"objective of an unknown state", EventObjectiveChanged, 0, 4, "", {}, false},
        {"objective below the list", EventObjectiveChanged, -1, 1, "", {}, false},
        {"objective past the list", EventObjectiveChanged, 2, 1, "", {}, false},
    };
    for (const Case& c : cases) {
        MissionWorld mw;
        Game&        game = mw.game;
        // Mission events have no owner, hence seat -1. The feed must accept them all the same.
        MatchEvent   event = eventOf(c.kind, -1);
        event.index = c.index;
        event.value = c.value;
        game.handleWorldEvent(event);
        if (std::string(c.line).empty()) {
            EXPECT_TRUE(game.messageFeed.empty()) << c.name;
        } else {
            ASSERT_EQ(game.messageFeed.size(), 1u) << c.name;
            EXPECT_EQ(game.messageFeed[0].text, c.line) << c.name;
            EXPECT_EQ(game.messageFeed[0].colour, c.colour) << c.name;
            // Age zero means the line starts its time on screen with the event itself.
            EXPECT_EQ(game.messageFeed[0].age, 0.0f) << c.name;
        }
        // A mission message clicks while an objective line is silent. Rows that add nothing must
        // be silent as well.
        EXPECT_EQ(mw.heard(), c.click ? std::vector<const SoundDef*>{mw.audio().Click}
                                      : std::vector<const SoundDef*>{})
            << c.name;
    }

    // Without a mission runtime the same events add nothing.
    MissionWorld mw;
    // Objectives and messages stay filled, and index 0 with value 1 would be good for both kinds.
    // Only the null mission pointer is left to stop the lines.
    mw.game.world->missionRuntime.mission = nullptr;
    for (const int32_t kind : {EventMissionMessage, EventObjectiveChanged}) {
        MatchEvent event = eventOf(kind, -1);
        event.index = 0;
        event.value = 1;
        mw.game.handleWorldEvent(event);
    }
    EXPECT_TRUE(mw.game.messageFeed.empty());
    EXPECT_TRUE(mw.heard().empty());
}

TEST(WorldEvents, MissionCameraAndWaves) {
    // The camera event moves the focus to the event's x and z and drops the height, so (20, 5, 90)
    // becomes (20, 90). A cinematic run or a screenshot path keeps the view to itself, and the
    // focus then stays at (64, 64).
    struct Case {
        const char* name;
        bool        cinematic;
        const char* screenshot;
        glm::vec2   focus;
    };
    const Case cases[] = {
        {"plain match", false, "", {20.0f, 90.0f}},
        {"a camera path flies", true, "", {64.0f, 64.0f}},
        {"a screenshot run", false, "shot.png", {64.0f, 64.0f}},
    };
    for (const Case& c : cases) {
        MissionWorld mw;
        mw.game.options.cinematic = c.cinematic;
        mw.game.options.screenshotPath = c.screenshot;
        mw.game.handleWorldEvent(eventOf(EventCamera, -1, {20.0f, 5.0f, 90.0f}));
        EXPECT_EQ(mw.game.camera.focus, c.focus) << c.name;
    }

    // Both pairs deduce to an int and a const char pointer, since the literals decay, and so they
    // can share one braced list although the texts differ in length. The wave number is printed as
    // it comes, negative ones included.
    for (const auto& [wave, toast] : {std::pair{12, "WAVE 12"}, std::pair{-3, "WAVE -3"}}) {
        MissionWorld mw;
        MatchEvent   event = eventOf(EventWave, -1);
        event.value = wave;
        mw.game.handleWorldEvent(event);
        EXPECT_EQ(mw.game.toastText, toast);
        EXPECT_EQ(mw.game.toastColour, glm::vec3(1.0f, 0.42f, 0.32f));
        EXPECT_EQ(mw.game.toastSeconds, 4.0f);
    }

    // Outside a mission neither moves the camera nor shows a wave.
    EventWorld ew;
    ew.game.handleWorldEvent(eventOf(EventCamera, -1, {20.0f, 5.0f, 90.0f}));
    MatchEvent wave = eventOf(EventWave, -1);
    wave.value = 3;
    ew.game.handleWorldEvent(wave);
    EXPECT_EQ(ew.game.camera.focus, glm::vec2(64.0f, 64.0f));
    EXPECT_TRUE(ew.game.toastText.empty());
}

//-----------------------------------------------------------------------------
// Shakes and rebuilds
//-----------------------------------------------------------------------------

TEST(WorldEvents, BridgesAndSuperweaponsShakeTheCameraByDistance) {
    // The shake falls off in a straight line and reaches zero at 300 m. A bridge starts from 1.5,
    // so 150 m away gives 1.5 * (1 - 150 / 300) = 0.75; a superweapon starts from 2.5 and gives
    // 1.25 at the same distance. At 450 m the formula would turn negative, and the expected value
    // is held at zero.
    struct Case {
        const char* name;
        int32_t     kind;
        bool        superweapon;
        float       distance;  // from the focus along x
        float       shakeBefore;
        float       shake;
        const char* toast;
    };
    const Case cases[] = {
        {"bridge down at the focus", EventBridgeDown, false, 0.0f, 0.0f, 1.5f, "A bridge is down"},
        {"bridge down 150 m away", EventBridgeDown, false, 150.0f, 0.0f, 0.75f, "A bridge is down"},
        {"bridge down 300 m away", EventBridgeDown, false, 300.0f, 0.0f, 0.0f, "A bridge is down"},
        {"bridge down 450 m away", EventBridgeDown, false, 450.0f, 0.0f, 0.0f, "A bridge is down"},
        {"a larger shake stays", EventBridgeDown, false, 150.0f, 1.0f, 1.0f, "A bridge is down"},
        {"bridge open again", EventBridgeOpen, false, 0.0f, 0.0f, 0.0f, "A bridge is open again"},
        {"superweapon at the focus", EventImpact, true, 0.0f, 0.0f, 2.5f, ""},
        {"superweapon 150 m away", EventImpact, true, 150.0f, 0.0f, 1.25f, ""},
        {"superweapon 300 m away", EventImpact, true, 300.0f, 0.0f, 0.0f, ""},
        {"shell at the focus", EventImpact, false, 0.0f, 0.0f, 0.0f, ""},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        Game&      game = ew.game;
        // A new shake replaces the present one only if it is stronger and is not added to it: with
        // 1.0 already running, the 0.75 of a bridge 150 m away leaves 1.0, not 1.75.
        game.camera.shake = c.shakeBefore;
        MatchEvent event = eventOf(c.kind, 2, {64.0f + c.distance, 1.0f, 64.0f});
        event.weapon = c.superweapon ? &ew.strike.missileWeapon : &ew.shell;
        // The superweapon pointer decides whether an impact shakes the camera. An ordinary shell
        // at the focus, with this pointer null, leaves it still.
        event.superweapon = c.superweapon ? &ew.strike : nullptr;
        game.handleWorldEvent(event);
        EXPECT_FLOAT_EQ(game.camera.shake, c.shake) << c.name;
        EXPECT_EQ(game.toastText, c.toast) << c.name;
        // Both a fallen and a reopened bridge change the road network, so both must trigger the
        // rebuild, while an impact must not.
        const bool bridge = c.kind != EventImpact;
        // The road build marks the lamp lights for gathering again.
        EXPECT_EQ(game.nightLightStamp == ~uint64_t(0), bridge) << c.name;
        if (bridge) {
            EXPECT_EQ(game.toastColour, glm::vec3(0.95f, 0.80f, 0.40f)) << c.name;
            EXPECT_EQ(game.toastSeconds, 2.5f) << c.name;
        }
    }
}

TEST(WorldEvents, DeadSoldierKeepsHisSidesLookAndHisStance) {
    // The model is chosen in steps: the faction's entry in FactionModel first, then the unit's own
    // Model. Without a definition, or with a seat that does not exist, nothing can be looked up
    // and the model already in the event is kept.
    struct Case {
        const char* name;
        int32_t     seat;
        bool        withDef;
        int         model;  // 0 as the simulation wrote it, 1 the unit's own, 2 the ally's faction model
        float       stance;  // below 0: no record of his walk
        bool        prone;
    };
    const Case cases[] = {
        {"an ally's soldier in his faction's look", 1, true, 2, 0.0f, false},
        {"a faction without a look of its own", 2, true, 1, 0.0f, false},
        {"a seat past the last", 12, true, 0, 0.0f, false},
        {"no seat", -1, true, 0, 0.0f, false},
        {"no definition", 1, false, 0, 0.0f, false},
        {"lying down", 2, true, 1, 0.8f, true},
        {"half way down", 2, true, 1, 0.5f, false},
        {"kneeling", 2, true, 1, 0.3f, false},
        {"never drawn", 2, true, 1, -1.0f, false},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        ModelDef   written, own, eastern;
        UnitDef    soldier;
        soldier.Infantry = true;
        soldier.Model = &own;
        // Only East has a look of its own, so seat 1 gets the eastern model and seat 2, playing
        // South, falls back to the unit's own.
        soldier.FactionModel = {{ew.east, &eastern}};
        // Indexing the map creates the entry, so this is skipped for the soldier who was never
        // drawn. His body has to be handled without a record of his walk and counts as not prone.
        if (c.stance >= 0.0f) ew.game.infantryWalk[77u].prone = c.stance;
        MatchEvent death = eventOf(EventDeath, c.seat);
        death.infantry = 1;
        // The same number as the key in infantryWalk above: the subject ties the death to the
        // record that holds the soldier's stance.
        death.subject = 77;
        death.model = &written;
        death.unitDef = c.withDef ? &soldier : nullptr;
        ew.game.handleWorldEvent(death);
        const ModelDef* models[] = {&written, &own, &eastern};
        // An assertion and not an expectation, because the next line takes the first element and
        // would read past an empty list.
        ASSERT_EQ(ew.game.effects.wrecks.size(), 1u) << c.name;
        const Wreck& body = ew.game.effects.wrecks[0];
        EXPECT_TRUE(body.isBody) << c.name;
        EXPECT_EQ(body.model, models[c.model]) << c.name;
        // The stance runs from upright to lying down, and only a soldier clearly past the middle
        // leaves a prone body: 0.8 does, while 0.5 and 0.3 do not.
        EXPECT_EQ(body.wasProne != 0, c.prone) << c.name;
    }
}

TEST(WorldEvents, ShotsHitsAndDeathsScareLivestockEverFurther) {
    // The reach is the animal's Startle times a scale set by the kind of event. With 10 m of
    // Startle a shot reaches less than 8 m, a hit at least 8 but not 12, and a death 12 or more. A
    // ping frightens nothing.
    struct Case {
        const char* name;
        int32_t     kind;
        bool        nearRuns, farRuns;  // animals 8 and 12 m away, startled within 10 m at scale 1
    };
    const Case cases[] = {
        {"a shot", EventShot, false, false},
        {"a hit", EventImpact, true, false},
        {"a death", EventDeath, true, true},
        {"a ping", EventPing, false, false},
    };
    for (const Case& c : cases) {
        EventWorld   ew;
        LivestockDef cow;
        cow.Startle = 10.0f;
        // The event happens at (40, 40), so the animal at x 48 is 8 m away and the one at x 28 is
        // 12 m away on the other side.
        ew.game.livestock.animals = {{.def = &cow, .x = 48.0f, .z = 40.0f}, {.def = &cow, .x = 28.0f, .z = 40.0f}};
        ew.game.handleWorldEvent(eventOf(c.kind, 2, {40.0f, 1.0f, 40.0f}));
        EXPECT_EQ(ew.game.livestock.animals[0].fleeTimer > 0.0f, c.nearRuns) << c.name;
        EXPECT_EQ(ew.game.livestock.animals[1].fleeTimer > 0.0f, c.farRuns) << c.name;
    }
}

TEST(WorldEvents, BoundaryTileIsUnderTheMidPointOfItsEnds) {
    // Tiles are numbered along x first. The 2000 m map has eight to a row, each 250 m wide, so a
    // mid point of (1900, 310) lies in column 7 of row 1 and gives 7 + 8 = 15.
    struct Case {
        const char*           name;
        std::vector<MapPoint> points;
        float                 mapSide;
        int32_t               tile;
    };
    // Only the first and last points count. In the third row they average to (10, 10), tile 0,
    // while the mean of all four points, (755, 380), would give tile 11. Mid points off the map
    // are clamped to the nearest tile, and a line without points gives -1, which callers must not
    // use as an index.
    const Case cases[] = {
        {"ends averaging (1999, 10) on a 2000 m map", {{1998.0f, 0.0f}, {2000.0f, 20.0f}}, 2000.0f, 7},
        {"second row", {{1900.0f, 300.0f}, {1900.0f, 320.0f}}, 2000.0f, 7 + 8},
        {"the ends, not the centroid", {{0.0f, 0.0f}, {1500.0f, 1500.0f}, {1500.0f, 0.0f}, {20.0f, 20.0f}}, 2000.0f,
         0},
        {"beyond the far corner", {{2500.0f, 2600.0f}, {2700.0f, 2600.0f}}, 2000.0f, 63},
        {"before the near corner", {{-300.0f, -40.0f}, {-100.0f, -20.0f}}, 2000.0f, 0},
        {"one point", {{600.0f, 600.0f}}, 2000.0f, 2 + 2 * 8},
        {"a map of one tile", {{90.0f, 90.0f}, {110.0f, 110.0f}}, 200.0f, 0},
        {"no points", {}, 2000.0f, -1},
    };
    for (const Case& c : cases) {
        MapBoundary line;
        line.points = c.points;
        EXPECT_EQ(boundaryTownTile(line, c.mapSide), c.tile) << c.name;
    }
}

TEST(WorldEvents, IndicesThatNameNothingChangeNothing) {
    EventWorld ew;
    Game&      game = ew.game;
    MatchWorld& w = *game.world;
    // One town, one town building and one fence: index 0 is the only one that names something, so
    // both -1 and 1 must be refused.
    w.towns.resize(1);
    w.towns[0].name = "Millbrook";
    w.townBuildings.resize(1);
    MapBoundary fence;
    fence.points = {{10.0f, 10.0f}, {30.0f, 10.0f}};
    // The fence is real and lies on the map, so the refused fence events are turned away for their
    // index and not for want of boundaries.
    w.boundaries = {fence};
    // A whole-town build would throw the town's props away.
    game.townProps = {ClutterInstance{.x = 5.0f}};

    // Which field matters depends on the kind: a fallen town building is named by subject, a town
    // or a fence by index, and pings, ready units and deaths by the seat.
    const struct {
        int32_t kind;
        int32_t seat;
        int32_t index;
        int32_t subject;
    } events[] = {
        {EventTownBuildingFell, -1, -1, -1}, {EventTownBuildingFell, -1, -1, 1},
        {EventTownBuildingFell, -1, -1, -7}, {EventTownCaptured, 0, -1, 0},
        {EventTownCaptured, 0, 1, 0},        {EventFenceFlattened, -1, -1, 0},
        {EventFenceFlattened, -1, 1, 0},     {EventPing, 8, -1, 0},
        {EventPing, -5, -1, 0},              {EventUnitReady, 8, -1, 0},
        {EventDeath, 12, -1, 0},             {EventDeath, -3, -1, 0},
    };
    for (const auto& e : events) {
        // A town building falling in sight is heard, so the events are placed in the fog, where
        // the silence checked below can be expected.
        MatchEvent event = eventOf(e.kind, e.seat, kFoggedPoint);
        event.index = e.index;
        event.subject = e.subject;
        event.unitDef = &ew.tank;
        // The events all go to one world, so a single one that slips through spoils the checks at
        // the end.
        game.handleWorldEvent(event);
    }
    EXPECT_TRUE(game.toastText.empty());
    EXPECT_TRUE(game.voiceCues.empty());
    EXPECT_TRUE(game.messageFeed.empty());
    EXPECT_TRUE(ew.heard().empty());
    ASSERT_EQ(game.townProps.size(), 1u);
    // The value 5 marks the prop laid above. Finding it again shows that it is the same prop and
    // not one set out anew.
    EXPECT_EQ(game.townProps[0].x, 5.0f);
    EXPECT_TRUE(game.townBuildingMeshes.empty());

    // The building the world knows is rebuilt: the town's tiles come to be.
    MatchEvent fell = eventOf(EventTownBuildingFell, -1);
    fell.subject = 0;
    game.handleWorldEvent(fell);
    // The counterpart to the checks above: a valid subject does start a build, so the empty list
    // before it was no accident. The map is 128 m wide and fits in a single tile, hence one entry.
    EXPECT_EQ(game.townBuildingMeshes.size(), 1u);
}

//-----------------------------------------------------------------------------
// Voice cues
//-----------------------------------------------------------------------------

TEST(VoiceCues, QueueHoldsTheLastTwoWithoutRepeats) {
    EventWorld ew;
    Game&      game = ew.game;
    const int32_t ready = cueOf(Announcement::UnitReady);
    const int32_t lost = cueOf(Announcement::UnitLost);
    const int32_t attacked = cueOf(Announcement::BaseAttacked);
    // Three different cues overflow a queue of two, and the oldest, ready, is dropped from the
    // front.
    game.queueVoiceCue(ready);
    game.queueVoiceCue(lost);
    game.queueVoiceCue(attacked);
    EXPECT_EQ(game.voiceCues, (std::deque<int32_t>{lost, attacked}));
    // A cue that is already waiting is ignored and keeps its place. Adding lost again neither
    // moves it behind attacked nor pushes anything out.
    game.queueVoiceCue(lost);
    game.queueVoiceCue(attacked);
    EXPECT_EQ(game.voiceCues, (std::deque<int32_t>{lost, attacked}));
    // Since ready was dropped earlier it counts as new, and this time lost, now the oldest, makes
    // way for it.
    game.queueVoiceCue(ready);
    EXPECT_EQ(game.voiceCues, (std::deque<int32_t>{attacked, ready}));
    // Queueing by itself asks the audio for nothing.
    EXPECT_TRUE(ew.requests.empty());
}

TEST(VoiceCues, NothingQueuedWhenTheCueMayNotPlay) {
    struct Case {
        const char* name;
        // Each row changes one thing in an otherwise working world. A lambda without captures
        // converts to this plain function pointer, so a change can reach only the world it is
        // given.
        void (*set)(EventWorld&);
        int32_t cue;
        bool    queued;
    };
    const int32_t ready = cueOf(Announcement::UnitReady);
    // The checks must hold up when their own ground is missing: the world may be gone, the local
    // seat may be -1 or past the last, and the cue may lie outside the list, whose last index is
    // 9. A cooldown blocks only while it is above zero, so -0.1 counts as run out.
    const Case    cases[] = {
        {"a match of our own", [](EventWorld&) {}, ready, true},
        {"mixing for a video", [](EventWorld& ew) { ew.game.audio.setCapture(true); }, ready, true},
        {"no sound at all", [](EventWorld& ew) { ew.game.audio.offline = false; }, ready, false},
        {"a replay plays", [](EventWorld& ew) { ew.game.replayPlayback = true; }, ready, false},
        {"an AI battle watched", [](EventWorld& ew) { ew.game.spectating = true; }, ready, false},
        {"the menu backdrop", [](EventWorld& ew) { ew.game.menuBackdrop = true; }, ready, false},
        {"no world", [](EventWorld& ew) { ew.game.world.reset(); }, ready, false},
        {"a local seat past the last", [](EventWorld& ew) { ew.game.localSeat = 8; }, ready, false},
        {"no local seat", [](EventWorld& ew) { ew.game.localSeat = -1; }, ready, false},
        {"the seat has no faction", [](EventWorld& ew) { ew.game.world->seats[0].faction = nullptr; }, ready, false},
        {"the faction has no such line", [](EventWorld& ew) { ew.north->Announce[2] = nullptr; }, ready, false},
        {"cooling down", [](EventWorld& ew) { ew.game.cueCooldowns[2] = 0.5f; }, ready, false},
        {"cooled down", [](EventWorld& ew) { ew.game.cueCooldowns[2] = -0.1f; }, ready, true},
        {"a cue below the list", [](EventWorld&) {}, -1, false},
        {"a cue past the list", [](EventWorld&) {}, 10, false},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        c.set(ew);
        ew.game.queueVoiceCue(c.cue);
        // The queue is compared as a whole, so a refused cue must leave it empty.
        EXPECT_EQ(ew.game.voiceCues, c.queued ? std::deque<int32_t>{c.cue} : std::deque<int32_t>{}) << c.name;
    }
}

//-----------------------------------------------------------------------------
// Event sounds
//-----------------------------------------------------------------------------

TEST(EventSounds, WhatIsHeardOfEachKindWhereTheLocalPlayerSees) {
    // The rules behind the rows: an event is heard if the local side sees the spot, if the map is
    // revealed, if it is the local player's own or if a superweapon missile is involved. Being
    // allied is not enough, so an ally's tank dying in fog stays silent.
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     seat;
        glm::vec3   position;
        bool        revealAll;
        bool        withWeapon;
        bool        superweapon;
        bool        infantry;
        // On a death the definition's own sound comes first, then the general one for its kind. A
        // thing with no definition and no infantry mark is treated as a vehicle.
        int         def;  // 0 none, 1 tank, 2 tank with its own death sound, 3 depot, 4 depot with its own
        int         sound;  // 0 none, 1 fire, 2 impact, 3 vehicle, 4 infantry, 5 structure destroyed,
                            // 6 sold, 7 the tank's own, 8 the depot's own
    };
    const Case cases[] = {
        {"an enemy tank dies in fog", EventDeath, 2, kFoggedPoint, false, false, false, false, 1, 0},
        {"an enemy tank dies in fog, all revealed", EventDeath, 2, kFoggedPoint, true, false, false, false, 1, 3},
        {"an enemy tank dies in sight", EventDeath, 2, kSeenPoint, false, false, false, false, 1, 3},
        {"our own tank dies in fog", EventDeath, 0, kFoggedPoint, false, false, false, false, 1, 3},
        {"an ally's tank dies in fog", EventDeath, 1, kFoggedPoint, false, false, false, false, 1, 0},
        {"a tank with its own death sound", EventDeath, 2, kSeenPoint, false, false, false, false, 2, 7},
        {"a soldier", EventDeath, 2, kSeenPoint, false, false, false, true, 0, 4},
        {"a thing of no definition", EventDeath, 2, kSeenPoint, false, false, false, false, 0, 3},
        {"a structure", EventDeath, 2, kSeenPoint, false, false, false, false, 3, 5},
        {"a structure with its own death sound", EventDeath, 2, kSeenPoint, false, false, false, false, 4, 8},
        {"a shell fired in sight", EventShot, 2, kSeenPoint, false, true, false, false, 0, 1},
        {"a shell lands in sight", EventImpact, 2, kSeenPoint, false, true, false, false, 0, 2},
        {"a shell lands in fog", EventImpact, 2, kFoggedPoint, false, true, false, false, 0, 0},
        {"a hit without a weapon", EventImpact, 2, kSeenPoint, false, false, false, false, 0, 0},
        {"a superweapon missile lands in fog", EventImpact, 2, kFoggedPoint, false, true, true, false, 0, 2},
        {"a superweapon missile leaves in fog", EventShot, 2, kFoggedPoint, false, true, true, false, 0, 1},
        {"a town building falls", EventTownBuildingFell, -1, kSeenPoint, false, false, false, false, 0, 5},
        {"a bridge falls", EventBridgeDown, -1, kSeenPoint, false, false, false, false, 0, 5},
        {"a bridge falls in fog", EventBridgeDown, -1, kFoggedPoint, false, false, false, false, 0, 0},
        {"a structure is sold", EventStructureSold, 2, kSeenPoint, false, false, false, false, 3, 6},
        {"a train event", EventDeliveryPaid, 2, kSeenPoint, false, false, false, false, 0, 0},
        {"a bridge opens", EventBridgeOpen, -1, kSeenPoint, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        // The list is built anew in each round because the sounds belong to that round's world.
        // Its order must match the numbers described at the sound field.
        const SoundDef* sounds[] = {nullptr,
                                    ew.fire,
                                    ew.impact,
                                    ew.audio().VehicleDestroyed,
                                    ew.audio().InfantryDestroyed,
                                    ew.audio().StructureDestroyed,
                                    ew.audio().StructureSold,
                                    ew.loudTank.DeathSound,
                                    ew.loudDepot.DeathSound};
        ew.game.revealAll = c.revealAll;
        MatchEvent event = eventOf(c.kind, c.seat, c.position);
        // A weapon is the source of both shot and impact sounds, so a hit without one has nothing
        // to play even in full view.
        event.weapon = c.withWeapon ? (c.superweapon ? &ew.strike.missileWeapon : &ew.shell) : nullptr;
        event.superweapon = c.superweapon ? &ew.strike : nullptr;
        event.infantry = c.infantry ? 1 : 0;
        event.unitDef = c.def == 1 ? &ew.tank : c.def == 2 ? &ew.loudTank : nullptr;
        event.buildingDef = c.def == 3 ? &ew.depot : c.def == 4 ? &ew.loudDepot : nullptr;
        ew.game.handleWorldEvent(event);
        const SoundDef* expected = sounds[c.sound];
        EXPECT_EQ(ew.heard(), expected != nullptr ? std::vector<const SoundDef*>{expected}
                                                  : std::vector<const SoundDef*>{})
            << c.name;
        // Silent rows stop here, before the first request is read.
        if (expected == nullptr) continue;
        ASSERT_EQ(ew.requests.size(), 1u) << c.name;
        EXPECT_TRUE(ew.requests[0].placed) << c.name;
        // World sounds go out at the event's own position and at full volume. Fading with distance
        // is not part of this request.
        EXPECT_EQ(ew.requests[0].position, c.position) << c.name;
        EXPECT_EQ(ew.requests[0].volume, 1.0f) << c.name;
    }
}

TEST(EventSounds, SilentWithoutSoundOrOnTheMenuBackdrop) {
    struct Case {
        const char* name;
        // Running stands for offline mixing. With it off and no stream open, the event must ask
        // for nothing.
        bool        running, capturing, backdrop;
        bool        heard;
    };
    const Case cases[] = {
        {"mixing", true, false, false, true},
        {"capturing a video", true, true, false, true},
        {"neither stream nor offline mixing", false, false, false, false},
        {"menu backdrop", true, false, true, false},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        ew.game.audio.offline = c.running;
        ew.game.audio.setCapture(c.capturing);
        ew.game.menuBackdrop = c.backdrop;
        MatchEvent death = eventOf(EventDeath, 0);
        death.unitDef = &ew.tank;
        // Calls the sound step directly, so the result does not depend on the rest of the event
        // handling.
        ew.game.playEventSounds(death);
        EXPECT_EQ(ew.heard().size(), c.heard ? 1u : 0u) << c.name;
        // The death is our own tank's and would normally give both a sound and the UnitLost cue.
        // Silence has to stop both, or a cue would be left waiting from a battle nobody heard.
        EXPECT_EQ(ew.game.voiceCues.size(), c.heard ? 1u : 0u) << c.name;
    }
}

TEST(EventSounds, LossesOfTheLocalPlayerQueueTheirCue) {
    // A cue needs a loss of the local seat and a known kind: unit, infantry or structure. The
    // infantry mark is enough without a definition, but a death with neither gives no cue.
    // Watching a battle or a replay holds the cue back, not the sound.
    struct Case {
        const char* name;
        int32_t     seat;
        int         def;  // 0 none, 1 unit, 2 structure
        bool        infantry;
        bool        watched, replay;
        int32_t     cue;  // -1 none
    };
    const int32_t unitLost = cueOf(Announcement::UnitLost);
    const int32_t structureLost = cueOf(Announcement::StructureLost);
    const Case    cases[] = {
        {"our unit", 0, 1, false, false, false, unitLost},
        {"our soldier without a definition", 0, 0, true, false, false, unitLost},
        {"our structure", 0, 2, false, false, false, structureLost},
        {"something of ours of no kind", 0, 0, false, false, false, -1},
        {"an ally's unit", 1, 1, false, false, false, -1},
        {"an AI battle watched", 0, 1, false, true, false, -1},
        {"a replay", 0, 1, false, false, true, -1},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        ew.game.spectating = c.watched;
        ew.game.replayPlayback = c.replay;
        MatchEvent death = eventOf(EventDeath, c.seat);
        death.unitDef = c.def == 1 ? &ew.tank : nullptr;
        death.buildingDef = c.def == 2 ? &ew.depot : nullptr;
        death.infantry = c.infantry ? 1 : 0;
        ew.game.handleWorldEvent(death);
        EXPECT_EQ(ew.game.voiceCues, c.cue >= 0 ? std::deque<int32_t>{c.cue} : std::deque<int32_t>{}) << c.name;
        // The death is heard all the same.
        EXPECT_EQ(ew.heard().size(), 1u) << c.name;
    }
}

TEST(EventSounds, ReadyUnitsAndStructuresAnnounceOrChime) {
    // There is an order of preference: the faction's spoken line, then its ReadySound, then the
    // general chime from the audio settings. Only the first that exists is used, so an announced
    // unit makes no chime as well.
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     seat;
        bool        announced;   // the faction has the cue's line
        bool        readySound;  // the faction has a ReadySound
        bool        replay;
        int32_t     cue;         // -1 none
        int         sound;       // 0 none, 1 the faction's ready sound, 2 [Audio] UnitReady, 3 StructureReady
    };
    const int32_t unitReady = cueOf(Announcement::UnitReady);
    const int32_t complete = cueOf(Announcement::ConstructionComplete);
    // In the last row the replay keeps the cue out of the queue, and still no chime takes its
    // place: what counts is that the faction has the line, not that it was spoken.
    const Case    cases[] = {
        {"unit, announced", EventUnitReady, 0, true, true, false, unitReady, 0},
        {"structure, announced", EventStructureComplete, 0, true, true, false, complete, 0},
        {"unit, the faction's ready sound", EventUnitReady, 0, false, true, false, -1, 1},
        {"unit, neither", EventUnitReady, 0, false, false, false, -1, 2},
        {"structure, neither", EventStructureComplete, 0, false, false, false, -1, 3},
        {"an ally's unit", EventUnitReady, 1, true, true, false, -1, 0},
        {"an enemy's structure", EventStructureComplete, 2, false, false, false, -1, 0},
        {"announced during a replay", EventUnitReady, 0, true, true, true, -1, 0},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        SoundDef   ready;
        // Clears all of North's lines at once, which forces the choice down to the ready sound or
        // the general chime.
        if (!c.announced) ew.north->Announce = {};
        ew.north->ReadySound = c.readySound ? &ready : nullptr;
        ew.game.replayPlayback = c.replay;
        ew.game.handleWorldEvent(eventOf(c.kind, c.seat));
        const SoundDef* sounds[] = {nullptr, &ready, ew.audio().UnitReady, ew.audio().StructureReady};
        EXPECT_EQ(ew.game.voiceCues, c.cue >= 0 ? std::deque<int32_t>{c.cue} : std::deque<int32_t>{}) << c.name;
        EXPECT_EQ(ew.heard(), c.sound != 0 ? std::vector<const SoundDef*>{sounds[c.sound]}
                                           : std::vector<const SoundDef*>{})
            << c.name;
        if (c.sound != 0) {
            // News of production is meant for the player wherever he is looking, so the chime has
            // no position.
            EXPECT_FALSE(ew.requests[0].placed) << c.name;
        }
    }
}

TEST(EventSounds, SuperweaponLaunchToastsAndWarnsOthers) {
    // Only the local player's own launch is reported without a warning. An ally's launch is worded
    // and sounded like an enemy's, because the seat is compared here and not the team.
    struct Case {
        const char* name;
        int32_t     seat;
        const char* toast;
        float       seconds;
        bool        warning;
    };
    const Case cases[] = {
        {"our own launch", 0, "Tempest launched", 3.0f, false},
        {"an ally's launch", 1, "WARNING: enemy Tempest inbound", 5.0f, true},
        {"an enemy's launch in fog", 2, "WARNING: enemy Tempest inbound", 5.0f, true},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        Game&      game = ew.game;
        // A colour the game would not pick by itself: finding it unchanged afterwards shows that a
        // launch sets the text and the time but leaves the colour alone.
        game.toastColour = glm::vec3(0.1f, 0.2f, 0.3f);
        // Launched in the fog, so the warning must reach the player without his seeing the site.
        MatchEvent launch = eventOf(EventSuperweaponLaunched, c.seat, kFoggedPoint);
        launch.superweapon = &ew.strike;
        game.handleWorldEvent(launch);
        EXPECT_EQ(game.toastText, c.toast) << c.name;
        EXPECT_EQ(game.toastSeconds, c.seconds) << c.name;
        EXPECT_EQ(game.toastColour, glm::vec3(0.1f, 0.2f, 0.3f)) << c.name;
        EXPECT_EQ(ew.heard(), c.warning ? std::vector<const SoundDef*>{ew.audio().SuperweaponWarning}
                                        : std::vector<const SoundDef*>{})
            << c.name;
        if (c.warning) {
            // Without a position the warning gives no hint of where the launch took place.
            EXPECT_FALSE(ew.requests[0].placed) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
