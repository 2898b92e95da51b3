/*
 * Reads the menu's report lines, the battle shown behind it and the game's general sounds. Each
 * section reader clears or resets its own settings first, so when a section appears more than once
 * in a load the last one wins as a whole. The battle's Structure and Army lines go through helpers
 * that check a line before adding to the lists. Buildings, units and sounds are looked up in Rules
 * and have to be there already.
 */
#include "data/menu_settings.h"

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

// Index of this file:
// [SECTION] [Menu]
// [SECTION] [MenuBattle]
// [SECTION] [Audio]

// ---------------------------------------------------------------------------
// [SECTION] [Menu]
// ---------------------------------------------------------------------------

void readMenuSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    MenuSettings& menu = load.rules.menu;
    menu.Sitrep.clear();
    // The whole value is kept as one line of text; it is not split into words as other keys are.
    for (const IniEntry* e : r.findAll("Sitrep")) menu.Sitrep.push_back(e->value);
    r.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [MenuBattle]
// ---------------------------------------------------------------------------

namespace {

void readStructureLine(SectionReader& r, const Rules& rules, const IniEntry& e, MenuBattleSettings& battle) {
    const std::vector<std::string> words = splitValueWords(e.value);
    // The checks come before anything is added, so the list holds only entries with a known
    // building and a full set of words.
    if (words.size() != 3) {
        r.entryError(e, "expected 'BuildingId forward side'");
        return;
    }
    BuildingDef* building = rules.findBuilding(words[0]);
    if (!building) {
        r.entryError(e, "no [Building " + words[0] + "]");
        return;
    }
    MenuBattleStructure placed;
    placed.building = building;
    placed.forward = r.parseNumber(words[1], e);
    placed.side = r.parseNumber(words[2], e);
    battle.Structure.push_back(placed);
}

void readArmyLine(SectionReader& r, const Rules& rules, const IniEntry& e, MenuBattleSettings& battle) {
    const std::vector<std::string> words = splitValueWords(e.value);
    // Four is the least: three numbers and one unit id.
    if (words.size() < 4) {
        r.entryError(e, "expected 'count forward side UnitId [UnitId ...]'");
        return;
    }
    MenuBattleArmy army;
    // A count of 0 or less becomes 1.
    army.count = std::max(1, r.parseInt(words[0], e));
    army.forward = r.parseNumber(words[1], e);
    army.side = r.parseNumber(words[2], e);
    // Unit ids start at the fourth word. An unknown one is reported and left out, and a repeated
    // one is added again.
    for (size_t i = 3; i < words.size(); ++i) {
        if (UnitDef* unit = rules.findUnit(words[i])) army.units.push_back(unit);
        else r.entryError(e, "no [Unit " + words[i] + "]");
    }
    // The army is added even when none of its ids were found, so users of the list must cope with
    // an empty units.
    battle.Army.push_back(std::move(army));
}

}  // namespace

void readMenuBattleSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    MenuBattleSettings& battle = load.rules.menuBattle;
    battle = MenuBattleSettings{};  // the last section of a load decides everything

    // The reset above makes each fallback the built-in default. Limits are applied after the
    // fallback and without an error: a Restage of 10 becomes 30, an Orbit of 1000 becomes 600 and
    // a Tilt of -90 becomes -60.
    battle.Map     = r.getString("Map", battle.Map);
    battle.Mirror  = r.getBool("Mirror", battle.Mirror);
    battle.Money   = std::max(0, r.getInt("Money", battle.Money));
    battle.Income  = std::clamp(r.getNumber("Income", battle.Income), 0.0f, 20.0f);
    battle.Charge  = std::clamp(r.getNumber("Charge", battle.Charge), 0.0f, 1.0f);
    battle.Restage = std::max(30.0f, r.getNumber("Restage", battle.Restage));
    battle.Orbit   = std::clamp(r.getNumber("Orbit", battle.Orbit), 40.0f, 600.0f);
    battle.Tilt    = std::clamp(r.getNumber("Tilt", battle.Tilt), -60.0f, 30.0f);

    // These lines append, in file order, to lists that the reset has replaced.
    for (const IniEntry* e : r.findAll("Structure")) readStructureLine(r, load.rules, *e, battle);
    for (const IniEntry* e : r.findAll("Army")) readArmyLine(r, load.rules, *e, battle);
    r.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Audio]
// ---------------------------------------------------------------------------

void readAudioSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    AudioSettings& audio = load.rules.audio;
    // Must come before the keys are read, as it would wipe the sounds and volume stored below.
    audio = AudioSettings{};

    struct Slot {
        const char* key;
        // A reference to the pointer field itself, so assigning through a slot changes audio. This
        // works through a const Slot too, since const does not reach past a reference.
        SoundDef*&  sound;
    };
    // A new sound needs a field in AudioSettings and a row here; the loop below then reads and
    // checks it.
    const Slot slots[] = {
        {"Click", audio.Click},
        {"Error", audio.Error},
        {"UnitReady", audio.UnitReady},
        {"StructureReady", audio.StructureReady},
        {"VehicleDestroyed", audio.VehicleDestroyed},
        {"InfantryDestroyed", audio.InfantryDestroyed},
        {"StructureDestroyed", audio.StructureDestroyed},
        {"StructureSold", audio.StructureSold},
        {"LivestockRunOver", audio.LivestockRunOver},
        {"EngineLoop", audio.EngineLoop},
        {"MenuMusic", audio.MenuMusic},
        {"SuperweaponWarning", audio.SuperweaponWarning},
    };
    for (const Slot& slot : slots) {
        const IniEntry* e = r.find(slot.key);
        // An absent key leaves the field as the reset set it, whereas an unknown id stores null
        // and is reported.
        if (!e) continue;
        slot.sound = load.rules.findSound(e->value);
        if (!slot.sound) r.entryError(*e, "no [Sound " + e->value + "]");
    }
    // Limited to 0..1, so 1.5 is stored as 1.
    audio.MasterVolume = std::clamp(r.getNumber("MasterVolume", audio.MasterVolume), 0.0f, 1.0f);
    r.checkUnknownKeys();
}

}  // namespace bkn
