// The skirmish set-up's panels drawn on a windowless game: the seat table,
// the seats' colours, the map picker and the briefing.

#include "game/skirmish_screen.h"

#include "defs/map_def.h"
#include "game/map_preview.h"
#include "skirmish_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bkn::skirmish_panels_test {
namespace {

using namespace skirmish_frame;
using test::DrawnFrame;
using test::MenuGame;

// ---------------------------------------------------------------------------
// Seat table
// ---------------------------------------------------------------------------

TEST(SeatTable, RowsShowKindsSidesTeamsAndLevels) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    // The layout below is built for four seats, so the chosen map has to offer four starts.
    game.settings.skirmishMap = "Proving";
    SeatSlots& slots = game.settings.slots;
    // The four rows cover the four seat kinds. The closed seat is given a faction, a level and a
    // team on purpose: that "Free Militia" and "Hard" appear once each and "3" not at all among
    // the cell texts shows that the kind hides them.
    slots[0] = {.seatKind = kSlotHuman, .faction = "FreeMilitia", .aiLevel = "", .seatTeam = 1};
    slots[1] = {.seatKind = kSlotAI, .faction = "", .aiLevel = "", .seatTeam = 0};
    slots[2] = {.seatKind = kSlotClosed, .faction = "FreeMilitia", .aiLevel = "Hard", .seatTeam = 3};
    slots[3] = {.seatKind = kSlotRemote, .faction = "RedDirectorate", .aiLevel = "Hard", .seatTeam = 4};
    // The frame has to come before the layout, which finds the panel's left and top from the
    // FORCES label that this frame drew.
    const DrawnFrame   f = menu->frame();
    const ScreenLayout l(game, f, 4);

    const std::pair<float, const char*> heads[] = {
        {l.x0, "POS"}, {l.p, "PLAYER"}, {l.side, "SIDE"}, {l.team, "TEAM"}, {l.level, "AI LEVEL"}};
    for (const auto& [x, head] : heads) {
        const auto at = f.run(head);
        ASSERT_TRUE(at.has_value()) << head;
        EXPECT_NEAR(at->position.x, x + 4.0f, 1e-3f) << head;
        EXPECT_NEAR(at->position.y, l.T + 46.0f, 1e-3f) << head;
        EXPECT_EQ(at->size, 1.3f);
        EXPECT_TRUE(sameColour(*at, menu_palette::kDisabledText)) << head;
    }
    // With four seats, F is T + 256 unless the screen's bottom caps it, and y0 is T + 72, so a row
    // gets (256 - 8 - 72) / 4 - 6 = 38, the upper limit. A smaller value would mean that the panel
    // had been squeezed.
    EXPECT_EQ(l.h, 38.0f);
    // Each cell's text at its row; the closed seat has no side, team or level.
    EXPECT_EQ(callsOf(f, "You", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(f, "AI", 1.8f).size(), 2u);  // outside the lobby a remote seat is a computer's
    EXPECT_EQ(callsOf(f, "Closed", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(f, "Free Militia", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(f, "Atlantic Compact", 1.8f).size(), 1u);  // no faction: the first
    EXPECT_EQ(callsOf(f, "Red Directorate", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(f, "Normal", 1.8f).size(), 1u);  // no level: the last marked default
    EXPECT_EQ(callsOf(f, "Hard", 1.8f).size(), 1u);
    // This dash is team 0 of the second seat. The closed seat's badge also shows a dash, but at
    // size 1.6, so the size keeps the two apart; the same holds for the team and badge numbers
    // below.
    EXPECT_EQ(callsOf(f, "-", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(f, "1", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(f, "4", 1.8f).size(), 1u);
    EXPECT_TRUE(callsOf(f, "3", 1.8f).empty());
    const std::vector<OverlayText> closed = callsOf(f, "Closed", 1.8f);
    ASSERT_EQ(closed.size(), 1u);
    // Text is 7 px high per unit of size, so centring it in the row lifts it by half of 7 * 1.8 =
    // 12.6, which is 6.3. The badge's 5.6 further down is half of 7 * 1.6 = 11.2.
    EXPECT_NEAR(closed[0].position.y, l.rowY(2) + l.h / 2.0f - 6.3f, 1e-3f);
    // Stripes on the first and third rows.
    const glm::vec4 stripe = {1.0f, 1.0f, 1.0f, 0.025f};
    // A stripe reaches 3 px above and below its row. As rows stand h + 6 apart, the stripe's lower
    // edge is exactly where the next row's band begins.
    EXPECT_TRUE(drawnRect(f, {l.x0 - 6.0f, l.rowY(0) - 3.0f}, {l.x1 + 6.0f, l.rowY(0) + l.h + 3.0f}, stripe));
    EXPECT_TRUE(drawnRect(f, {l.x0 - 6.0f, l.rowY(2) - 3.0f}, {l.x1 + 6.0f, l.rowY(2) + l.h + 3.0f}, stripe));
    EXPECT_FALSE(drawnRect(f, {l.x0 - 6.0f, l.rowY(1) - 3.0f}, {l.x1 + 6.0f, l.rowY(1) + l.h + 3.0f}, stripe));
    // Badges: the colour index + 1, and a dash for the closed seat.
    const std::vector<OverlayText> dash = l.badges(f, "-");
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_TRUE(sameColour(dash[0], menu_palette::kDisabledText));
    EXPECT_NEAR(dash[0].position.y, l.rowY(2) + l.h / 2.0f - 5.6f, 1e-3f);
    // The closed seat takes no colour index, so the fourth seat gets index 2 and shows "3"; the
    // number 4 is left unused.
    for (const char* number : {"1", "2", "3"}) EXPECT_EQ(l.badges(f, number).size(), 1u) << number;
    EXPECT_TRUE(l.badges(f, "4").empty());
}

// Each case draws one frame to learn where the cells are, clicks the middle of one cell and reads
// the settings back. Button 1 steps forward and button 3 steps back.
TEST(SeatTable, ClicksStepEachCell) {
    ASSERT_TRUE(test::loadShippedRules());
    const Rules& data = rules();
    // With three factions or more, the second and the last differ, so a step forward cannot pass
    // for a step back that wraps round.
    ASSERT_GE(data.factionOrder.size(), 3u);
    ASSERT_EQ(data.difficultyOrder.size(), 4u);
    enum Cell { kPlayer, kSide, kTeam, kLevel };
    struct Case {
        const char*                      name;
        int32_t                          seat;
        Cell                             cell;
        int32_t                          button;
        std::function<void(const Game&)> check;
    };
    // The expected values follow from the starting seats: You, a computer and a closed seat. Teams
    // run from 0 to 4, so stepping back from 0 gives 4. An unset level steps from the default,
    // Normal, to Hard or Easy, and a cell that does not apply to the seat's kind leaves its
    // setting as it was.
    const Case cases[] = {
        {"side forward", 0, kSide, 1,
         [&](const Game& g) { EXPECT_EQ(g.settings.slots[0].faction, data.factionOrder[1]->id); }},
        {"side back wraps", 0, kSide, 3,
         [&](const Game& g) { EXPECT_EQ(g.settings.slots[0].faction, data.factionOrder.back()->id); }},
        {"team forward", 1, kTeam, 1, [](const Game& g) { EXPECT_EQ(g.settings.slots[1].seatTeam, 1); }},
        {"team back wraps", 1, kTeam, 3, [](const Game& g) { EXPECT_EQ(g.settings.slots[1].seatTeam, 4); }},
        {"level forward from the default", 1, kLevel, 1,
         [](const Game& g) { EXPECT_EQ(g.settings.slots[1].aiLevel, "Hard"); }},
        {"level back from the default", 1, kLevel, 3,
         [](const Game& g) { EXPECT_EQ(g.settings.slots[1].aiLevel, "Easy"); }},
        {"the player's seat has no level", 0, kLevel, 1,
         [](const Game& g) { EXPECT_EQ(g.settings.slots[0].aiLevel, ""); }},
        {"a closed seat has no side", 2, kSide, 1,
         [](const Game& g) { EXPECT_EQ(g.settings.slots[2].faction, ""); }},
        {"a closed seat opens as You", 2, kPlayer, 1,
         [](const Game& g) {
             // There is one You at a time: when another seat takes that kind, the seat that held
             // it becomes a computer's.
             EXPECT_EQ(g.settings.slots[2].seatKind, kSlotHuman);
             EXPECT_EQ(g.settings.slots[0].seatKind, kSlotAI);
         }},
        {"You to AI", 0, kPlayer, 1, [](const Game& g) { EXPECT_EQ(g.settings.slots[0].seatKind, kSlotAI); }},
        {"AI to Closed", 1, kPlayer, 1,
         [](const Game& g) { EXPECT_EQ(g.settings.slots[1].seatKind, kSlotClosed); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click changes the settings, so every case starts from a new game and the cases do not
        // depend on their order.
        auto  menu = setUpScreen();
        Game& game = *menu->game;
        game.settings.skirmishMap = "Proving";
        const DrawnFrame   f = menu->frame();
        const ScreenLayout l(game, f, 4);
        const glm::vec2    at = c.cell == kPlayer ? l.player(c.seat)
                                : c.cell == kSide ? l.sideCell(c.seat)
                                : c.cell == kTeam ? l.teamCell(c.seat)
                                                  : l.levelCell(c.seat);
        menu->clickAt(at, c.button);
        c.check(game);
    }
}

// The table is drawn directly here, outside its screen, so that the same seats can be compared
// with the lobby flag on and off.
TEST(SeatTable, LobbyRemoteSeatsAreOpen) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    game.screen = 0;
    game.settings.slots[1].seatKind = kSlotRemote;
    game.settings.slots[1].aiLevel = "Hard";
    // The flag is captured by value because the returned function outlives the call that made it.
    // It draws a table of two seats in a fixed box.
    const auto table = [](bool lobby) {
        return [lobby](Game& g) { g.drawSeatTable({400.0f, 100.0f}, {1200.0f, 300.0f}, 2, lobby); };
    };
    // The second seat is remote and has the level Hard. In the lobby it waits for a person, so it
    // reads "Open" and shows no level; outside, the same settings read as a computer's seat with
    // its level.
    const DrawnFrame lobby = drawnBy(game, table(true));
    EXPECT_EQ(callsOf(lobby, "Open", 1.8f).size(), 1u);
    EXPECT_TRUE(callsOf(lobby, "AI", 1.8f).empty());
    EXPECT_TRUE(callsOf(lobby, "Hard", 1.8f).empty());
    const DrawnFrame menus = drawnBy(game, table(false));
    EXPECT_TRUE(callsOf(menus, "Open", 1.8f).empty());
    EXPECT_EQ(callsOf(menus, "AI", 1.8f).size(), 1u);
    EXPECT_EQ(callsOf(menus, "Hard", 1.8f).size(), 1u);
    // In the lobby You steps on to Remote.
    const float p = 416.0f + 50.0f, side = p + 0.30f * (1184.0f - p);
    // The point is the middle of the first seat's player cell: p is 466 and side is 466 + 0.30 *
    // 718 = 681.4, so x is (466 + 681.4 - 8) / 2 = 569.7.
    clickedBy(game, {(p + side - 8.0f) / 2.0f, 140.0f}, 1, table(true));
    // The order of kinds depends on the flag: outside the lobby the same click turns You into AI,
    // as the case "You to AI" above shows.
    EXPECT_EQ(game.settings.slots[0].seatKind, kSlotRemote);
    // No seats: the heads only.
    const DrawnFrame empty = drawnBy(game, [](Game& g) { g.drawSeatTable({400, 100}, {1200, 300}, 0, false); });
    EXPECT_TRUE(empty.has("POS"));
    EXPECT_TRUE(callsOf(empty, "You", 1.8f).empty());
    EXPECT_TRUE(callsOf(empty, "Remote", 1.8f).empty());
}

TEST(SeatTable, LobbyRemoteSeatsTakeTheNamesOfThoseWhoJoined) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    game.screen = 0;
    // A computer's seat stands between the two remote ones, so the names must be handed out by
    // counting remote seats and not by seat number.
    game.settings.slots = slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}, {kSlotAI, 0}, {kSlotRemote, 0}});
    struct Case {
        const char*              name;
        bool                     session;
        std::vector<std::string> names;  // the host's first
        const char*              second;
        const char*              fourth;
    };
    // The first name is the host's and goes to no remote seat; the later ones fill the remote
    // seats in seat order. With Ann, Bob and Cid, the second seat reads Bob and the fourth Cid.
    // Remote seats left over stay "Open", and names left over, such as Dee, are not shown.
    const Case cases[] = {
        {"no session", false, {}, "Open", "Open"},
        {"nobody joined yet", true, {"Ann"}, "Open", "Open"},
        {"one joined", true, {"Ann", "Bob"}, "Bob", "Open"},
        {"two joined", true, {"Ann", "Bob", "Cid"}, "Bob", "Cid"},
        {"more than the seats", true, {"Ann", "Bob", "Cid", "Dee"}, "Bob", "Cid"},
    };
    const auto table = [](bool lobby) {
        return [lobby](Game& g) { g.drawSeatTable({400.0f, 100.0f}, {1200.0f, 400.0f}, 4, lobby); };
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's session must go first, or the case without a session would still show
        // its names.
        game.session.reset();
        if (c.session) {
            game.session = std::make_unique<NetSession>("test-build");
            game.session->role = NetSession::kHosting;
            game.session->names = c.names;
        }
        // The player column is picked out by its text size and by x below 700, and the comparison
        // then also checks that the seats come in order with one text each.
        const DrawnFrame f = drawnBy(game, table(true));
        std::vector<std::string> players;
        for (const OverlayText& call : f.calls)
            if (call.size == 1.8f && call.position.x < 700.0f) players.push_back(call.text);
        EXPECT_EQ(players, (std::vector<std::string>{"You", c.second, "AI", c.fourth}));
    }
    // Outside the lobby the same rows are computers'.
    const DrawnFrame menus = drawnBy(game, table(false));
    EXPECT_TRUE(callsOf(menus, "Bob", 1.8f).empty());
    game.session.reset();
}

TEST(SeatTable, BadgeNumberColourFollowsTheFill) {
    struct Case {
        glm::vec3 fill;
        glm::vec4 text;
    };
    const Case cases[] = {
        {{0.33f, 0.46f, 0.68f}, kWhite},      {{0.86f, 0.74f, 0.22f}, kNearBlack},
        {{0.86f, 0.86f, 0.84f}, kNearBlack},  {{0.30f, 0.58f, 0.26f}, kWhite},
        {{1.0f, 0.5f, 0.0f}, kNearBlack},   {{1.0f, 0.3f, 0.0f}, kWhite},         {{0.0f, 1.0f, 0.0f}, kNearBlack},  // 0.59 > 0.55
        {{1.0f, 0.0f, 1.0f}, kWhite},
    };
    for (const Case& c : cases) EXPECT_EQ(badgeTextColour(c.fill), c.text) << c.fill.r << " " << c.fill.g;

    // Four computer seats take the palette: the fourth's yellow badge carries a dark number.
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    game.settings.skirmishMap = "Proving";
    // Seats that are all of one kind take the colours 0 to 3 in seat order, so each badge's fill
    // is known from its number.
    for (size_t i = 0; i < 4; ++i) game.settings.slots[i] = {.seatKind = kSlotAI};
    const DrawnFrame   f = menu->frame();
    const ScreenLayout l(game, f, 4);
    const struct {
        const char* number;
        glm::vec4   colour;
    } badges[] = {{"1", kWhite}, {"2", kWhite}, {"3", kWhite}, {"4", kNearBlack}};
    for (const auto& badge : badges) {
        const std::vector<OverlayText> drawn = l.badges(f, badge.number);
        ASSERT_EQ(drawn.size(), 1u) << badge.number;
        EXPECT_TRUE(sameColour(drawn[0], badge.colour)) << badge.number;
    }
    EXPECT_TRUE(f.hasColour(glm::vec4(0.86f, 0.74f, 0.22f, 1.0f)));
}

// ---------------------------------------------------------------------------
// Seat colours
// ---------------------------------------------------------------------------

TEST(SeatColours, IndexByKindAndOrder) {
    struct Case {
        SeatSlots slots;
        int32_t   count;
        int32_t   indices[4];
    };
    // You take index 0 wherever you sit, and the other open seats count up from 1 in seat order;
    // with no You within the count they start at 0. Closed seats and seats at or past the count
    // get -1 and use up no index. So AI, You, AI, Closed gives 1, 0, 2, -1.
    const Case cases[] = {
        {slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}, {kSlotAI, 0}, {kSlotAI, 0}}), 4, {0, 1, 2, 3}},
        {slotsOf({{kSlotAI, 0}, {kSlotHuman, 0}, {kSlotAI, 0}, {kSlotClosed, 0}}), 4, {1, 0, 2, -1}},
        {slotsOf({{kSlotAI, 0}, {kSlotRemote, 0}, {kSlotClosed, 0}, {kSlotAI, 0}}), 4, {0, 1, -1, 2}},
        {slotsOf({{kSlotAI, 0}, {kSlotAI, 0}, {kSlotHuman, 0}, {kSlotAI, 0}}), 2, {0, 1, -1, -1}},  // You beyond
        {slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}, {kSlotAI, 0}, {kSlotAI, 0}}), 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        for (int32_t seat = 0; seat < 4; ++seat)
            EXPECT_EQ(seatColourIndex(c.slots, seat, c.count), c.indices[seat]) << seat;
    const SeatSlots slots = slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}});
    // Seats outside the range also give -1: a negative one, one equal to the count, and one past
    // the last settings slot even though the count of 12 would admit it.
    EXPECT_EQ(seatColourIndex(slots, -1, 2), -1);
    EXPECT_EQ(seatColourIndex(slots, 2, 2), -1);
    EXPECT_EQ(seatColourIndex(slots, 9, 12), -1);
    // The palette wraps round in both directions, so any index of an open seat gives a colour.
    EXPECT_EQ(seatPaletteColour(9), seatPaletteColour(1));
    EXPECT_EQ(seatPaletteColour(-1), seatPaletteColour(7));
}

TEST(SeatColours, FactionColoursForTwoSidesThePaletteOtherwise) {
    ASSERT_TRUE(test::loadShippedRules());
    const glm::vec3 atlantic = shippedFaction("AtlanticCompact").Color;
    const glm::vec3 red = shippedFaction("RedDirectorate").Color;
    // The grey of a seat that has no colour, either because it is closed or because it lies past
    // the count.
    const glm::vec3 grey(0.2f);
    struct Seat {
        int32_t     kind;
        std::string faction;
    };
    struct Case {
        const char*            name;
        std::vector<Seat>      seats;
        int32_t                count;
        std::vector<glm::vec3> colours;  // of seats 0.. in order
    };
    // Faction colours need exactly two open seats within the count, both with a faction that is
    // found; otherwise each open seat takes its palette colour. When both have the same faction,
    // You keep its colour and the other seat gets the complement, whichever sits first. A closed
    // seat is no side, so three seats with the middle one closed still count as two sides.
    const Case cases[] = {
        {"two factions", {{kSlotHuman, "AtlanticCompact"}, {kSlotAI, "RedDirectorate"}}, 2, {atlantic, red}},
        {"one faction twice", {{kSlotHuman, "RedDirectorate"}, {kSlotAI, "RedDirectorate"}}, 2,
         {red, complementColour(red)}},
        {"the player second", {{kSlotAI, "RedDirectorate"}, {kSlotHuman, "RedDirectorate"}}, 2,
         {complementColour(red), red}},
        {"ids compare as the data's", {{kSlotHuman, "reddirectorate"}, {kSlotAI, "RedDirectorate"}}, 2,
         {red, complementColour(red)}},
        {"a closed seat between", {{kSlotHuman, "RedDirectorate"}, {kSlotClosed, ""}, {kSlotAI, "RedDirectorate"}}, 3,
         {red, grey, complementColour(red)}},
        {"a side not found", {{kSlotHuman, "RedDirectorate"}, {kSlotAI, "NoSuchSide"}}, 2,
         {seatPaletteColour(0), seatPaletteColour(1)}},
        {"three sides", {{kSlotHuman, "RedDirectorate"}, {kSlotAI, "AtlanticCompact"}, {kSlotAI, "FreeMilitia"}}, 3,
         {seatPaletteColour(0), seatPaletteColour(1), seatPaletteColour(2)}},
        {"a seat beyond the count", {{kSlotHuman, "RedDirectorate"}, {kSlotAI, "RedDirectorate"}}, 1,
         {seatPaletteColour(0), grey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        // The game's own default seats are cleared first, so that only the seats of the case can
        // affect the colours.
        for (SettingsSlot& slot : game.settings.slots) slot = SettingsSlot{};
        for (size_t i = 0; i < c.seats.size(); ++i)
            game.settings.slots[i] = {.seatKind = c.seats[i].kind, .faction = c.seats[i].faction};
        // The loop runs over the expected colours and not over the count, because the last case
        // also asks for a seat past its count.
        for (size_t i = 0; i < c.colours.size(); ++i)
            EXPECT_EQ(game.seatColour(int32_t(i), c.count), c.colours[i]) << i;
    }
}

TEST(SeatColours, OnePerStartOfTheMap) {
    ASSERT_TRUE(test::loadShippedRules());
    Game game;
    for (size_t i = 0; i < kSettingsSlots; ++i) game.settings.slots[i] = {.seatKind = kSlotAI};
    game.settings.slots[2].seatKind = kSlotClosed;
    MapDef map;
    map.players = 4;
    // The fourth component tells a coloured start (1) from one without a colour (all zero). The
    // closed third seat leaves a zero entry in its place, so entries still match starts, while the
    // fourth seat takes palette colour 2.
    const std::vector<glm::vec4> four = game.seatColours(&map);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], glm::vec4(seatPaletteColour(0), 1.0f));
    EXPECT_EQ(four[1], glm::vec4(seatPaletteColour(1), 1.0f));
    EXPECT_EQ(four[2], glm::vec4(0.0f));
    EXPECT_EQ(four[3], glm::vec4(seatPaletteColour(2), 1.0f));
    // Without a map: two, the first two seats'.
    const std::vector<glm::vec4> two = game.seatColours(nullptr);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].a, 1.0f);
    // More starts than seats: those past the eighth stay uncoloured.
    map.players = 10;
    // There are eight seat slots, so starts 8 and 9 have no seat to take a colour from. The list
    // still has one entry per start.
    const std::vector<glm::vec4> ten = game.seatColours(&map);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[7].a, 1.0f);
    EXPECT_EQ(ten[8], glm::vec4(0.0f));
    EXPECT_EQ(ten[9], glm::vec4(0.0f));
}

// ---------------------------------------------------------------------------
// Map picker
// ---------------------------------------------------------------------------

void drawPicker(Game& game, float bottom, bool lobby) { game.drawMapPicker({100.0f, 100.0f}, {500.0f, bottom}, lobby); }

// Rows are 40 px high and stand 44 px apart from y 146, so row i covers 146 + 44 * i to 186 + 44 *
// i. The hover and click points below are worked out from this.
TEST(MapPicker, RowsAnswerHoverAndClick) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    game.screen = 0;
    const std::vector<MapDef*>& maps = rules().mapOrder;
    ASSERT_GE(maps.size(), 3u);
    game.settings.skirmishMap = maps[0]->id;
    const auto picker = [](Game& g) { drawPicker(g, 900.0f, false); };
    const float c = 146.0f;  // the box's content

    DrawnFrame f = drawnBy(game, picker);
    EXPECT_TRUE(f.has(std::to_string(maps.size()) + " maps"));
    for (size_t i = 0; i < maps.size(); ++i) {
        const auto name = f.run(maps[i]->name);
        ASSERT_TRUE(name.has_value()) << maps[i]->id;
        EXPECT_NEAR(name->position.x, 126.0f, 1e-3f);
        // The name at size 2 is 14 px high, so centring it in the 40 px row puts it (40 - 14) / 2
        // = 13 px down. The facts at size 1.5 are 10.5 px high, which gives 14.75.
        EXPECT_NEAR(name->position.y, c + 44.0f * float(i) + 13.0f, 1e-3f);
        EXPECT_EQ(name->size, 2.0f);
        EXPECT_TRUE(sameColour(*name, i == 0 ? menu_palette::kBrightAccent : menu_palette::kText)) << i;
        const std::string info = mapRowInfo(*maps[i]);
        const auto        facts = f.run(info);
        ASSERT_TRUE(facts.has_value()) << info;
        // The facts are aligned to the right: their start plus their width must end at x 476,
        // whatever the text's length.
        EXPECT_NEAR(facts->position.x + textWidth(info.c_str(), 1.5f), 476.0f, 1e-3f);
        EXPECT_NEAR(facts->position.y, c + 44.0f * float(i) + 14.75f, 1e-3f);
        EXPECT_TRUE(sameColour(*facts, menu_palette::kMutedText));
    }
    // The chosen row's fill and bar.
    EXPECT_TRUE(drawnRect(f, {112.0f, c}, {488.0f, c + 40.0f}, accentAt(0.13f)));

    // Hovered: the name lights and the slices cover the row.
    game.input.mouseX = 300.0f;
    // This is y 254, the middle of the third row, which covers 234 to 274.
    game.input.mouseY = c + 44.0f * 2.0f + 20.0f;
    f = drawnBy(game, picker);
    EXPECT_TRUE(drawnIn(f, maps[2]->name, menu_palette::kBrightAccent));
    EXPECT_TRUE(drawnIn(f, maps[1]->name, menu_palette::kText));
    // The hover fill is laid down in twelve slices across the row's 376 px; only the first, about
    // 31.3 px wide, is looked for here.
    EXPECT_TRUE(drawnRect(f, {112.0f, c + 88.0f}, {112.0f + 376.0f / 12.0f, c + 128.0f}, accentAt(0.12f)));

    // A right click does nothing; a left click picks the row.
    clickedBy(game, {300.0f, c + 88.0f + 20.0f}, 3, picker);
    EXPECT_EQ(game.settings.skirmishMap, maps[0]->id);
    f = clickedBy(game, {300.0f, c + 88.0f + 20.0f}, 1, picker);
    EXPECT_EQ(game.settings.skirmishMap, maps[2]->id);
    // The flag is cleared before each draw, so it speaks for this click alone.
    EXPECT_TRUE(game.hud.clickTaken);
    // The chosen row takes no click; the gap between rows is no row.
    clickedBy(game, {300.0f, c + 88.0f + 20.0f}, 1, picker);
    EXPECT_FALSE(game.hud.clickTaken);
    // The point is y 188, between the first row's end at 186 and the second row's start at 190.
    clickedBy(game, {300.0f, c + 42.0f}, 1, picker);
    EXPECT_EQ(game.settings.skirmishMap, maps[2]->id);
    EXPECT_FALSE(game.hud.clickTaken);
}

TEST(MapPicker, PreviewOnlyWithRoomRowsRunOn) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    game.screen = 0;
    const MapDef& kessel = shippedMap("Kessel");
    game.settings.skirmishMap = kessel.id;
    const size_t count = rules().mapOrder.size();
    // The last row is followed by no gap, hence the 4 px taken off.
    const float  rowsEnd = 146.0f + 44.0f * float(count) - 4.0f;
    // A depth of zero or less stands for a map as deep as it is wide, so it counts as square too.
    const bool   square = kessel.depthCells <= 0 || kessel.depthCells == kessel.widthCells;
    const std::string size = mapSizeText(kessel) + (square ? " square" : "");

    // Room for 60 px and more: the preview under the rows, its name and size below.
    const float      bottom = rowsEnd + 10.0f + 50.0f + 200.0f;
    // The box leaves 10 px above the preview and 50 px for the captions below it, so 200 px remain
    // for its side. It is centred on the box's middle, x 300, and so runs from 200 to 400.
    const DrawnFrame tall = drawnBy(game, [&](Game& g) { drawPicker(g, bottom, false); });
    const float      k = 200.0f, x = 300.0f - k / 2.0f, top = rowsEnd + 10.0f;
    const auto       name = tall.run(toUpperUtf8(kessel.name));
    ASSERT_TRUE(name.has_value());
    EXPECT_NEAR(name->position.x, x, 1e-3f);
    EXPECT_NEAR(name->position.y, top + k + 14.0f, 1e-3f);
    const auto label = tall.run(size);
    ASSERT_TRUE(label.has_value());
    // The size ends at the preview's right edge, while the name begins at its left edge.
    EXPECT_NEAR(label->position.x + textWidth(size.c_str(), 1.5f), x + k, 1e-3f);
    EXPECT_NEAR(label->position.y, top + k + 13.0f, 1e-3f);
    // The map's starts in the seats' colours.
    EXPECT_TRUE(tall.hasColour(glm::vec4(game.seatColour(0, 2), 1.0f)));

    // Just under 60 px: no preview.
    const DrawnFrame low = drawnBy(game, [&](Game& g) { drawPicker(g, rowsEnd + 10.0f + 50.0f + 59.0f, false); });
    EXPECT_FALSE(low.has(toUpperUtf8(kessel.name)));
    EXPECT_FALSE(low.has(size));
    // A box lower than its rows: every row still drawn, below it.
    const DrawnFrame small = drawnBy(game, [&](Game& g) { drawPicker(g, 200.0f, false); });
    const auto       last = small.run(rules().mapOrder.back()->name);
    ASSERT_TRUE(last.has_value());
    // Rows are neither cut off nor dropped when the box is too low: already the second row's name
    // stands at 146 + 44 + 13 = 203, below the box's bottom at 200.
    EXPECT_GT(last->position.y, 200.0f);
    EXPECT_FALSE(small.has(toUpperUtf8(kessel.name)));
}

TEST(MapPicker, LobbyLeavesOutTheUsersMaps) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    game.screen = 0;
    MapDef& yours = *rules().mapOrder[1];
    const size_t count = rules().mapOrder.size();
    // The rules are loaded once and shared with the other tests, so the map is marked only while
    // the two frames are drawn and is put back before anything is checked.
    yours.fromUserFolder = true;
    game.settings.skirmishMap = yours.id;
    const DrawnFrame lobby = drawnBy(game, [](Game& g) { drawPicker(g, 900.0f, true); });
    const DrawnFrame menus = drawnBy(game, [](Game& g) { drawPicker(g, 900.0f, false); });
    yours.fromUserFolder = false;
    // The marked map is missing from the lobby's count as well as from its rows.
    EXPECT_TRUE(lobby.has(std::to_string(count - 1) + " maps"));
    EXPECT_FALSE(lobby.has(yours.name));
    // The lobby's choice falls back to its first map.
    EXPECT_TRUE(drawnIn(lobby, rules().mapOrder[0]->name, menu_palette::kBrightAccent));
    EXPECT_TRUE(menus.has(std::to_string(count) + " maps"));
    EXPECT_TRUE(drawnIn(menus, yours.name, menu_palette::kBrightAccent));
    EXPECT_TRUE(menus.has("Yours  .  " + mapSizeText(yours) + "  .  " + std::to_string(yours.players) + " players"));
}

// ---------------------------------------------------------------------------
// Briefing
// ---------------------------------------------------------------------------

TEST(Briefing, OrderOfBattleAndDescription) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    MapDef map;
    map.description = "Two bases either side of a river";
    struct Case {
        SeatSlots   slots;
        int32_t     count;
        std::string text;
    };
    // Seats of the same team above 0 fight together, while each seat of team 0 is a side of its
    // own. So teams 2, 0, 2 give "2 v 1", and three seats of team 0 give "1 v 1 v 1".
    const Case cases[] = {
        {slotsOf({{kSlotHuman, 1}, {kSlotAI, 1}, {kSlotAI, 2}, {kSlotAI, 2}}), 4, "2 v 2"},
        {slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}, {kSlotAI, 0}}), 3, "1 v 1 v 1"},
        {slotsOf({{kSlotHuman, 2}, {kSlotAI, 0}, {kSlotAI, 2}}), 3, "2 v 1"},
    };
    for (const Case& c : cases) {
        game.settings.slots = c.slots;
        const DrawnFrame f =
            drawnBy(game, [&](Game& g) { g.drawMapBriefing({100.0f, 100.0f}, {700.0f, 400.0f}, &map, c.count); });
        const auto order = f.run("ORDER OF BATTLE  " + c.text);
        ASSERT_TRUE(order.has_value()) << c.text;
        EXPECT_NEAR(order->position.x, 116.0f, 1e-3f);
        EXPECT_NEAR(order->position.y, 146.0f, 1e-3f);
        EXPECT_EQ(order->size, 1.5f);
        EXPECT_TRUE(sameColour(*order, menu_palette::kText));
        const auto line = f.run(map.description);
        ASSERT_TRUE(line.has_value());
        // The order of battle takes the first line at y 146 and moves the description 26 px down.
        EXPECT_NEAR(line->position.y, 172.0f, 1e-3f);
        EXPECT_TRUE(sameColour(*line, menu_palette::kMutedText));
    }
    // No open seat: no order of battle, and the description moves up.
    game.settings.slots = slotsOf({{kSlotClosed, 1}, {kSlotClosed, 2}});
    // Both closed seats have teams, yet closed seats do not form sides, so the line is left out
    // altogether.
    const DrawnFrame f = drawnBy(game, [&](Game& g) { g.drawMapBriefing({100, 100}, {700, 400}, &map, 2); });
    EXPECT_FALSE(f.has("ORDER OF BATTLE  "));
    const auto line = f.run(map.description);
    ASSERT_TRUE(line.has_value());
    EXPECT_NEAR(line->position.y, 146.0f, 1e-3f);
}

TEST(Briefing, DrawnOnlyWithRoomAndAMap) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    MapDef map;
    map.description = "A river valley";
    struct Case {
        float         height;
        const MapDef* map;
        bool          drawn;
    };
    // The panel needs a map and a height of at least 90 px; the limit itself is enough.
    const Case cases[] = {{89.9f, &map, false}, {90.0f, &map, true}, {300.0f, nullptr, false}, {0.0f, &map, false}};
    for (const Case& c : cases) {
        const DrawnFrame f = drawnBy(
            game, [&](Game& g) { g.drawMapBriefing({100.0f, 100.0f}, {700.0f, 100.0f + c.height}, c.map, 2); });
        EXPECT_EQ(f.has("BRIEFING"), c.drawn) << c.height;
        // Without room or a map not even the panel's background is queued, so the vertex list
        // stays empty.
        EXPECT_EQ(f.vertices.empty(), !c.drawn) << c.height;
    }
}

TEST(Briefing, DescriptionStopsAtTheBottom) {
    auto  menu = setUpScreen();
    Game& game = *menu->game;
    // The only seat is closed, so no order of battle is drawn and the description starts at y 146.
    game.settings.slots = slotsOf({{kSlotClosed, 0}});
    MapDef map;
    for (int32_t i = 0; i < 60; ++i) map.description += "word ";
    map.description.pop_back();
    // The text is wrapped to the panel's 600 px less 16 px on either side.
    const std::vector<std::string> lines = wrapText(map.description, 1.7f, 568.0f);
    // The largest count expected below is four, so with five lines or more it is the box's bottom
    // that ends the text and not the text itself.
    ASSERT_GE(lines.size(), 5u);
    struct Case {
        float   bottom;
        size_t  drawn;
    };
    // Lines from y 146, 20.9 apart, each while y + 11.9 <= bottom - 12.
    const Case cases[] = {{169.9f, 1}, {230.0f, 3}, {232.7f, 4}, {232.5f, 3}, {160.0f, 0}};
    // The fourth line starts at 146 + 3 * 20.9 = 208.7 and ends at 220.6. A bottom of 232.7 allows
    // 220.7, so it is drawn; a bottom of 232.5 allows only 220.5, so three lines remain.
    for (const Case& c : cases) {
        const DrawnFrame f = drawnBy(game, [&](Game& g) { g.drawMapBriefing({100, 100}, {700, c.bottom}, &map, 1); });
        size_t drawn = 0;
        // Size 1.7 marks the description, so counting the calls of that size counts its lines.
        for (const OverlayText& call : f.calls) drawn += call.size == 1.7f;
        // The count in the case applies only from 90 px of height on. The bottoms 169.9 and 160
        // give 69.9 and 60 px, where the panel is not drawn and no line is expected.
        EXPECT_EQ(drawn, c.bottom - 100.0f >= 90.0f ? c.drawn : 0u) << c.bottom;
    }
}

}  // namespace
}  // namespace bkn::skirmish_panels_test
