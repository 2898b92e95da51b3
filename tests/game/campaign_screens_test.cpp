// The campaign and mission screens: cards with their progress, the missions
// unlocked one by one as they are won, the list's scroll and the briefing,
// the administrator's unlock key, and a mission started from the list.

#include <gtest/gtest.h>

#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/rules.h"
#include "document_load.h"
#include "frontend/user_settings.h"
#include "frontend/widget_kit.h"
#include "game/campaign_screens.h"
#include "game/game.h"
#include "hud_bar_queue.h"
#include "match_start.h"
#include "menu_frame.h"
#include "render/font.h"
#include "sim/match_world.h"

namespace bkn::campaign_screens_test {
namespace {

namespace palette = menu_palette;

// The y below the screens' title at (m, 78): the kit's title block.
float titleBottom(int32_t height) {
    // Screens under 800 high use a title at 0.8 of full size, so the title's share of the height
    // shrinks with it. At 720 the size is 4.48 and the result 78 + 30 + 31.36 + 22 + 24 = 185.36;
    // at 1080 it is 193.2. The tests' layout numbers build on this value.
    const float size = height >= 800 ? 5.6f : 0.8f * 5.6f;
    return 78.0f + 30.0f + 7.0f * size + 22.0f + 24.0f;
}

// The margin is 5.5% of the width but at least 64: 1280 gives 70.4 and 1920 gives 105.6, while
// anything narrower than about 1164 stays at 64.
float marginOf(int32_t width) { return std::max(64.0f, 0.055f * static_cast<float>(width)); }

// Compared exactly, with no tolerance, so a colour that is blended or rounded on its way to the
// drawing does not match.
bool sameColour(const float* drawn, const glm::vec4& colour) {
    return drawn[0] == colour.r && drawn[1] == colour.g && drawn[2] == colour.b && drawn[3] == colour.a;
}

// The run of text drawn in the colour at its place.
void expectRun(const test::DrawnFrame& frame, const std::string& text, const glm::vec4& colour,
               const std::string& what) {
    // A text that was not drawn gives an empty optional. The assertion after it then leaves this
    // helper before the run is read, but the calling test goes on.
    const std::optional<OverlayText> run = frame.run(text);
    ASSERT_TRUE(run.has_value()) << what << ": " << text;
    EXPECT_TRUE(sameColour(run->colour, colour)) << what << ": " << text;
}

// The shape a fresh renderer queues for the rectangle lies whole in the frame.
bool hasRect(const test::DrawnFrame& frame, glm::vec2 a, glm::vec2 b, const glm::vec4& colour) {
    // The expected shape comes from the renderer's own fillRect, so the tests state corners and
    // colour and need not know how a rectangle is split into vertices. The colour is passed as a
    // pointer to the first of its four floats.
    const auto wanted = test::hudShapes([&](Renderer& r) { r.fillRect(a, b, &colour.r); });
    // The search gives the place of the shape in the frame's vertices, so 0 is a match and a
    // negative number means not found.
    return test::hudFind(frame.vertices, wanted) >= 0;
}

// A menu game on the screen with every map's picture already made (texture
// 100 + its place in the map list), so nothing needs a GL context.
std::unique_ptr<test::MenuGame> menuOn(int32_t screen, int32_t width = 1280, int32_t height = 720) {
    // The pictures are filled in from the rules the game starts with. A test with its own data
    // calls useIn afterwards, so its map "Nowhere" has no picture here.
    auto menu = std::make_unique<test::MenuGame>(width, height, screen);
    const Rules& data = menu->game->currentRules();
    // The numbers start at 100 so that picturesDrawn can tell a map's picture from other textures
    // by the number alone. The place in mapOrder must agree with the one pictureOf looks up.
    for (size_t i = 0; i < data.mapOrder.size(); ++i)
        menu->game->mapPreviews[data.mapOrder[i]] = 100u + static_cast<uint32_t>(i);
    return menu;
}

// The map pictures one front-end frame drew, by the texture numbers menuOn gave.
std::vector<uint32_t> picturesDrawn(Game& game) {
    // Vertices and runs left by earlier drawing are dropped first, otherwise their pictures would
    // be counted with those of this frame.
    for (OverlayLayer& layer : game.renderer.overlayLayers) {
        layer.vertices.clear();
        layer.runs.clear();
    }
    // The front end is drawn directly and not through the menu's frame(), so the layers can be
    // read right after it. The runs are gathered layer by layer, with a picture listed once for
    // each run that uses it.
    game.drawFrontEnd();
    std::vector<uint32_t> pictures;
    for (const OverlayLayer& layer : game.renderer.overlayLayers)
        for (const OverlayRun& run : layer.runs)
            if (run.texture >= 100u) pictures.push_back(run.texture);
    return pictures;
}

// Gives the number menuOn assigned to the map. An unknown id gives 0, which picturesDrawn can
// never return since it keeps numbers from 100 up, so a misspelt map fails the comparison.
uint32_t pictureOf(const std::string& mapId) {
    const std::vector<MapDef*>& maps = rules().mapOrder;
    for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i]->id == mapId) return 100u + static_cast<uint32_t>(i);
    return 0u;
}

// Campaigns and missions of a data set of their own, played on the game's
// rules through a world built on them.
struct SmallData {
    // Tests declare their SmallData before the menu game, so these rules are destroyed after the
    // game whose world was built on them.
    Rules data;

    // Adds the mission to the table and to the order list. The list holds the address of the
    // entry, so entries must stay in place while further missions are added. The name is the id
    // itself, and the screens show it in capitals.
    MissionDef& mission(const std::string& id) {
        MissionDef& m = data.missions.findOrAdd(id);
        m.name = id;
        m.map = "Nowhere";
        data.missionOrder.push_back(&m);
        return m;
    }
    // Mission ids are resolved to pointers here, so the missions must be added before the campaign
    // that lists them. The side "Test" is a default that a test can replace through the returned
    // reference.
    CampaignDef& campaign(const std::string& id, const std::vector<std::string>& missions, bool hidden = false) {
        CampaignDef& c = data.campaigns.findOrAdd(id);
        c.name = id;
        c.side = "Test";
        c.hidden = hidden;
        for (const std::string& m : missions) c.missions.push_back(data.missions.find(m));
        data.campaignOrder.push_back(&c);
        return c;
    }
    // Replaces the game's world with one built on this data. It has to run after menuOn and before
    // the first frame, or that frame would still show the shipped campaigns.
    void useIn(Game& game) { game.world = std::make_unique<MatchWorld>(data); }
};

//-----------------------------------------------------------------------------
// Progress and grades
//-----------------------------------------------------------------------------

TEST(CampaignRules, UnlockRuleTable) {
    // Checks that a mission opens when the one before it has a medal, whatever the grade, that the
    // first is open from the start, and that either switch opens all of them.
    SmallData small;
    for (const char* id : {"A", "B", "C"}) small.mission(id);
    CampaignDef& campaign = small.campaign("Test", {"A", "B", "C"});
    // A missing entry: the unlock rule still reads it as such.
    campaign.missions.insert(campaign.missions.begin() + 2, nullptr);  // A, B, -, C
    struct Case {
        const char*                    name;
        std::map<std::string, int32_t> medals;
        bool                           unlockAll, openEvery;
        std::vector<bool>              unlocked;  // A, B and C (after the missing entry)
    };
    // C follows the missing entry and is open in each case, even a fresh one, as there is no
    // mission before it to win. B depends on A alone: a medal for B itself or for a mission
    // outside the campaign leaves it locked.
    const Case cases[] = {
        {"fresh", {}, false, false, {true, false, true}},
        {"first won", {{"A", 1}}, false, false, {true, true, true}},
        {"grade 0 counts as won", {{"A", 0}}, false, false, {true, true, true}},
        {"second won alone", {{"B", 4}}, false, false, {true, false, true}},
        {"another mission won", {{"Other", 4}}, false, false, {true, false, true}},
        {"unlockAll setting", {}, true, false, {true, true, true}},
        {"start option", {}, false, true, {true, true, true}},
    };
    // The places of A, B and C in the list; place 2 is the missing entry and is not asked about.
    const size_t entries[] = {0, 1, 3};
    for (const Case& c : cases) {
        UserSettings settings;
        settings.medals = c.medals;
        settings.unlockAll = c.unlockAll;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(missionUnlocked(campaign, entries[k], settings, c.openEvery), c.unlocked[k]) << c.name << " " << k;
    }
}

// Grades of 0 and below have no label, and those above 4 read as the fourth, so 7 gives GOLD. A
// settings file may hold such numbers, since grades are plain integers.
TEST(CampaignRules, GradeLabelsClampedToFourGrades) {
    struct Case {
        int32_t     grade;
        std::string text;
        glm::vec4   colour;
    };
    const Case cases[] = {
        {-3, "", glm::vec4(0.0f)},
        {0, "", glm::vec4(0.0f)},
        {1, "WON", {0.55f, 0.55f, 0.50f, 1.0f}},
        {2, "BRONZE", {0.80f, 0.52f, 0.30f, 1.0f}},
        {3, "SILVER", {0.78f, 0.80f, 0.84f, 1.0f}},
        {4, "GOLD", {0.95f, 0.78f, 0.30f, 1.0f}},
        {7, "GOLD", {0.95f, 0.78f, 0.30f, 1.0f}},
    };
    // The colour is compared only where there is a label, so the zero colours of the first two
    // cases are not checked.
    for (const Case& c : cases) {
        const GradeLabel label = gradeLabel(c.grade);
        EXPECT_EQ(label.text, c.text) << c.grade;
        if (!c.text.empty()) { EXPECT_EQ(label.colour, c.colour) << c.grade; }
    }
}

// A mission counts as won when it has an entry in the medals, even one of grade 0. The next
// mission is the first in order without an entry.
TEST(CampaignRules, ProgressCountsEveryGradeAsWon) {
    SmallData small;
    for (const char* id : {"A", "B", "C"}) small.mission(id);
    const CampaignDef& campaign = small.campaign("Test", {"A", "B", "C"});
    struct Case {
        std::map<std::string, int32_t> medals;
        int32_t                        won;
        const char*                    next;  // null: none
    };
    // With only B won the next mission is A, not C, because the search starts from the front.
    // "Other" is not in the campaign and adds nothing, and a grade of 7 still counts as one
    // mission.
    const Case cases[] = {
        {{}, 0, "A"}, {{{"A", 0}}, 1, "B"}, {{{"B", 2}}, 1, "A"}, {{{"A", 1}, {"B", 3}, {"C", 7}}, 3, nullptr},
        {{{"Other", 4}}, 0, "A"},
    };
    for (const Case& c : cases) {
        UserSettings settings;
        settings.medals = c.medals;
        const CampaignProgress progress = campaignProgress(campaign, settings);
        EXPECT_EQ(progress.won, c.won);
        EXPECT_EQ(progress.total, 3);
        // Null stands for a finished campaign and is checked apart, so that the id is read only
        // from a mission that exists.
        if (c.next == nullptr) {
            EXPECT_EQ(progress.next, nullptr);
        } else {
            ASSERT_NE(progress.next, nullptr);
            EXPECT_EQ(progress.next->id, c.next);
        }
        for (const auto& [id, grade] : c.medals) EXPECT_TRUE(hasMedal(settings, id)) << id;
        // Asking for an id without an entry gives false, so a missing medal is kept apart from one
        // of grade 0.
        EXPECT_FALSE(hasMedal(settings, "Missing"));
    }
}

//-----------------------------------------------------------------------------
// Campaigns screen
//-----------------------------------------------------------------------------

// The shipped Frontier card: its labels, progress, next mission and the map shown.
TEST(CampaignsScreen, FrontierCardShowsProgressAndNextMap) {
    // Loads the shipped data into the shared rules first, as both the card's texts and the picture
    // numbers are taken from there.
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        const char*                    name;
        std::map<std::string, int32_t> medals;
        std::string                    progress, next, map;
        bool                           complete;
    };
    const Case cases[] = {
        {"fresh", {}, "0 OF 2 MISSIONS WON", "NEXT  .  RIVER CROSSING", "Proving", false},
        {"first won", {{"RiverCrossing", 2}}, "1 OF 2 MISSIONS WON", "NEXT  .  RAIL CONVOY", "Kessel", false},
        // All won: the first mission's map again.
        {"all won", {{"RiverCrossing", 1}, {"RailConvoy", 0}}, "2 OF 2 MISSIONS WON", "NEXT  .  COMPLETE", "Proving",
         true},
    };
    for (const Case& c : cases) {
        auto  menu = menuOn(7);
        Game& game = *menu->game;
        game.settings.medals = c.medals;
        const std::vector<uint32_t> pictures = picturesDrawn(game);
        // The whole list is compared, so exactly one picture may be drawn: the map of the next
        // mission, or of the first one when all are won.
        EXPECT_EQ(pictures, std::vector<uint32_t>{pictureOf(c.map)}) << c.name;

        const test::DrawnFrame frame = menu->frame();
        // At 1280 by 720 the margin m is 70.4, the card's top T is 185.36 and its bottom K is 720
        // - 114 = 606. The progress lines are placed upwards from K, so a longer description
        // cannot move them.
        const float m = marginOf(1280), T = titleBottom(720), K = 720.0f - 92.0f - 22.0f;
        // The card's content is inset by 18 on both sides, which leaves it 1280 - 140.8 - 36 =
        // 1103.2 wide.
        const float x = m + 18.0f, inner = 1280.0f - 2.0f * m - 36.0f;
        expectRun(frame, "ROROZEV IZUDE  //  CAMPAIGN", palette::kMutedText, c.name);
        expectRun(frame, "OPERATIONS  //  01", palette::kAccent, c.name);
        expectRun(frame, "ATLANTIC COMPACT CAMPAIGN", palette::kAccent, c.name);
        expectRun(frame, "THE FRONTIER", palette::kText, c.name);
        expectRun(frame, c.progress, c.complete ? palette::kAccent : palette::kMutedText, c.name);
        expectRun(frame, c.next, palette::kText, c.name);
        EXPECT_TRUE(frame.has("Two operations on the river frontier.")) << c.name;
        EXPECT_EQ(frame.run(c.progress)->position, glm::vec2(x, K - 74.0f)) << c.name;
        EXPECT_EQ(frame.run(c.next)->position, glm::vec2(x, K - 36.0f)) << c.name;
        // The bar: its track, and the accent over the share won.
        EXPECT_TRUE(hasRect(frame, {x, K - 50.0f}, {x + inner, K - 46.0f}, {1.0f, 1.0f, 1.0f, 0.08f})) << c.name;
        // The number of medals serves as the number won because each case lists missions of this
        // campaign only. One of two fills 551.6 of the 1103.2.
        const float won = static_cast<float>(c.medals.size()) * inner / 2.0f;
        EXPECT_TRUE(hasRect(frame, {x, K - 50.0f}, {x + won, K - 46.0f}, palette::kAccent)) << c.name;
        // The accent reaches the full width only when both missions are won, so a bar that ignores
        // the progress fails the first two cases.
        EXPECT_EQ(hasRect(frame, {x, K - 50.0f}, {x + inner, K - 46.0f}, palette::kAccent), c.complete) << c.name;
        // Not hovered: the preview darkened.
        const float v = std::clamp(0.36f * (K - T), 90.0f, 260.0f);
        EXPECT_TRUE(hasRect(frame, {x, T + 4.0f}, {x + inner, T + 4.0f + v}, {0.0f, 0.0f, 0.0f, 0.25f})) << c.name;
        EXPECT_FALSE(frame.has("No campaigns yet.")) << c.name;
    }
}

// Hovering lights the card; a click on it opens its missions afresh.
TEST(CampaignsScreen, ClickOnCardOpensItsMissionsAfresh) {
    ASSERT_TRUE(test::loadShippedRules());
    auto  menu = menuOn(7);
    Game& game = *menu->game;
    // The choice, the scroll and the flag are set as an earlier visit could leave them, so that
    // the click can be seen to clear all three.
    game.selectedMission = "RailConvoy";
    game.frontEnd.missionScroll = 120.0f;
    game.frontEnd.scrolledToChoice = true;
    const float T = titleBottom(720);
    // The point (400, 485.36) lies inside the single card, which spans 70.4 to 1209.6 across and
    // 185.36 to 606 down.
    menu->pointAt({400.0f, T + 300.0f});
    const test::DrawnFrame hovered = menu->frame();
    expectRun(hovered, "THE FRONTIER", palette::kAccent, "hovered");
    expectRun(hovered, "NEXT  .  RIVER CROSSING", palette::kAccent, "hovered");
    const float m = marginOf(1280);
    EXPECT_TRUE(hasRect(hovered, {m, T}, {1280.0f - m, 720.0f - 114.0f}, accentAt(0.05f)));
    // Hovering alone must not open the card, so the screen is still the campaigns one.
    EXPECT_EQ(game.screen, 7);

    // The probe counts each sound the game asks for. It is set after the hover frame, so the count
    // covers the click alone.
    int32_t sounds = 0;
    game.audio.requestProbe = [&](const SoundDef*, const glm::vec3*, float) { ++sounds; };
    menu->clickAt({400.0f, T + 300.0f});
    EXPECT_EQ(game.screen, 8);
    EXPECT_EQ(game.frontEnd.selectedCampaign, "Frontier");
    EXPECT_TRUE(game.selectedMission.empty());
    EXPECT_EQ(game.frontEnd.missionScroll, 0.0f);
    // With the flag cleared, the missions screen may scroll once to the mission it chooses; left
    // set, a long list would stay at the top.
    EXPECT_FALSE(game.frontEnd.scrolledToChoice);
    EXPECT_EQ(sounds, 1);  // the click

    // Back goes to the main menu.
    game.screen = 7;
    // The click has already moved on to the missions, so the screen was set back by hand to reach
    // this screen's own Back button.
    const test::DrawnFrame frame = menu->frame();
    menu->clickOn(frame, "BACK");
    EXPECT_EQ(game.screen, 1);
}

// Hidden campaigns are skipped without leaving a gap, and when none is left to show a line of text
// takes the place of the cards.
TEST(CampaignsScreen, HiddenCampaignsHaveNoCard) {
    struct Case {
        const char*              name;
        std::vector<bool>        hidden;
        std::vector<std::string> cards;  // the cards' names in order
    };
    const Case cases[] = {
        {"one hidden", {false, true, false}, {"FIRST", "THIRD"}},
        {"all hidden", {true, true, true}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SmallData         small;
        const char* const names[] = {"First", "Second", "Third"};
        // The length of the hidden list also sets how many campaigns exist, so the last case has
        // none at all.
        for (size_t i = 0; i < c.hidden.size(); ++i) small.campaign(names[i], {}, c.hidden[i]);
        auto menu = menuOn(7);
        small.useIn(*menu->game);
        const test::DrawnFrame frame = menu->frame();
        const float            m = marginOf(1280), T = titleBottom(720);
        std::vector<std::string> cards;
        // The names are looked up in this fixed order, so the list tells which cards are shown;
        // their places are checked by the x positions further down.
        for (const char* name : {"FIRST", "SECOND", "THIRD"})
            if (frame.has(name)) cards.push_back(name);
        EXPECT_EQ(cards, c.cards) << c.name;
        const std::optional<OverlayText> none = frame.run("No campaigns yet.");
        // The text must appear exactly when there are no cards, whether all campaigns are hidden
        // or none exist.
        ASSERT_EQ(none.has_value(), c.cards.empty()) << c.name;
        if (none) {
            EXPECT_EQ(none->position, glm::vec2(m + 18.0f, T + 40.0f)) << c.name;
            EXPECT_TRUE(sameColour(none->colour, palette::kMutedText)) << c.name;
            continue;
        }
        // Two cards side by side, 24 apart.
        const float width = (1280.0f - 2.0f * m - 24.0f) / 2.0f;
        EXPECT_EQ(frame.run("FIRST")->position.x, m + 18.0f) << c.name;
        EXPECT_EQ(frame.run("THIRD")->position.x, m + width + 24.0f + 18.0f) << c.name;
    }
}

// The card's label names the side, else the faction; its value the faction.
// The description stops short of the progress lines.
TEST(CampaignsScreen, CardLabelsAndDescriptionFitTheCard) {
    struct Case {
        std::string side, faction, label, value;
    };
    // The side wins over the faction in the label, in capitals whatever its spelling, while the
    // value on the right is the faction's name and stays empty without one.
    const Case cases[] = {
        {"North", "", "NORTH CAMPAIGN", ""},
        {"", "Red Army", "RED ARMY CAMPAIGN", "RED ARMY"},
        {"north", "Red Army", "NORTH CAMPAIGN", "RED ARMY"},
    };
    for (const Case& c : cases) {
        SmallData    small;
        CampaignDef& campaign = small.campaign("Only", {});
        campaign.side = c.side;
        campaign.description = "word";
        // 401 words are far more than the card can hold, so it is the card's height that ends the
        // description and not the text.
        for (int32_t i = 0; i < 400; ++i) campaign.description += " word";
        // Without a name no faction is set, which covers the card of a campaign that has only a
        // side.
        if (!c.faction.empty()) {
            FactionDef& faction = small.data.factions.findOrAdd("Red");
            faction.Name = c.faction;
            campaign.faction = &faction;
        }
        auto menu = menuOn(7);
        small.useIn(*menu->game);
        const test::DrawnFrame frame = menu->frame();
        expectRun(frame, c.label, palette::kAccent, c.label);
        // The value ends 16 inside the card's right edge, at 1193.6.
        const float m = marginOf(1280), right = 1280.0f - m - 16.0f;
        bool        valueShown = false;
        // "RED ARMY" is recognised by its size and by where it ends: start plus measured width
        // must meet the right edge within 0.01, which allows for float rounding.
        for (const OverlayText& call : frame.calls)
            valueShown = valueShown || (call.text == c.value && call.size == 1.5f &&
                                        std::fabs(call.position.x + textWidth(call.text.c_str(), 1.5f) - right) < 0.01f);
        EXPECT_EQ(valueShown, !c.value.empty()) << c.label;
        // Description lines 18.25 apart from T + v + 64 while at most K - 110.
        const float T = titleBottom(720), K = 720.0f - 114.0f, v = std::clamp(0.36f * (K - T), 90.0f, 260.0f);
        std::vector<float> lines;
        // Description lines are picked out by their size of 1.75 rather than by text, since the
        // wrapped lines all consist of the same word.
        for (const OverlayText& call : frame.calls)
            if (call.size == 1.75f) lines.push_back(call.position.y);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), T + v + 64.0f);
        EXPECT_LE(lines.back(), K - 110.0f);
        // One line more would pass the limit, so the card uses the room it has and does not stop
        // early.
        EXPECT_GT(lines.back() + 18.25f, K - 110.0f);
        // About 95.2 of room divided by 18.25 gives 5 whole steps, and with the first line that
        // makes 6 lines.
        EXPECT_EQ(static_cast<int32_t>(lines.size()),
                  static_cast<int32_t>(std::floor((K - 110.0f - (T + v + 64.0f)) / 18.25f)) + 1);
        // No missions: nothing to win, and nothing next.
        expectRun(frame, "0 OF 0 MISSIONS WON", palette::kAccent, c.label);
        // None won out of none counts as complete, so such a card reads like a finished campaign,
        // accent colour included.
        EXPECT_TRUE(frame.has("NEXT  .  COMPLETE"));
    }
}

//-----------------------------------------------------------------------------
// Missions screen
//-----------------------------------------------------------------------------

// A mission row's name (the briefing's value shows it too, at another size).
std::optional<OverlayText> rowNamed(const test::DrawnFrame& frame, const std::string& name) {
    // A size of 2.2 marks the text as a row of the list. Searching by text alone could return the
    // briefing's copy of the chosen mission's name.
    for (const OverlayText& run : frame.runs())
        if (run.text == name && run.size == 2.2f) return run;
    return std::nullopt;
}

// Checks a row's state by the colour of its name: accent when chosen, plain text when open, and
// the disabled colour when locked.
void expectRow(const test::DrawnFrame& frame, const std::string& name, const glm::vec4& colour,
               const std::string& what) {
    const std::optional<OverlayText> row = rowNamed(frame, name);
    ASSERT_TRUE(row.has_value()) << what << ": " << name;
    EXPECT_TRUE(sameColour(row->colour, colour)) << what << ": " << name;
}

// Expects the change to the campaigns screen within the same frame and nothing drawn in it, so no
// half-built missions screen shows.
TEST(MissionsScreen, UnknownCampaignGoesBackAtOnce) {
    ASSERT_TRUE(test::loadShippedRules());
    // Ids are matched with their exact case, so "frontier" does not find "Frontier"; an empty
    // choice is handled like an unknown one.
    for (const std::string id : {"NoSuchCampaign", "frontier", ""}) {
        auto  menu = menuOn(8);
        Game& game = *menu->game;
        game.frontEnd.selectedCampaign = id;
        const test::DrawnFrame frame = menu->frame();
        EXPECT_EQ(game.screen, 7) << id;
        EXPECT_TRUE(frame.vertices.empty()) << id;
        EXPECT_TRUE(frame.calls.empty()) << id;
    }
}

// A fresh Frontier: only the first mission open and chosen, the second locked
// against hover and clicks.
TEST(MissionsScreen, FreshFrontierOpensOnlyTheFirstMission) {
    ASSERT_TRUE(test::loadShippedRules());
    auto  menu = menuOn(8);
    Game& game = *menu->game;
    game.frontEnd.selectedCampaign = "Frontier";
    // The choice is made while drawing: nothing is selected before this frame, and the first
    // mission is afterwards.
    const test::DrawnFrame frame = menu->frame();
    EXPECT_EQ(game.selectedMission, "RiverCrossing");
    expectRun(frame, "ATLANTIC COMPACT campaign  //  01", palette::kAccent, "kicker");
    expectRun(frame, "THE FRONTIER", palette::kAccent, "title");
    expectRow(frame, "RIVER CROSSING", palette::kAccent, "chosen row");
    expectRun(frame, "01", palette::kAccent, "chosen number");
    expectRow(frame, "RAIL CONVOY", palette::kDisabledText, "locked row");
    expectRun(frame, "02", palette::kDisabledText, "locked number");
    expectRun(frame, "LOCKED", palette::kDisabledText, "locked label");
    expectRun(frame, "Proving Ground", palette::kMutedText, "map of the open row");
    expectRun(frame, "START MISSION", {0.07f, 0.06f, 0.04f, 1.0f}, "start enabled");

    // The locked row takes neither hover nor click.
    const OverlayText locked = *rowNamed(frame, "RAIL CONVOY");
    // A point 20 right and 10 down from the name's corner lies within the row, whose box runs from
    // 6 above the name to 44 below it.
    const glm::vec2   onRow(locked.position.x + 20.0f, locked.position.y + 10.0f);
    menu->pointAt(onRow);
    const test::DrawnFrame over = menu->frame();
    expectRow(over, "RAIL CONVOY", palette::kDisabledText, "hovered locked row");
    // The hover's first slice over a row; the open row takes it.
    const float m = marginOf(1280), L = m + std::clamp(0.3f * 1280.0f, 330.0f, 520.0f);
    // The hover light is drawn as strips, of which the first is a twelfth of the row's width: (384
    // - 16) / 12, about 30.7. Finding that one strip is enough to tell whether the row is lit.
    const auto  hoverSlice = [&](const test::DrawnFrame& f, float y) {
        return hasRect(f, {m + 8.0f, y - 6.0f}, {m + 8.0f + (L - m - 16.0f) / 12.0f, y + 44.0f}, accentAt(0.12f));
    };
    EXPECT_FALSE(hoverSlice(over, locked.position.y));
    // The 3 wide marker at the row's left edge must be missing as well, not just the light behind
    // the name.
    EXPECT_FALSE(hasRect(over, {m + 8.0f, locked.position.y - 6.0f}, {m + 11.0f, locked.position.y + 44.0f},
                         accentAt(0.7f)));
    const OverlayText open = *rowNamed(frame, "RIVER CROSSING");
    menu->pointAt({open.position.x + 20.0f, open.position.y + 10.0f});
    // The same test succeeds on the open row, which shows that the missing strip above is due to
    // the lock and not to a wrong expected shape.
    EXPECT_TRUE(hoverSlice(menu->frame(), open.position.y));
    int32_t sounds = 0;
    game.audio.requestProbe = [&](const SoundDef*, const glm::vec3*, float) { ++sounds; };
    menu->clickAt(onRow);
    EXPECT_EQ(game.selectedMission, "RiverCrossing");
    // The locked row does not even take the click, so it behaves as if the point were empty: no
    // choice, no sound.
    EXPECT_FALSE(game.hud.clickTaken);
    EXPECT_EQ(sounds, 0);
}

// Grades from the settings: 0 opens the next mission without a label, 7 shows GOLD.
TEST(MissionsScreen, GradesOpenTheNextMissionAndShowTheirLabel) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        int32_t     grade;
        const char* label;  // on the first row; null: none
    };
    // Grade 0 and grade 7 lie outside the labelled range of 1 to 4, and both still open the next
    // mission.
    const Case cases[] = {{0, nullptr}, {1, "WON"}, {3, "SILVER"}, {7, "GOLD"}};
    for (const Case& c : cases) {
        auto  menu = menuOn(8);
        Game& game = *menu->game;
        game.frontEnd.selectedCampaign = "Frontier";
        game.settings.medals["RiverCrossing"] = c.grade;
        const test::DrawnFrame frame = menu->frame();
        // The first mission not won is chosen.
        EXPECT_EQ(game.selectedMission, "RailConvoy") << c.grade;
        expectRow(frame, "RAIL CONVOY", palette::kAccent, "chosen");
        expectRow(frame, "RIVER CROSSING", palette::kText, "won");
        EXPECT_FALSE(frame.has("LOCKED")) << c.grade;
        // All four labels are looked for, so a grade that shows a wrong label besides the right
        // one fails too.
        for (const char* label : {"WON", "BRONZE", "SILVER", "GOLD"}) {
            const bool shown = c.label != nullptr && std::string(label) == c.label;
            EXPECT_EQ(frame.has(label), shown) << c.grade << " " << label;
        }
        // Grade 0 draws no label, so there is no place or colour to check.
        if (c.label == nullptr) continue;
        expectRun(frame, c.label, gradeLabel(c.grade).colour, "grade");
        // Right-aligned 14 px inside the row at the row's y + 28.
        const float m = marginOf(1280), L = m + std::clamp(0.3f * 1280.0f, 330.0f, 520.0f);
        const OverlayText label = *frame.run(c.label);
        // The width includes the 2 of spacing between letters. Leaving it out would misplace
        // longer labels such as SILVER more than WON.
        EXPECT_NEAR(label.position.x + spacedTextWidth(c.label, 1.3f, 2.0f), L - 8.0f - 14.0f, 0.01f);
        EXPECT_EQ(label.position.y, frame.run("RIVER CROSSING")->position.y + 28.0f);
    }
}

// A mission won while everything was open and whose predecessor is not won is
// locked again once unlockAll is off: greyed but with its grade, the next one open.
TEST(MissionsScreen, MissionWonWhileUnlockedLocksAgainWithItsGrade) {
    SmallData small;
    for (const char* id : {"Alpha", "Bravo", "Charlie"}) small.mission(id);
    small.campaign("Test", {"Alpha", "Bravo", "Charlie"});
    struct Case {
        bool unlockAll;
        bool startOption;
    };
    // The first case has both switches off; the other two turn on one each, since the saved
    // setting and the start option must work alone.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        auto  menu = menuOn(8);
        Game& game = *menu->game;
        small.useIn(game);
        game.frontEnd.selectedCampaign = "Test";
        // Bravo has a medal while Alpha has none, a state normal play cannot reach because Bravo
        // opens only once Alpha is won.
        game.settings.medals["Bravo"] = 2;
        game.settings.unlockAll = c.unlockAll;
        game.unlockAll = c.startOption;
        const test::DrawnFrame frame = menu->frame();
        const bool             open = c.unlockAll || c.startOption;
        // Alpha is the first mission not won, so it is chosen in each case, whether or not the
        // later ones are open.
        EXPECT_EQ(game.selectedMission, "Alpha");
        expectRow(frame, "BRAVO", open ? palette::kText : palette::kDisabledText, "won while unlocked");
        expectRun(frame, "BRONZE", gradeLabel(2).colour, "its grade");
        expectRow(frame, "CHARLIE", palette::kText, "after the won one");
        expectRun(frame, "Nowhere", palette::kMutedText, "an unknown map's id, on the first row");
        expectRun(frame, "TEST campaign  //  01", palette::kAccent, "kicker");
        // A row shows either its grade or the word LOCKED. Bravo's grade takes the place of the
        // word even while the row is locked, and Charlie is open because Bravo is won.
        EXPECT_FALSE(frame.has("LOCKED"));
        // The banner while everything is open.
        const std::optional<OverlayText> banner = frame.run("ADMIN  .  ALL MISSIONS OPEN  .  CTRL+SHIFT+U");
        ASSERT_EQ(banner.has_value(), open);
        if (banner) {
            // The banner starts 230 right of the margin and 74 above the bottom edge, here at
            // (300.4, 646).
            EXPECT_EQ(banner->position, glm::vec2(marginOf(1280) + 230.0f, 720.0f - 74.0f));
            EXPECT_TRUE(sameColour(banner->colour, palette::kWarning));
        }
        // Clicking the locked row chooses nothing; an open one is chosen.
        menu->clickOn(frame, "BRAVO");
        EXPECT_EQ(game.selectedMission, open ? "Bravo" : "Alpha");
        // The rows are drawn anew before the next click, as the first click may have changed the
        // choice.
        const test::DrawnFrame next = menu->frame();
        menu->clickOn(next, "CHARLIE");
        EXPECT_EQ(game.selectedMission, "Charlie");
    }
}

// Every mission won: the last open one is chosen; none open is impossible, but
// an empty campaign says so and cannot start.
TEST(MissionsScreen, ChoiceWhenAllWonOrNoneListed) {
    SmallData small;
    for (const char* id : {"Alpha", "Bravo"}) small.mission(id);
    small.campaign("Test", {"Alpha", "Bravo"});
    small.campaign("Empty", {});
    struct Case {
        std::string campaign, chosenBefore, chosen;
        bool        allWon;
    };
    // The choice goes to the first open mission not won, and to the last open one when all are
    // won. A mission chosen before is replaced only if the campaign does not list it.
    const Case cases[] = {
        {"Test", "", "Bravo", true},
        {"Test", "", "Alpha", false},
        {"Test", "Bravo", "Bravo", false},          // a chosen mission is kept, even a locked one
        {"Test", "LastStand", "Alpha", false},      // one the campaign does not list is chosen afresh
        {"Empty", "", "", false},
    };
    for (const Case& c : cases) {
        auto  menu = menuOn(8);
        Game& game = *menu->game;
        small.useIn(game);
        game.frontEnd.selectedCampaign = c.campaign;
        game.selectedMission = c.chosenBefore;
        if (c.allWon) game.settings.medals = {{"Alpha", 1}, {"Bravo", 1}};
        const test::DrawnFrame frame = menu->frame();
        EXPECT_EQ(game.selectedMission, c.chosen) << c.campaign << " " << c.chosenBefore;
        // Only the case that starts with Bravo has a locked choice: nothing is won there, so Alpha
        // still keeps Bravo shut.
        const bool lockedChoice = c.chosenBefore == "Bravo";
        EXPECT_EQ(frame.has("No missions yet."), c.chosen.empty());
        // The button: enabled for an open choice, "Locked" for a locked one, disabled without one.
        const glm::vec4 enabled(0.07f, 0.06f, 0.04f, 1.0f), disabled(0.58f, 0.52f, 0.4f, 1.0f);
        if (lockedChoice) {
            std::vector<OverlayText> locked;
            // Runs are kept in drawing order and the list is drawn before the button, so the
            // second LOCKED is the button's.
            for (const OverlayText& run : frame.runs())
                if (run.text == "LOCKED") locked.push_back(run);
            ASSERT_EQ(locked.size(), 2u);  // the row's label and the button
            EXPECT_TRUE(sameColour(locked[1].colour, disabled));
            menu->clickAt({locked[1].position.x + 4.0f, locked[1].position.y + 4.0f});
            // A disabled button leaves the click untaken, in the same way as a locked row does.
            EXPECT_FALSE(game.hud.clickTaken);
        } else {
            expectRun(frame, "START MISSION", c.chosen.empty() ? disabled : enabled, c.campaign);
        }
        if (c.chosen.empty()) {
            // Without a mission the button keeps its usual text but is disabled, so the click must
            // neither start a match nor leave the screen.
            menu->clickOn(frame, "START MISSION");
            EXPECT_EQ(game.screen, 8);
            EXPECT_FALSE(game.hud.clickTaken);
        }
        EXPECT_EQ(game.screen, 8);
    }
}

// The briefing: name, map, paragraphs and the objectives not hidden.
TEST(MissionsScreen, BriefingShowsTheChosenMission) {
    ASSERT_TRUE(test::loadShippedRules());
    auto  menu = menuOn(8, 1920, 1080);
    Game& game = *menu->game;
    game.frontEnd.selectedCampaign = "Frontier";
    const test::DrawnFrame frame = menu->frame();
    // At 1920, 30% of the width would be 576 and is cut to 520. So L is 625.6 and the briefing's
    // text starts at R = 667.6.
    const float m = marginOf(1920), L = m + std::clamp(0.3f * 1920.0f, 330.0f, 520.0f), R = L + 42.0f;
    const float c = titleBottom(1080) + 46.0f;
    expectRun(frame, "BRIEFING", palette::kAccent, "panel");
    const std::vector<OverlayText> runs = frame.runs();
    // Text, size and x must all match, because the mission's name and its map also stand in the
    // list. The iterator points into runs, which therefore has to outlive the checks.
    const auto at = [&](const std::string& text, float size) {
        return std::find_if(runs.begin(), runs.end(), [&](const OverlayText& r) {
            return r.text == text && r.size == size && r.position.x == R;
        });
    };
    ASSERT_NE(at("RIVER CROSSING", 3.2f), runs.end());
    // The heights are chained from c = 239.2: the name at 243.2, the map 36.4 below at 279.6 and
    // the first paragraph at 309.6.
    EXPECT_EQ(at("RIVER CROSSING", 3.2f)->position.y, c + 4.0f);
    ASSERT_NE(at("Proving Ground", 1.7f), runs.end());
    EXPECT_FLOAT_EQ(at("Proving Ground", 1.7f)->position.y, c + 4.0f + 36.4f);
    const auto first = at("The Directorate has dug in at Northgate, by the rail bridge over the river.", 1.8f);
    ASSERT_NE(first, runs.end());
    EXPECT_FLOAT_EQ(first->position.y, c + 4.0f + 36.4f + 30.0f);
    EXPECT_TRUE(sameColour(first->colour, palette::kText));
    // Two one-line paragraphs, 10 after each, 8 more: the objectives' heading.
    const auto heading = at("OBJECTIVES", 1.45f);
    ASSERT_NE(heading, runs.end());
    // Each paragraph takes one line of 18.6 and a gap of 10, so the heading stands 57.2 + 8 = 65.2
    // below the first one.
    EXPECT_FLOAT_EQ(heading->position.y, first->position.y + 2.0f * (18.6f + 10.0f) + 8.0f);
    const auto main = at("-  Destroy the Directorate outpost at Northgate", 1.7f);
    ASSERT_NE(main, runs.end());
    EXPECT_TRUE(sameColour(main->colour, palette::kText));
    EXPECT_FLOAT_EQ(main->position.y, heading->position.y + 28.0f);
    const auto optional = at("-  (optional)  Blow the steel bridge", 1.7f);
    ASSERT_NE(optional, runs.end());
    EXPECT_TRUE(sameColour(optional->colour, palette::kMutedText));
    // Objectives follow each other 16.9 apart, and an optional one differs by its prefix and the
    // muted colour.
    EXPECT_FLOAT_EQ(optional->position.y, main->position.y + 16.9f);
    EXPECT_TRUE(frame.has("-  (optional)  Hold Aldbury"));
    EXPECT_FALSE(frame.has("-  (optional)  Destroy the bunker at the rail crossing"));  // hidden
}

// A long list: scrolled once to the choice, clamped, moved by the wheel over
// the list only, with its thumb; rows outside the list are not drawn.
TEST(MissionsScreen, LongListScrollsToTheChoiceWithItsThumb) {
    SmallData                small;
    std::vector<std::string> ids;
    for (int32_t i = 0; i < 20; ++i) {
        ids.push_back("M" + std::to_string(i));
        small.mission(ids.back());
    }
    small.campaign("Long", ids);
    auto  menu = menuOn(8);
    Game& game = *menu->game;
    small.useIn(game);
    game.frontEnd.selectedCampaign = "Long";
    // With M0 to M11 won, M12 is the first mission not won. It lies well below the visible part of
    // the list, which forces a scroll.
    for (int32_t i = 0; i < 12; ++i) game.settings.medals[ids[static_cast<size_t>(i)]] = 1;

    const float m = marginOf(1280), L = m + std::clamp(0.3f * 1280.0f, 330.0f, 520.0f);
    const float D = titleBottom(720) + 46.0f, B = 720.0f - 92.0f, V = B - 30.0f - D;
    // Twenty rows of 58 and 6 on top make 1166, so the list can scroll by at most 1166 - 366.64 =
    // 799.36.
    const float content = 6.0f + 58.0f * 20.0f;
    test::DrawnFrame frame = menu->frame();
    EXPECT_EQ(game.selectedMission, "M12");
    EXPECT_TRUE(game.frontEnd.scrolledToChoice);
    // The chosen row is brought to 40% of the visible height: 696 - 146.66 gives a scroll of about
    // 549.3, inside the allowed range.
    EXPECT_FLOAT_EQ(game.frontEnd.missionScroll, 58.0f * 12.0f - 0.4f * V);

    // From the next frame the rows follow the scroll; each drawn row lies inside the list.
    const auto expectScrolled = [&](const test::DrawnFrame& f, float scroll, const std::string& what) {
        int32_t drawn = 0;
        for (int32_t i = 0; i < 20; ++i) {
            const float y = D + 6.0f - scroll + 58.0f * static_cast<float>(i);
            // A row is drawn only if its whole box fits, from 8 above the list's top down to B -
            // 30 = 598. At scroll 0 that gives M0 to M5, as M5 ends at 571.4 and M6 would end at
            // 629.4.
            const bool  inside = y - 6.0f >= D - 8.0f && y + 44.0f <= B - 30.0f;
            const std::optional<OverlayText> row = rowNamed(f, ids[static_cast<size_t>(i)]);
            EXPECT_EQ(row.has_value(), inside) << what << " " << i;
            if (row) {
                EXPECT_FLOAT_EQ(row->position.y, y) << what << " " << i;
                ++drawn;
            }
        }
        EXPECT_GT(drawn, 3) << what;
        // The thumb is to the list's height as the visible part is to the content, here about
        // 115.3, and never shorter than 30.
        const float height = std::max(V * V / content, 30.0f);
        // The thumb travels V less its own height, about 251.4, so its lower end meets the list's
        // bottom at full scroll. The lower bound of 1 keeps the division valid when there is
        // nothing to scroll.
        const float top = D + scroll / std::max(content - V, 1.0f) * (V - height);
        EXPECT_TRUE(hasRect(f, {L - 14.0f, top}, {L - 11.0f, top + height}, accentAt(0.5f))) << what;
    };
    frame = menu->frame();
    expectScrolled(frame, game.frontEnd.missionScroll, "chosen");

    // Another choice does not scroll again; the wheel does, over the list only.
    const float before = game.frontEnd.missionScroll;
    game.input.wheel = 2.0f;
    // This point lies 100 right of the list, over the briefing, where the wheel must not move the
    // rows.
    menu->pointAt({L + 100.0f, D + 50.0f});
    menu->frame();
    EXPECT_EQ(game.frontEnd.missionScroll, before);
    game.input.wheel = 2.0f;
    menu->pointAt({m + 100.0f, D + 50.0f});
    menu->frame();
    // One step of the wheel moves the list by one row of 58, so two steps upwards take off 116.
    EXPECT_EQ(game.frontEnd.missionScroll, before - 116.0f);
    // Clamped at both ends.
    game.input.wheel = 100.0f;
    // A hundred steps ask for 5800, far more than the range of 799.36, so the scroll must stop at
    // the end. The pointer still rests over the list.
    menu->frame();
    EXPECT_EQ(game.frontEnd.missionScroll, 0.0f);
    frame = menu->frame();
    expectScrolled(frame, 0.0f, "top");
    game.input.wheel = -100.0f;
    menu->frame();
    EXPECT_FLOAT_EQ(game.frontEnd.missionScroll, content - V);
    frame = menu->frame();
    expectScrolled(frame, content - V, "bottom");
}

// Two rows need 6 + 2 * 58 = 122 of the 366.64 visible, so the range is empty and a scroll left
// over from a longer list returns to 0.
TEST(MissionsScreen, ShortListHasNoThumbAndBackGoesToCampaigns) {
    ASSERT_TRUE(test::loadShippedRules());
    auto  menu = menuOn(8);
    Game& game = *menu->game;
    game.frontEnd.selectedCampaign = "Frontier";
    game.frontEnd.missionScroll = 500.0f;  // clamped to nothing to scroll
    const test::DrawnFrame frame = menu->frame();
    EXPECT_EQ(game.frontEnd.missionScroll, 0.0f);
    const glm::vec4 thumb = accentAt(0.5f);
    // The search goes by the thumb's colour over all vertices, so a thumb of any size or place
    // would be found, which a test for one rectangle would miss.
    EXPECT_TRUE(std::none_of(frame.vertices.begin(), frame.vertices.end(), [&](const OverlayVertex& v) {
        return v.r == thumb.r && v.g == thumb.g && v.b == thumb.b && v.a == thumb.a;
    }));
    menu->clickOn(frame, "BACK");
    EXPECT_EQ(game.screen, 7);
}

//-----------------------------------------------------------------------------
// Administrator's unlock
//-----------------------------------------------------------------------------

TEST(AdminUnlock, CtrlShiftUFlipsAndSavesOnTheCampaignScreensOnly) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        const char*                name;
        int32_t                    screen;
        std::vector<SDL_Scancode>  held;
        bool                       nullKeys;
        bool                       flips;
    };
    // Either Ctrl key works with either Shift key, but both kinds must be held. A missing key
    // table counts as nothing held, and on the main menu the keys do nothing.
    const Case cases[] = {
        {"left keys, campaigns", 7, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, false, true},
        {"right keys, missions", 8, {SDL_SCANCODE_RCTRL, SDL_SCANCODE_RSHIFT}, false, true},
        {"mixed keys", 7, {SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT}, false, true},
        {"Ctrl alone", 7, {SDL_SCANCODE_LCTRL}, false, false},
        {"Shift alone", 8, {SDL_SCANCODE_RSHIFT}, false, false},
        {"nothing held", 7, {}, false, false},
        {"no key table", 7, {}, true, false},
        {"main menu", 1, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, false, false},
    };
    for (const Case& c : cases) {
        auto  menu = menuOn(c.screen);
        Game& game = *menu->game;
        game.frontEnd.selectedCampaign = "Frontier";
        game.settings.shareNoticeSeen = true;
        int32_t sounds = 0;
        game.audio.requestProbe = [&](const SoundDef*, const glm::vec3*, float) { ++sounds; };
        bool keys[kKeyCount] = {};
        for (const SDL_Scancode key : c.held) keys[key] = true;
        game.input.keysHeld = c.nullKeys ? nullptr : keys;

        // The first pass turns the setting on and the second turns it off again, in the same game.
        for (const bool on : {true, false}) {
            // The press is set anew for each pass, while the held keys stay down throughout.
            game.input.keysPressed[SDL_SCANCODE_U] = 1;
            menu->frame();
            EXPECT_EQ(game.settings.unlockAll, c.flips && on) << c.name;
            if (!c.flips) {
                EXPECT_TRUE(game.toastText.empty()) << c.name;
                // When nothing flips, no settings file may be written either. One pass is enough,
                // since a second would only repeat it.
                EXPECT_FALSE(std::filesystem::exists(menu->prefPath("settings.ini"))) << c.name;
                break;
            }
            EXPECT_EQ(game.toastText, on ? "Admin: every mission unlocked" : "Missions locked again") << c.name;
            EXPECT_EQ(game.toastColour, glm::vec3(0.95f, 0.80f, 0.40f)) << c.name;
            EXPECT_EQ(game.toastSeconds, 2.5f) << c.name;
            UserSettings             read;
            std::vector<std::string> problems;
            // The file is read into fresh settings, so the value must have come from the disk and
            // not from the game's memory.
            ASSERT_TRUE(loadSettingsFile(menu->prefPath("settings.ini"), read, problems)) << c.name;
            EXPECT_EQ(read.unlockAll, on) << c.name;
            // Held keys without a press do nothing more.
            menu->frame();
            EXPECT_EQ(game.settings.unlockAll, on) << c.name;
        }
        EXPECT_EQ(sounds, 0) << c.name;
        // The key array ends with this pass, before the menu game that was declared ahead of it,
        // so the game must not be left pointing to it.
        game.input.keysHeld = nullptr;
    }
}

// The banner stands at the place given while either switch opens every mission.
TEST(AdminUnlock, BannerWhileEveryMissionIsOpen) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        bool setting, startOption, shown;
    };
    // All four combinations of the saved setting and the start option; the banner is missing only
    // when both are off.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const int32_t screen : {7, 8}) {
        for (const Case& c : cases) {
            auto  menu = menuOn(screen, 1920, 1080);
            Game& game = *menu->game;
            game.frontEnd.selectedCampaign = "Frontier";
            game.settings.unlockAll = c.setting;
            game.unlockAll = c.startOption;
            const test::DrawnFrame           frame = menu->frame();
            const std::optional<OverlayText> banner = frame.run("ADMIN  .  ALL MISSIONS OPEN  .  CTRL+SHIFT+U");
            ASSERT_EQ(banner.has_value(), c.shown) << screen << " " << c.setting << c.startOption;
            if (banner) {
                EXPECT_EQ(banner->position, glm::vec2(marginOf(1920) + 230.0f, 1080.0f - 74.0f));
                EXPECT_EQ(banner->size, 1.3f);
                EXPECT_TRUE(sameColour(banner->colour, palette::kWarning));
            }
            // Every mission open: nothing locked.
            if (screen == 8) { EXPECT_EQ(frame.has("LOCKED"), !c.shown); }
        }
    }
}

//-----------------------------------------------------------------------------
// A mission started from the list
//-----------------------------------------------------------------------------

// A campaign of one mission on a small map, so its start is quick.
constexpr const char* kDrillMissions =
    "[Mission Drill]\nName = Drill\nMap = Duo\nBriefing = A drill on a small field.\n"
    "Player = AtlanticCompact Human\nPlayer = RedDirectorate AI\n"
    "Objective = Main Primary Win the drill\n"
    "\n[Trigger Victory]\nWhen = Defeated 1\nDo = Complete Main\nDo = Win\n"
    "\n[Campaign Drills]\nName = Drills\nSide = Test\nHidden = yes\nMission = Drill\n";

// Plays on a copy of the data with small maps and the drill mission added. The rules are shared by
// the whole test program, so they are swapped once for this suite and put back at its end.
class MissionsStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        folder_ = new test::TempDir;
        // The steps depend on each other: the copy creates the folders, the drill is written into
        // them, and only then are the rules loaded.
        const std::string data = test::copyDataWithSmallMaps(*folder_);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when the rules are read.
        std::ofstream(fs::path(data) / "missions" / "drill.ini") << kDrillMissions;
        std::string error;
        // The result is kept in static members, so that a test can assert on it and show the
        // loader's message.
        loaded_ = Rules::loadAll(rules(), data, error);
        loadError_ = error;
    }
    static void TearDownTestSuite() {
        std::string error;
        // The shipped rules are loaded again before the folder goes, so tests that run later do
        // not see the small maps or the drill.
        Rules::loadAll(rules(), test::shippedDataDir(), error);
        delete folder_;
        folder_ = nullptr;
    }

    // Static, because the suite's set-up and tear-down run without a fixture object. The tear-down
    // deletes the folder.
    static inline test::TempDir* folder_ = nullptr;
    static inline bool        loaded_ = false;
    static inline std::string loadError_;
};

TEST_F(MissionsStart, StartMissionPlaysTheChosenMissionAndDrawsNothingMore) {
    ASSERT_TRUE(loaded_) << loadError_;
    auto  menu = menuOn(8);
    Game& game = *menu->game;
    // The drill's campaign is hidden and has no card to click, so it is chosen by its id. Hiding
    // affects the campaigns screen, and the missions screen still opens it.
    game.frontEnd.selectedCampaign = "Drills";
    game.options.seed = 5;
    // From here on each mode that could be left over from the menu is switched on, so the checks
    // after the start prove that it was switched off.
    game.menuBackdrop = true;
    game.spectating = true;
    game.replayPlayback = true;
    game.options.showcase = true;
    game.options.stressCount = 40;
    game.options.menuBattle = true;
    game.settings.unlockAll = true;  // the banner would follow the button
    const test::DrawnFrame frame = menu->frame();
    EXPECT_EQ(game.selectedMission, "Drill");
    // The returned frame is the one in which the button was clicked, so it shows what was still
    // drawn once the match had started.
    const test::DrawnFrame started = menu->clickOn(frame, "START MISSION");
    // Starting leaves the menus for screen 0 and records the mission's id in the options.
    EXPECT_EQ(game.screen, 0);
    EXPECT_EQ(game.options.mission, "Drill");
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    EXPECT_FALSE(game.replayPlayback);
    EXPECT_FALSE(game.options.showcase);
    EXPECT_EQ(game.options.stressCount, 0);
    EXPECT_FALSE(game.options.menuBattle);
    // The world and the map are asserted first because the next checks read through them. The map
    // comes from the mission's own "Map = Duo", as the test chose none.
    ASSERT_NE(game.world, nullptr);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Duo");
    ASSERT_NE(game.world->missionRuntime.mission, nullptr);
    EXPECT_EQ(game.world->missionRuntime.mission->id, "Drill");
    // Nothing after the button that frame: no banner, no Back.
    EXPECT_FALSE(started.has("BACK"));
    EXPECT_FALSE(started.has("ADMIN  .  ALL MISSIONS OPEN  .  CTRL+SHIFT+U"));
}

}  // namespace
}  // namespace bkn::campaign_screens_test
