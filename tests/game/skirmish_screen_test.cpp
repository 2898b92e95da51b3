// The skirmish set-up: its rules apart from the drawing, the screen driven by
// clicks on a windowless game, and a real match started from the settings.

#include "game/skirmish_screen.h"

#include "data/ai_settings.h"
#include "defs/map_def.h"
#include "frontend/user_settings.h"
#include "game/map_preview.h"
#include "match_start.h"
#include "skirmish_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bkn::skirmish_screen_test {
namespace {

using namespace skirmish_frame;
using test::DrawnFrame;
using test::MenuGame;

// ---------------------------------------------------------------------------
// Rules apart from the drawing
// ---------------------------------------------------------------------------

TEST(SkirmishRules, StartMoneyShowsAChoiceAndStepsRound) {
    // money is what the settings hold and step is how far to move. shownChoice is an index into
    // the list of amounts, while after is an amount in dollars.
    struct Case {
        int32_t money, step, shownChoice, after;
    };
    // The amounts run 2000, 3000, 5000, 10000 at indices 0 to 3, and stepping wraps at both ends.
    // For 4000 the index falls to 0, so a step of 1 lands on index 1, $3000, and a step of -1
    // wraps to index 3, $10000. A step of 0 from a listed amount leaves it as it is.
    const Case cases[] = {
        {4000, 1, 0, 3000},  // not a choice: shown as $2000, and the first step goes on from there
        {4000, -1, 0, 10000}, {2000, 1, 0, 3000},    {3000, 1, 1, 5000}, {5000, 1, 2, 10000},
        {10000, 1, 3, 2000},  {2000, -1, 0, 10000},  {10000, -1, 3, 5000}, {-1, 1, 0, 3000},
        {3000, 0, 1, 3000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startMoneyChoice(c.money), c.shownChoice) << c.money;
        EXPECT_EQ(stepStartMoney(c.money, c.step), c.after) << c.money << " " << c.step;
    }
}

TEST(SkirmishRules, SetUpNeedsTwoSidesOfTwoPlayers) {
    // The texts are compared whole, and the screen tests below look for the same words, so a
    // change of wording has to be made in both places.
    const std::string few = "Needs at least two players", same = "Everyone is on the same team";
    // count is the number of seats the map offers. Slots at or past it must not affect the answer,
    // and an empty problem means the match may start.
    struct Case {
        const char* name;
        SeatSlots   slots;
        int32_t     count;
        std::string problem;
    };
    // Team 0 means no team, so such a seat is a side of its own: teams 2, 0, 2 make two sides and
    // pass, while 2, 2, 2 do not. Closed seats and seats beyond count are left out before the
    // sides are compared, which is why the same three slots pass with a count of 3 and fail with
    // 2. A count of 40 must still stop at the end of the slots.
    const Case cases[] = {
        {"the defaults", UserSettings{}.slots, 2, ""},
        {"one open seat", slotsOf({{kSlotHuman, 0}, {kSlotClosed, 0}}), 2, few},
        {"none open", slotsOf({{kSlotClosed, 0}, {kSlotClosed, 0}}), 2, few},
        {"the second seat beyond the map", slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}}), 1, few},
        {"all on team 2", slotsOf({{kSlotHuman, 2}, {kSlotAI, 2}, {kSlotAI, 2}}), 3, same},
        {"one of them without a team", slotsOf({{kSlotHuman, 2}, {kSlotAI, 0}, {kSlotAI, 2}}), 3, ""},
        {"two teams", slotsOf({{kSlotHuman, 1}, {kSlotAI, 1}, {kSlotAI, 2}}), 3, ""},
        {"the other team closed", slotsOf({{kSlotHuman, 1}, {kSlotAI, 1}, {kSlotClosed, 2}}), 3, same},
        {"the other team beyond the map", slotsOf({{kSlotHuman, 1}, {kSlotAI, 1}, {kSlotAI, 2}}), 2, same},
        {"remote seats count", slotsOf({{kSlotRemote, 0}, {kSlotRemote, 0}}), 2, ""},
        {"a count past the slots", slotsOf({{kSlotHuman, 3}, {kSlotAI, 3}}), 40, same},
    };
    // The case name is streamed because several cases share the same expected text, which alone
    // would not tell which one failed.
    for (const Case& c : cases) EXPECT_EQ(skirmishSetupProblem(c.slots, c.count), c.problem) << c.name;
}

TEST(SkirmishRules, OrderOfBattleCountsTeamsThenLoneSeats) {
    // The text lists the size of each side, joined by " v ", and is empty when no seat is open.
    struct Case {
        SeatSlots   slots;
        int32_t     count;
        std::string text;
    };
    // Teams come first, in order of team number, then a 1 for each open seat without a team. Seats
    // on 0, 3, 3 therefore read "2 v 1" although the lone seat is first. Seats on 4, 2, 4 read "1
    // v 2", because team 2 with its one seat precedes team 4 with two, so neither size nor seat
    // order decides.
    const Case cases[] = {
        {slotsOf({{kSlotHuman, 1}, {kSlotAI, 1}, {kSlotAI, 2}, {kSlotAI, 2}}), 4, "2 v 2"},
        {slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}, {kSlotAI, 0}}), 3, "1 v 1 v 1"},
        {slotsOf({{kSlotHuman, 0}, {kSlotAI, 3}, {kSlotAI, 3}}), 3, "2 v 1"},
        {slotsOf({{kSlotHuman, 4}, {kSlotAI, 2}, {kSlotAI, 4}, {kSlotClosed, 1}}), 4, "1 v 2"},
        {slotsOf({{kSlotHuman, 1}, {kSlotAI, 1}, {kSlotAI, 2}, {kSlotAI, 2}}), 3, "2 v 1"},
        {slotsOf({{kSlotClosed, 1}, {kSlotClosed, 2}}), 2, ""},
        {slotsOf({{kSlotHuman, 0}}), 1, "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(orderOfBattle(c.slots, c.count), c.text) << c.text;
}

TEST(SkirmishRules, SeatKindsStepRoundTheirCycle) {
    // lobby chooses between two cycles: only in a lobby can a seat be stepped to the remote kind.
    struct Case {
        int32_t kind, step;
        bool    lobby;
        int32_t after;
    };
    // Outside the lobby the cycle is human, AI, closed; in the lobby remote comes between human
    // and AI. A remote seat met outside the lobby steps as if it were AI, so forward gives closed
    // and back gives human. Steps may be larger than one: AI moved by 2 passes closed and reaches
    // human.
    const Case cases[] = {
        {kSlotHuman, 1, false, kSlotAI},      {kSlotAI, 1, false, kSlotClosed},
        {kSlotClosed, 1, false, kSlotHuman},  {kSlotHuman, -1, false, kSlotClosed},
        {kSlotAI, -1, false, kSlotHuman},     {kSlotRemote, 1, false, kSlotClosed},  // a computer's outside the lobby
        {kSlotRemote, -1, false, kSlotHuman}, {kSlotHuman, 1, true, kSlotRemote},
        {kSlotRemote, 1, true, kSlotAI},      {kSlotAI, 1, true, kSlotClosed},
        {kSlotClosed, 1, true, kSlotHuman},   {kSlotHuman, -1, true, kSlotClosed},
        {kSlotRemote, -1, true, kSlotHuman},  {kSlotAI, 2, false, kSlotHuman},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepSeatKind(c.kind, c.step, c.lobby), c.after) << c.kind << " " << c.step << " " << c.lobby;
}

TEST(SkirmishRules, ASecondYouTurnsTheFirstIntoAI) {
    // Slots hold at most one human after a seat is made human. The starting state has one in seat
    // 0, which has to give way.
    SeatSlots slots = slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}, {kSlotClosed, 0}});
    slots[6].seatKind = kSlotHuman;  // beyond any map's seats, still a player too many
    // Making seat 2 human has to look through all the slots, not just those before it or those the
    // map uses: both seat 0 and slot 6 become AI, and seat 1, which was AI already, stays so.
    setSeatKind(slots, 2, kSlotHuman);
    EXPECT_EQ(slots[0].seatKind, kSlotAI);
    EXPECT_EQ(slots[1].seatKind, kSlotAI);
    EXPECT_EQ(slots[2].seatKind, kSlotHuman);
    EXPECT_EQ(slots[6].seatKind, kSlotAI);
    // Closing the human seat gives nobody the place back: seat 0 stays AI, so the slots may hold
    // no human at all.
    setSeatKind(slots, 2, kSlotClosed);
    EXPECT_EQ(slots[2].seatKind, kSlotClosed);
    EXPECT_EQ(slots[0].seatKind, kSlotAI);
    // Index 8 is one past the last slot. The call must return before it demotes anyone or writes
    // outside the array.
    setSeatKind(slots, 8, kSlotHuman);  // no such slot: nothing changes
    EXPECT_EQ(slots[0].seatKind, kSlotAI);
}

TEST(SkirmishRules, TeamsStepRoundAndFollowTheMapsLayout) {
    struct Step {
        int32_t team, step, after;
    };
    // Teams run from 0 to 4, with 0 for none, and wrap both ways: 4 goes on to 0 and 0 goes back
    // to 4. A stored value out of range is brought back by the same wrap, as 7 + 1 = 8 and 8 mod 5
    // = 3.
    for (const Step& c : {Step{0, 1, 1}, Step{4, 1, 0}, Step{0, -1, 4}, Step{2, -1, 1}, Step{7, 1, 3}})
        EXPECT_EQ(stepSeatTeam(c.team, c.step), c.after) << c.team;

    // teams is the map's layout text, with one character for each seat in order.
    struct Case {
        std::string          teams;
        std::vector<int32_t> after;  // all eight
    };
    // A character that is no digit still uses up its place: in "1x2" seat 1 keeps its team and the
    // 2 goes to seat 2. A short text leaves the later seats alone, and an empty one changes
    // nothing. Of the ten characters in the long text only the first eight are used.
    const Case cases[] = {
        {"1122", {1, 1, 2, 2, 3, 3, 3, 3}},
        {"", {3, 3, 3, 3, 3, 3, 3, 3}},
        {"0404040404", {0, 4, 0, 4, 0, 4, 0, 4}},
        {"1x2", {1, 3, 2, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SeatSlots slots{};
        // No layout above contains a 3, so a seat that still reads 3 afterwards was certainly left
        // untouched.
        for (SettingsSlot& slot : slots) slot.seatTeam = 3;
        applyTeamLayout(slots, c.teams);
        for (size_t i = 0; i < kSettingsSlots; ++i) EXPECT_EQ(slots[i].seatTeam, c.after[i]) << c.teams << " " << i;
    }
}

TEST(SkirmishRules, MapRowsAndSizeLabels) {
    // size is the label alone, and row is the whole line under a map's name, which puts "Yours" in
    // front for a map from the user's folder.
    struct Case {
        int32_t     widthCells, depthCells, players;
        bool        yours;
        std::string size, row;
    };
    // A cell is 2 m wide, so 499 cells are 998 m and 500 are the first to read as kilometres. When
    // width and depth differ, both sides share one unit, chosen by the longer: 500 by 250 cells
    // gives "1.0 x 0.5 km", whichever side is the long one. Kilometres are rounded to one decimal,
    // so 2048 cells, 4096 m, read "4.1 km".
    const Case cases[] = {
        {384, 0, 4, false, "768 m", "768 m  .  4 players"},
        {499, 0, 2, true, "998 m", "Yours  .  998 m  .  2 players"},
        {500, 0, 2, false, "1 km", "1 km  .  2 players"},
        {512, -3, 2, false, "1 km", "1 km  .  2 players"},  // a depth of 0 or less: square
        {499, 250, 3, false, "998 x 500 m", "998 x 500 m  .  3 players"},
        {500, 250, 8, false, "1.0 x 0.5 km", "1.0 x 0.5 km  .  8 players"},
        {250, 500, 2, false, "0.5 x 1.0 km", "0.5 x 1.0 km  .  2 players"},
        {2048, 0, 4, false, "4.1 km", "4.1 km  .  4 players"},
    };
    for (const Case& c : cases) {
        MapDef map;
        map.widthCells = c.widthCells;
        map.depthCells = c.depthCells;
        map.players = c.players;
        map.fromUserFolder = c.yours;
        EXPECT_EQ(mapSizeText(map), c.size) << c.widthCells << " " << c.depthCells;
        EXPECT_EQ(mapRowInfo(map), c.row);
    }
}

TEST(SkirmishRules, SeatsForAMapAndTheDefaultDifficulty) {
    MapDef map;
    // The map's player count is held between 0 and the eight slots, so 12 gives 8 and -1 gives 0
    // and cannot become a negative loop bound.
    for (const auto& [players, seats] : {std::pair{2, 2}, {4, 4}, {8, 8}, {12, 8}, {-1, 0}}) {
        map.players = players;
        EXPECT_EQ(skirmishSeatCount(&map), seats) << players;
    }
    // Without a map the screen still gets two seats to lay out.
    EXPECT_EQ(skirmishSeatCount(nullptr), 2);

    DifficultyDef easy, normal, hard;
    easy.id = "Easy";
    normal.id = "Normal";
    hard.id = "Hard";
    // An empty list gives null, so a caller must be ready for no difficulty at all.
    EXPECT_EQ(defaultDifficulty({}), nullptr);
    // With none marked as default the first in the list is taken.
    EXPECT_EQ(defaultDifficulty({&easy, &normal, &hard}), &easy);
    normal.Default = true;
    EXPECT_EQ(defaultDifficulty({&easy, &normal, &hard}), &normal);
    // Normal is still marked here, so two are marked and the later one wins. That lets a
    // definition further down the list override an earlier default.
    hard.Default = true;
    EXPECT_EQ(defaultDifficulty({&easy, &normal, &hard}), &hard);
}

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------

// The set-up's edge cases: each a game on the screen, a change, and what it shows.
TEST(SkirmishScreen, EdgeCases) {
    // The cases run on the shipped data. The assertions that follow pin the facts they depend on,
    // so a change to that data stops the test here and does not show up as an odd failure in some
    // case.
    ASSERT_TRUE(test::loadShippedRules());
    // The first case reads the name of the second map as well, so a shorter list would be read
    // past its end.
    ASSERT_GE(rules().mapOrder.size(), 2u);
    const std::string first = rules().mapOrder.front()->id;
    ASSERT_EQ(shippedMap("Proving").teams, "1122");
    // The layout of the Kessel cases and their order of battle, "1 v 1", depend on it having two
    // seats.
    ASSERT_EQ(shippedMap("Kessel").players, 2);
    const FactionDef& red = shippedFaction("RedDirectorate");

    using Act = std::function<DrawnFrame(MenuGame&, const DrawnFrame&, const ScreenLayout&)>;
    using Check = std::function<void(const Game&, const DrawnFrame&, const ScreenLayout&)>;
    // set changes the game before the first frame, act works the screen, and check sees the game,
    // the last frame and the layout measured before the act.
    struct Case {
        const char*                name;
        std::string                map;
        std::function<void(Game&)> set;
        Act                        act;
        Check                      check;
    };
    // Draws once more without input, for cases that only look at what the settings lead to.
    const Act  none = [](MenuGame& menu, const DrawnFrame&, const ScreenLayout&) { return menu.frame(); };
    // The start button is 300 px wide and 50 px high, with its right edge at R and its top at B.
    // Its fill tells whether a start is allowed, so the colour is part of the search.
    const auto startRect = [](const DrawnFrame& f, const ScreenLayout& l, const glm::vec4& fill) {
        return drawnRect(f, {l.R - 300.0f, l.B}, {l.R, l.B + 50.0f}, fill);
    };
    // Cases that click one of two arrows or cells pass true or an index to the layout. A last
    // argument of 3 is the right mouse button, which steps backwards.
    const Case cases[] = {
        {"an unknown map is the first, written back", "NoSuchMap", [](Game&) {}, none,
         [&](const Game& g, const DrawnFrame& f, const ScreenLayout&) {
             // The replacement must reach the settings and not only the picture, since the
             // settings are what gets saved and started. The chosen row is told from the others by
             // its bright accent colour.
             EXPECT_EQ(g.settings.skirmishMap, first);
             EXPECT_TRUE(drawnIn(f, rules().mapOrder.front()->name, menu_palette::kBrightAccent));
             EXPECT_TRUE(drawnIn(f, rules().mapOrder[1]->name, menu_palette::kText));
         }},
        {"$4000 shows $2000", "Kessel", [](Game& g) { g.settings.startMoney = 4000; }, none,
         [](const Game& g, const DrawnFrame& f, const ScreenLayout&) {
             EXPECT_TRUE(f.has("$2000"));
             // Drawing may not write the shown amount back: the stored 4000 stays until the player
             // steps it.
             EXPECT_EQ(g.settings.startMoney, 4000);
         }},
        {"$4000 steps forward to $3000", "Kessel", [](Game& g) { g.settings.startMoney = 4000; },
         [](MenuGame& menu, const DrawnFrame&, const ScreenLayout& l) { return menu.clickAt(l.money(true)); },
         [](const Game& g, const DrawnFrame&, const ScreenLayout&) { EXPECT_EQ(g.settings.startMoney, 3000); }},
        {"$4000 steps back to $10000", "Kessel", [](Game& g) { g.settings.startMoney = 4000; },
         [](MenuGame& menu, const DrawnFrame&, const ScreenLayout& l) { return menu.clickAt(l.money(true), 3); },
         [](const Game& g, const DrawnFrame&, const ScreenLayout&) { EXPECT_EQ(g.settings.startMoney, 10000); }},
        {"$4000 steps back on the arrow too", "Kessel", [](Game& g) { g.settings.startMoney = 4000; },
         [](MenuGame& menu, const DrawnFrame&, const ScreenLayout& l) { return menu.clickAt(l.money(false)); },
         [](const Game& g, const DrawnFrame&, const ScreenLayout&) { EXPECT_EQ(g.settings.startMoney, 10000); }},
        {"fog and superweapons flip", "Kessel", [](Game&) {},
         [](MenuGame& menu, const DrawnFrame& last, const ScreenLayout&) {
             // Both clicks take their places from the one earlier frame, as flipping a switch does
             // not move the labels. The right button flips too, because a setting with two values
             // steps to the other one in either direction.
             menu.clickOn(last, "FOG");
             menu.clickOn(last, "SUPERS", 3);
             return menu.frame();
         },
         [](const Game& g, const DrawnFrame& f, const ScreenLayout&) {
             EXPECT_FALSE(g.settings.fogOfWar);
             EXPECT_FALSE(g.settings.superweapons);
             // The count of two shows that both switches, and no third one, are drawn as off.
             EXPECT_EQ(callsOf(f, "Off", 2.0f).size(), 2u);
         }},
        {"a second You turns the first into AI", "Kessel", [](Game&) {},
         [](MenuGame& menu, const DrawnFrame&, const ScreenLayout& l) { return menu.clickAt(l.player(1), 3); },
         [](const Game& g, const DrawnFrame&, const ScreenLayout&) {
             // The right click steps seat 1 back from AI to human, and seat 0 has to give way for
             // it, as in the rule test above.
             EXPECT_EQ(g.settings.slots[0].seatKind, kSlotAI);
             EXPECT_EQ(g.settings.slots[1].seatKind, kSlotHuman);
         }},
        {"all on team 2: no start", "Kessel",
         [](Game& g) { g.settings.slots[0].seatTeam = g.settings.slots[1].seatTeam = 2; },
         [](MenuGame& menu, const DrawnFrame&, const ScreenLayout& l) { return menu.clickAt(l.startButton()); },
         [&](const Game& g, const DrawnFrame& f, const ScreenLayout& l) {
             // Screen 2 is the set-up, so the click on the greyed button must have had no effect.
             EXPECT_EQ(g.screen, 2);
             const std::string text = "Everyone is on the same team";
             const auto        message = f.run(text);
             ASSERT_TRUE(message.has_value());
             // The message ends 24 px left of the 300 px button, hence 324 from R. The start of
             // the text plus its measured width gives that end.
             EXPECT_NEAR(message->position.x + textWidth(text.c_str(), 1.8f), l.R - 324.0f, 1e-3f);
             // The text is centred on the button: the middle is 25 px below B, and letters 7 units
             // high at size 1.8 are 12.6 px, of which half is 6.3.
             EXPECT_NEAR(message->position.y, l.B + 25.0f - 6.3f, 1e-3f);
             EXPECT_EQ(message->size, 1.8f);
             EXPECT_TRUE(drawnIn(f, text, glm::vec4(1.0f, 0.45f, 0.35f, 1.0f)));
             EXPECT_TRUE(startRect(f, l, kDisabledFill));
         }},
        {"one of them set to - allows the start", "Kessel",
         [](Game& g) { g.settings.slots[0].seatTeam = g.settings.slots[1].seatTeam = 1; },
         [](MenuGame& menu, const DrawnFrame& last, const ScreenLayout& l) {
             // Checked inside the act because the check only gets the frame after the click. It
             // proves that the click is what removes the message.
             EXPECT_TRUE(last.has("Everyone is on the same team"));
             return menu.clickAt(l.teamCell(1), 3);
         },
         [&](const Game& g, const DrawnFrame& f, const ScreenLayout& l) {
             // A right click steps team 1 back to 0, no team, which makes the seat a side of its
             // own.
             EXPECT_EQ(g.settings.slots[1].seatTeam, 0);
             EXPECT_FALSE(f.has("Everyone is on the same team"));
             EXPECT_TRUE(startRect(f, l, menu_palette::kAccent));
         }},
        {"one open seat", "Kessel", [](Game& g) { g.settings.slots[1].seatKind = kSlotClosed; },
         [](MenuGame& menu, const DrawnFrame&, const ScreenLayout& l) { return menu.clickAt(l.startButton()); },
         [&](const Game& g, const DrawnFrame& f, const ScreenLayout& l) {
             EXPECT_TRUE(f.has("Needs at least two players"));
             // With too few players just that message is shown, though the single seat left would
             // also be on one side.
             EXPECT_FALSE(f.has("Everyone is on the same team"));
             EXPECT_TRUE(startRect(f, l, kDisabledFill));
             EXPECT_EQ(g.screen, 2);
         }},
        {"teams 1122 set the first four seats only", "Kessel",
         [](Game& g) {
             // Kessel is the map at first and the click picks Proving. Setting all the slots to 3
             // beforehand shows which seats its layout reaches.
             for (SettingsSlot& slot : g.settings.slots) slot.seatTeam = 3;
         },
         [](MenuGame& menu, const DrawnFrame& last, const ScreenLayout&) {
             return menu.clickOn(last, shippedMap("Proving").name);
         },
         [](const Game& g, const DrawnFrame&, const ScreenLayout&) {
             EXPECT_EQ(g.settings.skirmishMap, "Proving");
             const int32_t want[8] = {1, 1, 2, 2, 3, 3, 3, 3};
             for (size_t i = 0; i < kSettingsSlots; ++i) EXPECT_EQ(g.settings.slots[i].seatTeam, want[i]) << i;
         }},
        {"the same faction twice: the second is the complement", "Kessel",
         [](Game& g) { g.settings.slots[0].faction = g.settings.slots[1].faction = "RedDirectorate"; }, none,
         [&](const Game&, const DrawnFrame& f, const ScreenLayout&) {
             EXPECT_TRUE(f.hasColour(glm::vec4(red.Color, 1.0f)));
             // The second seat's colour is one minus 0.8 of the faction's, for each channel: a
             // channel of 1.0 becomes 0.2 and one of 0 becomes 1.0, so two players of one faction
             // can be told apart.
             EXPECT_TRUE(f.hasColour(glm::vec4(glm::vec3(1.0f) - 0.8f * red.Color, 1.0f)));
         }},
        {"a briefing box under 90 px is not drawn", "Proving", [](Game&) {}, none,
         [](const Game&, const DrawnFrame& f, const ScreenLayout& l) {
             // The box would run from 132 px below F to 22 px above B. F moves down with each seat
             // row, so Proving's longer seat list is what leaves too little height.
             EXPECT_LT(l.B - 22.0f - (l.F + 132.0f), 90.0f);
             EXPECT_FALSE(f.has("BRIEFING"));
         }},
        {"a two-seat map has room for its briefing", "Kessel", [](Game&) {}, none,
         [](const Game&, const DrawnFrame& f, const ScreenLayout&) {
             EXPECT_TRUE(f.has("BRIEFING"));
             EXPECT_TRUE(f.has("ORDER OF BATTLE  1 v 1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case keeps settings changed by one from reaching the next.
        auto  menu = setUpScreen();
        Game& game = *menu->game;
        game.settings.skirmishMap = c.map;
        // This has to come before the first frame, since the layout and the places to click are
        // measured from that frame.
        c.set(game);
        const DrawnFrame   shown = menu->frame();
        // Read after the first frame, which may have replaced an unknown map id by the first
        // map's. Asked earlier, the seat count could belong to no map and put the layout's rows in
        // the wrong place.
        const int32_t      n = skirmishSeatCount(rules().findMap(game.settings.skirmishMap));
        const ScreenLayout layout(game, shown, n);
        const DrawnFrame   after = c.act(*menu, shown, layout);
        c.check(game, after, layout);
    }
}

TEST(SkirmishScreen, TitleHeaderAndPanels) {
    auto  menu = setUpScreen(1920, 1080);
    Game& game = *menu->game;
    game.settings.skirmishMap = "Kessel";
    const DrawnFrame f = menu->frame();
    // The side margin is 5.5 % of the width, here 105.6 px.
    const float      m = 0.055f * 1920.0f;
    EXPECT_TRUE(f.has("ROROZEV IZUDE  //  SKIRMISH"));
    const auto kicker = f.run("OPERATIONS  //  01");
    ASSERT_TRUE(kicker.has_value());
    EXPECT_NEAR(kicker->position.x, m, 1e-3f);
    EXPECT_NEAR(kicker->position.y, 78.0f, 1e-3f);
    EXPECT_TRUE(f.has("SKIRMISH"));
    // The title block at full size: T = 78 + 30 + 7 x 5.6 + 22 + 24.
    const float T = 78.0f + 30.0f + 7.0f * 5.6f + 22.0f + 24.0f;
    const auto  theatre = f.run("THEATRE");
    ASSERT_TRUE(theatre.has_value());
    // Panel captions sit 16 px in and 13 px down from the corner of their panel, and the same
    // inset returns in the checks below.
    EXPECT_NEAR(theatre->position.x, m + 16.0f, 1e-3f);
    EXPECT_NEAR(theatre->position.y, T + 13.0f, 1e-3f);
    // The right column starts 24 px right of the picker, clamp(0.3 W, 330, 520) wide.
    const auto forces = f.run("FORCES");
    ASSERT_TRUE(forces.has_value());
    // 0.3 x 1920 is 576, which the clamp cuts to 520, so the caption is at 105.6 + 520 + 24 + 16 =
    // 665.6.
    EXPECT_NEAR(forces->position.x, m + 520.0f + 24.0f + 16.0f, 1e-3f);
    EXPECT_TRUE(f.has("Click to change, right click to go back"));
    // F is the bottom of the seat list: 80 px of heading and 44 px for each of Kessel's two seats,
    // so 193.2 + 80 + 88 = 361.2.
    const float F = T + 80.0f + 44.0f * 2.0f;
    const auto  conditions = f.run("CONDITIONS");
    ASSERT_TRUE(conditions.has_value());
    EXPECT_NEAR(conditions->position.y, F + 16.0f + 13.0f, 1e-3f);
    const auto briefing = f.run("BRIEFING");
    ASSERT_TRUE(briefing.has_value());
    EXPECT_NEAR(briefing->position.y, F + 132.0f + 13.0f, 1e-3f);
    // Wide thirds name the conditions in full.
    EXPECT_TRUE(f.has("STARTING MONEY"));
    EXPECT_TRUE(f.has("FOG OF WAR"));
    EXPECT_TRUE(f.has("SUPERWEAPONS"));
    EXPECT_TRUE(f.has("$3000"));
    // Fog and superweapons both start switched on.
    EXPECT_EQ(callsOf(f, "On", 2.0f).size(), 2u);
    EXPECT_TRUE(f.has("START SKIRMISH"));
    EXPECT_TRUE(f.has("BACK"));
}

TEST(SkirmishScreen, BackSavesAndGoesToTheMainMenu) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    // An unknown id shows that what is saved is the map the screen settled on and not the text it
    // was given.
    game.settings.skirmishMap = "NoSuchMap";
    game.settings.startMoney = 5000;
    const DrawnFrame shown = menu->frame();
    // Drawing alone must not write the file, otherwise the reading below would not prove that the
    // button saves.
    EXPECT_FALSE(std::filesystem::exists(menu->prefPath("settings.ini")));
    menu->clickOn(shown, "BACK");
    EXPECT_EQ(game.screen, 1);
    // Read into new settings, so the values can only have come from the file.
    UserSettings              read;
    std::vector<std::string> problems;
    ASSERT_TRUE(loadSettingsFile(menu->prefPath("settings.ini"), read, problems));
    EXPECT_EQ(read.skirmishMap, rules().mapOrder.front()->id);
    EXPECT_EQ(read.startMoney, 5000);
}

// ---------------------------------------------------------------------------
// A real start
// ---------------------------------------------------------------------------

class SkirmishStart : public test::MatchStartData {};

TEST_F(SkirmishStart, StartBuildsTheMatchFromTheSettings) {
    const Rules& data = rules();
    // The two seats take different factions from this list by index.
    ASSERT_GE(data.factionOrder.size(), 2u);
    Game game;
    game.input.pixelWidth = 1280;
    game.input.pixelHeight = 720;
    game.input.mouseX = game.input.mouseY = -100.0f;
    for (const MapDef* map : data.mapOrder) game.mapPreviews[map] = 11u;
    game.options.mainMenuAtStart = true;
    game.options.seed = 5;
    game.screen = 2;
    game.settings.skirmishMap = "Duo";
    // The factions are given in the reverse of their file order, so a match that dealt them out in
    // order and ignored the settings would fail the checks below.
    game.settings.slots[0] = {.seatKind = kSlotHuman, .faction = data.factionOrder[1]->id, .aiLevel = "", .seatTeam = 0};
    game.settings.slots[1] = {.seatKind = kSlotAI, .faction = data.factionOrder[0]->id, .aiLevel = "Hard", .seatTeam = 0};
    game.settings.startMoney = 5000;
    // Whatever ran before: all cleared by the start.
    game.replayPlayback = true;
    game.menuBackdrop = true;
    game.spectating = true;
    game.options.showcase = true;
    game.options.stressCount = 3;
    game.options.menuBattle = true;
    game.options.mission = "LastStand";

    // The same drawing function serves the look and the click, so the click is handled by the
    // screen that was just checked.
    const auto screen = [](Game& g) { g.drawFrontEnd(); };
    const DrawnFrame f = drawnBy(game, screen);
    ASSERT_TRUE(f.has("START SKIRMISH"));
    // The margin is 0.055 x 1280 = 70.4, so R is 1209.6 and B is 628. Half the button's width and
    // height from its corner gives its centre, (1059.6, 653).
    const float R = 1280.0f - 70.4f, B = 720.0f - 92.0f;
    clickedBy(game, {R - 150.0f, B + 25.0f}, 1, screen);

    EXPECT_EQ(game.screen, 0);
    // Each leftover set above must be gone, or the new match would carry on as a replay, a
    // backdrop or a mission.
    EXPECT_FALSE(game.replayPlayback);
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    EXPECT_FALSE(game.options.showcase);
    EXPECT_EQ(game.options.stressCount, 0);
    EXPECT_FALSE(game.options.menuBattle);
    EXPECT_TRUE(game.options.mission.empty());
    // Asserted, not just expected, because the checks that follow make sense only once a world and
    // a map exist.
    ASSERT_TRUE(game.world);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Duo");
    // The recording's spec describes the match as started, so it shows whether each setting went
    // through. Seat kinds have become a plain ai flag there, and the starting money is held per
    // seat.
    const MatchSpec& spec = game.recording.spec;
    EXPECT_EQ(spec.map, "Duo");
    ASSERT_EQ(spec.players, 2);
    EXPECT_EQ(spec.seats[0].faction, data.factionOrder[1]->id);
    EXPECT_FALSE(spec.seats[0].ai);
    EXPECT_EQ(spec.seats[1].faction, data.factionOrder[0]->id);
    EXPECT_TRUE(spec.seats[1].ai);
    EXPECT_EQ(spec.seats[1].difficulty, "Hard");
    EXPECT_EQ(spec.seats[0].startMoney, 5000);

    // Starting saves the settings as well, as going back does.
    UserSettings              read;
    std::vector<std::string> problems;
    ASSERT_TRUE(loadSettingsFile(settingsPath(), read, problems));
    EXPECT_EQ(read.skirmishMap, "Duo");
    EXPECT_EQ(read.slots[0].faction, data.factionOrder[1]->id);
    EXPECT_EQ(read.slots[1].aiLevel, "Hard");
    EXPECT_EQ(read.startMoney, 5000);
}

}  // namespace
}  // namespace bkn::skirmish_screen_test
