/*
 * Checks the readers of the [AI], [Difficulty] and [AIPersona] sections: how they resolve ids,
 * which limits they apply silently and which message a bad line gives. A run keeps its rules
 * between read calls, so several tests read a section a second time to show that a repeat starts
 * from the defaults again. Error cases use a new run each, so nothing read earlier can affect
 * them. One test goes through Rules::loadSections instead, to see what happens without an [AI]
 * section.
 */
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ReaderRun;

// Units and structures the [AI] lines name; the unit reader is not needed.
struct AIRun : ReaderRun {
    // The units and structures must exist before read is called, because [AI] lines only look them
    // up. depot and works are still used after further findOrAdd calls, which relies on the
    // container leaving its elements in place.
    AIRun() {
        BuildingDef& depot = rules.buildings.findOrAdd("Depot");
        BuildingDef& works = rules.buildings.findOrAdd("Works");
        rules.buildings.findOrAdd("Barracks");
        rules.units.findOrAdd("Truck").BuiltAt = &depot;
        UnitDef& engineer = rules.units.findOrAdd("Engineer");
        engineer.BuiltAt = &works;
        engineer.Builder = true;
        rules.units.findOrAdd("Tank").BuiltAt = &works;
        rules.units.findOrAdd("Commando");  // not buildable
    }
};

const std::string kRequired = "Harvester = Truck\nBuilder = Engineer\n";

TEST(AISettings, RequiredUnitsAndReferences) {
    AIRun run;
    ASSERT_EQ(run.read("ai.ini",
                       "[AI]\nBuildPlan = Barracks, works\n" + kRequired +
                           "ArmyUnit = Tank 2\nArmyUnit = truck\n",
                       readAISection),
              "");
    // A reference into run.rules. Ids match in any case, so 'works' and 'truck' resolve, and an
    // ArmyUnit line without a share gets 1. WaveMax and DefendRadius are not in the text and show
    // their defaults.
    const AISettings& ai = run.rules.ai;
    ASSERT_EQ(ai.BuildPlan.size(), 2u);
    EXPECT_EQ(ai.BuildPlan[1], run.rules.findBuilding("Works"));
    EXPECT_EQ(ai.Harvester, run.rules.findUnit("Truck"));
    EXPECT_EQ(ai.Builder, run.rules.findUnit("Engineer"));
    ASSERT_EQ(ai.ArmyUnit.size(), 2u);
    EXPECT_EQ(ai.ArmyUnit[0].unit, run.rules.findUnit("Tank"));
    EXPECT_EQ(ai.ArmyUnit[0].share, 2.0f);
    EXPECT_EQ(ai.ArmyUnit[1].share, 1.0f);
    EXPECT_EQ(ai.WaveMax, 13);
    EXPECT_EQ(ai.DefendRadius, 50.0f);

    struct Case {
        std::string body, error;
    };
    const Case cases[] = {
        {"Builder = Engineer", "ai.ini:1 [AI] Harvester is required"},
        {"Harvester = Truck", "ai.ini:1 [AI] Builder is required"},
        {"Harvester = Lorry\nBuilder = Engineer", "ai.ini:2 [AI] Harvester: no [Unit Lorry]"},
        {"Harvester = Truck\nBuilder = Tank", "ai.ini:1 [AI] AI Builder must be a unit with Builder = yes"},
        {kRequired + "BuildPlan = Barracks Castle", "ai.ini:4 [AI] BuildPlan: no [Building Castle]"},
        {kRequired + "ArmyUnit =", "ai.ini:4 [AI] ArmyUnit: expected '<buildable UnitId> [share]'"},
        {kRequired + "ArmyUnit = Dragon", "ai.ini:4 [AI] ArmyUnit: expected '<buildable UnitId> [share]'"},
        {kRequired + "ArmyUnit = Commando 1", "ai.ini:4 [AI] ArmyUnit: expected '<buildable UnitId> [share]'"},
        {kRequired + "ArmyUnit = Tank lots", "ai.ini:4 [AI] ArmyUnit: 'lots' is not a number"},
        {kRequired + "WaveMax = many", "ai.ini:4 [AI] WaveMax: 'many' is not a number"},
        {kRequired + "Waves = 3", "ai.ini:4 [AI] Waves: unknown key"},
    };
    for (const Case& c : cases) {
        AIRun fresh;
        EXPECT_EQ(fresh.read("ai.ini", "[AI]\n" + c.body + "\n", readAISection), c.error) << c.body;
    }
}

// Values that are too low are raised without a message. MaxHarvesters depends on another key: 4 is
// below WantedHarvesters, so it becomes 6. WaveBase is a whole number, so 2.5 rounds to 3.
TEST(AISettings, RaisedValues) {
    AIRun run;
    ASSERT_EQ(run.read("ai.ini",
                       "[AI]\n" + kRequired +
                           "WantedHarvesters = 6\nMaxHarvesters = 4\nHarvestersPerDepot = 0\nDefenceEvery = 5\n"
                           "AttackOdds = 0.1\nRetreatOdds = 0.2\nBuilders = -2\nFactoryIncome = 50\n"
                           "MaxVehicleWorks = 0\nWaveBase = 2.5\n",
                       readAISection),
              "");
    const AISettings& ai = run.rules.ai;
    EXPECT_EQ(ai.MaxHarvesters, 6);
    EXPECT_EQ(ai.HarvestersPerDepot, 1);
    EXPECT_EQ(ai.DefenceEvery, 10.0f);
    EXPECT_EQ(ai.AttackOdds, 0.5f);
    EXPECT_EQ(ai.RetreatOdds, 0.5f);
    EXPECT_EQ(ai.Builders, 1);
    EXPECT_EQ(ai.FactoryIncome, 100.0f);
    EXPECT_EQ(ai.MaxVehicleWorks, 1);
    EXPECT_EQ(ai.WaveBase, 3);

    // A second [AI] starts again from the fixed defaults: the last one decides.
    ASSERT_EQ(run.read("ai.ini", "[AI]\n" + kRequired + "CounterAttack = 10\n", readAISection), "");
    // ai still refers to the same settings object, now refilled: 12 and 3 are the defaults, not
    // the 6 and 1 left by the first read.
    EXPECT_EQ(ai.MaxHarvesters, 12);
    EXPECT_EQ(ai.HarvestersPerDepot, 3);
    EXPECT_EQ(ai.CounterAttack, 10.0f);
    EXPECT_TRUE(ai.ArmyUnit.empty());
}

// Without an [AI] section Harvester may stay null, although the section itself would require it.
// RangeScale still applies to the default radius: 50 * 2 = 100.
TEST(AISettings, NoSectionRequiresNothingAndDefendRadiusScales) {
    std::vector<IniSection> sections;
    std::string error;
    std::istringstream in("[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\nRangeScale = 2\n");
    ASSERT_TRUE(parseIni(in, "rules.ini", sections, error));
    Rules r;
    ASSERT_TRUE(Rules::loadSections(r, sections, "", error)) << error;
    EXPECT_EQ(r.ai.Harvester, nullptr);
    EXPECT_EQ(r.ai.DefendRadius, 100.0f);
}

TEST(DifficultyDef, ValuesAndRepeats) {
    ReaderRun run;
    ASSERT_EQ(run.read("ai.ini",
                       "[Difficulty Hard]\nThink = 0\nTrucks = -3\nWaves = 0.1\nCounterBuild = 2\n"
                       "Personas = Rusher, Turtle\nScout = no\nDefault = yes\n",
                       readDifficultySection),
              "");
    // Found in any case. The reference stays in use below because a second section with the same
    // id refills this object and does not add another.
    DifficultyDef& d = *run.rules.difficulties.find("hard");
    EXPECT_EQ(d.Name, "Hard");
    EXPECT_FLOAT_EQ(d.Think, 0.2f);
    EXPECT_EQ(d.Trucks, 0);
    EXPECT_FLOAT_EQ(d.Waves, 0.2f);
    EXPECT_EQ(d.CounterBuild, 1.0f);
    EXPECT_EQ(d.Personas, (std::vector<std::string>{"Rusher", "Turtle"}));
    EXPECT_FALSE(d.Scout);
    EXPECT_TRUE(d.Retreat);
    EXPECT_TRUE(d.Default);

    // The header differs only in case, so this is the same difficulty. Its id keeps the first
    // spelling while Name comes from the new text, and Personas, Scout and Default return to their
    // defaults. Think is limited at both ends: 0 became 0.2 and 50 becomes 10.
    ASSERT_EQ(run.read("ai.ini", "[Difficulty hard]\nThink = 50\nName = Tough\n", readDifficultySection), "");
    EXPECT_EQ(d.id, "Hard");
    EXPECT_EQ(d.Name, "Tough");
    EXPECT_EQ(d.Think, 10.0f);
    EXPECT_TRUE(d.Personas.empty());
    EXPECT_TRUE(d.Scout);
    EXPECT_FALSE(d.Default);

    EXPECT_EQ(run.read("ai.ini", "[Difficulty X]\nRetreat = sometimes\n", readDifficultySection),
              "ai.ini:2 [Difficulty X] Retreat: expected yes/no");
    EXPECT_EQ(run.read("ai.ini", "[Difficulty X]\nPersona = Rusher\n", readDifficultySection),
              "ai.ini:2 [Difficulty X] Persona: unknown key");
}

// Numbers outside their range are moved to its nearest end: Prongs 5 becomes 2 and 0 becomes 1,
// and HomeGuard 1 becomes 0.8. FirstWave and MaxDefences are absent from the text and stay at -1.
TEST(AIPersonaDef, RolesClampsAndMessages) {
    ReaderRun run;
    ASSERT_EQ(run.read("ai.ini",
                       "[AIPersona P]\nOpening = HQ Power Barracks AA\nProngs = 5\nHomeGuard = 1\n"
                       "Mix = Tank 2 infantry 1\nAttackRatio = 0\nEconomy = 0\nExpand = 0\nRaze = -1\n"
                       "Navy = -2\nNeedsWater = yes\nFallback = balanced\n",
                       readAIPersonaSection),
              "");
    const AIPersonaDef& p = *run.rules.personas.find("P");
    EXPECT_EQ(p.Opening, (std::vector<std::string>{"HQ", "Power", "Barracks", "AA"}));
    EXPECT_EQ(p.Prongs, 2);
    EXPECT_FLOAT_EQ(p.HomeGuard, 0.8f);
    ASSERT_EQ(p.Mix.size(), 2u);
    // Role names are checked in any case but stored as written, so code that uses them must ignore
    // case too.
    EXPECT_EQ(p.Mix[1].role, "infantry");
    EXPECT_EQ(p.Mix[0].factor, 2.0f);
    EXPECT_EQ(p.AttackRatio, 0.5f);
    EXPECT_EQ(p.Economy, 0.5f);
    EXPECT_FLOAT_EQ(p.Expand, 0.2f);
    EXPECT_EQ(p.Raze, 0.0f);
    EXPECT_EQ(p.Navy, 0.0f);
    EXPECT_EQ(p.FirstWave, -1.0f);
    EXPECT_EQ(p.MaxDefences, -1);
    EXPECT_TRUE(p.NeedsWater);
    EXPECT_EQ(p.Fallback, "balanced");
    EXPECT_EQ(p.Name, "P");

    ASSERT_EQ(run.read("ai.ini", "[AIPersona P]\nProngs = 0\n", readAIPersonaSection), "");
    EXPECT_EQ(p.Prongs, 1);
    EXPECT_TRUE(p.Opening.empty());
    EXPECT_TRUE(p.Mix.empty());
    EXPECT_FALSE(p.NeedsWater);

    struct Case {
        std::string body, error;
    };
    // Mix is read in pairs of role and factor. 'Tank 2 Infantry' has a role left over, which is an
    // error of form; an unknown role and a factor that is no number have messages of their own.
    const Case cases[] = {
        {"Opening = HQ Castle", "ai.ini:2 [AIPersona Q] Opening: unknown structure role Castle"},
        {"Mix = Tank 2 Infantry", "ai.ini:2 [AIPersona Q] Mix: expected '<Role> <factor> ...'"},
        {"Mix = Dragon 1", "ai.ini:2 [AIPersona Q] Mix: unknown unit role Dragon"},
        {"Mix = Tank heavy", "ai.ini:2 [AIPersona Q] Mix: 'heavy' is not a number"},
        {"Prongs = two", "ai.ini:2 [AIPersona Q] Prongs: 'two' is not a number"},
        {"Style = bold", "ai.ini:2 [AIPersona Q] Style: unknown key"},
    };
    for (const Case& c : cases) {
        ReaderRun fresh;
        EXPECT_EQ(fresh.read("ai.ini", "[AIPersona Q]\n" + c.body + "\n", readAIPersonaSection), c.error) << c.body;
    }
    // Failing lines still keep what they read.
    ReaderRun kept;
    // The message is ignored here, as only the stored values matter. Opening keeps even the
    // unknown Castle, while Mix keeps the complete pair Tank 2 and drops Infantry, which has no
    // factor.
    kept.read("ai.ini", "[AIPersona Q]\nOpening = HQ Castle\nMix = Tank 2 Infantry\n", readAIPersonaSection);
    const AIPersonaDef& q = *kept.rules.personas.find("Q");
    EXPECT_EQ(q.Opening.size(), 2u);
    ASSERT_EQ(q.Mix.size(), 1u);
    EXPECT_EQ(q.Mix[0].role, "Tank");
}

}  // namespace
}  // namespace bkn
