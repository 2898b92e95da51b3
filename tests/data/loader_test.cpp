/*
 * Runs lists of ini sections through Rules::loadSections and checks the outcome: the error text,
 * the order lists of missions, campaigns and maps, and what a second load into the same Rules
 * keeps. parse turns text into sections tagged with a file name, and tests join several such lists
 * in the order the load is to meet them. baseSections loads without error on its own,
 * missionBaseSections adds what a playable mission refers to, and loadError puts a test's sections
 * after those and hands back just the message. Tests that inspect records call loadSections
 * themselves and keep the Rules, since they compare pointers into it.
 */
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bkn {
namespace {

// Lines are counted afresh in each call, so the number in an expected error refers to the text
// given here, whatever was joined before it. A failed parse is reported with EXPECT_TRUE because
// the ASSERT macros need a function that returns void.
std::vector<IniSection> parse(const std::string& file, const std::string& text) {
    std::vector<IniSection> sections;
    std::string error;
    std::istringstream in(text);
    EXPECT_TRUE(parseIni(in, file, sections, error)) << error;
    return sections;
}

// [Rules] has to stay the last section: the range scale test appends an entry to s.back() and
// means it for [Rules].
std::vector<IniSection> baseSections() {
    std::vector<IniSection> s = parse("models.ini", "[Model HQ]\n");
    // The vector returned by parse lives until its loop ends, and push_back copies each section
    // out of it.
    for (IniSection& x : parse("buildings.ini", "[Building HQ]\n")) s.push_back(x);
    for (IniSection& x : parse("rules.ini", "[Rules]\nStartBuilding = HQ\n")) s.push_back(x);
    return s;
}

// The least a [Mission] needs to read: a map and two players, the first Human.
#define PLAYABLE "Map = K\nPlayer = Blue Human\nPlayer = Red AI\n"

// With two factions and a map, for missions.
std::vector<IniSection> missionBaseSections() {
    std::vector<IniSection> s = baseSections();
    // The unit leans on the base sections: HQ is both its model and the building it is built at.
    for (IniSection& x : parse("units.ini", "[Unit Rifle]\nModel = HQ\nBuiltAt = HQ\n")) s.push_back(x);
    // A faction fails its check without ArmyUnit lines unless [AI] sets them, so both name the one
    // unit there is.
    for (IniSection& x : parse("factions.ini", "[Faction Blue]\nArmyUnit = Rifle\n[Faction Red]\nArmyUnit = Rifle\n"))
        s.push_back(x);
    for (IniSection& x : parse("maps.ini", "[Map K]\n")) s.push_back(x);
    return s;
}

std::string loadError(std::vector<IniSection> extra, bool withBase = true) {
    std::vector<IniSection> sections = withBase ? missionBaseSections() : std::vector<IniSection>{};
    for (IniSection& x : extra) sections.push_back(x);
    Rules r;
    // Starting from a non-empty string shows that a successful load clears the error: if it left
    // "stale" in place, ok would be true while error.empty() is false.
    std::string error = "stale";
    const bool ok = Rules::loadSections(r, sections, "", error);
    EXPECT_EQ(ok, error.empty()) << error;
    return error;
}

TEST(SectionLoader, HeaderChecksOfPassOne) {
    struct Case {
        std::string file, text, error;
    };
    const Case cases[] = {
        {"weapons.ini", "; weapons\n\n[Weapon]\n", "weapons.ini:3: [Weapon] needs an id, e.g. [Weapon Name]"},
        {"weapons.ini", "[weapon]\n", "weapons.ini:1: [weapon] needs an id, e.g. [weapon Name]"},
        {"weapons.ini", "[Weapons Gun]\n", "weapons.ini:1: unknown section type [Weapons]"},
        {"missions.ini", "[Trigger]\n", "missions.ini:1: [Trigger] needs an id, e.g. [Trigger Name]"},
        {"rules.ini", "[Rules Extra]\nStartBuilding = HQ\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(parse(c.file, c.text)), c.error) << c.text;
}

TEST(SectionLoader, StartBuildingIsRequiredSomewhere) {
    // The section list is empty here, so the file name in this message is fixed text and not taken
    // from a section.
    EXPECT_EQ(loadError({}, false), "rules.ini: no StartBuilding in [Rules] and no factions defined");
}

TEST(SectionLoader, MissionsNeedTheirMissionAndCampaignsTheirMissions) {
    EXPECT_EQ(loadError(parse("a.ini", "[Trigger T]\n")),
              "a.ini:1 [Trigger T] a [Trigger] belongs to the [Mission] before it in the same file");
    // The mission in a.ini takes [Trigger T], but the change of file ends it, so the load fails at
    // [Trigger U] even though no other mission came between them.
    auto s = parse("a.ini", "[Mission One]\n" PLAYABLE "[Trigger T]\n");
    for (IniSection& x : parse("b.ini", "[Trigger U]\n")) s.push_back(x);
    EXPECT_EQ(loadError(s), "b.ini:1 [Trigger U] a [Trigger] belongs to the [Mission] before it in the same file");
    EXPECT_EQ(loadError(parse("c.ini", "[Campaign C]\nMission = Nope\n")),
              "c.ini:2 [Campaign C] Mission = Nope: no such mission");
    // The campaign stands before its mission and spells it "one": names are resolved whatever
    // their case and whichever section comes first.
    EXPECT_EQ(loadError(parse("c.ini", "[Campaign C]\nMission = one\n[Mission One]\n" PLAYABLE)), "");
}

TEST(SectionLoader, ARepeatedMissionOrCampaignIsReadAfreshAndListedAgain) {
    auto s = missionBaseSections();
    // Ids match whatever their case, so both mission sections fill one record, while missionOrder
    // gains an entry per section. That gives a list of two equal pointers.
    for (IniSection& x : parse("a.ini", "[Mission One]\n" PLAYABLE "[Trigger T]\n[Trigger U]\n[Mission one]\n" PLAYABLE
                                        "[Trigger V]\n"
                                        "[Campaign C]\nMission = One\n[Campaign C]\n"))
        s.push_back(x);
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadSections(r, s, "", error)) << error;
    ASSERT_EQ(r.missionOrder.size(), 2u);
    EXPECT_EQ(r.missionOrder[0], r.missionOrder[1]);
    const MissionDef& one = *r.missionOrder[0];
    EXPECT_EQ(one.id, "One");  // spelled as first met
    EXPECT_EQ(one.name, "one");  // the name defaults to the id of the section read
    ASSERT_EQ(one.triggers.size(), 1u);  // the earlier section's triggers went with it
    EXPECT_EQ(one.triggers[0].id, "V");
    ASSERT_EQ(r.campaignOrder.size(), 2u);
    // The second [Campaign C] has no Mission line, and the mission listed by the first is not
    // carried over.
    EXPECT_TRUE(r.campaignOrder[1]->missions.empty());
}

TEST(SectionLoader, CampaignsReadTheirKeysAndEndTheMissionBeforeThem) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[Campaign C]\nFaction = Nope\n", "c.ini:2 [Campaign C] Faction = Nope: no [Faction Nope]"},
        {"[Campaign C]\nRnage = 1\n", "c.ini:2 [Campaign C] Rnage = 1: unknown key"},
        {"[Campaign C]\nHidden = maybe\n", "c.ini:2 [Campaign C] Hidden = maybe: expected yes/no"},
        {"[Mission One]\n" PLAYABLE "[Campaign C]\n[Trigger T]\n",
         "c.ini:6 [Trigger T] a [Trigger] belongs to the [Mission] before it in the same file"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(parse("c.ini", c.text)), c.error) << c.text;

    // A campaign may name a mission of a later file.
    auto s = missionBaseSections();
    for (IniSection& x : parse("c.ini", "[Campaign C]\nName = The coast\nSide = West\nHidden = yes\n"
                                        "Mission = later\n"))
        s.push_back(x);
    for (IniSection& x : parse("m.ini", "[Mission Later]\n" PLAYABLE)) s.push_back(x);
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadSections(r, s, "", error)) << error;
    ASSERT_EQ(r.campaignOrder.size(), 1u);
    const CampaignDef& campaign = *r.campaignOrder[0];
    EXPECT_EQ(campaign.name, "The coast");
    EXPECT_EQ(campaign.description, "");
    EXPECT_EQ(campaign.side, "West");
    EXPECT_TRUE(campaign.hidden);
    // A campaign without a Faction line loads and leaves the pointer null, so its users have to
    // allow for that.
    EXPECT_EQ(campaign.faction, nullptr);
    ASSERT_EQ(campaign.missions.size(), 1u);
    EXPECT_EQ(campaign.missions[0]->id, "Later");
}

TEST(SectionLoader, MapListsFollowHiddenAndDefault) {
    auto s = baseSections();
    for (IniSection& x : parse("maps.ini", "[Map A]\nHidden = yes\n[Map B]\n[Map C]\nDefault = yes\n[Map D]\n"))
        s.push_back(x);
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadSections(r, s, "", error)) << error;
    // The ids are single letters, so one joined string checks both which maps are listed and their
    // order.
    auto ids = [](const std::vector<MapDef*>& maps) {
        std::string out;
        for (const MapDef* m : maps) out += m->id;
        return out;
    };
    EXPECT_EQ(ids(r.mapOrder), "ABCD");
    // A is hidden and drops out, and C moves to the front as the default, while B and D keep their
    // file order. mapOrder above still holds A.
    EXPECT_EQ(ids(r.menuMaps), "CBD");
    EXPECT_EQ(ids(r.builtInMenuMaps), "CBD");
}

TEST(SectionLoader, MenuBattleMustNameAMap) {
    EXPECT_EQ(loadError(parse("rules.ini", "[MenuBattle]\nMap = Nowhere\n")),
              "rules.ini: [MenuBattle] Map = Nowhere: no such map");
}

TEST(SectionLoader, ReloadKeepsRecordsWhereTheyAre) {
    Rules r;
    std::string error;
    auto s = baseSections();
    for (IniSection& x : parse("maps.ini", "[Map Alpha]\n[Map Beta]\n")) s.push_back(x);
    ASSERT_TRUE(Rules::loadSections(r, s, "", error)) << error;
    const BuildingDef* hq = r.findBuilding("HQ");
    const MapDef* beta = r.findMap("beta");
    // Ten thousand new records make the store grow while hq and beta are held. A container that
    // moved its elements on growing would leave both pointers dangling.
    for (int i = 0; i < 10000; ++i) r.maps.findOrAdd("Extra" + std::to_string(i));
    ASSERT_TRUE(Rules::loadSections(r, baseSections(), "", error)) << error;  // Beta's section is gone
    EXPECT_EQ(r.findBuilding("hq"), hq);
    // A gone id is found no more, but its record stays where it was for whoever holds it.
    EXPECT_EQ(r.findMap("Beta"), nullptr);
    EXPECT_FALSE(r.maps.loaded(*beta));
    EXPECT_EQ(beta->id, "Beta");
    EXPECT_TRUE(r.mapOrder.empty());  // order lists are rebuilt from this load alone
    ASSERT_TRUE(Rules::loadSections(r, s, "", error)) << error;  // and back again, in the same place
    EXPECT_EQ(r.findMap("Beta"), beta);
    EXPECT_TRUE(r.maps.loaded(*beta));
    // A reload spells the id as its section now does.
    auto respelled = baseSections();
    for (IniSection& x : parse("maps.ini", "[Map BETA]\n")) respelled.push_back(x);
    ASSERT_TRUE(Rules::loadSections(r, respelled, "", error)) << error;
    EXPECT_EQ(r.findMap("beta"), beta);
    EXPECT_EQ(beta->id, "BETA");
}

TEST(SectionLoader, RangeScaleAppliesOnceToWhatALoadRead) {
    auto withWeapons = [](bool withOld) {
        auto s = baseSections();
        // The last base section is [Rules], so this sets RangeScale there without a second [Rules]
        // section.
        s.back().entries.push_back({"RangeScale", "2", 9});
        std::string text = "[Weapon Gun]\nRange = 10\nMinRange = 1\nProjectileSpeed = 100\n";
        if (withOld) text += "[Weapon Old]\nRange = 30\n";
        // The truck exists because [AI] names it as Harvester and Builder.
        text += "[Model Truck]\n[Unit Truck]\nBuilder = yes\n";
        text += "[AI]\nHarvester = Truck\nBuilder = Truck\nDefendRadius = 50\n";
        for (IniSection& x : parse("weapons.ini", text)) s.push_back(x);
        return s;
    };
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadSections(r, withWeapons(true), "", error)) << error;
    const WeaponDef* gun = r.findWeapon("Gun");
    const WeaponDef* old = r.findWeapon("Old");
    // A scale of 2 turns Range 10 into 20, MinRange 1 into 2 and DefendRadius 50 into 100.
    // ProjectileSpeed goes from 100 to 200 with them, so the ratio of range to speed stays 10/100
    // = 20/200.
    EXPECT_EQ(gun->Range, 20.0f);
    EXPECT_EQ(gun->MinRange, 2.0f);
    EXPECT_EQ(gun->ProjectileSpeed, 200.0f);
    EXPECT_EQ(old->Range, 60.0f);
    EXPECT_EQ(r.ai.DefendRadius, 100.0f);
    // Reloads: the weapon whose section is gone keeps its values instead of
    // doubling again; the re-read ones are scaled once from their text.
    for (int reload = 0; reload < 3; ++reload) {
        ASSERT_TRUE(Rules::loadSections(r, withWeapons(false), "", error)) << error;
        EXPECT_EQ(gun->Range, 20.0f);
        // Scaling each stored weapon on each load would give 120 here after the first reload.
        EXPECT_EQ(old->Range, 60.0f);
        EXPECT_EQ(r.ai.DefendRadius, 100.0f);
    }
    // [AI] absent from a reload: its kept radius is not scaled again either.
    auto noAI = baseSections();
    noAI.back().entries.push_back({"RangeScale", "2", 9});
    ASSERT_TRUE(Rules::loadSections(r, noAI, "", error)) << error;
    EXPECT_EQ(r.ai.DefendRadius, 100.0f);
}

}  // namespace
}  // namespace bkn
