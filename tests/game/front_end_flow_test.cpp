// The menus end to end without a window: from the main menu through the
// skirmish set-up into a match on Kessel, its victory banner, and back to the
// main menu over the backdrop battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/rules.h"
#include "document_load.h"
#include "frontend/user_settings.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "menu_frame.h"
#include "sim/match_world.h"

namespace bkn::front_end_flow_test {
namespace {

// The second row's SIDE cell of the seat table: the second-highest text at the
// choice cells' size that names a faction.
std::optional<OverlayText> secondSideCell(const test::DrawnFrame& frame) {
    std::vector<OverlayText> cells;
    for (const OverlayText& call : frame.calls) {
        if (call.size != 1.8f) continue;
        for (const FactionDef* faction : rules().factionOrder)
            if (call.text == faction->Name) cells.push_back(call);
    }
    std::sort(cells.begin(), cells.end(),
              [](const OverlayText& a, const OverlayText& b) { return a.position.y < b.position.y; });
    if (cells.size() < 2) return std::nullopt;
    return cells[1];
}

TEST(FrontEndFlow, SkirmishFromTheMainMenuToVictoryAndBack) {
    ASSERT_TRUE(test::loadShippedRules());
    const Rules& data = rules();
    ASSERT_NE(data.findMap("Kessel"), nullptr);
    ASSERT_GE(data.factionOrder.size(), 2u);

    test::MenuGame menu(1280, 720, 1);
    Game&          game = *menu.game;
    game.settings.shareNoticeSeen = true;
    // No window: the previews are numbers standing for textures.
    uint32_t texture = 1;
    for (const MapDef* map : data.mapOrder) game.mapPreviews[map] = texture++;

    // Main menu: SKIRMISH opens the set-up.
    test::DrawnFrame frame = menu.frame();
    ASSERT_TRUE(frame.has("SKIRMISH"));
    menu.clickOn(frame, "SKIRMISH");
    ASSERT_EQ(game.screen, 2);

    // Kessel picked from the theatre list.
    frame = menu.frame();
    menu.clickOn(frame, "Kessel");
    EXPECT_EQ(game.settings.skirmishMap, "Kessel");

    // Seat 2's side stepped one faction on.
    frame = menu.frame();
    const std::optional<OverlayText> side = secondSideCell(frame);
    ASSERT_TRUE(side.has_value());
    const FactionDef* before = cycleChoice(data.factionOrder, game.settings.slots[1].faction, 0);
    const FactionDef* stepped = cycleChoice(data.factionOrder, before->id, 1);
    ASSERT_NE(before, stepped);
    menu.clickAt({side->position.x + 4.0f, side->position.y + 4.0f});
    EXPECT_EQ(game.settings.slots[1].faction, stepped->id);

    // Start: the settings are saved and the match is Kessel's.
    frame = menu.frame();
    menu.clickOn(frame, "START SKIRMISH");
    EXPECT_EQ(game.screen, 0);
    const std::string text = test::fileBytes(menu.prefPath("settings.ini"));
    EXPECT_NE(text.find("\nMap = Kessel\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSlot2 = AI " + stepped->id + " "), std::string::npos) << text;
    UserSettings read;
    std::vector<std::string> problems;
    ASSERT_TRUE(loadSettingsFile(menu.prefPath("settings.ini"), read, problems));
    EXPECT_EQ(read.skirmishMap, "Kessel");
    EXPECT_EQ(read.slots[1].faction, stepped->id);
    EXPECT_EQ(read.slots[0].seatKind, kSlotHuman);
    ASSERT_NE(game.world, nullptr);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Kessel");
    EXPECT_EQ(game.world->seats[1].faction, stepped);
    EXPECT_FALSE(game.menuBackdrop);

    // The local seat's group wins: the banner says so.
    game.winnerGroup = game.world->alliances()[static_cast<size_t>(game.localSeat)];
    frame = menu.frame();
    // The headline's letters stand wide apart: joined here by their size.
    std::string headline;
    for (const OverlayText& call : frame.calls)
        if (call.size == 8.0f) headline += call.text;
    EXPECT_EQ(headline, "VICTORY");
    ASSERT_TRUE(frame.has("MAIN MENU"));

    // Main menu: back over a fresh backdrop battle.
    menu.clickOn(frame, "MAIN MENU");
    EXPECT_EQ(game.screen, 1);
    EXPECT_TRUE(game.menuBackdrop);
    EXPECT_TRUE(game.menuBattleStaged);
    EXPECT_EQ(game.winnerGroup, -1);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, data.menuBattle.Map);
}

}  // namespace
}  // namespace bkn::front_end_flow_test
