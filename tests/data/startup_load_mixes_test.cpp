// Which user files the start-up load keeps and which it leaves out, for mixes
// of good and bad files, against the rule it has always followed: the whole
// list when it loads, else the data and then each file in turn with the files
// kept before it, a whole load each. Then how many whole loads it takes.

#include "data/folders.h"
#include "data/rules.h"
#include "data/startup_load.h"
#include "data/startup_load_local.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

using test::TempDir;
using test::UserFolderScope;

// What a load ended with, by id in load order.
struct Outcome {
    // Plain strings rather than pointers into Rules, so two outcomes can be compared after the
    // Rules they came from are gone.
    bool                     ok = false;
    std::string              error;
    std::vector<std::string> leftOut;
    std::vector<std::string> maps, missions, campaigns;
    std::vector<std::string> campaignMissions;  // "campaign: mission" per line
};

// Reads the order lists, not the lookup tables, so a difference in load order shows up as well as
// a missing entry.
Outcome outcomeOf(const Rules& r, bool ok, const std::string& error) {
    Outcome o;
    o.ok = ok;
    o.error = error;
    o.leftOut = r.leftOutUserFiles;
    for (const MapDef* m : r.mapOrder) o.maps.push_back(m->id);
    for (const MissionDef* m : r.missionOrder) o.missions.push_back(m->id);
    // Missions are flattened with their campaign's id, such as "C: One", so one comparison covers
    // both which missions a campaign links to and their order.
    for (const CampaignDef* c : r.campaignOrder) {
        o.campaigns.push_back(c->id);
        for (const MissionDef* m : c->missions) o.campaignMissions.push_back(c->id + ": " + m->id);
    }
    return o;
}

// The rule spelled out with the loader alone: a fresh Rules per trial.
Outcome keptOneByOne(const std::string& data, const std::string& user) {
    GatheredSections g;
    std::string error;
    // A non-fatal check, since gtest's ASSERT macros need a function returning void and this one
    // returns an Outcome.
    EXPECT_TRUE(gatherSections(data, user, g, error)) << error;
    std::vector<IniSection> sections = g.sections;
    // Each trial fills its own scratch Rules, so nothing a refused list left behind can help or
    // hinder the next one.
    auto loads = [&data](const std::vector<IniSection>& list, std::string& message) {
        Rules scratch;
        return Rules::loadSections(scratch, list, data, message);
    };
    // Starts with the files already refused while gathering, such as a second map of the same id.
    // Their messages therefore come before those of files refused by a load.
    std::vector<std::string> leftOut = g.leftOut;
    std::string whole;
    if (!loads(sections, whole)) {
        // The data's sections stand first in the gathered list, so the first dataSectionCount of
        // them are the data without any user file.
        std::vector<IniSection> kept(sections.begin(), sections.begin() + std::ptrdiff_t(g.dataSectionCount));
        std::string dataError;
        // When the data alone do not load, there is nothing to add user files to. The outcome is
        // the data's own error with empty lists, not the error of the whole list.
        if (!loads(kept, dataError)) return outcomeOf(Rules{}, false, dataError);
        // Each range is one user file's sections, from first up to but not including end. A file
        // is tried on top of those kept so far, so it can refer to earlier kept files but not to
        // later ones, and one bad section leaves out the whole file.
        for (const auto& [first, end] : g.ranges) {
            std::vector<IniSection> candidate = kept;
            candidate.insert(candidate.end(), sections.begin() + std::ptrdiff_t(first),
                             sections.begin() + std::ptrdiff_t(end));
            std::string message;
            if (loads(candidate, message)) kept = std::move(candidate);
            else leftOut.push_back(message);
        }
        sections = std::move(kept);
    }
    // A last load of the sections that were kept. The messages are stored in the Rules here so
    // that outcomeOf reads them from the same place as for a real start-up load.
    Rules r;
    error.clear();
    const bool ok = Rules::loadSections(r, sections, data, error);
    r.leftOutUserFiles = leftOut;
    return outcomeOf(r, ok, error);
}

Outcome loadedAtStart(const std::string& data, const std::string& user) {
    // The scope has to live through loadAll, which is not passed the user folder and finds it
    // through this setting.
    UserFolderScope scope(user);
    Rules r;
    std::string error;
    const bool ok = Rules::loadAll(r, data, error);
    return outcomeOf(r, ok, error);
}

// Two factions, a unit, a sky and a map of two starts, with one data mission.
std::string writeData(const TempDir& t) {
    // The minimal data come first: the unit below uses their HQ as its model and as the place it
    // is built.
    const std::string data = test::writeMinimalData(t);
    t.write("data/units.ini", "[Unit Rifle]\nModel = HQ\nBuiltAt = HQ\n");
    t.write("data/factions.ini", "[Faction Blue]\nArmyUnit = Rifle\n[Faction Red]\nArmyUnit = Rifle\n");
    t.write("data/sky.ini", "[Sky Plain]\n");
    t.write("data/maps/k/map.ini", "[Map K]\nPlayers = 2\nSky = Plain\n");
    t.write("data/missions/base.ini", "[Mission Base]\nMap = K\nPlayer = Blue Human\nPlayer = Red AI\n");
    return data;
}

std::string playable(const std::string& id, const std::string& map = "K") {
    return "[Mission " + id + "]\nMap = " + map + "\nPlayer = Blue Human\nPlayer = Red AI\n";
}

struct File {
    std::string path;  // below the user folder
    std::string text;
};

struct Mix {
    const char*              name;
    std::vector<File>        files;
    std::vector<std::string> leftOut;  // the start of each message after the user folder, in order
    // Two is the usual count, with or without bad files; a row states its own number where it
    // differs.
    int64_t                  wholeLoads = 2;
};

// The expected messages run in the order the loader gives them: first those from gathering, then
// those from loading, maps before missions. In the long row the files maps/g, maps/h and
// missions/e are therefore ahead of maps/b. Two rows use the same campaign naming a later file's
// mission. With nothing else bad the whole list loads and the campaign stays, at the cost of a
// third load; with another bad file the one-by-one rule applies and the campaign is left out.
// Crowd has 2 + 3 = 5 players against 4 starts.
const std::vector<Mix>& mixes() {
    static const std::vector<Mix> table = {
        {"nothing bad",
         {{"maps/a/map.ini", "[Map Mine]\nPlayers = 2\n"},
          {"missions/a.ini", playable("One", "Mine")},
          {"missions/b.ini", playable("Two") + "[Trigger T]\nWhen = Time 5\nDo = Win\n"},
          {"missions/c.ini", "[Campaign C]\nMission = One\nMission = Two\nMission = Base\n"}},
         {}},
        {"one bad mission",
         {{"missions/a.ini", playable("One")},
          {"missions/b.ini", playable("Bad", "Nowhere")},
          {"missions/c.ini", playable("Three")}},
         {"/missions/b.ini:1 [Mission Bad] Map = Nowhere: no such map"}},
        {"several bad, of every kind",
         {{"maps/a/map.ini", "[Map Fine]\n"},
          {"maps/b/map.ini", "[Map Broken]\nSky = Cloudy\n"},
          {"maps/c/map.ini", "[Map]\n"},
          {"maps/d/map.ini", "[Map P]\n[Map Q]\nSize = 3\n"},
          {"maps/pic/map.ini", "[Map Pic]\nHeightmap = maps/pic/missing.png\n"},
          {"maps/f/map.ini", "[Map Twin]\n"},
          {"maps/g/map.ini", "[Map TWIN]\n"},
          {"maps/h/map.ini", "[Map Unit]\n[Unit X]\n"},
          {"missions/a.ini", "[Trigger Lost]\n"},
          {"missions/b.ini", playable("Refs") + "[Trigger X]\nWhen = After Nowhere 5\nDo = Win\n"},
          {"missions/c.ini", "[Campaign Green]\nFaction = Green\n"},
          {"missions/d.ini", playable("Crowd", "Fine") + "Player = Red AI\nPlayer = Red AI\nPlayer = Red AI\n"},
          {"missions/e.ini", playable("Base")},
          {"missions/f.ini", playable("Good")},
          {"missions/g.ini", "[Mission]\n"}},
         {"/maps/g/map.ini:1: [Map TWIN] is already ", "/maps/h/map.ini:2: [Unit] isn't read",
          "/missions/e.ini:1: [Mission Base] is already base.ini:1", "maps.ini: [Map Broken] Sky = Cloudy",
          "/maps/c/map.ini:1: [Map] needs an id", "/maps/d/map.ini:3 [Map Q] Size",
          "/maps/pic/map.ini:2 [Map Pic] Heightmap: can't read image", "/missions/a.ini:1 [Trigger Lost] a [Trigger] belongs",
          "[Mission Refs]: no [Trigger Nowhere] in it", "/missions/c.ini:2 [Campaign Green] Faction = Green: no [Faction Green]",
          "/missions/d.ini:1 [Mission Crowd] more Players than Fine has starts (4)",
          "/missions/g.ini:1: [Mission] needs an id"}},
        {"a mission on a user map left out",
         {{"maps/gone/map.ini", "[Map Gone]\nSky = Cloudy\n"},
          {"maps/kept/map.ini", "[Map Kept]\nPlayers = 2\n"},
          {"missions/a.ini", playable("OnGone", "Gone")},
          {"missions/b.ini", playable("OnKept", "Kept")}},
         {"maps.ini: [Map Gone] Sky = Cloudy", "/missions/a.ini:1 [Mission OnGone] Map = Gone: no such map"}},
        {"a campaign on a later file's mission, another file bad",
         {{"missions/a.ini", "[Campaign C]\nMission = Later\n"},
          {"missions/b.ini", playable("Bad", "Nowhere")},
          {"missions/c.ini", playable("Later")}},
         {"/missions/a.ini:2 [Campaign C] Mission = Later: no such mission",
          "/missions/b.ini:1 [Mission Bad] Map = Nowhere"}},
        {"a campaign on a later file's mission, nothing else bad",
         {{"missions/a.ini", "[Campaign C]\nMission = Later\n"}, {"missions/c.ini", playable("Later")}},
         {},
         3},
        {"a campaign on an earlier file's mission left out",
         {{"missions/a.ini", playable("Early", "Nowhere")},
          {"missions/b.ini", "[Campaign C]\nMission = Early\n"},
          {"missions/c.ini", playable("Early2")}},
         {"/missions/a.ini:1 [Mission Early] Map = Nowhere", "/missions/b.ini:2 [Campaign C] Mission = Early"}},
        {"a campaign on a mission of its own file and of a kept file",
         {{"missions/a.ini", playable("First")},
          {"missions/b.ini", "[Campaign C]\nMission = First\nMission = Own\n" + playable("Own")},
          {"missions/c.ini", playable("Bad", "Nowhere")}},
         {"/missions/c.ini:1 [Mission Bad]"}},
        {"a left-out file's ids are found by no later file",
         {{"maps/a/map.ini", "[Map Lost]\nSize = 3\n"},
          {"missions/a.ini", playable("M", "Lost")},
          {"missions/b.ini", playable("N") + "Players = 2\n"},
          {"missions/c.ini", "[Campaign C]\nMission = N\n"}},
         {"/maps/a/map.ini:2 [Map Lost] Size", "/missions/a.ini:1 [Mission M] Map = Lost: no such map",
          "/missions/b.ini:5 [Mission N] Players = 2: unknown key", "/missions/c.ini:2 [Campaign C] Mission = N"}},
    };
    return table;
}

TEST(StartupLoadMixes, KeepsAndLeavesOutWhatKeepingOneByOneDoes) {
    for (const Mix& mix : mixes()) {
        SCOPED_TRACE(mix.name);
        // A new folder per mix, so files of one row cannot be picked up by the next.
        TempDir t;
        const std::string data = writeData(t);
        const std::string user = t.str() + "/user";
        for (const File& f : mix.files) t.write("user/" + f.path, f.text);

        // The reference is worked out before the counter is read, so the many loads it makes stay
        // out of the difference measured below.
        const Outcome expected = keptOneByOne(data, user);
        const int64_t before = wholeLoadCount();
        const Outcome got = loadedAtStart(data, user);
        EXPECT_EQ(wholeLoadCount() - before, mix.wholeLoads);

        EXPECT_TRUE(got.ok) << got.error;
        // Compared part by part rather than as one value, so a failure names the part that
        // differs.
        EXPECT_EQ(got.ok, expected.ok);
        EXPECT_EQ(got.error, expected.error);
        EXPECT_EQ(got.leftOut, expected.leftOut);
        EXPECT_EQ(got.maps, expected.maps);
        EXPECT_EQ(got.missions, expected.missions);
        EXPECT_EQ(got.campaigns, expected.campaigns);
        EXPECT_EQ(got.campaignMissions, expected.campaignMissions);

        // The messages themselves, so that both sides cannot drift together.
        ASSERT_EQ(got.leftOut.size(), mix.leftOut.size());
        for (size_t i = 0; i < mix.leftOut.size(); ++i) {
            const std::string& message = got.leftOut[i];
            const std::string& start = mix.leftOut[i];
            // The user folder changes from run to run, so the table leaves it out. An entry that
            // begins with a slash gets the folder put in front, while one such as "maps.ini: [Map
            // Gone]" is compared as written.
            const std::string want = start.front() == '/' ? user + start : start;
            // Only the beginning is compared, so the table can stop a message short, for instance
            // before the place of the earlier map it clashes with.
            EXPECT_EQ(message.substr(0, want.size()), want) << message;
        }
    }
}

// Data that load only beside a user file: the whole list decides, as it always did.
TEST(StartupLoadMixes, DataThatNeedAUserMapKeepEveryFileThatLoads) {
    TempDir t;
    const std::string data = writeData(t);
    // Replaces the rules file so that the menu battle needs the map Mine, which a user file
    // defines. The data on their own then fail, while the whole list loads.
    t.write("data/rules.ini", "[Rules]\nStartBuilding = HQ\n[MenuBattle]\nMap = Mine\n");
    const std::string user = t.str() + "/user";
    t.write("user/maps/mine/map.ini", "[Map Mine]\n");
    t.write("user/missions/a.ini", playable("One"));
    const Outcome expected = keptOneByOne(data, user);
    const Outcome got = loadedAtStart(data, user);
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.leftOut, expected.leftOut);
    EXPECT_EQ(got.maps, expected.maps);
    EXPECT_EQ(got.missions, expected.missions);
    // The data's map comes before the user's in the load order.
    EXPECT_EQ(got.maps, (std::vector<std::string>{"K", "Mine"}));

    // One bad mission makes the whole list fail, and the fallback begins with the data alone,
    // which lack Mine. The load is then refused altogether, and the error is about the menu
    // battle, not about the bad mission.
    t.write("user/missions/b.ini", playable("Bad", "Nowhere"));
    const Outcome withBad = loadedAtStart(data, user);
    EXPECT_FALSE(withBad.ok);
    EXPECT_EQ(withBad.error, keptOneByOne(data, user).error);
    EXPECT_EQ(withBad.error, "rules.ini: [MenuBattle] Map = Mine: no such map");
}

// Whole loads of the data and the user files: the same two with bad files
// among many good ones as without, where keeping the files one by one took
// one per file.
TEST(StartupLoadMixes, BadFilesCostNoWholeLoadsOfTheirOwn) {
    constexpr int kGoodFiles = 40;
    struct Case {
        const char*              name;
        std::vector<File>        bad;
        size_t                   leftOut;
    };
    // The x puts the bad files among the good ones in name order: m20x.ini falls between m20.ini
    // and m21.ini. In the last case OnB is bad only because its map B is left out, so a single
    // faulty map accounts for two of the three.
    const Case cases[] = {
        {"none", {}, 0},
        {"one mission", {{"missions/m20x.ini", playable("Bad", "Nowhere")}}, 1},
        {"a map and missions",
         {{"maps/b/map.ini", "[Map B]\nSize = 3\n"},
          {"missions/m05x.ini", playable("OnB", "B")},
          {"missions/m30x.ini", "[Trigger Stray]\n"}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string data = writeData(t);
        const std::string user = t.str() + "/user";
        t.write("user/maps/a/map.ini", "[Map A]\nPlayers = 2\n");
        for (int i = 0; i < kGoodFiles; ++i) {
            // Two digits, so that name order is also number order: m05 comes before m10.
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            // Even missions stand on the user map A and odd ones on the data's map K, so good
            // files depend on both sources.
            t.write("user/missions/m" + n + ".ini", playable("Good" + n, i % 2 == 0 ? "A" : "K"));
        }
        for (const File& f : c.bad) t.write("user/" + f.path, f.text);
        const int64_t before = wholeLoadCount();
        const Outcome got = loadedAtStart(data, user);
        // With one bad mission there are 42 user files: the map, 40 good missions and the bad one.
        // keptOneByOne would make 45 loads of them, one of the whole list, one of the data, 42
        // trials and a last one, against the two expected here.
        EXPECT_EQ(wholeLoadCount() - before, 2);
        EXPECT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.leftOut.size(), c.leftOut);
        // The extra mission is Base from the data, which has to survive along with all 40 good
        // files.
        EXPECT_EQ(got.missions.size(), size_t(kGoodFiles) + 1);
    }
}

}  // namespace
}  // namespace bkn
