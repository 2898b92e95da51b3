/*
 * Turns one parsed [AI], [Difficulty] or [AIPersona] section into its record in load.rules. Each
 * section reader resets the record first and then passes the fields' own values as defaults, so an
 * absent key keeps the default from the struct. Unit and building names are resolved at once
 * through the rules, so those records must be there by then; role names are checked but stay text.
 * Errors go into the load's shared error text and reading carries on after them, while numbers
 * outside their bounds are pulled in without a report.
 */
#include "data/ai_settings.h"

#include "data/ai_roles.h"
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

// Index of this file:
// [SECTION] [AI]
// [SECTION] [Difficulty]
// [SECTION] [AIPersona]

// ---------------------------------------------------------------------------
// [SECTION] [AI]
// ---------------------------------------------------------------------------

namespace {

// A required unit key; null when absent or unknown.
UnitDef* requiredUnit(SectionReader& r, const Rules& rules, const IniSection& section, const char* key) {
    const IniEntry* e = r.find(key);
    // A missing key has no entry to point at, so the error takes the section's line; an unknown id
    // is reported on its own entry.
    if (!e) {
        r.fail(section.line, std::string(key) + " is required");
        return nullptr;
    }
    UnitDef* unit = rules.findUnit(e->value);
    if (!unit) r.entryError(*e, "no [Unit " + e->value + "]");
    return unit;
}

void readArmyUnitLine(SectionReader& r, const Rules& rules, const IniEntry& e, std::vector<UnitShare>& army) {
    const std::vector<std::string> words = splitValueWords(e.value);
    // An empty value gives no words, so words[0] is touched only when there is one. A unit without
    // BuiltAt is refused like an unknown one.
    UnitDef* unit = words.empty() ? nullptr : rules.findUnit(words[0]);
    if (!unit || !unit->BuiltAt) {
        r.entryError(e, "expected '<buildable UnitId> [share]'");
        return;
    }
    UnitShare entry;
    entry.unit = unit;
    // The share may be left out: one word gives 1, while a second word of 2.5 gives 2.5. Words
    // after the second are ignored.
    entry.share = words.size() >= 2 ? r.parseNumber(words[1], e) : 1.0f;
    army.push_back(entry);
}

}  // namespace

void readAISection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    const Rules& rules = load.rules;
    AISettings& ai = load.rules.ai;
    ai = AISettings{};  // a repeated [AI] starts again from the fixed defaults

    if (const IniEntry* e = r.find("BuildPlan")) {
        for (const std::string& word : splitValueWords(e->value)) {
            // An unknown word is reported and left out, so BuildPlan holds no null pointers. The
            // order written and any repeats are kept.
            if (BuildingDef* b = rules.findBuilding(word)) ai.BuildPlan.push_back(b);
            else r.entryError(*e, "no [Building " + word + "]");
        }
    }
    ai.Harvester = requiredUnit(r, rules, section, "Harvester");
    // Must be read before MaxHarvesters, which uses it as its lower bound.
    ai.WantedHarvesters = r.getInt("WantedHarvesters", ai.WantedHarvesters);
    ai.Builder = requiredUnit(r, rules, section, "Builder");
    // A null Builder was already reported by requiredUnit, so only a unit that was found is
    // checked for its Builder flag.
    if (ai.Builder && !ai.Builder->Builder) r.fail(section.line, "AI Builder must be a unit with Builder = yes");
    // ArmyUnit may be written several times; each line adds one entry, in file order, if it names
    // a buildable unit.
    for (const IniEntry* e : r.findAll("ArmyUnit")) readArmyUnitLine(r, rules, *e, ai.ArmyUnit);

    ai.FirstWave          = r.getNumber("FirstWave", ai.FirstWave);
    ai.WaveInterval       = r.getNumber("WaveInterval", ai.WaveInterval);
    ai.WaveBase           = r.getInt("WaveBase", ai.WaveBase);
    ai.WaveGrowth         = r.getInt("WaveGrowth", ai.WaveGrowth);
    ai.WaveMax            = r.getInt("WaveMax", ai.WaveMax);
    ai.DefendRadius       = r.getNumber("DefendRadius", ai.DefendRadius);
    ai.StagingDistance    = r.getNumber("StagingDistance", ai.StagingDistance);
    ai.GatherBeyond       = r.getNumber("GatherBeyond", ai.GatherBeyond);
    ai.GatherShort        = r.getNumber("GatherShort", ai.GatherShort);
    ai.Memory             = r.getNumber("Memory", ai.Memory);
    ai.MinSightings       = r.getInt("MinSightings", ai.MinSightings);
    ai.SubHuntMemory      = r.getNumber("SubHuntMemory", ai.SubHuntMemory);
    ai.SubHuntBoost       = r.getNumber("SubHuntBoost", ai.SubHuntBoost);
    ai.ExpandBelow        = r.getInt("ExpandBelow", ai.ExpandBelow);
    ai.ExpandNear         = r.getNumber("ExpandNear", ai.ExpandNear);
    ai.RepairBelow        = r.getNumber("RepairBelow", ai.RepairBelow);
    ai.HospitalWounded    = r.getInt("HospitalWounded", ai.HospitalWounded);
    ai.RepairRange        = r.getNumber("RepairRange", ai.RepairRange);
    ai.CounterAttack      = r.getNumber("CounterAttack", ai.CounterAttack);
    // The bound applies to whatever getInt returns, so a written 0 or -3 becomes 1 without an
    // error.
    ai.HarvestersPerDepot = std::max(1, r.getInt("HarvestersPerDepot", ai.HarvestersPerDepot));
    // The cap never falls below the wanted number: with WantedHarvesters = 15 and no MaxHarvesters
    // key, the default 12 is raised to 15.
    ai.MaxHarvesters      = std::max(ai.WantedHarvesters, r.getInt("MaxHarvesters", ai.MaxHarvesters));
    ai.PowerMargin        = r.getInt("PowerMargin", ai.PowerMargin);
    ai.Builders           = std::max(1, r.getInt("Builders", ai.Builders));
    ai.BuilderIncome      = r.getNumber("BuilderIncome", ai.BuilderIncome);
    ai.DefenceEvery       = std::max(10.0f, r.getNumber("DefenceEvery", ai.DefenceEvery));
    ai.MaxDefences        = r.getInt("MaxDefences", ai.MaxDefences);
    ai.FactoryIncome      = std::max(100.0f, r.getNumber("FactoryIncome", ai.FactoryIncome));
    ai.MaxVehicleWorks    = std::max(1, r.getInt("MaxVehicleWorks", ai.MaxVehicleWorks));
    ai.AttackOdds         = std::max(0.5f, r.getNumber("AttackOdds", ai.AttackOdds));
    ai.RetreatOdds        = std::max(0.5f, r.getNumber("RetreatOdds", ai.RetreatOdds));
    // Has to stay last: a key counts as known only once it has been asked for, so a key read after
    // this call would be reported as unknown.
    r.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Difficulty]
// ---------------------------------------------------------------------------

void readDifficultySection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    DifficultyDef& d = load.rules.difficulties.findOrAdd(section.id);
    // A repeated id gets the same record back, so it is cleared here before its fields serve as
    // defaults; otherwise values of the earlier section would show through.
    resetKeepingId(d);

    d.Name         = r.getString("Name", section.id);
    d.Income       = r.getNumber("Income", d.Income);
    d.WaveDelay    = r.getNumber("WaveDelay", d.WaveDelay);
    d.Default      = r.getBool("Default", d.Default);
    // Bounded on both sides: 0.05 becomes 0.2 and 30 becomes 10.
    d.Think        = std::clamp(r.getNumber("Think", d.Think), 0.2f, 10.0f);
    d.Retreat      = r.getBool("Retreat", d.Retreat);
    d.FocusFire    = r.getBool("FocusFire", d.FocusFire);
    d.StandOff     = r.getBool("StandOff", d.StandOff);
    d.Scout        = r.getBool("Scout", d.Scout);
    d.CounterBuild = std::clamp(r.getNumber("CounterBuild", d.CounterBuild), 0.0f, 1.0f);
    d.Waves        = std::max(0.2f, r.getNumber("Waves", d.Waves));
    d.Trucks       = std::max(0, r.getInt("Trucks", d.Trucks));
    d.Builders     = std::max(0, r.getInt("Builders", d.Builders));
    // Ids are only split into words here, not looked up, so this section can be read before the
    // personas it names.
    if (const IniEntry* e = r.find("Personas")) d.Personas = splitValueWords(e->value);
    r.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [AIPersona]
// ---------------------------------------------------------------------------

namespace {

void readMix(SectionReader& r, const IniEntry& e, std::vector<RoleFactor>& mix) {
    const std::vector<std::string> words = splitValueWords(e.value);
    // An odd count is reported, but the loop below still reads the complete pairs: of five words
    // it takes two pairs and leaves the fifth.
    if (words.size() % 2 != 0) r.entryError(e, "expected '<Role> <factor> ...'");
    // Testing i + 1 against the size, rather than i against size() - 1, keeps an empty list from
    // wrapping round in unsigned arithmetic.
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        // An unknown role is reported but its pair is still stored, so the presence of an entry in
        // mix does not prove that its role exists.
        if (unitRoleOf(words[i]) < 0) r.entryError(e, "unknown unit role " + words[i]);
        mix.push_back(RoleFactor{words[i], r.parseNumber(words[i + 1], e)});
    }
}

}  // namespace

void readAIPersonaSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    AIPersonaDef& p = load.rules.personas.findOrAdd(section.id);
    resetKeepingId(p);

    p.Name = r.getString("Name", section.id);
    if (const IniEntry* e = r.find("Opening")) {
        p.Opening = splitValueWords(e->value);
        // Only a negative result means unknown: AA gives 100, outside the 0..12 of the other
        // roles, and is valid. The words themselves are stored unchanged, so their case is as
        // written.
        for (const std::string& word : p.Opening)
            if (buildingRoleOf(word) < 0) r.entryError(*e, "unknown structure role " + word);
    }
    p.FirstWave   = r.getNumber("FirstWave", p.FirstWave);
    p.AttackRatio = std::max(0.5f, r.getNumber("AttackRatio", p.AttackRatio));
    p.HomeGuard   = std::clamp(r.getNumber("HomeGuard", p.HomeGuard), 0.0f, 0.8f);
    p.RaidEvery   = std::max(0.0f, r.getNumber("RaidEvery", p.RaidEvery));
    // Whole numbers outside the range move to the nearer end: 0 becomes 1 and 5 becomes 2.
    p.Prongs      = std::clamp(r.getInt("Prongs", p.Prongs), 1, 2);
    p.Towns       = std::max(0.0f, r.getNumber("Towns", p.Towns));
    p.Economy     = std::max(0.5f, r.getNumber("Economy", p.Economy));
    p.Air         = std::max(0.0f, r.getNumber("Air", p.Air));
    p.Airmobile   = std::max(0.0f, r.getNumber("Airmobile", p.Airmobile));
    p.Navy        = std::max(0.0f, r.getNumber("Navy", p.Navy));
    p.Defences    = std::max(0.0f, r.getNumber("Defences", p.Defences));
    // MaxDefences and PowerMargin have no lower bound here, unlike their neighbours, because a
    // bound of 0 would turn their default of -1 into 0.
    p.MaxDefences = r.getInt("MaxDefences", p.MaxDefences);
    p.PowerMargin = r.getInt("PowerMargin", p.PowerMargin);
    p.Expand      = std::max(0.2f, r.getNumber("Expand", p.Expand));
    p.Waves       = std::max(0.2f, r.getNumber("Waves", p.Waves));
    p.Raze        = std::max(0.0f, r.getNumber("Raze", p.Raze));
    p.NeedsWater  = r.getBool("NeedsWater", p.NeedsWater);
    p.Fallback    = r.getString("Fallback", p.Fallback);
    if (const IniEntry* e = r.find("Mix")) readMix(r, *e, p.Mix);
    r.checkUnknownKeys();
}

}  // namespace bkn
