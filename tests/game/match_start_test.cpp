// A match started on a Game without a window: the seats, the set-up written
// for the record, the fog and superweapons, the team colours, what is
// recorded and revealed, and the failures that still start a match.

#include "match_start.h"

#include "log_lines.h"
#include "multiplayer_stand_in.h"
#include "render/team_colours.h"
#include "sim/mission_runtime.h"

#include <functional>
#include <vector>

namespace bkn {
namespace {

using test::MatchStartData;

class MatchStartSeats : public MatchStartData {};
class MatchStartSetUp : public MatchStartData {};
class MatchStartFaults : public MatchStartData {};

std::string factionId(size_t index) { return rules().factionOrder[index]->id; }

// ---------------------------------------------------------------------------
// Seats
// ---------------------------------------------------------------------------

struct SeatWant {
    std::string faction;
    bool        ai = false;
    int32_t     team = -1;
    int32_t     start = -1;
    std::string difficulty;
};

TEST_F(MatchStartSeats, TheSeatListByItsCase) {
    ASSERT_GE(rules().factionOrder.size(), 2u);
    ASSERT_GE(rules().difficultyOrder.size(), 2u);
    const std::string own = factionId(0), enemy = factionId(1);
    const std::string first = rules().difficultyOrder.front()->id;
    std::string byDefault;
    for (const DifficultyDef* d : rules().difficultyOrder)
        if (d->Default) byDefault = d->id;
    ASSERT_FALSE(byDefault.empty());
    ASSERT_NE(byDefault, first);

    auto slots = [](Game& g, std::initializer_list<int32_t> kinds) {
        for (SettingsSlot& slot : g.settings.slots) slot = SettingsSlot{};
        size_t i = 0;
        for (int32_t kind : kinds) g.settings.slots[i++].seatKind = kind;
    };
    struct Case {
        const char*                 name;
        std::string                 map;
        std::function<void(Game&)>  set;
        std::vector<SeatWant>       seats;
        bool                        spectating;
    };
    const Case cases[] = {
        {"three-player map, slots Human Human AI", "Trio",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             slots(g, {kSlotHuman, kSlotHuman, kSlotAI});
         },
         {{own, false, -1, 0, ""}, {own, true, -1, 1, byDefault}, {own, true, -1, 2, byDefault}}, false},
        {"teams 11 on two seats", "Duo", [](Game& g) { g.options.teams = "11"; },
         {{own, false, -1, -1, ""}, {enemy, true, -1, -1, ""}}, false},
        {"map teams 12 kept", "Duo", [](Game&) {},
         {{own, false, 0, -1, ""}, {enemy, true, 1, -1, ""}}, false},
        {"four players alternate factions", "Quad", [](Game&) {},
         {{own, false, -1, -1, ""}, {enemy, true, -1, -1, ""}, {own, true, -1, -1, ""}, {enemy, true, -1, -1, ""}},
         false},
        {"start position 2", "Duo", [](Game& g) { g.options.startPosition = 2; },
         {{own, false, 0, 1, ""}, {enemy, true, 1, -1, ""}}, false},
        {"unknown difficulty takes the first", "Duo", [](Game& g) { g.options.difficulty = "NoSuchLevel"; },
         {{own, false, 0, -1, ""}, {enemy, true, 1, -1, first}}, false},
        {"known difficulty", "Duo", [&](Game& g) { g.options.difficulty = first; },
         {{own, false, 0, -1, ""}, {enemy, true, 1, -1, first}}, false},
        {"menus: a slot without a level takes the last default", "Duo",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             slots(g, {kSlotHuman, kSlotAI});
             g.settings.slots[1].faction = "NoSuchFaction";
             g.settings.slots[1].seatTeam = 2;
         },
         {{own, false, -1, 0, ""}, {own, true, 1, 1, byDefault}}, false},
        {"menus: an unknown level takes the first", "Duo",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             slots(g, {kSlotHuman, kSlotAI});
             g.settings.slots[1].aiLevel = "NoSuchLevel";
             g.settings.slots[1].faction = enemy;
         },
         {{own, false, -1, 0, ""}, {enemy, true, -1, 1, first}}, false},
        {"menus: one seat gets an enemy appended", "Duo",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             slots(g, {kSlotHuman});
         },
         {{own, false, -1, 0, ""}, {enemy, true, -1, -1, byDefault}}, false},
        {"menus: no human slot watches", "Duo",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             slots(g, {kSlotAI, kSlotRemote});
         },
         {{own, true, -1, 0, byDefault}, {own, true, -1, 1, byDefault}}, true},
        {"menus: a later human slot goes first", "Trio",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             slots(g, {kSlotAI, kSlotClosed, kSlotHuman});
         },
         {{own, false, -1, 2, ""}, {own, true, -1, 0, byDefault}}, false},
        {"watch flag: every seat a computer's", "Duo", [](Game& g) { g.spectating = true; },
         {{own, true, 0, -1, ""}, {enemy, true, 1, -1, ""}}, true},
        {"menus with the watch flag: every seat a computer's", "Duo",
         [&](Game& g) {
             g.options.mainMenuAtStart = true;
             g.spectating = true;
             slots(g, {kSlotHuman, kSlotAI});
         },
         {{own, true, -1, 0, byDefault}, {own, true, -1, 1, byDefault}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn(c.map);
        c.set(*game);
        game->startMatch();
        ASSERT_TRUE(game->world);
        const MatchSpec& spec = game->recording.spec;
        EXPECT_EQ(spec.map, c.map);
        ASSERT_EQ(spec.players, int32_t(c.seats.size()));
        EXPECT_EQ(game->world->seatsInPlay(), int32_t(c.seats.size()));
        for (size_t i = 0; i < c.seats.size(); ++i) {
            const SeatSpec& seat = spec.seats[i];
            const SeatWant& want = c.seats[i];
            EXPECT_EQ(seat.faction, want.faction) << i;
            EXPECT_EQ(seat.ai, want.ai) << i;
            EXPECT_EQ(seat.team, want.team) << i;
            EXPECT_EQ(seat.start, want.start) << i;
            EXPECT_EQ(seat.difficulty, want.difficulty) << i;
            EXPECT_EQ(game->world->seats[i].team, want.team) << i;
        }
        // Every computer-run seat, and only those, gets its computer player.
        std::vector<int32_t> computers, played;
        for (size_t i = 0; i < c.seats.size(); ++i)
            if (c.seats[i].ai) computers.push_back(int32_t(i));
        for (const ComputerPlayer& player : game->world->computerPlayers) played.push_back(player.seat);
        EXPECT_EQ(played, computers);
        EXPECT_EQ(game->spectating, c.spectating);
        EXPECT_EQ(game->localSeat, 0);
    }
}

TEST_F(MatchStartSeats, TheSeedRule) {
    struct Case {
        int64_t     seed;
        const char* screenshot;
        uint32_t    aiSeed;
    };
    const Case cases[] = {{0, "", 0u}, {-1, "shot.png", 1u}, {123456, "", 123456u}, {7, "shot.png", 7u}};
    for (const Case& c : cases) {
        auto game = skirmishOn("Duo");
        game->options.seed = c.seed;
        game->options.screenshotPath = c.screenshot;
        EXPECT_EQ(game->matchSeed(), int64_t(c.aiSeed)) << c.seed;
        game->startMatch();
        EXPECT_EQ(game->recording.spec.aiSeed, c.aiSeed) << c.seed;
    }
}

TEST_F(MatchStartSeats, TeamColoursByTheSeats) {
    const FactionDef& a = *rules().factionOrder[0];
    const FactionDef& b = *rules().factionOrder[1];
    const glm::vec4 eight[8] = {{0.33f, 0.46f, 0.68f, 1.0f}, {0.70f, 0.24f, 0.20f, 1.0f}, {0.30f, 0.58f, 0.26f, 1.0f},
                                {0.86f, 0.74f, 0.22f, 1.0f}, {0.90f, 0.48f, 0.16f, 1.0f}, {0.52f, 0.32f, 0.70f, 1.0f},
                                {0.22f, 0.70f, 0.74f, 1.0f}, {0.86f, 0.86f, 0.84f, 1.0f}};
    const glm::vec4 grey(0.30f, 0.29f, 0.27f, 1.0f);

    // Three seats: the eight colours, seat 7 grey.
    for (int32_t seat = 0; seat < 8; ++seat) setTeamColour(seat, {0.0f, 0.0f, 0.0f});
    auto three = skirmishOn("Trio");
    three->startMatch();
    for (int32_t seat = 0; seat < 7; ++seat) EXPECT_EQ(teamColour(seat), eight[seat]) << seat;
    EXPECT_EQ(teamColour(7), grey);

    struct Case {
        const char* name;
        std::string enemy;  // the second seat's faction through the menus
        glm::vec3   second;
    };
    const Case cases[] = {{"two factions", b.id, b.Color}, {"one faction twice", a.id, glm::vec3(1.0f) - 0.8f * a.Color}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        game->options.mainMenuAtStart = true;
        game->settings.faction = a.id;
        game->settings.slots[1] = {.seatKind = kSlotAI, .faction = c.enemy};
        game->startMatch();
        EXPECT_EQ(teamColour(0), glm::vec4(a.Color, 1.0f));
        EXPECT_EQ(teamColour(1), glm::vec4(c.second, 1.0f));
        EXPECT_EQ(teamColour(7), grey);
    }
}

// ---------------------------------------------------------------------------
// The set-up, the record and what is revealed
// ---------------------------------------------------------------------------

TEST_F(MatchStartSetUp, FogAndSuperweaponsByTheStart) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        bool                       fog, superweapons;
    };
    const Case cases[] = {
        {"outside the menus", [](Game& g) { g.settings.fogOfWar = g.settings.superweapons = false; }, true, true},
        {"outside the menus without superweapons", [](Game& g) { g.options.noSuperweapons = true; }, true, false},
        {"menus: the settings' switches",
         [](Game& g) {
             g.options.mainMenuAtStart = true;
             g.settings.fogOfWar = g.settings.superweapons = false;
         },
         false, false},
        {"menus: the option is not read",
         [](Game& g) {
             g.options.mainMenuAtStart = true;
             g.options.noSuperweapons = true;
         },
         true, true},
        {"the backdrop keeps the fog",
         [](Game& g) {
             g.options.mainMenuAtStart = g.menuBackdrop = true;
             g.settings.fogOfWar = false;
             g.options.noSuperweapons = true;
         },
         true, false},
        {"a showcase has both",
         [](Game& g) {
             g.options.showcase = true;
             g.options.noSuperweapons = true;
         },
         true, true},
        {"a stress battle has both",
         [](Game& g) {
             g.options.mainMenuAtStart = true;
             g.options.stressCount = 2;
             g.settings.fogOfWar = g.settings.superweapons = false;
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        c.set(*game);
        game->startMatch();
        EXPECT_EQ(game->world->fogEnabled, c.fog);
        EXPECT_EQ(game->world->superweaponsAllowed, c.superweapons);
        // The drawn fog follows the new world's grid.
        EXPECT_EQ(game->fogTexture.levels.size(), size_t(game->fogTexture.width) * size_t(game->fogTexture.height));
        EXPECT_GT(game->fogTexture.width, 0);
    }
}

TEST_F(MatchStartSetUp, AiSeedStartMoneyAndTheMenuBattlesSeats) {
    ASSERT_EQ(rules().menuBattle.Map, "Duo");
    ASSERT_EQ(rules().menuBattle.Income, test::kSmallBattleIncome);
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        int32_t                    money0, money1;
        float                      delay1, income1;
        bool                       staged;
    };
    const DifficultyDef* normal = nullptr;
    for (const DifficultyDef* d : rules().difficultyOrder)
        if (d->Default) normal = d;
    ASSERT_NE(normal, nullptr);
    const Case cases[] = {
        {"outside the menus", [](Game&) {}, -1, -1, normal->WaveDelay, normal->Income, false},
        {"the first seat's startMoney", [](Game& g) { g.options.startMoney = 500; }, 500, -1, normal->WaveDelay,
         normal->Income, false},
        {"menus: the settings' money",
         [](Game& g) {
             g.options.mainMenuAtStart = true;
             g.options.startMoney = 500;
             g.settings.startMoney = 7000;
         },
         7000, 7000, normal->WaveDelay, normal->Income, false},
        {"the menu battle", [](Game& g) { g.options.menuBattle = true; }, -1, -1, -10000.0f,
         test::kSmallBattleIncome, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Hamlet");  // the menu battle takes its own map
        game->settings.skirmishMap = c.staged ? "Hamlet" : "Duo";
        game->options.seed = 4242;
        c.set(*game);
        game->startMatch();
        const MatchSpec& spec = game->recording.spec;
        EXPECT_EQ(spec.map, "Duo");
        EXPECT_EQ(spec.aiSeed, 4242u);
        EXPECT_EQ(spec.seats[0].startMoney, c.money0);
        EXPECT_EQ(spec.seats[1].startMoney, c.money1);
        EXPECT_TRUE(spec.seats[1].ai);
        EXPECT_EQ(spec.seats[1].aiDelay, c.delay1);
        EXPECT_EQ(spec.seats[1].income, c.income1);
        EXPECT_EQ(game->menuBattleStaged, c.staged);
        if (c.staged) {
            EXPECT_EQ(spec.seats[0].aiDelay, -10000.0f);
            EXPECT_EQ(game->menuBattleClock, -1.0f);
            EXPECT_EQ(game->menuBattleRestage, -1.0f);
        }
    }
}

TEST_F(MatchStartSetUp, TheRecordAndWhatItRecords) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        bool                       recorded, loadingMap, stats;
    };
    const Case cases[] = {
        {"a skirmish", [](Game&) {}, true, true, true},
        {"the backdrop",
         [](Game& g) {
             g.options.mainMenuAtStart = g.menuBackdrop = true;
         },
         false, false, false},
        {"a replay",
         [](Game& g) {
             g.replayPlayback = g.spectating = true;
             g.replay.spec.map = "Duo";
             g.replay.spec.aiSeed = 99;
             g.replayCursor = 12;
         },
         false, true, false},
        {"a watched match", [](Game& g) { g.spectating = true; }, true, true, false},
        {"watching on after a defeat", [](Game& g) { g.watchingOn = true; }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        game->loadingMap = rules().findMap("Trio");
        game->stats.active = true;
        c.set(*game);
        game->startMatch();
        const MatchRecord& record = game->recording;
        EXPECT_EQ(record.version, "0.22a");
        EXPECT_EQ(record.dataHash, rules().dataFingerprint);
        EXPECT_TRUE(record.commands.empty());
        EXPECT_EQ(record.spec.map, "Duo");
        if (game->replayPlayback) {
            EXPECT_EQ(record.spec, game->replay.spec);
            EXPECT_EQ(game->replayCursor, 0);
        }
        EXPECT_EQ(game->world->recorder, c.recorded ? &game->recording : nullptr);
        EXPECT_EQ(game->loadingMap, c.loadingMap ? rules().findMap("Duo") : nullptr);
        EXPECT_EQ(game->matchMap, rules().findMap("Duo"));
        EXPECT_EQ(game->stats.active, c.stats);
        EXPECT_FALSE(game->watchingOn);
    }
}

TEST_F(MatchStartSetUp, TheSetUpCarriesTheBuildAndTheData) {
    auto game = skirmishOn("Trio");
    game->options.seed = 31;
    game->startMatch();
    MatchSpec want;
    want.map = "Trio";
    want.terrainSeed = rules().findMap("Trio")->seed;
    want.aiSeed = 31;
    want.terrainCells = 128;
    want.players = 3;
    const DifficultyDef* normal = nullptr;
    for (const DifficultyDef* d : rules().difficultyOrder)
        if (d->Default) normal = d;
    for (size_t i = 0; i < 3; ++i) {
        SeatSpec& seat = want.seats[i];
        seat.faction = factionId(i % 2);
        seat.ai = i > 0;
        if (seat.ai) {
            seat.aiDelay = normal->WaveDelay;
            seat.income = normal->Income;
        }
    }
    EXPECT_EQ(game->recording.spec, want);
    EXPECT_EQ(game->recording.version, kBuildLabel);
    EXPECT_EQ(game->recording.dataHash, rules().dataFingerprint);
    EXPECT_EQ(game->world->terrain.width, 128);
    EXPECT_EQ(game->renderer.mapSize, glm::vec2(256.0f, 256.0f));
}

TEST_F(MatchStartSetUp, ARunningSessionGivesTheSetUpTheSeatAndTheTurnState) {
    MatchSpec shared;
    shared.map = "Trio";
    shared.aiSeed = 77;
    shared.players = 3;
    shared.seats[0].faction = factionId(1);
    shared.seats[1].ai = true;
    shared.seats[2].faction = factionId(0);
    struct Case {
        const char* name;
        int32_t     role;
        bool        inSession;
    };
    const Case cases[] = {
        {"running", NetSession::kRunning, true},
        {"still in the lobby", NetSession::kJoined, false},
        {"ended", NetSession::kEnded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        game->options.revealAll = true;
        game->session = test::idleSession();
        NetSession& session = *game->session;
        session.role = c.role;
        session.localSeat = 1;
        session.spec = shared;
        session.lockstep = {.seatCount = 2, .localSeat = 1, .seatIds = {0, 2}, .turnTicks = 4, .delayTurns = 3};
        game->startMatch();
        EXPECT_EQ(game->localSeat, c.inSession ? 2 : 0);
        EXPECT_EQ(game->recording.spec.map, c.inSession ? "Trio" : "Duo");
        if (c.inSession) {
            EXPECT_EQ(game->recording.spec, shared);
        }
        EXPECT_EQ(game->world->playerCount, c.inSession ? 3 : 2);
        EXPECT_EQ(game->revealAll, !c.inSession);
        ASSERT_EQ(game->lockstep != nullptr, c.inSession);
        if (!c.inSession) continue;
        const LockstepState& turns = *game->lockstep;
        EXPECT_EQ(turns.world, game->world.get());
        EXPECT_EQ(turns.transport, &session.adapter);
        EXPECT_EQ(turns.settings.seatIds, session.lockstep.seatIds);
        EXPECT_EQ(turns.settings.localSeat, 1);
        EXPECT_EQ(turns.settings.turnTicks, 4);
        EXPECT_EQ(turns.turnDelay, 3);
        EXPECT_EQ(game->lockstepTurn, 0);
    }
}

TEST_F(MatchStartSetUp, TheLoadingCaptionsInTheirOrder) {
    using Step = std::pair<float, std::string>;
    const Step ground{0.03f, "Building the ground and the towns"}, staging{0.4f, "Staging the battle"},
        fields{0.6f, "Fields, woods and roads"}, scenery{0.9f, "Scenery"}, units{0.95f, "Units"};
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        std::vector<Step>          steps;
    };
    const Case cases[] = {
        {"a skirmish", [](Game&) {}, {ground, fields, scenery, units}},
        {"the menu battle", [](Game& g) { g.options.menuBattle = true; }, {ground, staging, fields, scenery, units}},
        {"a showcase", [](Game& g) { g.options.showcase = true; }, {fields, scenery, units}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        c.set(*game);
        std::vector<Step> seen;
        // The scenery build's own captions come between; only the match start's are looked at.
        game->loadingProbe = [&](float fraction, const std::string& caption) {
            for (const Step& s : {ground, staging, fields, scenery, units})
                if (caption == s.second) seen.emplace_back(fraction, caption);
        };
        game->startMatch();
        EXPECT_EQ(seen, c.steps);
    }
}

TEST_F(MatchStartSetUp, TheStartUpStartsAMatchOutsideTheEditor) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        bool                       match;
        int32_t                    screen;
    };
    const Case cases[] = {
        {"a match at start", [](Game&) {}, true, 0},
        {"the editor's options", [](Game& g) { g.options = editorGameOptions(1600, 900, ""); }, false, 0},
        // The main menu over its backdrop battle.
        {"the main menu", [](Game& g) { g.options.mainMenuAtStart = true; }, true, 1},
        {"a pause screen over a new match",
         [](Game& g) {
             g.options = editorGameOptions(1600, 900, "");
             g.options.startScreen = "pause";
         },
         true, 4},
        {"a pause screen over a save to load",
         [](Game& g) {
             g.options = editorGameOptions(1600, 900, "");
             g.options.startScreen = "pause";
             g.options.savePath = "kept.save";
         },
         true, 4},  // the save can't be read: the backdrop battle under the pause menu
        {"the defeat screen over a new match",
         [](Game& g) {
             g.options = editorGameOptions(1600, 900, "");
             g.options.startScreen = "defeat";
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        c.set(*game);
        game->options.seed = 5;
        game->startFromOptions();
        EXPECT_EQ(game->world != nullptr, c.match);
        EXPECT_EQ(game->screen, c.screen);
        EXPECT_EQ(game->menuBackdrop, std::string(c.name) == "the main menu");
        if (game->world && c.screen == 0 && !game->options.startScreen.empty()) {
            // The other seat's group wins a defeat.
            EXPECT_EQ(game->winnerGroup, game->world->alliances()[1]);
            EXPECT_NE(game->winnerGroup, game->world->alliances()[0]);
        }
    }
}

TEST_F(MatchStartSetUp, RevealAllByTheStart) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        bool                       before, after;
    };
    const Case cases[] = {
        {"the option on", [](Game& g) { g.options.revealAll = true; }, false, true},
        {"the option off", [](Game&) {}, true, false},
        {"the backdrop", [](Game& g) { g.options.mainMenuAtStart = g.menuBackdrop = true; }, false, true},
        {"spectating", [](Game& g) { g.spectating = true; }, false, true},
        {"a showcase: its line-up reveals", [](Game& g) { g.options.showcase = true; }, false, true},
        {"a stress battle keeps it off", [](Game& g) { g.options.stressCount = 2; }, false, false},
        {"a stress battle keeps it on", [](Game& g) { g.options.stressCount = 2; }, true, true},
        {"a stress battle on a map keeps it",
         [](Game& g) {
             g.options.stressCount = 2;
             g.options.map = "Duo";
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        game->revealAll = c.before;
        c.set(*game);
        game->startMatch();
        EXPECT_EQ(game->revealAll, c.after);
    }
}

// ---------------------------------------------------------------------------
// Failures and stale state
// ---------------------------------------------------------------------------

TEST_F(MatchStartFaults, ThePreviousMatchIsKeptFirstAndItsLockstepGoes) {
    auto game = skirmishOn("Duo");
    game->startMatch();
    ASSERT_EQ(game->world->recorder, &game->recording);
    game->world->tickCount = 40;
    game->lockstep = test::silentLockstep(*game->world);
    MatchWorld* const old = game->world.get();
    test::LogLines log("Replay ");
    game->startMatch();
    ASSERT_EQ(log.lines.size(), 1u);  // saved, or told why not, before the old world went
    EXPECT_FALSE(game->lockstep);
    EXPECT_NE(game->world.get(), old);
    EXPECT_EQ(game->world->tickCount, 0u);
}

TEST_F(MatchStartFaults, TheFailureLines) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        std::string                line;
        int32_t                    cells;
    };
    const Case cases[] = {
        {"unknown mission", [](Game& g) { g.options.mission = "NoSuchMission"; },
         "--mission: no mission 'NoSuchMission'", 128},
        {"unknown map",
         [](Game& g) {
             g.replayPlayback = true;
             g.replay.spec.map = "NoSuchMap";
             g.replay.spec.terrainCells = 160;
         },
         "No map 'NoSuchMap' in this build's data", 160},
        {"unknown stress unit",
         [](Game& g) {
             g.options.stressCount = 2;
             g.options.map = "Duo";
             g.options.stressUnit = "NoSuchUnit";
         },
         "--stress-unit: no unit 'NoSuchUnit'", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        c.set(*game);
        test::LogLines log(c.line.substr(0, 4));
        game->startMatch();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], c.line);
        ASSERT_TRUE(game->world);
        EXPECT_EQ(game->world->terrain.width, c.cells);
        EXPECT_TRUE(game->recording.spec.mission.empty());
        EXPECT_EQ(game->world->missionRuntime.mission, nullptr);
        EXPECT_GE(game->world->seatsInPlay(), 2);
    }
}

// A replay or a save from data that had the mission: the world is staged without it.
TEST_F(MatchStartFaults, ASetUpNamingAMissingMissionStillBuildsAWorld) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        std::string                map;
    };
    const Case cases[] = {
        {"a replay",
         [](Game& g) {
             g.replayPlayback = g.spectating = true;
             g.replay.spec.mission = "NoSuchMission";
         },
         ""},
        {"a save",
         [](Game& g) {
             g.loadingSave = true;
             g.saveRecord.spec.map = "Duo";
             g.saveRecord.spec.mission = "NoSuchMission";
         },
         "Duo"},
        {"a save of neither map nor mission",
         [](Game& g) {
             g.loadingSave = true;
             g.saveRecord.spec.map = "NoSuchMap";
             g.saveRecord.spec.mission = "NoSuchMission";
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        c.set(*game);
        test::LogLines log("No mission ");
        game->startMatch();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "No mission 'NoSuchMission' in this build's data");
        ASSERT_TRUE(game->world);
        EXPECT_EQ(game->world->terrain.width, 128);
        EXPECT_EQ(game->world->seatsInPlay(), 2);
        EXPECT_GT(game->world->registry.aliveCount(), 0u);  // the start bases stand
        EXPECT_EQ(game->recording.spec.map, c.map);
        EXPECT_TRUE(game->recording.spec.mission.empty());
        EXPECT_EQ(game->matchMap, c.map.empty() ? nullptr : rules().findMap(c.map));
    }
}

TEST_F(MatchStartFaults, EntitiesOfTheOldWorldAreForgotten) {
    auto game = skirmishOn("Duo");
    game->startMatch();
    Entity someone = kNullEntity;
    game->world->registry.view<Building>().each([&](Entity e, const Building&) { someone = e; });
    ASSERT_NE(someone, kNullEntity);
    game->focusEntity = game->aimedSuperweapon = game->hoverEntity = someone;
    game->infantryWalk[1] = {};
    game->motionRecords[1] = {};
    game->clickMarkers.push_back({});
    game->placing = rules().buildableBuildings.front();
    game->dragBoxActive = game->matchOver = true;
    game->winnerGroup = 1;
    game->messageFeed.push_back({.text = "old"});
    game->startMatch();
    // The new registry hands out the same ids again: the old handles must not name its entities.
    EXPECT_EQ(game->focusEntity, kNullEntity);
    EXPECT_EQ(game->aimedSuperweapon, kNullEntity);
    EXPECT_EQ(game->hoverEntity, kNullEntity);
    EXPECT_TRUE(game->infantryWalk.empty());
    EXPECT_TRUE(game->motionRecords.empty());
    EXPECT_TRUE(game->clickMarkers.empty());
    EXPECT_EQ(game->placing, nullptr);
    EXPECT_FALSE(game->dragBoxActive);
    EXPECT_FALSE(game->matchOver);
    EXPECT_EQ(game->winnerGroup, -1);
    EXPECT_TRUE(game->messageFeed.empty());
}

}  // namespace
}  // namespace bkn
