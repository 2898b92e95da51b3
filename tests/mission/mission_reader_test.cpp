// [Mission], [Trigger] and [Campaign] sections as a load reads them, and
// mission documents as the editor checks them.

#include "mission/mission_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/rules.h"
#include "defs/mission_def.h"
#include "mission/mission_base.h"

namespace bkn {
namespace {

using test::kMissionHead;
using test::missionSections;

// The mission base and the first error of reading text as one load.
class MissionReader : public ::testing::Test {
protected:
    // Supplies what the mission texts name, such as the map Kessel with its four starts, the
    // factions and the units.
    void SetUp() override { test::addMissionBase(rules); }

    // Loads into the fixture's rules, so a test can look at the result afterwards, and a second
    // call works on rules that have already been through a load. The file name matters because it
    // opens the messages.
    std::string loadError(const std::string& text, const std::string& file = "m.ini") {
        std::string error;
        const bool  read = Rules::readMissionSections(rules, missionSections(text, file), error);
        // The result and the message must agree: a load that fails says why, and one that reads
        // leaves no message.
        EXPECT_EQ(read, error.empty());
        return error;
    }
    // The first error of reading text as one load into rules of its own.
    static std::string freshLoadError(const std::string& text) {
        // Rules of its own keep a table of cases independent: a mission listed by one case, or
        // left half read by it, cannot change the message of the next.
        Rules fresh;
        test::addMissionBase(fresh);
        std::string error;
        const bool  read = Rules::readMissionSections(fresh, missionSections(text), error);
        EXPECT_EQ(read, error.empty());
        return error;
    }
    // Returns a reference into the rules, so it should be read before the test loads again.
    const MissionDef& loaded(const std::string& text) {
        EXPECT_EQ(loadError(text), "");
        // Static, so that the reference stays valid when a failed load has listed no mission. The
        // test then goes on with default values after the failure noted above.
        static const MissionDef none;
        return rules.missionOrder.empty() ? none : *rules.missionOrder.back();
    }

    Rules rules;
};

TEST_F(MissionReader, MissionKeysAndTheirMessagesInReadingOrder) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[Mission M]\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n",
         "m.ini:1 [Mission M] Map = : no such map"},
        {"[Mission M]\nMap = Nope\nPlayer = AtlanticCompact Human\n", "m.ini:1 [Mission M] Map = Nope: no such map"},
        {"[Mission M]\nMap = Kessel\nFog = Y\n", "m.ini:3 [Mission M] Fog = Y: expected yes/no"},
        {"[Mission M]\nMap = Kessel\nSuperweaponsFrom = soon\n",
         "m.ini:3 [Mission M] SuperweaponsFrom = soon: expected a number"},
        {"[Mission M]\nMap = Kessel\nLight = Noon\n", "m.ini:1 [Mission M] Light = Noon: expected Day, Dusk or Night"},
        {"[Mission M]\nMap = Kessel\nWeather = Snow\n", "m.ini:1 [Mission M] Weather = Snow: no such [Weather]"},
        // the map's check comes before the Light line's, whatever their order in the file
        {"[Mission M]\nLight = Noon\nMap = Nope\n", "m.ini:1 [Mission M] Map = Nope: no such map"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = AtlanticCompact AI team\n"
         "Player = RedDirectorate AI\n",
         "m.ini:4 [Mission M] Player = AtlanticCompact AI team: 'team' needs a value"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\nName = X\n"
         "Allow = T72B Nope\n",
         "m.ini:6 [Mission M] Allow = T72B Nope: Allow = Nope: no such unit or structure"},
        // a bad Player line is reported rather than the count it leaves
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = Nope AI\n",
         "m.ini:4 [Mission M] Player = Nope AI: no [Faction Nope]"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\n", "m.ini:1 [Mission M] needs 2..8 Player lines"},
        {"[Mission M]\nMap = Kessel\n", "m.ini:1 [Mission M] needs 2..8 Player lines"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact AI\nPlayer = RedDirectorate Human\n",
         "m.ini:1 [Mission M] the first Player is you: make it Human"},
        {"[Mission M]\nMap = kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n"
         "Player = RedDirectorate AI\nPlayer = RedDirectorate AI\nPlayer = RedDirectorate AI\n",
         "m.ini:1 [Mission M] more Players than kessel has starts (4)"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n"
         "Area = Hill 10 20\n",
         "m.ini:5 [Mission M] Area = Hill 10 20: expected 'Name x z radius' or 'Name poly x z x z x z ...'"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n"
         "Objective = Hold Primary hidden\n",
         "m.ini:5 [Mission M] Objective = Hold Primary hidden: needs its text"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n"
         "Area = Hill 1 1 5\nCamera = Big Hill\n",
         "m.ini:6 [Mission M] Camera = Big Hill: no Area Big Hill in this mission (areas are listed in [Mission] "
         "before its triggers)"},
        {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\nRnage = 1\n",
         "m.ini:5 [Mission M] Rnage = 1: unknown key"},
    };
    // Fresh rules for each text, since nearly all of them define the same mission M.
    for (const Case& c : cases) EXPECT_EQ(freshLoadError(c.text), c.error) << c.text;
}

TEST_F(MissionReader, MissionValuesTakeTheLastEntryAndTheirDefaults) {
    // Most keys here keep the last entry, so Fog ends as yes, while Allow and Briefing add up over
    // their lines. Yes/no values may also be written as 1 or true.
    const MissionDef& m = loaded(std::string(kMissionHead) +
                                 "Fog = no\nFog = yes\nShowEnemies = 1\nSuperweaponsFrom = 90s\nLight = night\n"
                                 "Weather = Rain\nAllow = t72b fieldhq\nAllow = bmp2\nBriefing = First.\n"
                                 "Briefing = Second, then more.\nCamera = Town\nHidden = true\n");
    // Without a Name line the mission is called by its id.
    EXPECT_EQ(m.name, "M");
    EXPECT_EQ(m.map, "Kessel");
    EXPECT_TRUE(m.fog);
    EXPECT_TRUE(m.showEnemies);
    EXPECT_TRUE(m.hidden);
    EXPECT_FALSE(m.superweapons);
    // A unit letter after the number is accepted for this key, so 90s is 90 seconds; Repeat
    // refuses the same spelling.
    EXPECT_EQ(m.superweaponsFrom, 90.0f);
    EXPECT_EQ(m.light, "night");  // as written
    EXPECT_EQ(m.weather, "Rain");
    // the data's own spelling, so that exact comparisons later find them
    EXPECT_EQ(m.allow, (std::vector<std::string>{"T72B", "FieldHQ", "BMP2"}));
    // Records that an Allow line was there, which the plain mission further down, with no such
    // line, leaves false.
    EXPECT_TRUE(m.allowListed);
    EXPECT_EQ(m.briefing, (std::vector<std::string>{"First.", "Second, then more."}));
    // The area is stored by its index: Town is listed after Hill and Road, so it is 2.
    EXPECT_EQ(m.cameraArea, 2);
    ASSERT_EQ(m.players.size(), 2u);
    EXPECT_EQ(m.players[1].kind, MissionPlayerKind::AI);
    EXPECT_EQ(m.areas.size(), 3u);

    // A negative time is not reported but raised to 0.
    EXPECT_EQ(loaded(std::string(kMissionHead) + "SuperweaponsFrom = -5\n").superweaponsFrom, 0.0f);
    const MissionDef& plain = loaded(std::string(kMissionHead) + "Name = River crossing\n");
    EXPECT_EQ(plain.name, "River crossing");
    EXPECT_TRUE(plain.fog);
    EXPECT_FALSE(plain.allowListed);
    // -1 means that no camera area is named; the waves use the same value for no player.
    EXPECT_EQ(plain.cameraArea, -1);
    EXPECT_EQ(plain.waves.player, -1);
}

TEST_F(MissionReader, TriggersBelongToTheMissionBeforeThemInTheSameFile) {
    const std::string head = kMissionHead;  // 7 lines
    const std::string cases[][2] = {
        {"[Trigger T]\n" + head, "m.ini:1 [Trigger T] a [Trigger] belongs to the [Mission] before it in the same file"},
        {head + "[Campaign C]\n[Trigger T]\n",
         "m.ini:9 [Trigger T] a [Trigger] belongs to the [Mission] before it in the same file"},
        {head + "[Weather Fog]\n[Trigger T]\n",
         "m.ini:9 [Trigger T] a [Trigger] belongs to the [Mission] before it in the same file"},
        {head + "[Trigger Ambush]\n[Trigger AMBUSH]\n", "m.ini:9 [Trigger AMBUSH] a second [Trigger AMBUSH] in mission M"},
        {head + "[Trigger T]\nRepeat = 0\n", "m.ini:9 [Trigger T] Repeat = 0: expected seconds between firings"},
        {head + "[Trigger T]\nRepeat = 30s\n", "m.ini:9 [Trigger T] Repeat = 30s: expected seconds between firings"},
        {head + "[Trigger T]\nEnabled = maybe\n", "m.ini:9 [Trigger T] Enabled = maybe: expected yes/no"},
        {head + "[Trigger T]\nWhen2 = Time 5\n", "m.ini:9 [Trigger T] When2 = Time 5: unknown key"},
    };
    for (const auto& c : cases) EXPECT_EQ(freshLoadError(c[0]), c[1]) << c[0];

    // A [Trigger] in another file than its [Mission] is refused.
    std::vector<IniSection> sections = missionSections(head, "a.ini");
    // The trigger follows its mission directly in the joined list, so only the file name on the
    // section can tell that they do not belong together.
    for (IniSection& s : missionSections("[Trigger T]\n", "b.ini")) sections.push_back(s);
    std::string error;
    EXPECT_FALSE(Rules::readMissionSections(rules, sections, error));
    EXPECT_EQ(error, "b.ini:1 [Trigger T] a [Trigger] belongs to the [Mission] before it in the same file");

    // This load uses the same rules as the failed one above and must still read in full.
    const MissionDef& m = loaded(head + "[Trigger Ambush]\nEnabled = no\nRepeat = 30\n[Trigger Later]\n");
    ASSERT_EQ(m.triggers.size(), 2u);
    EXPECT_EQ(m.triggers[0].id, "Ambush");
    EXPECT_FALSE(m.triggers[0].enabled);
    EXPECT_EQ(m.triggers[0].repeatSeconds, 30.0f);
    EXPECT_TRUE(m.triggers[1].enabled);
    // 0 is the value of a trigger without a Repeat line, as Later shows.
    EXPECT_EQ(m.triggers[1].repeatSeconds, 0.0f);
}

TEST_F(MissionReader, CampaignLinesResolveAfterEveryMissionOfTheLoad) {
    // a campaign naming a mission of a later file
    std::vector<IniSection> sections = missionSections("[Campaign C]\nMission = later\nMission = M\n", "c.ini");
    // The order is campaign, then M, then Later, so neither mission exists when the campaign is
    // met. Its lines can be resolved only once the whole list has been read.
    for (IniSection& s : missionSections(std::string(kMissionHead), "m.ini")) sections.push_back(s);
    // Position 9 is the M in "[Mission M]", after the bracket, the word and the space. The head
    // has to begin with that header for this to give a mission Later.
    for (IniSection& s : missionSections(std::string(kMissionHead).replace(9, 1, "Later"), "n.ini"))
        sections.push_back(s);
    std::string error;
    // The checks below index into the campaign and its missions, so the test stops here if the
    // load fails.
    ASSERT_TRUE(Rules::readMissionSections(rules, sections, error)) << error;
    ASSERT_EQ(rules.campaignOrder.size(), 1u);
    ASSERT_EQ(rules.campaignOrder[0]->missions.size(), 2u);
    // "later" finds Later in another letter case, and the missions stand in the order of the
    // campaign's lines, not in the order they were loaded.
    EXPECT_EQ(rules.campaignOrder[0]->missions[0]->id, "Later");
    EXPECT_EQ(rules.campaignOrder[0]->missions[1]->id, "M");

    EXPECT_EQ(loadError("[Campaign C]\nName = The coast\nMission = Nope\nMission = Other\n", "c.ini"),
              "c.ini:3 [Campaign C] Mission = Nope: no such mission");
    // after a failed [Mission] no campaign line is resolved
    EXPECT_EQ(loadError("[Campaign C]\nMission = Nope\n[Mission M]\nMap = Nope\n", "c.ini"),
              "c.ini:3 [Mission M] Map = Nope: no such map");
}

TEST_F(MissionReader, TriggerNamesResolveByIndexAndEscapeTheirMessage) {
    // Built by hand instead of loaded, to call the resolving step alone. The id is needed because
    // the message names the mission.
    MissionDef m;
    m.id = "M";
    m.triggers.resize(2);
    m.triggers[0].id = "Ambush";
    m.triggers[1].id = "Relief";
    // Start actions, trigger conditions and trigger actions are separate lists, and a name in each
    // of them has to be resolved.
    m.startActions.emplace_back().triggerName = "relief";
    m.triggers[0].conditions.emplace_back().triggerName = "AMBUSH";
    m.triggers[1].actions.emplace_back();  // names none
    std::string error;
    ASSERT_TRUE(m.resolveTriggerRefs(error)) << error;
    EXPECT_EQ(m.startActions[0].trigger, 1);
    EXPECT_EQ(m.triggers[0].conditions[0].trigger, 0);
    // An empty name means that the action refers to no trigger, so it stays at -1 and is no error.
    EXPECT_EQ(m.triggers[1].actions[0].trigger, -1);

    // The byte 1 at the end shows up in the message as the four characters \x01.
    m.triggers[0].actions.emplace_back().triggerName = "Gone\x01";
    // Its trigger comes after the one with the missing name, so it shows that the pass goes on
    // after a failure instead of stopping at it.
    m.triggers[1].actions[0].triggerName = "Relief";
    EXPECT_FALSE(m.resolveTriggerRefs(error));
    EXPECT_EQ(error, "[Mission M]: no [Trigger Gone\\x01] in it");
    // The failed name leaves no index behind that could be mistaken for a trigger.
    EXPECT_EQ(m.triggers[0].actions[0].trigger, -1);
    EXPECT_EQ(m.triggers[1].actions[0].trigger, 1);  // the others still resolve
}

TEST_F(MissionReader, MessagesEscapeControlBytes) {
    // The value is echoed in the message, so the control byte has to be escaped there as well, not
    // just in the reason after it.
    EXPECT_EQ(loadError("[Mission M]\nMap = K\x01\n"), "m.ini:1 [Mission M] Map = K\\x01: no such map");
    EXPECT_EQ(loadError("[Campaign C]\nMission = N\x02\n", "c.ini"),
              "c.ini:2 [Campaign C] Mission = N\\x02: no such mission");
}

// nan, inf and numbers past the float range are no numbers anywhere in a mission.
TEST_F(MissionReader, NonFiniteNumbersAreRefusedEverywhere) {
    const std::string head = kMissionHead;  // 7 lines
    // 1e39 is written like an ordinary number but is past the largest float, about 3.4e38.
    const char* const words[] = {"nan", "inf", "1e39"};
    for (const char* w : words) {
        const std::string word = w;
        const std::string cases[][2] = {
            {"[Mission M]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI team " + word + "\n",
             "m.ini:4 [Mission M] Player = RedDirectorate AI team " + word + ": bad 'team " + word + "'"},
            {head + "SuperweaponsFrom = " + word + "\n",
             "m.ini:8 [Mission M] SuperweaponsFrom = " + word + ": expected a number"},
            {head + "Area = Far 10 10 " + word + "\n", "m.ini:8 [Mission M] Area = Far 10 10 " + word +
                                                         ": expected 'Name x z radius' or 'Name poly x z x z x z ...'"},
            {head + "[Trigger T]\nWhen = Inside 1 Hill " + word + "\n",
             "m.ini:9 [Trigger T] When = Inside 1 Hill " + word + ": '" + word + "' is not a count"},
            {head + "[Trigger T]\nDo = Timer " + word + " Go\n",
             "m.ini:9 [Trigger T] Do = Timer " + word + " Go: expected 'Timer seconds [text]'"},
            {head + "Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B count " + word + "\n",
             "m.ini:10 [Mission M] WaveUnit = T72B count " + word +
                 ": expected 'WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]'"},
        };
        for (const auto& c : cases) EXPECT_EQ(freshLoadError(c[0]), c[1]) << c[0];
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Mission documents
//-----------------------------------------------------------------------------

TEST_F(MissionReader, DocumentsReadOneMissionAndItsTriggers) {
    struct Case {
        std::string text;
        // The name of a map that counts as existing although the data has none of that name; empty
        // for none.
        std::string knownMap;
        std::string error;
    };
    // Swaps the six letters of Kessel for Fresh, a map the base does not have. The position found
    // in one copy of the head holds for the other because both have the same text.
    const std::string onNewMap = std::string(kMissionHead).replace(std::string(kMissionHead).find("Kessel"), 6, "Fresh");
    // A document is one [Mission] and then only [Trigger] sections. Breaking that is reported
    // without file or line, while an error inside a section keeps its position. FRESH lets the map
    // Fresh pass, so the known name is compared without letter case.
    const Case cases[] = {
        {"", "", "a mission starts with its [Mission] section"},
        {"[Trigger T]\n" + std::string(kMissionHead), "", "a mission starts with its [Mission] section"},
        {std::string(kMissionHead) + "[Campaign C]\n", "", "only [Trigger] sections follow a [Mission]"},
        {std::string(kMissionHead) + "[Trigger T]\n[Mission N]\n", "", "only [Trigger] sections follow a [Mission]"},
        {onNewMap, "", "m.ini:1 [Mission M] Map = Fresh: no such map"},
        {onNewMap, "FRESH", ""},  // the map being edited, not yet in the data
        {std::string(kMissionHead) + "[Trigger T]\nEnabled = no\n", "", ""},
    };
    for (const Case& c : cases) {
        MissionDef  m;
        // Starts with an old message, so the cases that read also prove that it is cleared and not
        // just left unset.
        std::string error = "stale";
        EXPECT_EQ(Rules::readMissionDoc(rules, missionSections(c.text), m, error, c.knownMap), c.error.empty())
            << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    // The mission tables stay as the last load left them.
    std::string error;
    ASSERT_TRUE(Rules::readMissionSections(rules, missionSections(std::string(kMissionHead) +
                                                                  "[Campaign C]\nMission = M\n"),
                                           error))
        << error;
    // These copies hold pointers, so the comparison below asks for the very same definitions in
    // the same order, not for equal new ones.
    const std::vector<MissionDef*>  order     = rules.missionOrder;
    const std::vector<CampaignDef*> campaigns = rules.campaignOrder;
    const size_t                    missions  = rules.missions.size();
    // A copy of the contents, since comparing pointers would not show a change made inside the
    // mission itself.
    const MissionDef                before    = *rules.missions.find("M");

    // Its id is Doc, which no load has used, so finding Doc in the rules afterwards would mean
    // that the document was added to them.
    const std::vector<IniSection> doc =
        missionSections("[Mission Doc]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n"
                        "Area = Hill 1 2 3\nObjective = Hold Primary Hold the hill\n[Trigger A]\nRepeat = 5\n"
                        "[Trigger B]\nEnabled = no\n");
    MissionDef first;
    MissionDef second;
    // The second mission begins with a name and four triggers left in it. It can equal the first
    // only if the reading clears them.
    second.name = "left over";
    second.triggers.resize(4);
    ASSERT_TRUE(Rules::readMissionDoc(rules, doc, first, error, ""));
    ASSERT_TRUE(Rules::readMissionDoc(rules, doc, second, error, ""));
    EXPECT_EQ(first, second);  // reset before reading
    EXPECT_EQ(first.id, "Doc");
    EXPECT_EQ(first.triggers.size(), 2u);
    // Reads once more into a mission that already holds this document, so lists that were added to
    // instead of rebuilt would come out twice as long.
    ASSERT_TRUE(Rules::readMissionDoc(rules, doc, second, error, ""));
    EXPECT_EQ(first, second);
    EXPECT_EQ(rules.missionOrder, order);
    EXPECT_EQ(rules.campaignOrder, campaigns);
    EXPECT_EQ(rules.missions.size(), missions);
    EXPECT_EQ(rules.missions.find("Doc"), nullptr);
    EXPECT_EQ(*rules.missions.find("M"), before);
    // Goes through the pointer saved before the documents were read, which still points at a
    // campaign because the order was found unchanged above.
    EXPECT_EQ(campaigns[0]->missions.size(), 1u);

    // A document is one file: its triggers are not checked for their file.
    std::vector<IniSection> split = missionSections(std::string(kMissionHead), "a.ini");
    // The same split over a.ini and b.ini that a load refuses with "belongs to the [Mission]
    // before it in the same file".
    for (IniSection& s : missionSections("[Trigger T]\n", "b.ini")) split.push_back(s);
    EXPECT_TRUE(Rules::readMissionDoc(rules, split, first, error, "")) << error;
}

}  // namespace
}  // namespace bkn
