// The banner over a decided match: the winner's name, the outcome's texts and
// sizes, the mission time or the last stand's line, the computer players'
// roster, the buttons of each case and what they do; and the last stand's best
// kept at each wave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ai_settings.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "defs/mission_def.h"
#include "frontend/pref_paths.h"
#include "frontend/widget_kit.h"
#include "hud_bar_queue.h"
#include "match_start.h"
#include "menu_frame.h"
#include "multiplayer_stand_in.h"
#include "sim/ai/computer_player.h"
#include "sim/match_event.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"

namespace bkn::match_end_screen_test {
namespace {

namespace fs = std::filesystem;

// The local player's victory headline takes kGreen and a defeat kRed. A watched match's headline
// takes kAccent, as do the kicker and the roster whatever the outcome.
constexpr glm::vec4 kGreen{0.55f, 0.95f, 0.45f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.32f, 0.26f, 1.0f};
const glm::vec4     kAccent = menu_palette::kAccent;

// A text drawn letter-spaced: its calls at one size and line joined, and where it starts.
struct SpacedRun {
    // Joined in the order the calls were drawn; x and colour come from the first call alone, so a
    // later letter in another colour would go unnoticed.
    std::string text;
    float       x = 0.0f;
    glm::vec4   colour{0.0f};
};

// Finds a line by its height and size alone and gives nullopt when nothing was drawn there, which
// is how the tests tell a missing line from an empty one.
std::optional<SpacedRun> spacedAt(const test::DrawnFrame& frame, float y, float size) {
    std::optional<SpacedRun> run;
    for (const OverlayText& call : frame.calls) {
        // Both compare exactly, with no tolerance, so a caller has to form y and size from the
        // same float arithmetic as the drawing. A size that is off by one rounding finds nothing.
        if (call.position.y != y || call.size != size) continue;
        if (!run) run = SpacedRun{"", call.position.x, {call.colour[0], call.colour[1], call.colour[2], call.colour[3]}};
        run->text += call.text;
    }
    return run;
}

// The button labels drawn, in order.
std::vector<std::string> buttonLabels(const test::DrawnFrame& frame) {
    // Size 1.8 alone marks a label: the other banner texts tested here are drawn at 1.6, 8 or 5.5,
    // 1.4, and 1.25 or less.
    std::vector<std::string> labels;
    for (const OverlayText& run : frame.runs())
        if (run.size == 1.8f) labels.push_back(run.text);
    return labels;
}

// A decided match on a 1280 x 720 screen over a world of the test's own data:
// four factions, two personas and a difficulty; seat 0 the local player's.
struct EndGame {
    // The data, personas, difficulty and mission stand before menu so that they are destroyed
    // after it: the game's seats, computer players and mission runtime hold plain pointers to
    // them.
    Rules         data;
    AIPersonaDef  hammer, anvil;
    DifficultyDef hard;
    MissionDef    mission;
    test::MenuGame menu{1280, 720, 0};
    // Bound from menu, so it has to be declared after it; members are initialised in the order of
    // their declaration.
    Game&          game = *menu.game;

    // Holds only for a 1280 x 720 screen. A test that changes the width has to work out its own
    // centre.
    static constexpr float kX = 640.0f, kY = 288.0f;  // the band's centre: W / 2, 0.4 H

    EndGame() {
        for (const char* name : {"North", "East", "South", "West"}) data.factions.findOrAdd(name).Name = name;
        hammer.Name = "Hammer";
        anvil.Name = "Anvil";
        hard.Name = "Hard";
        // Also the key under which this mission's best wave is kept in settings.bestWaves.
        mission.id = "Holdout";
        game.world = std::make_unique<MatchWorld>(data);
        // The default match is North against East without teams; a test that says nothing about
        // seats runs on this one.
        seat({-1, -1});
    }

    // Seats in play on these teams, each of the faction of its index (none past West).
    void seat(std::vector<int32_t> teams, std::vector<const char*> factions = {"North", "East", "South", "West"}) {
        MatchWorld& w = *game.world;
        w.playerCount = static_cast<int32_t>(teams.size());
        for (size_t i = 0; i < 8; ++i) {
            w.seats[i].team = i < teams.size() ? teams[i] : -1;
            // A null entry, or an index past the list, gives a seat without a faction, which the
            // labels have to cope with.
            w.seats[i].faction =
                i < factions.size() && factions[i] != nullptr ? data.factions.find(factions[i]) : nullptr;
        }
        // Has to come after the loop, since the groups that winnerGroup and groupLabel refer to
        // follow from the teams just written.
        w.updateAlliances();
    }
    // Appends in call order, whatever the seat, so a test can add seat 2 before seat 1 to check
    // the sorting. Either pointer may be null.
    void computer(int32_t seat, const AIPersonaDef* persona, const DifficultyDef* difficulty) {
        ComputerPlayer& ai = game.world->computerPlayers.emplace_back(seat);
        ai.persona = persona;
        ai.difficulty = difficulty;
    }
    // Turns the match into a last stand: waves.player set to a seat is what marks the mission as
    // one, and -1 means it has no waves. The clock is in seconds. The runtime keeps a pointer to
    // this fixture's mission, so later changes to mission are seen by the game.
    void lastStand(int32_t wave, float clock) {
        mission.waves.player = 1;
        MissionRuntime& runtime = game.world->missionRuntime;
        runtime.mission = &mission;
        runtime.wave = wave;
        runtime.clock = clock;
    }
    test::DrawnFrame frame() { return menu.frame(); }
};

//-----------------------------------------------------------------------------
// Names of the outcome
//-----------------------------------------------------------------------------

TEST(GroupLabel, FactionPlayerTeamOrNobody) {
    struct Case {
        const char*               name;
        std::vector<int32_t>      teams;
        std::vector<const char*>  factions;
        int32_t                   group;
        const char*               label;
    };
    // A group goes by the number of its lowest seat, while the label counts from one. With teams
    // {0, 0, 1, 1}, seats 2 and 3 form group 2, and their team 1 reads "Team 2". With {4, 1, 1},
    // seat 0 has team 4 to itself and is named as a player, not as "Team 5". Only in a match of
    // two does the faction's name stand alone, and a seat without a faction reads "Side".
    const Case cases[] = {
        {"two players: the faction", {-1, -1}, {"North", "East"}, 1, "East"},
        {"two players, no faction", {-1, -1}, {"North", nullptr}, 1, "Side"},
        {"four without teams", {-1, -1, -1, -1}, {"North", "East", "South", "West"}, 2, "Player 3 (South)"},
        {"four, no faction", {-1, -1, -1, -1}, {"North", nullptr, "South", "West"}, 1, "Player 2 (Side)"},
        {"a team of two", {0, 0, 1, 1}, {"North", "East", "South", "West"}, 2, "Team 2"},
        {"the first team", {0, 0, 1, 1}, {"North", "East", "South", "West"}, 0, "Team 1"},
        {"a team of two and a loner", {4, 1, 1}, {"North", "East", "South"}, 1, "Team 2"},
        {"a team of one among three", {4, 1, 1}, {"North", "East", "South"}, 0, "Player 1 (North)"},
        {"nobody in the group", {-1, -1}, {"North", "East"}, 5, "Nobody"},
        {"no group", {-1, -1}, {"North", "East"}, -1, "Nobody"},
        {"a seat out of play", {-1, -1}, {"North", "East", "South"}, 2, "Nobody"},
    };
    for (const Case& c : cases) {
        EndGame end;
        end.seat(c.teams, c.factions);
        EXPECT_EQ(end.game.groupLabel(c.group), c.label) << c.name;
    }
    // Nothing here gives this game a world, so the label must be found without reading any seats.
    Game bare;
    EXPECT_EQ(bare.groupLabel(0), "Nobody");
}

// A win needs three things at once: the player is not watching, a winner is decided, and the local
// seat belongs to the winning group. Seats -1 and 9 lie outside the eight seats and must give
// false rather than be used as an index; winner -1 must not match any seat.
TEST(MatchEndOutcome, LocalSideWonOnlyForItsOwnGroupWhenPlaying) {
    struct Case {
        const char* name;
        bool        watching;
        int32_t     winner;
        int32_t     localSeat;
        bool        won;
    };
    // Seats 0 and 2 share group 0, seat 1 is group 1.
    const Case cases[] = {
        {"own group", false, 0, 0, true},        {"own group from the second member", false, 0, 2, true},
        {"the other group", false, 1, 0, false}, {"undecided", false, -1, 0, false},
        {"watching", true, 0, 0, false},          {"no local seat", false, 0, -1, false},
        {"a seat past eight", false, 0, 9, false},
    };
    for (const Case& c : cases) {
        EndGame end;
        end.seat({0, 1, 0});
        end.game.spectating = c.watching;
        end.game.winnerGroup = c.winner;
        end.game.localSeat = c.localSeat;
        EXPECT_EQ(end.game.localSideWon(), c.won) << c.name;
    }
}

//-----------------------------------------------------------------------------
// Banner texts
//-----------------------------------------------------------------------------

TEST(MatchEndOutcome, KickerHeadlineSizeAndColourByCase) {
    struct Case {
        const char*              name;
        std::vector<int32_t>     teams;
        std::vector<const char*> factions;
        // out goes to matchOver, which here means that the local player is beaten, while
        // winnerGroup tells whether the whole match is decided. Once a winner is known, the text
        // for being out gives way to the plain defeat.
        bool                     watching, out, lastStand;
        int32_t                  winner;
        const char*              kicker;
        const char*              headline;
        float                    size;
        glm::vec4                colour;
    };
    const std::vector<int32_t> two = {-1, -1}, four = {-1, -1, -1, -1};
    const std::vector<const char*> sides = {"North", "East", "South", "West"};
    // Watching decides the texts first, then winning, then the kinds of defeat. The headline's
    // size follows its length in bytes: "LOWLAND WINS" has 7 + 5 = 12 and keeps size 8, "LOWLANDS
    // WINS" has 13 and drops to 5.5.
    const Case cases[] = {
        {"watched, two players", two, sides, true, false, false, 1, "BATTLE OVER", "EAST WINS", 8.0f, kAccent},
        {"watched, four without teams", four, sides, true, false, false, 2, "BATTLE OVER", "PLAYER 3 (SOUTH) WINS",
         5.5f, kAccent},
        {"watched, a team: eleven bytes", {0, 0, 1, 1}, sides, true, false, false, 2, "BATTLE OVER", "TEAM 2 WINS",
         8.0f, kAccent},
        {"watched, twelve bytes", two, {"North", "Lowland"}, true, false, false, 1, "BATTLE OVER", "LOWLAND WINS",
         8.0f, kAccent},
        {"watched, thirteen bytes", two, {"North", "Lowlands"}, true, false, false, 1, "BATTLE OVER",
         "LOWLANDS WINS", 5.5f, kAccent},
        {"won", two, sides, false, false, false, 0, "OPERATION CONCLUDED", "VICTORY", 8.0f, kGreen},
        {"out while the others fight on", two, sides, false, true, false, -1,
         "YOUR FORCES ARE OUT  .  THE OTHERS FIGHT ON", "DEFEAT", 8.0f, kRed},
        {"a last stand lost", two, sides, false, false, true, 1, "THE LAST STAND IS OVER", "DEFEAT", 8.0f, kRed},
        {"lost", two, sides, false, false, false, 1, "FORCES OVERRUN", "DEFEAT", 8.0f, kRed},
        {"out, then another side won", two, sides, false, true, false, 1, "FORCES OVERRUN", "DEFEAT", 8.0f, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        // These two exist only for the length limit and have to be added before seat(), which
        // looks factions up by name.
        end.data.factions.findOrAdd("Lowland").Name = "Lowland";
        end.data.factions.findOrAdd("Lowlands").Name = "Lowlands";
        end.seat(c.teams, c.factions);
        end.game.spectating = c.watching;
        end.game.matchOver = c.out;
        end.game.winnerGroup = c.winner;
        if (c.lastStand) end.lastStand(4, 90.0f);
        const test::DrawnFrame frame = end.frame();

        const std::optional<SpacedRun> kicker = spacedAt(frame, EndGame::kY - 82.0f, 1.6f);
        ASSERT_TRUE(kicker.has_value());
        EXPECT_EQ(kicker->text, c.kicker);
        // Centred text starts half its spaced width left of the centre. The width must be taken
        // with the same size and letter gap as the drawing, here 1.6 and 5.
        EXPECT_FLOAT_EQ(kicker->x, EndGame::kX - spacedTextWidth(c.kicker, 1.6f, 5.0f) / 2.0f);
        EXPECT_EQ(kicker->colour, kAccent);

        const std::optional<SpacedRun> headline = spacedAt(frame, EndGame::kY - 50.0f, c.size);
        ASSERT_TRUE(headline.has_value());
        EXPECT_EQ(headline->text, c.headline);
        // The gap between letters is 1.6 times the size: 8 * 1.6 = 12.8 and 5.5 * 1.6 = 8.8.
        const float spacing = c.size == 8.0f ? 12.8f : 8.8f;
        EXPECT_FLOAT_EQ(headline->x, EndGame::kX - spacedTextWidth(c.headline, c.size, spacing) / 2.0f);
        EXPECT_EQ(headline->colour, c.colour);
    }
}

// Either a decided winner or the local player being out brings up the banner; a showcase or a
// stress count above zero holds it back even with a winner set.
TEST(MatchEndOutcome, NoBannerWhileUndecidedOrInAShowcaseOrStressRun) {
    struct Case {
        const char* name;
        int32_t     winner;
        bool        out, showcase;
        int32_t     stress;
        bool        drawn;
    };
    const Case cases[] = {
        {"undecided", -1, false, false, 0, false}, {"won", 0, false, false, 0, true},
        {"out", -1, true, false, 0, true},         {"showcase", 0, false, true, 0, false},
        {"stress test", 0, false, false, 50, false},
    };
    for (const Case& c : cases) {
        EndGame end;
        end.game.winnerGroup = c.winner;
        end.game.matchOver = c.out;
        end.game.options.showcase = c.showcase;
        end.game.options.stressCount = c.stress;
        // The whole frame must be free of text, not just the banner's lines, so any other text
        // drawn in this state would fail the undrawn cases too.
        EXPECT_EQ(!end.frame().calls.empty(), c.drawn) << c.name;
    }
}

// An ordinary match shows the time from the world's ticks, a last stand the time from its own
// clock. The last stand cases set 9000 ticks, which would read 05:00, so the expected 2:05 shows
// that the ticks play no part there.
TEST(MatchEndInfo, MissionTimeOrTheLastStandAgainstItsBest) {
    struct Case {
        const char* name;
        uint64_t    ticks;
        bool        lastStand;
        int32_t     wave;
        float       clock;
        // Tells whether a record is stored at all; without it best is ignored.
        bool        entry;
        BestWave    best;
        const char* line;
    };
    // Thirty ticks make a second: 3765 / 30 = 125.5, cut to 125 seconds, reads 02:05, and 180000
    // ticks read 100:00, as the minutes may outgrow two digits. The clock is cut the same way but
    // its minutes are not padded. A clock that is no number or is below zero counts as 0, and one
    // too large stops at 2147483647 seconds, which is 35791394 * 60 + 7. "NEW BEST" needs both
    // wave and whole seconds to equal the record.
    const Case cases[] = {
        {"two minutes five", 3765, false, 0, 0.0f, false, {}, "MISSION TIME  02:05"},
        {"a hundred minutes", 30 * 6000, false, 0, 0.0f, false, {}, "MISSION TIME  100:00"},
        {"no record yet", 9000, true, 7, 125.9f, false, {}, "REACHED WAVE 7  .  HELD 2:05  .  "},
        {"the record is this run", 9000, true, 7, 125.9f, true, {7, 125}, "REACHED WAVE 7  .  HELD 2:05  .  NEW BEST"},
        {"a better record", 9000, true, 7, 125.9f, true, {9, 300}, "REACHED WAVE 7  .  HELD 2:05  .  BEST WAVE 9"},
        {"same wave, held longer before", 9000, true, 7, 125.9f, true, {7, 200},
         "REACHED WAVE 7  .  HELD 2:05  .  BEST WAVE 7"},
        {"a clock that is no number", 9000, true, 1, std::nanf(""), false, {}, "REACHED WAVE 1  .  HELD 0:00  .  "},
        {"a clock below zero", 9000, true, 1, -5.0f, false, {}, "REACHED WAVE 1  .  HELD 0:00  .  "},
        {"a clock past the int range", 9000, true, 2, 1e12f, false, {},
         "REACHED WAVE 2  .  HELD 35791394:07  .  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        // Seat 1 wins, so these are all defeats of the local player; the winner is needed for the
        // banner to be drawn at all.
        end.game.winnerGroup = 1;
        end.game.world->tickCount = c.ticks;
        if (c.lastStand) end.lastStand(c.wave, c.clock);
        if (c.entry) end.game.settings.bestWaves["Holdout"] = c.best;
        const test::DrawnFrame         frame = end.frame();
        const std::optional<SpacedRun> info = spacedAt(frame, EndGame::kY + 24.0f, 1.4f);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->text, c.line);
        EXPECT_FLOAT_EQ(info->x, EndGame::kX - spacedTextWidth(c.line, 1.4f, 2.6f) / 2.0f);
        EXPECT_EQ(info->colour, menu_palette::kMutedText);
    }
}

// The roster is ordered by seat, not by the order in which the computer players were added, and
// each entry is built from the parts that exist: a missing difficulty drops the brackets, a
// missing faction reads "AI", and a missing persona drops the whole entry.
TEST(MatchEndRoster, ComputerPlayersBySeatWithNumbersFromThreePlayers) {
    struct Computer {
        int32_t seat;
        bool    persona;
        bool    difficulty;
    };
    struct Case {
        const char*              name;
        std::vector<int32_t>     teams;
        std::vector<const char*> factions;
        std::vector<Computer>    computers;
        const char*              line;  // null: none drawn
    };
    // In the three-player case seat 2 is added before seat 1, yet P2 comes first; the number shown
    // is the seat plus one. Seat 3 in a match of two lies past playerCount and leaves no line at
    // all.
    const Case cases[] = {
        {"two players", {-1, -1}, {"North", "East"}, {{1, true, true}}, "EAST: HAMMER (HARD)"},
        {"three players", {-1, -1, -1}, {"North", "East", nullptr}, {{2, true, false}, {1, true, true}},
         "P2 EAST: HAMMER (HARD)   .   P3 AI: HAMMER"},
        {"no persona: not listed", {-1, -1, -1}, {"North", "East", "South"}, {{1, false, true}, {2, true, true}},
         "P3 SOUTH: HAMMER (HARD)"},
        {"a computer past the seats in play", {-1, -1}, {"North", "East"}, {{3, true, true}}, nullptr},
        {"no computer player", {-1, -1}, {"North", "East"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        end.seat(c.teams, c.factions);
        for (const Computer& ai : c.computers)
            end.computer(ai.seat, ai.persona ? &end.hammer : nullptr, ai.difficulty ? &end.hard : nullptr);
        // Any winner would do; it only brings up the banner that carries the roster.
        end.game.winnerGroup = 0;
        const test::DrawnFrame         frame = end.frame();
        // These lines are short enough for 1280 pixels to stay at the full size of 1.25. A longer
        // one would shrink and not be found here.
        const std::optional<SpacedRun> roster = spacedAt(frame, EndGame::kY + 44.0f, 1.25f);
        if (c.line == nullptr) {
            EXPECT_FALSE(roster.has_value());
            continue;
        }
        ASSERT_TRUE(roster.has_value());
        EXPECT_EQ(roster->text, c.line);
        EXPECT_FLOAT_EQ(roster->x, EndGame::kX - spacedTextWidth(c.line, 1.25f, 2.0f) / 2.0f);
        EXPECT_EQ(roster->colour, kAccent);
    }
}

// The roster starts at size 1.25 and loses 0.05 a step until it fits, at most nine times, down to
// 0.8. There it stays, even if it is still too wide.
TEST(MatchEndRoster, ALongLineShrinksInStepsToFitDownToItsSmallestSize) {
    struct Case {
        const char* name;
        int32_t     width;
        int32_t     seats;
        const char* persona;
        float       fewest, most;  // the size it takes lies in [fewest, most]
    };
    const Case cases[] = {
        {"fits at once", 1920, 2, "Anvil", 1.25f, 1.25f},
        {"shrinks a few steps", 1280, 6, "Anvil the Bold", 0.85f, 1.2f},
        {"stops at its smallest", 640, 8, "Anvil of the Northern Marches and the Eastern Reaches", 0.8f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        // Only the width changes, so EndGame::kY still holds but EndGame::kX does not.
        end.game.input.pixelWidth = c.width;
        end.seat(std::vector<int32_t>(static_cast<size_t>(c.seats), -1));
        // The computer players point at this persona, so a longer name lengthens every entry of
        // the line.
        end.anvil.Name = c.persona;
        // Starts from 1, as seat 0 is the local player's and has no entry in the roster.
        for (int32_t seat = 1; seat < c.seats; ++seat) end.computer(seat, &end.anvil, &end.hard);
        end.game.winnerGroup = 0;
        const test::DrawnFrame   frame = end.frame();
        std::optional<SpacedRun> roster;
        int32_t                  step = 0;
        // The size is not known beforehand, so each possible one is tried, with the step
        // subtracted in one go rather than added up, because spacedAt compares exactly. The step
        // is raised once more after a hit before the loop ends, so the size found belongs to step
        // - 1: a hit at 1.25 leaves step at 1.
        for (; step <= 9 && !roster; ++step) roster = spacedAt(frame, EndGame::kY + 44.0f, 1.25f - 0.05f * step);
        ASSERT_TRUE(roster.has_value());
        const float size = 1.25f - 0.05f * static_cast<float>(step - 1);
        // The line keeps 30 pixels free at each side, so 1280 leaves 1220 for the text.
        const float room = static_cast<float>(c.width) - 60.0f;
        // The small tolerance covers float rounding: 1.25 less nine times 0.05 need not be exactly
        // 0.8.
        EXPECT_GE(size, c.fewest - 1e-4f);
        EXPECT_LE(size, c.most + 1e-4f);
        // The largest step that fits, unless even the smallest does not.
        if (step - 1 < 9) { EXPECT_LE(spacedTextWidth(roster->text, size, 2.0f), room); }
        // One step larger must not have fitted, or the line was shrunk further than needed.
        if (step - 1 > 0) { EXPECT_GT(spacedTextWidth(roster->text, size + 0.05f, 2.0f), room); }
        EXPECT_FLOAT_EQ(roster->x,
                        static_cast<float>(c.width) / 2.0f - spacedTextWidth(roster->text, size, 2.0f) / 2.0f);
    }
}

// Checks the band by its shapes: it is drawn in strips whose alpha rises from the upper edge to
// 0.85 in the middle, with two accent rules and faint dark lines over it.
TEST(MatchEndOutcome, BandFadesAtItsEdgesWithItsRules) {
    EndGame end;
    end.game.winnerGroup = 0;
    const test::DrawnFrame frame = end.frame();
    const auto             drawn = [&](glm::vec2 a, glm::vec2 b, const glm::vec4& colour) {
        // Draws the wanted rectangle on its own and looks for the same vertices in the frame, so
        // both place and colour have to match; a negative index means not found.
        return test::hudFind(frame.vertices, test::hudShapes([&](Renderer& r) { r.fillRect(a, b, &colour.r); })) >= 0;
    };
    const float Y = EndGame::kY;
    // Strip 0: q = 2 / 120 / 0.35; strip 30 is in the flat middle.
    const float q0 = 2.0f * (1.0f / 120.0f) / 0.35f;
    // The alpha is 0.85 times the smooth curve q * q * (3 - 2q). With q0 about 0.0476 the curve
    // gives about 0.0066, so the topmost strip has an alpha of only about 0.0056.
    EXPECT_TRUE(drawn({0.0f, Y - 120.0f}, {1280.0f, Y - 115.5f},
                      {0.02f, 0.025f, 0.02f, 0.85f * q0 * q0 * (3.0f - 2.0f * q0)}));
    // Strips are 4.5 high, so strip 30 begins at -120 + 30 * 4.5 = 15. Here the curve has reached
    // 1 and the alpha is the full 0.85.
    EXPECT_TRUE(drawn({0.0f, Y + 15.0f}, {1280.0f, Y + 19.5f}, {0.02f, 0.025f, 0.02f, 0.85f}));
    EXPECT_TRUE(drawn({0.0f, Y - 86.0f}, {1280.0f, Y - 85.0f}, accentAt(0.35f)));
    EXPECT_TRUE(drawn({0.0f, Y + 115.0f}, {1280.0f, Y + 116.0f}, accentAt(0.35f)));
    // The dark lines begin just below the upper rule, at Y - 84, and the last is at Y + 111. One
    // at Y + 114 would touch the lower rule at Y + 115, so it must be absent.
    EXPECT_TRUE(drawn({0.0f, Y - 84.0f}, {1280.0f, Y - 83.0f}, {0.0f, 0.0f, 0.0f, 0.1f}));
    EXPECT_TRUE(drawn({0.0f, Y + 111.0f}, {1280.0f, Y + 112.0f}, {0.0f, 0.0f, 0.0f, 0.1f}));
    EXPECT_FALSE(drawn({0.0f, Y + 114.0f}, {1280.0f, Y + 115.0f}, {0.0f, 0.0f, 0.0f, 0.1f}));
}

//-----------------------------------------------------------------------------
// Buttons
//-----------------------------------------------------------------------------

TEST(MatchEndButtons, TheRowOfEachCaseCentredWithTheFirstFilled) {
    struct Case {
        const char*              name;
        bool                     watching, mission, session, out;
        std::vector<std::string> labels;
    };
    // The first label depends on the kind of match: a session offers only to leave, without a new
    // start or the main menu. Being out adds "KEEP WATCHING" at the end and changes nothing before
    // it.
    const Case cases[] = {
        {"watched battle", true, false, false, false, {"WATCH ANOTHER", "MAIN MENU"}},
        {"mission", false, true, false, false, {"RESTART MISSION", "MAIN MENU"}},
        {"skirmish", false, false, false, false, {"PLAY AGAIN", "MAIN MENU"}},
        {"out of a skirmish", false, false, false, true, {"PLAY AGAIN", "MAIN MENU", "KEEP WATCHING"}},
        {"out of a mission", false, true, false, true, {"RESTART MISSION", "MAIN MENU", "KEEP WATCHING"}},
        {"multiplayer", false, false, true, false, {"LEAVE GAME"}},
        {"out of a multiplayer match", false, false, true, true, {"LEAVE GAME", "KEEP WATCHING"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        end.game.spectating = c.watching;
        end.game.matchOver = c.out;
        // Being out is tested with the match still undecided, so there it is matchOver alone that
        // brings up the banner.
        end.game.winnerGroup = c.out ? -1 : 1;
        // Sets only the mission, without waves, so this is an ordinary mission and not a last
        // stand.
        if (c.mission) end.game.world->missionRuntime.mission = &end.mission;
        if (c.session) end.game.session = test::idleSession();
        const test::DrawnFrame frame = end.frame();
        EXPECT_EQ(buttonLabels(frame), c.labels);

        const float count = static_cast<float>(c.labels.size());
        // Buttons are 230 wide with gaps of 20, and the row is centred as a whole. Three take 3 *
        // 230 + 2 * 20 = 730, so the first starts at 640 - 365 = 275 and the others at 525 and
        // 775.
        const float left = EndGame::kX - (230.0f * count + 20.0f * (count - 1.0f)) / 2.0f;
        const float top = EndGame::kY + 62.0f, bottom = EndGame::kY + 108.0f;
        const auto  filled = test::hudShapes([&](Renderer& r) {
            r.fillRect({left, top}, {left + 230.0f, bottom}, &menu_palette::kAccent.r);
        });
        EXPECT_GE(test::hudFind(frame.vertices, filled), 0);
        // Each button after the first is a dark box with an accent border, one width and one gap
        // (250) further right.
        for (size_t i = 1; i < c.labels.size(); ++i) {
            const float     x = left + 250.0f * static_cast<float>(i);
            const float     fill[4] = {0.0f, 0.0f, 0.0f, 0.42f};
            const glm::vec4 border = accentAt(0.45f);
            const auto      outlined = test::hudShapes(
                [&](Renderer& r) { r.drawBox({x, top}, {x + 230.0f, bottom}, fill, &border.r); });
            EXPECT_GE(test::hudFind(frame.vertices, outlined), 0) << i;
        }
    }
}

// Alone, the player becomes a spectator and the map is revealed. In a session neither flag may
// change: the player stays a beaten side, and only the banner goes.
TEST(MatchEndButtons, KeepWatchingInsideAndOutsideASession) {
    struct Case {
        const char* name;
        bool        session;
        bool        watching, revealed;  // after the click
    };
    const Case cases[] = {
        {"alone: the rest is watched with the map shown", false, true, true},
        {"in a session: the banner only goes", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        end.game.matchOver = true;
        if (c.session) end.game.session = test::idleSession();
        const test::DrawnFrame first = end.frame();
        // Finds the button in the frame just drawn, so the frame has to come from the same state
        // the click acts on.
        end.menu.clickOn(first, "KEEP WATCHING");
        EXPECT_FALSE(end.game.matchOver);
        EXPECT_TRUE(end.game.watchingOn);
        EXPECT_EQ(end.game.spectating, c.watching);
        EXPECT_EQ(end.game.revealAll, c.revealed);
        EXPECT_EQ(end.game.screen, 0);
        // The banner is gone until a winner is decided; then the battle is over.
        EXPECT_TRUE(end.frame().calls.empty());
        end.game.winnerGroup = 1;
        const test::DrawnFrame decided = end.frame();
        const std::optional<SpacedRun> kicker = spacedAt(decided, EndGame::kY - 82.0f, 1.6f);
        ASSERT_TRUE(kicker.has_value());
        // The kicker follows from spectating: the lone player now counts as a watcher, while the
        // one in a session still reads as having lost.
        EXPECT_EQ(kicker->text, c.watching ? "BATTLE OVER" : "FORCES OVERRUN");
    }
}

// Each button that leads on starts one match on the small maps.
class MatchEndStarts : public test::MatchStartData {};

// The flags start out set to values that the click has to change, such as replayPlayback, a
// decided winner and, outside the mission case, a leftover mission name, so a button that forgets
// to reset one fails.
TEST_F(MatchEndStarts, EachButtonSetsItsFlagsAndStartsOneMatch) {
    struct Case {
        const char* name;
        const char* button;
        bool        watching, mission;  // the decided match
        // After the click:
        int32_t     screen;
        bool        spectating, backdrop, settingsSaved;
        const char* missionToPlay;
    };
    const Case cases[] = {
        {"watch another", "WATCH ANOTHER", true, false, 0, true, false, true, ""},
        {"restart the mission", "RESTART MISSION", false, true, 0, false, false, false, "Holdout"},
        {"play again", "PLAY AGAIN", false, false, 0, false, false, true, ""},
        {"main menu", "MAIN MENU", false, false, 1, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before menu so that it outlives the game, whose mission runtime points at it
        // until the click replaces the world.
        MissionDef holdout;
        holdout.id = "Holdout";  // not in the data: the start falls back to a skirmish
        holdout.waves.player = 1;

        test::MenuGame menu(1280, 720, 0);  // a preference folder of its own
        Game&          game = *menu.game;
        game.settings.skirmishMap = "Duo";
        game.options.seed = 5;
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->playerCount = 2;
        if (c.mission) game.world->missionRuntime.mission = &holdout;
        game.spectating = c.watching;
        game.winnerGroup = 1;
        game.replayPlayback = true;  // a watched replay's end
        // "Stale" must be emptied by each button that does not restart a mission; the restart
        // keeps "Holdout" instead.
        game.options.mission = c.mission ? "Holdout" : "Stale";
        game.options.menuBattle = true;
        // Kept only to compare addresses. The click replaces the world, so this must not be
        // followed afterwards.
        const MatchWorld* old = game.world.get();

        menu.clickOn(menu.frame(), c.button);

        ASSERT_NE(game.world, nullptr);
        EXPECT_NE(game.world.get(), old);
        EXPECT_EQ(game.screen, c.screen);
        EXPECT_EQ(game.spectating, c.spectating);
        EXPECT_EQ(game.menuBackdrop, c.backdrop);
        EXPECT_FALSE(game.replayPlayback);
        EXPECT_FALSE(game.options.showcase);
        EXPECT_EQ(game.options.mission, c.missionToPlay);
        // Without this reset the new match would open with the old match's banner over it.
        EXPECT_EQ(game.winnerGroup, -1);
        // The preference folder starts without a settings file, so its presence shows that this
        // click saved. Watching another battle and playing again save; restarting the mission and
        // going to the menu do not.
        EXPECT_EQ(fs::exists(menu.prefPath("settings.ini")), c.settingsSaved);
        if (c.screen == 1) {
            EXPECT_TRUE(game.menuBattleStaged);
        } else {
            // Holds for the mission restart as well, because its id is not in the data and the
            // start falls back to the skirmish map set above.
            EXPECT_EQ(game.matchMap, rules().findMap("Duo"));
        }
        // A watched battle keeps the menu-map switch; the player's own starts clear it.
        if (!c.spectating && !c.backdrop) { EXPECT_FALSE(game.options.menuBattle); }
        if (c.spectating) {
            // In a watched battle the computer plays every seat, so there are as many computer
            // players as seats in play.
            EXPECT_EQ(game.world->computerPlayers.size(), static_cast<size_t>(game.world->playerCount));
        }
    }
}

//-----------------------------------------------------------------------------
// The last stand's best
//-----------------------------------------------------------------------------

TEST(LastStandBest, KeptWhenTheRunGoesFurtherOrHoldsLonger) {
    struct Case {
        const char* name;
        bool        entry;
        BestWave    before;
        int32_t     wave;
        float       clock;
        BestWave    after;
        bool        saved;
    };
    // The wave is compared first and whole seconds only break a tie. Wave 4 held for 999 seconds
    // does not beat {5, 10}, while wave 3 held for 10 seconds beats {2, 500}. At the same wave,
    // 101.2 is cut to 101 and beats 100, but 100.9 is cut to 100 and is no gain. A clock that is
    // no number counts as 0 seconds.
    const Case cases[] = {
        {"a first record", false, {}, 3, 100.7f, {3, 100}, true},
        {"the same wave one second longer", true, {3, 100}, 3, 101.2f, {3, 101}, true},
        {"the same wave, the same whole second", true, {3, 100}, 3, 100.9f, {3, 100}, false},
        {"the same wave, shorter", true, {3, 100}, 3, 50.0f, {3, 100}, false},
        {"a lower wave, held longer", true, {5, 10}, 4, 999.0f, {5, 10}, false},
        {"a higher wave, held shorter", true, {2, 500}, 3, 10.0f, {3, 10}, true},
        {"a higher wave on a clock that is no number", true, {2, 500}, 3, std::nanf(""), {3, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        end.lastStand(c.wave, c.clock);
        if (c.entry) end.game.settings.bestWaves["Holdout"] = c.before;
        end.game.recordLastStandBest();
        // Counted before the lookup below, because operator[] would add an empty entry and hide
        // that none was kept.
        ASSERT_EQ(end.game.settings.bestWaves.count("Holdout"), 1u);
        const BestWave& best = end.game.settings.bestWaves["Holdout"];
        EXPECT_EQ(best.wave, c.after.wave);
        EXPECT_EQ(best.seconds, c.after.seconds);
        // The file is written only when the record changes; a run that does not beat it must leave
        // the disk alone.
        ASSERT_EQ(fs::exists(end.menu.prefPath("settings.ini")), c.saved);
        if (c.saved) {
            // A second game reads the file back, which shows that the record was really written
            // and not just held in memory.
            Game reread;
            reread.loadSettings();
            EXPECT_EQ(reread.settings.bestWaves["Holdout"].wave, c.after.wave);
            EXPECT_EQ(reread.settings.bestWaves["Holdout"].seconds, c.after.seconds);
        }
    }
}

// Recording comes before drawing, so by the time the banner appears the stored record already
// equals the run: 101.2 is kept as 101, shown as 1:41, and equal values read "NEW BEST". The old
// record of 100 seconds is gone by then.
TEST(LastStandBest, NewBestShownForTheRunThatJustSetIt) {
    EndGame end;
    end.game.settings.bestWaves["Holdout"] = {3, 100};
    end.lastStand(3, 101.2f);
    end.game.recordLastStandBest();
    end.game.winnerGroup = 1;
    const std::optional<SpacedRun> info = spacedAt(end.frame(), EndGame::kY + 24.0f, 1.4f);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->text, "REACHED WAVE 3  .  HELD 1:41  .  NEW BEST");
}

// Each case takes away one condition for keeping a record. The run itself, wave 9 for 600 seconds,
// would otherwise be a first record for "Holdout".
TEST(LastStandBest, ReplayWatchedScriptedOrNoWavesLeaveTheRecord) {
    struct Case {
        const char* name;
        bool        replay, watching, scripted, waves, mission;
    };
    const Case cases[] = {
        {"a replay", true, false, false, true, true},
        {"a watched battle", false, true, false, true, true},
        {"a scripted run", false, false, true, true, true},
        {"a mission without waves", false, false, false, false, true},
        {"no mission", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        end.lastStand(9, 600.0f);
        if (!c.waves) end.mission.waves.player = -1;
        if (!c.mission) end.game.world->missionRuntime.mission = nullptr;
        end.game.replayPlayback = c.replay;
        end.game.spectating = c.watching;
        // A screenshot path is what marks the run as scripted here.
        if (c.scripted) end.game.options.screenshotPath = "shot.png";
        // An unrelated record: the count staying at 1 shows that not even an empty "Holdout" entry
        // was added, and its wave staying at 2 that it was not overwritten.
        end.game.settings.bestWaves["Other"] = {2, 20};
        end.game.recordLastStandBest();
        ASSERT_EQ(end.game.settings.bestWaves.size(), 1u);
        EXPECT_EQ(end.game.settings.bestWaves["Other"].wave, 2);
        EXPECT_FALSE(fs::exists(end.menu.prefPath("settings.ini")));
    }
    Game bare;
    // With no world given to this game there is no mission runtime to read, and the call has to
    // return without adding anything.
    bare.recordLastStandBest();
    EXPECT_TRUE(bare.settings.bestWaves.empty());
}

// Covers the way in from the events: a new wave and the mission's end each have to lead to the
// record being kept and saved, without a direct call to recordLastStandBest.
TEST(LastStandBest, ReachedFromTheFramesWaveAndMissionEndEvents) {
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     wave;
    };
    const Case cases[] = {{"a new wave", EventWave, 4}, {"the mission's end", EventMissionOver, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndGame end;
        end.lastStand(c.wave, 75.5f);
        MatchEvent event;
        event.kind = c.kind;
        event.owner = -1;
        event.value = c.wave;
        end.game.handleWorldEvent(event);
        // If the event had kept nothing, this lookup would add an empty entry, and the wave check
        // below would fail on it.
        const BestWave& best = end.game.settings.bestWaves["Holdout"];
        EXPECT_EQ(best.wave, c.wave);
        EXPECT_EQ(best.seconds, 75);
        EXPECT_TRUE(fs::exists(end.menu.prefPath("settings.ini")));
    }
}

}  // namespace
}  // namespace bkn::match_end_screen_test
