// The match status strip (stress count, speed line, pointer-mode hints and the
// status line) and the mission panel (timer, wave line, objectives and the
// message feed), read from what they queue into the overlay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "defs/mission_def.h"
#include "hud_bar_queue.h"

namespace bkn::match_status_test {
namespace {

using test::HudBarWorld;

// Expected values shared by the tests below. Colour and alpha are part of each match, so a change
// of tint in the drawing code has to be repeated here. kAmber serves the sell and placing hints,
// the calm timer, the objectives heading and the bar at the panel's left edge.
constexpr float   kCentreX = 960.0f;  // of HudBarWorld's 1920 px screen
const glm::vec4   kWhite = hud_palette::kTextWhite;
const glm::vec4   kSpeedColour{0.9f, 0.88f, 0.8f, 0.9f};
const glm::vec4   kLaunchColour{1.0f, 0.5f, 0.3f, 1.0f};
// The timer's two late colours: kBlinkOn for the first half of each game second, kBlinkOff for the
// second half. kBlinkOff has the same value as kFailed, so a match by colour alone can't tell the
// two apart.
const glm::vec4   kBlinkOn{1.0f, 0.3f, 0.22f, 1.0f};
const glm::vec4   kBlinkOff{1.0f, 0.45f, 0.35f, 1.0f};
const glm::vec4   kAttacking{1.0f, 0.55f, 0.42f, 1.0f};
const glm::vec4   kDone{0.55f, 0.95f, 0.45f, 1.0f};
const glm::vec4   kFailed{1.0f, 0.45f, 0.35f, 1.0f};
const glm::vec4   kDark{0.03f, 0.035f, 0.03f, 1.0f};
const glm::vec4   kAmber{0.95f, 0.7f, 0.25f, 1.0f};
// The hints have to match the drawn text character for character, double spaces included. The text
// also sets the expected x through its width, so a changed hint moves as well as reads
// differently.
constexpr const char* kLaunchHint = "LMB on the map or minimap: launch  -  RMB/ESC cancel";
constexpr const char* kSellHint = "LMB a structure of yours: sell it  -  SHIFT keep selling  -  RMB/ESC cancel";
constexpr const char* kTurnHint =
    "LMB place (hold and move left/right to turn)  -  SHIFT keep placing  -  RMB/ESC cancel";
constexpr const char* kPlaceHint = "LMB place  -  SHIFT keep placing  -  RMB/ESC cancel";

// Works out the left edge that centres the text and looks for it there: text 200 px wide has to
// start at 960 - 100 = 860. Text, size, position and colour are all handed to the lookup.
bool hasCentred(const Game& game, float y, const std::string& text, float size, const glm::vec4& colour) {
    return test::hudHasText(game, {kCentreX - textWidth(text.c_str(), size) * 0.5f, y}, text, size, colour);
}

// Replaces the alpha instead of scaling it: withAlpha(kWhite, 0.9f) has alpha 0.9 whatever kWhite
// holds.
glm::vec4 withAlpha(const glm::vec4& colour, float alpha) { return {colour.r, colour.g, colour.b, alpha}; }

// A world running a mission of its own; the definition lives beside the game.
struct MissionWorld {
    // Owns the world whose runtime points at the mission declared next to it. That pointer leads
    // into this same object, so a copied or moved MissionWorld would still refer to the first
    // one's mission; the tests build it as a local and use it in place.
    HudBarWorld w;
    MissionDef  mission;

    MissionWorld() {
        // The best-wave entries in the settings are keyed by this id, so the wave line test has to
        // store its best under "stand" for it to show.
        mission.id = "stand";
        w.game.world->missionRuntime.mission = &mission;
    }
    Game&           game() { return w.game; }
    MissionRuntime& runtime() { return w.game.world->missionRuntime; }

    // Adds the definition and its state together, because a row pairs the two lists by index.
    // Pushing to only one of them would shift or drop rows; RowsOnlyWhereBothListsHoldThem does
    // that on purpose and bypasses this helper.
    void objective(const std::string& text, bool primary, ObjectiveState state) {
        mission.objectives.push_back({.id = text, .text = text, .primary = primary});
        runtime().objectiveStates.push_back(state);
    }
};

//-----------------------------------------------------------------------------
// Status strip
//-----------------------------------------------------------------------------

TEST(MatchStatusStrip, StressLineCountsSeatsZeroAndOne) {
    // smoothed is the frame time carried over from earlier frames and frameTime the new one; both
    // are in seconds. The expected rate comes from the mix of the two, not from the latest frame
    // alone.
    struct Case {
        const char* name;
        int32_t     stressCount;
        float       smoothed, frameTime;
        const char* text;  // null: no line
    };
    const Case cases[] = {
        {"no stress battle", 0, 1.0f / 60.0f, 1.0f / 60.0f, nullptr},
        {"steady at 60", 100, 1.0f / 60.0f, 1.0f / 60.0f, "3  vs  2      60 fps"},
        // 0.02 + (0.04 - 0.02) x 0.05 = 0.021 s: 47.6 frames a second.
        {"a slow frame moves it a twentieth", 100, 0.02f, 0.04f, "3  vs  2      48 fps"},
        {"a smoothed time of 0 is held at 0.0001 s", 100, 0.0f, 0.0f, "3  vs  2      10000 fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps shapes queued by one case from satisfying the checks
        // of the next.
        HudBarWorld w;
        Registry&   registry = w.registry();
        // Three units for seat 0, two for seat 1 and one for seat 2. The expected "3  vs  2" shows
        // that the third seat is left out of both counts.
        const int32_t seats[] = {0, 0, 0, 1, 1, 2};
        for (const int32_t seat : seats) {
            const Entity e = registry.create();
            registry.emplace<Unit>(e, Unit{});
            registry.emplace<Owner>(e, Owner{seat});
        }
        // If the count went by Owner alone, this entity would turn the left number into 4.
        const Entity building = registry.create();  // owned, but no unit
        registry.emplace<Owner>(building, Owner{0});
        // The value only switches the line on here: it is 100 in the drawn cases, while the
        // numbers shown come from the six units above.
        w.game.options.stressCount = c.stressCount;
        w.game.hud.smoothedFrameTime = c.smoothed;
        w.game.dt = c.frameTime;
        w.game.drawMatchStatus();
        // With no stress battle the whole queue has to stay empty, so this also shows that a
        // default world draws no other part of the strip.
        if (c.text == nullptr) {
            EXPECT_TRUE(test::hudQueued(w.game).empty());
            EXPECT_FLOAT_EQ(w.game.hud.smoothedFrameTime, c.smoothed);  // only the stress line smooths
            continue;
        }
        EXPECT_TRUE(hasCentred(w.game, 14.0f, c.text, 3.0f, kWhite));
    }
}

// The line shows at a speed other than 1, or while watching. The replay flag alone doesn't bring
// it up at speed 1, but it picks the prefix: with both flags set, "Replay" wins over "Watching AI
// vs AI".
TEST(MatchStatusStrip, SpeedLineWithItsPrefixAndRunningSuffix) {
    struct Case {
        const char* name;
        int32_t     speed;
        float       achieved;
        bool        watching, replay;
        const char* text;  // null: no line
    };
    // The running suffix needs a speed above 8 in these cases: speed 8 achieving 1 gets none,
    // while 16 achieving 12 does. It also needs less than nine tenths of the speed: 0.9 x 16 =
    // 14.4 is just enough to leave it out. That limit is written as a float product so the
    // comparison meets exact equality. The achieved speed is rounded, 30.4 to x30.
    const Case cases[] = {
        {"speed 1, playing", 1, 1.0f, false, false, nullptr},
        {"speed 2", 2, 2.0f, false, false, "Speed x2  (+/-)"},
        {"speed 16 achieving 12", 16, 12.0f, false, false, "Speed x16  (running x12)  (+/-)"},
        {"speed 16 achieving exactly 0.9 of it", 16, 0.9f * 16.0f, false, false, "Speed x16  (+/-)"},
        {"speed 8 achieving 1", 8, 1.0f, false, false, "Speed x8  (+/-)"},
        {"speed 128 achieving 30.4", 128, 30.4f, false, false, "Speed x128  (running x30)  (+/-)"},
        {"watching at speed 1", 1, 1.0f, true, false, "Watching AI vs AI   Speed x1  (+/-)"},
        {"watching at speed 32 achieving 20", 32, 20.0f, true, false,
         "Watching AI vs AI   Speed x32  (running x20)  (+/-)"},
        {"a replay at speed 1", 1, 1.0f, false, true, nullptr},
        {"a watched replay at speed 1", 1, 1.0f, true, true, "Replay   Speed x1  (+/-)"},
        {"a replay at speed 4", 4, 4.0f, false, true, "Replay   Speed x4  (+/-)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        w.game.gameSpeed = c.speed;
        w.game.speedAchieved = c.achieved;
        w.game.spectating = c.watching;
        w.game.replayPlayback = c.replay;
        w.game.drawMatchStatus();
        if (c.text == nullptr) {
            // Counting by colour finds the line whatever its text or position, so a wrongly worded
            // line fails here too.
            EXPECT_EQ(test::hudCountColour(w.game, kSpeedColour), 0);
            continue;
        }
        EXPECT_TRUE(hasCentred(w.game, 78.0f, c.text, 1.8f, kSpeedColour));
    }
}

// Sell mode gives no hint while watching, in a replay or on the menu backdrop, each tested alone.
// The launch and placing hints don't exclude each other: with both active, both are queued at y
// 20.
TEST(MatchStatusStrip, PointerModeHintsShareTheLineAtTwenty) {
    // These differ only in the flags that choose the placing hint. The plain definition gets the
    // turning hint; a supply depot or a shore building gets the one without it. They are declared
    // outside the loop because each world keeps a pointer to one of them.
    BuildingDef factory, depot, shore;
    depot.SupplyDepot = true;
    shore.Shore = true;
    struct Case {
        const char*        name;
        bool               aimed, sell, watching, replay, backdrop;
        const BuildingDef* placing;
        // Every hint the case expects, with its colour; an empty list means that none may be
        // drawn.
        std::vector<std::pair<const char*, glm::vec4>> hints;
    };
    const Case cases[] = {
        {"none", false, false, false, false, false, nullptr, {}},
        {"a launch awaits its target", true, false, false, false, false, nullptr, {{kLaunchHint, kLaunchColour}}},
        {"sell mode", false, true, false, false, false, nullptr, {{kSellHint, kAmber}}},
        {"sell mode while watching", false, true, true, false, false, nullptr, {}},
        {"sell mode in a replay", false, true, false, true, false, nullptr, {}},
        {"sell mode on the backdrop", false, true, false, false, true, nullptr, {}},
        {"placing a factory", false, false, false, false, false, &factory, {{kTurnHint, kAmber}}},
        {"placing a supply depot", false, false, false, false, false, &depot, {{kPlaceHint, kAmber}}},
        {"placing a shore building", false, false, false, false, false, &shore, {{kPlaceHint, kAmber}}},
        {"launch and placing overlap", true, false, false, false, false, &factory,
         {{kLaunchHint, kLaunchColour}, {kTurnHint, kAmber}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        // A bare entity is enough to stand for a launch awaiting its target; it needs no
        // components for the hint to show.
        if (c.aimed) w.game.aimedSuperweapon = w.registry().create();
        w.game.sellMode = c.sell;
        w.game.spectating = c.watching;
        w.game.replayPlayback = c.replay;
        w.game.menuBackdrop = c.backdrop;
        w.game.placing = c.placing;
        w.game.drawMatchStatus();
        for (const auto& [text, colour] : c.hints) EXPECT_TRUE(hasCentred(w.game, 20.0f, text, 2.0f, colour)) << text;
        // Two colours cover all four hints, since the sell hint and both placing hints are amber.
        if (c.hints.empty()) {
            EXPECT_EQ(test::hudCountColour(w.game, kLaunchColour), 0);
            EXPECT_EQ(test::hudCountColour(w.game, kAmber), 0);
        }
    }
}

// Alpha is the time left divided by 0.5 s and held at 1: 0.25 s gives 0.5 and 0.1 s gives 0.2. At
// 0 or below nothing is queued at all, rather than text with alpha 0. The line also works with the
// editor active.
TEST(MatchStatusStrip, StatusLineFadesOverItsLastHalfSecond) {
    struct Case {
        const char* name;
        float       seconds;
        bool        editorDocument;
        float       alpha;  // below 0: not drawn
    };
    const Case cases[] = {
        {"three seconds left", 3.0f, false, 1.0f},
        {"half a second left", 0.5f, false, 1.0f},
        {"a quarter second left", 0.25f, false, 0.5f},
        {"a tenth left", 0.1f, false, 0.2f},
        {"run out", 0.0f, false, -1.0f},
        {"below 0", -1.0f, false, -1.0f},
        {"in the editor", 2.0f, true, 1.0f},
        {"in the editor, fading", 0.25f, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        w.game.editor.active = c.editorDocument;
        // The colour passed in has no alpha of its own; the fourth component expected below comes
        // purely from the seconds left.
        w.game.setStatusLine("Can't build there", {1.0f, 0.45f, 0.35f}, c.seconds);
        w.game.drawMatchStatus();
        if (c.alpha < 0.0f) {
            EXPECT_TRUE(test::hudQueued(w.game).empty());
            continue;
        }
        EXPECT_TRUE(hasCentred(w.game, 50.0f, "Can't build there", 2.5f, {1.0f, 0.45f, 0.35f, c.alpha}));
    }
}

//-----------------------------------------------------------------------------
// Mission panel
//-----------------------------------------------------------------------------

TEST(MatchStatusMission, DrawnAndAgedOnlyInAMissionOnTheOpenMatch) {
    struct Case {
        const char* name;
        bool        mission, backdrop, shots;
        int32_t     screen;
        bool        drawn;
    };
    const Case cases[] = {
        {"a mission", true, false, false, 0, true},
        {"no mission", false, false, false, 0, false},
        {"the backdrop", true, true, false, 0, false},
        {"a camera path", true, false, true, 0, false},
        {"a menu screen over it", true, false, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        Game&        g = m.game();
        // MissionWorld always installs its mission, so the case without one has to take it out
        // again.
        if (!c.mission) m.runtime().mission = nullptr;
        g.menuBackdrop = c.backdrop;
        g.options.cinematic = c.shots;
        g.screen = c.screen;
        // Half a second takes the message from age 1.0 to 1.5 when the panel runs. Both ages lie
        // in the span of full strength, so the text is expected with alpha 1.
        g.dt = 0.5f;
        g.messageFeed.push_back({"Hold the ridge", {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f});
        g.drawMissionPanel();
        // Stops the case here if the feed was emptied, since the next check indexes its first
        // element.
        ASSERT_EQ(g.messageFeed.size(), 1u);
        EXPECT_FLOAT_EQ(g.messageFeed[0].age, c.drawn ? 1.5f : 1.0f);
        EXPECT_EQ(test::hudHasText(g, {18.0f, 18.0f}, "Hold the ridge", 1.7f, {1.0f, 1.0f, 1.0f, 1.0f}), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(test::hudQueued(g).empty());
        }
    }
}

// Rows are 24 px apart, so the boxes meet without a gap: 14 to 38, then 38 to 62. Each starts 8 px
// left of its text and ends at the text width + 30, which is 12 px past the end of text that
// begins at 18.
TEST(MatchStatusMission, OnlyMessagesStartAtEighteen) {
    MissionWorld m;
    Game&        g = m.game();
    // No time passes, so the ages stay at 1 and 2 s, where messages are at full strength.
    g.dt = 0.0f;
    g.messageFeed.push_back({"First", {0.9f, 0.9f, 0.8f, 1.0f}, 1.0f});
    g.messageFeed.push_back({"Second", {0.5f, 0.9f, 0.4f, 1.0f}, 2.0f});
    g.drawMatchStatus();
    EXPECT_TRUE(test::hudHasText(g, {18.0f, 18.0f}, "First", 1.7f, {0.9f, 0.9f, 0.8f, 1.0f}));
    EXPECT_TRUE(test::hudHasRect(g, {10.0f, 14.0f}, {textWidth("First", 1.7f) + 30.0f, 38.0f}, hudPanelDark(0.6f)));
    EXPECT_TRUE(test::hudHasText(g, {18.0f, 42.0f}, "Second", 1.7f, {0.5f, 0.9f, 0.4f, 1.0f}));
    EXPECT_TRUE(test::hudHasRect(g, {10.0f, 38.0f}, {textWidth("Second", 1.7f) + 30.0f, 62.0f}, hudPanelDark(0.6f)));
    // The boxes are told apart by their alpha: 0.6 for messages, 0.8 for the timer and wave line,
    // 0.78 for objectives. That lets a count by colour prove that the other parts are absent.
    EXPECT_EQ(test::hudCountColour(g, hudPanelDark(0.8f)), 0);    // no timer or wave box
    EXPECT_EQ(test::hudCountColour(g, hudPanelDark(0.78f)), 0);   // no objectives panel
}

TEST(MatchStatusMission, MessagesFadeInAndOut) {
    struct Case {
        const char* name;
        float       age;
        float       fade;
    };
    const Case cases[] = {
        {"just added", 0.0f, 0.0f},
        {"an eighth of a second", 0.125f, 0.5f},
        {"a quarter second", 0.25f, 1.0f},
        {"five seconds", 5.0f, 1.0f},
        {"twelve seconds", 12.0f, 1.0f},
        {"thirteen seconds", 13.0f, 0.5f},
        {"fourteen seconds", 14.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        Game&        g = m.game();
        // A frame time of 0 makes the fade depend on exactly the age in the table; it also keeps
        // the 14 s message from passing its limit and being dropped.
        g.dt = 0.0f;
        // The message has an alpha of 0.5 so that the test can tell scaling from replacing: at 13
        // s the text is expected at 0.5 x 0.5 = 0.25 and the box at 0.6 x 0.5 = 0.3.
        g.messageFeed.push_back({"Reinforcements inbound", {0.8f, 0.6f, 0.4f, 0.5f}, c.age});
        g.drawMissionPanel();
        EXPECT_TRUE(test::hudHasText(g, {18.0f, 18.0f}, "Reinforcements inbound", 1.7f,
                                     {0.8f, 0.6f, 0.4f, 0.5f * c.fade}));
        EXPECT_TRUE(test::hudHasRect(g, {10.0f, 14.0f},
                                     {textWidth("Reinforcements inbound", 1.7f) + 30.0f, 38.0f},
                                     hudPanelDark(0.6f * c.fade)));
    }
}

// The panel call itself shortens the feed. It adds the frame time first, so 14.0 + 0.016 is over
// the limit and goes, while 13.9 + 0.05 = 13.95 stays. Age is checked for each message, not just
// at the front, and the survivors keep their order.
TEST(MatchStatusMission, FeedKeepsTheFiveNewestAndDropsTheOld) {
    struct Case {
        const char*              name;
        std::vector<float>       ages;  // oldest first
        float                    frameTime;
        // Messages are named by their index in ages, so {"0", "2"} means that the middle one of
        // three was removed.
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"six at once", {0, 0, 0, 0, 0, 0}, 0.016f, {"1", "2", "3", "4", "5"}},
        {"seven at once", {0, 0, 0, 0, 0, 0, 0}, 0.016f, {"2", "3", "4", "5", "6"}},
        {"one 14 s old is gone next frame", {14.0f, 3.0f}, 0.016f, {"1"}},
        {"one just under stays", {13.9f, 3.0f}, 0.05f, {"0", "1"}},
        {"an old one among new ones", {1.0f, 14.5f, 2.0f}, 0.016f, {"0", "2"}},
        {"old ones go before the count", {15, 1, 1, 1, 1, 1}, 0.016f, {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        Game&        g = m.game();
        g.dt = c.frameTime;
        for (size_t i = 0; i < c.ages.size(); ++i)
            g.messageFeed.push_back({std::to_string(i), {1.0f, 1.0f, 1.0f, 1.0f}, c.ages[i]});
        g.drawMissionPanel();
        std::vector<std::string> kept;
        for (const HudMessage& message : g.messageFeed) kept.push_back(message.text);
        EXPECT_EQ(kept, c.kept);
    }
}

// The time left is deadline minus clock, rounded up to whole seconds and held at 0 once passed.
// The blink goes by the unrounded time: 60.5 s reads 1:01 in amber, but 59.2 s reads 1:00 and
// already blinks.
TEST(MatchStatusMission, TimerBoxCountsDownAndBlinksInItsLastMinute) {
    struct Case {
        const char* name;
        float       deadline, clock;
        // Separate from clock: the mission clock gives the time left, while this one only sets the
        // blink phase. 3.2 falls in the first half of its second and 3.7 in the second half.
        double      gameClock;
        std::string label;
        const char* text;  // null: no box
        glm::vec4   colour;
    };
    // A negative deadline means no timer, while 0 is a real deadline that has been reached. The
    // held 10^8 s splits into 1666666 whole minutes, or 99999960 s, and 40 s.
    const Case cases[] = {
        {"no timer", -1.0f, 10.0f, 0.0, "", nullptr, {}},
        {"two minutes left", 130.0f, 10.0f, 0.0, "", "TIME  2:00", kAmber},
        {"61 s left", 71.0f, 10.0f, 0.2, "", "TIME  1:01", kAmber},
        {"60.5 s left reads 1:01", 70.5f, 10.0f, 0.2, "", "TIME  1:01", kAmber},
        {"59.2 s left, first half second", 69.2f, 10.0f, 3.2, "", "TIME  1:00", kBlinkOn},
        {"59.2 s left, second half second", 69.2f, 10.0f, 3.7, "", "TIME  1:00", kBlinkOff},
        {"passed, first half second", 30.0f, 45.0f, 10.2, "", "TIME  0:00", kBlinkOn},
        {"passed, second half second", 30.0f, 45.0f, 10.7, "", "TIME  0:00", kBlinkOff},
        {"its own label", 100.0f, 0.0f, 0.0, "EVACUATION", "EVACUATION  1:40", kAmber},
        {"a deadline at 0", 0.0f, 0.0f, 0.0, "", "TIME  0:00", kBlinkOn},
        // A wild deadline is held to 10^8 s instead of overflowing the whole seconds.
        {"a deadline of 1e30 s", 1e30f, 0.0f, 0.0, "", "TIME  1666666:40", kAmber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        Game&        g = m.game();
        m.runtime().timerEnd = c.deadline;
        m.runtime().clock = c.clock;
        m.runtime().timerText = c.label;
        g.elapsed = c.gameClock;
        g.drawMissionPanel();
        if (c.text == nullptr) {
            EXPECT_TRUE(test::hudQueued(g).empty());
            continue;
        }
        // The box is sized from its text, with 14 px on either side: text 200 px wide starts at
        // 860 in a box from 846 to 1074. The box's bottom pixel row, 41 to 42, is a line in the
        // text's colour, so it blinks along.
        const float half = textWidth(c.text, 2.8f) * 0.5f;
        EXPECT_TRUE(test::hudHasText(g, {kCentreX - half, 12.0f}, c.text, 2.8f, c.colour));
        EXPECT_TRUE(test::hudHasRect(g, {kCentreX - half - 14.0f, 6.0f}, {kCentreX + half + 14.0f, 42.0f},
                                     hudPanelDark(0.8f)));
        EXPECT_TRUE(test::hudHasRect(g, {kCentreX - half - 14.0f, 41.0f}, {kCentreX + half + 14.0f, 42.0f}, c.colour));
    }
}

// Held time is cut to whole seconds, so 125.7 s reads 2:05, unlike the timer, which rounds up.
// Wave 0 reads GET READY. A beaten wave loses the attacker count and turns the line white. A best
// wave shows only when it is above 0 and stored for this mission's id.
TEST(MatchStatusMission, WaveLineWithHeldTimeAttackersAndBestWave) {
    struct Case {
        const char* name;
        int32_t     wave;
        bool        beaten;
        int32_t     left;
        float       clock;
        bool        timer;
        const char* bestId;  // null: no entry
        int32_t     best;
        const char* text;
        glm::vec4   colour;
    };
    const Case cases[] = {
        {"under way with a best", 3, false, 7, 125.7f, false, "stand", 5,
         "WAVE 3   HELD 2:05   7 ATTACKING   BEST WAVE 5", kAttacking},
        {"beaten", 3, true, 0, 125.7f, false, "stand", 5, "WAVE 3   HELD 2:05   BEST WAVE 5", kWhite},
        {"before the first wave", 0, false, 0, 30.0f, false, nullptr, 0, "GET READY   HELD 0:30", kWhite},
        {"a best of 0", 1, false, 12, 61.0f, false, "stand", 0, "WAVE 1   HELD 1:01   12 ATTACKING", kAttacking},
        {"a best of another mission", 1, false, 12, 61.0f, false, "other", 9, "WAVE 1   HELD 1:01   12 ATTACKING",
         kAttacking},
        {"a best of 1", 2, true, 0, 600.0f, false, "stand", 1, "WAVE 2   HELD 10:00   BEST WAVE 1", kWhite},
        {"under the timer box", 3, false, 7, 125.7f, true, "stand", 5,
         "WAVE 3   HELD 2:05   7 ATTACKING   BEST WAVE 5", kAttacking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        Game&        g = m.game();
        // Naming a wave player is what turns the line on; NoWaveLineWithoutAWavePlayer sets a wave
        // without one and expects nothing.
        m.mission.waves.player = 1;
        MissionRuntime& runtime = m.runtime();
        runtime.wave = c.wave;
        runtime.waveBeaten = c.beaten;
        runtime.waveUnitsLeft = c.left;
        runtime.clock = c.clock;
        // Puts the deadline ten minutes past the clock, so the timer box is present and pushes the
        // wave line down.
        if (c.timer) runtime.timerEnd = c.clock + 600.0f;
        // The second number of the entry doesn't appear in the line: HELD comes from the mission
        // clock, not from the stored best.
        if (c.bestId != nullptr) g.settings.bestWaves[c.bestId] = {c.best, 300};
        g.drawMissionPanel();
        const float half = textWidth(c.text, 1.8f) * 0.5f;
        // Without a timer the box takes the timer's place at y 6. With one it starts at 48,
        // leaving 6 px under the timer box that ends at 42.
        const float y0 = c.timer ? 48.0f : 6.0f;
        EXPECT_TRUE(test::hudHasText(g, {kCentreX - half, y0 + 6.0f}, c.text, 1.8f, c.colour));
        EXPECT_TRUE(test::hudHasRect(g, {kCentreX - half - 12.0f, y0}, {kCentreX + half + 12.0f, y0 + 28.0f},
                                     hudPanelDark(0.8f)));
    }
}

// A wave number in the runtime isn't enough to draw the line, and a mission with no timer,
// objectives or messages queues nothing.
TEST(MatchStatusMission, NoWaveLineWithoutAWavePlayer) {
    MissionWorld m;
    m.runtime().wave = 2;
    m.game().drawMissionPanel();
    EXPECT_TRUE(test::hudQueued(m.game()).empty());
}

// Rows start at y 44 and are 22 px apart, so the three shown ones sit at 44, 66 and 88. The panel
// ends at 48 + 22 x 3 = 114.
TEST(MatchStatusMission, ObjectiveRowsByState) {
    MissionWorld m;
    Game&        g = m.game();
    m.objective("Hold the bridge", true, ObjectiveState::Shown);
    m.objective("Not yet told", true, ObjectiveState::Hidden);
    m.objective("Take the depot", true, ObjectiveState::Done);
    m.objective("Save the convoy", false, ObjectiveState::Failed);
    // Shows that the panel moves the feed down: its text starts at y 126, 12 px below the panel's
    // bottom edge, instead of at 18.
    g.messageFeed.push_back({"News", {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f});
    g.drawMissionPanel();

    const std::string optional = "Save the convoy  (optional)";
    // Each row adds 30 px to its text width for the checkbox column. The optional row adds 90
    // more, a fixed allowance for its suffix instead of the suffix's measured width. The heading
    // counts without any addition.
    const float width = std::max({textWidth("OBJECTIVES", 1.5f), textWidth("Hold the bridge", 1.7f) + 30.0f,
                                  textWidth("Take the depot", 1.7f) + 30.0f,
                                  textWidth("Save the convoy", 1.7f) + 120.0f});
    // Three rows: the hidden one takes none.
    EXPECT_TRUE(test::hudHasRect(g, {10.0f, 12.0f}, {width + 30.0f, 114.0f}, hudPanelDark(0.78f)));
    EXPECT_TRUE(test::hudHasRect(g, {10.0f, 12.0f}, {12.0f, 114.0f}, kAmber));
    EXPECT_TRUE(test::hudHasText(g, {18.0f, 18.0f}, "OBJECTIVES", 1.5f, kAmber));
    // Looks at y 66, where the second objective would be if hidden ones kept their place; "Take
    // the depot" is expected there instead.
    EXPECT_FALSE(test::hudHasText(g, {40.0f, 66.0f}, "Not yet told", 1.7f, kWhite));

    // Open: an empty white box, full-strength text.
    EXPECT_TRUE(test::hudHasRect(g, {18.0f, 47.0f}, {30.0f, 59.0f}, withAlpha(kWhite, 0.9f)));
    // The 12 px box is made hollow by a dark 8 px square laid 2 px inside it. The other states are
    // recognised by what replaces that square: nothing when done, a dash 2 px high when failed.
    EXPECT_TRUE(test::hudHasRect(g, {20.0f, 49.0f}, {28.0f, 57.0f}, kDark));
    EXPECT_TRUE(test::hudHasText(g, {40.0f, 44.0f}, "Hold the bridge", 1.7f, kWhite));
    // Done: a solid green box, the text dimmed.
    EXPECT_TRUE(test::hudHasRect(g, {18.0f, 69.0f}, {30.0f, 81.0f}, withAlpha(kDone, 0.9f)));
    // Both dark shapes have to be missing at this row's offsets, the hollow centre and the dash;
    // either would make the box look open or failed.
    EXPECT_FALSE(test::hudHasRect(g, {20.0f, 71.0f}, {28.0f, 79.0f}, kDark));
    EXPECT_FALSE(test::hudHasRect(g, {20.0f, 74.0f}, {28.0f, 76.0f}, kDark));
    EXPECT_TRUE(test::hudHasText(g, {40.0f, 66.0f}, "Take the depot", 1.7f, withAlpha(kDone, 0.75f)));
    // Failed: a dashed red box, the suffixed text dimmed and struck through.
    EXPECT_TRUE(test::hudHasRect(g, {18.0f, 91.0f}, {30.0f, 103.0f}, withAlpha(kFailed, 0.9f)));
    EXPECT_TRUE(test::hudHasRect(g, {20.0f, 96.0f}, {28.0f, 98.0f}, kDark));
    EXPECT_TRUE(test::hudHasText(g, {40.0f, 88.0f}, optional, 1.7f, withAlpha(kFailed, 0.75f)));
    // The strike covers the suffix too, and has full alpha while the text under it is dimmed to
    // 0.75.
    EXPECT_TRUE(test::hudHasRect(g, {40.0f, 97.0f}, {40.0f + textWidth(optional.c_str(), 1.7f), 98.5f}, kFailed));
    // Only the failed one is struck through.
    EXPECT_FALSE(test::hudHasRect(g, {40.0f, 53.0f}, {40.0f + textWidth("Hold the bridge", 1.7f), 54.5f}, kWhite));
    EXPECT_FALSE(test::hudHasRect(g, {40.0f, 75.0f}, {40.0f + textWidth("Take the depot", 1.7f), 76.5f}, kDone));

    // The feed 16 px under the panel.
    EXPECT_TRUE(test::hudHasText(g, {18.0f, 126.0f}, "News", 1.7f, {1.0f, 1.0f, 1.0f, 1.0f}));
}

// The widest row or the heading sets the width, whichever is larger. With a single row the panel
// always ends at 48 + 22 = 70, so only the right edge differs between the cases.
TEST(MatchStatusMission, PanelWidthFromTheWidestShownObjective) {
    const std::string longText = "Escort the supply column through the northern pass";
    struct Case {
        const char*    name;
        std::string    text;
        bool           primary;
        ObjectiveState state;
        float          width;  // the panel's right edge minus 30
    };
    const Case cases[] = {
        {"a short one keeps the heading's width", "Go", true, ObjectiveState::Shown, textWidth("OBJECTIVES", 1.5f)},
        {"a long primary", longText, true, ObjectiveState::Shown, textWidth(longText.c_str(), 1.7f) + 30.0f},
        {"an optional one adds 90 pixels", longText, false, ObjectiveState::Shown,
         textWidth(longText.c_str(), 1.7f) + 120.0f},
        {"a done optional one too", longText, false, ObjectiveState::Done, textWidth(longText.c_str(), 1.7f) + 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        m.objective(c.text, c.primary, c.state);
        m.game().drawMissionPanel();
        EXPECT_TRUE(test::hudHasRect(m.game(), {10.0f, 12.0f}, {c.width + 30.0f, 70.0f}, hudPanelDark(0.78f)));
    }
}

// The number of rows is the shorter of the two list lengths, so an objective without a state, or a
// state without an objective, is skipped. With no rows the heading goes too.
TEST(MatchStatusMission, RowsOnlyWhereBothListsHoldThem) {
    struct Case {
        const char* name;
        size_t      objectives, states;
        int32_t     rows;
    };
    const Case cases[] = {
        {"as many of each", 3, 3, 3},
        {"fewer states", 3, 1, 1},
        {"fewer objectives", 1, 3, 1},
        {"no states", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld m;
        for (size_t i = 0; i < c.objectives; ++i)
            m.mission.objectives.push_back({.id = "o", .text = "Objective " + std::to_string(i)});
        m.runtime().objectiveStates.assign(c.states, ObjectiveState::Shown);
        m.game().drawMissionPanel();
        int32_t rows = 0;
        // Probes all three row positions whatever the case expects, so a surplus row raises the
        // count and fails as well. Each lookup adds 0 or 1.
        for (size_t i = 0; i < 3; ++i)
            rows += test::hudHasText(m.game(), {40.0f, 44.0f + 22.0f * float(i)}, "Objective " + std::to_string(i),
                                     1.7f, kWhite);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(test::hudHasText(m.game(), {18.0f, 18.0f}, "OBJECTIVES", 1.5f, kAmber), c.rows > 0);
    }
}

// Checks order by position in the queue: the speed line from the strip has to come before the
// timer box from the panel. A deadline of 100 s gives the label "TIME  1:40" that sizes the
// expected box.
TEST(MatchStatusMission, TheStripCallsThePanelLast) {
    MissionWorld m;
    Game&        g = m.game();
    g.gameSpeed = 4;
    m.runtime().timerEnd = 100.0f;
    g.drawMatchStatus();
    // The expected shapes are recorded through the same renderer calls, then searched for in the
    // real queue. Text, size, position and colour must therefore repeat what the strip draws; the
    // colour array holds the values of kSpeedColour.
    const auto speedLine = test::hudShapes([](Renderer& r) {
        const float colour[4] = {0.9f, 0.88f, 0.8f, 0.9f};
        r.drawText({kCentreX - textWidth("Speed x4  (+/-)", 1.8f) * 0.5f, 78.0f}, "Speed x4  (+/-)", 1.8f, colour);
    });
    const float half = textWidth("TIME  1:40", 2.8f) * 0.5f;
    const auto  box = test::hudShapes([&](Renderer& r) {
        r.fillRect({kCentreX - half - 14.0f, 6.0f}, {kCentreX + half + 14.0f, 42.0f}, glm::value_ptr(hudPanelDark(0.8f)));
    });
    const int64_t speedAt = test::hudFind(test::hudQueued(g), speedLine);
    const int64_t boxAt = test::hudFind(test::hudQueued(g), box);
    // Both have to be found before they are compared: a negative result for a missing speed line
    // would otherwise pass the less-than check.
    ASSERT_GE(speedAt, 0);
    ASSERT_GE(boxAt, 0);
    EXPECT_LT(speedAt, boxAt);
}

}  // namespace
}  // namespace bkn::match_status_test
