/*
 * Fills a FactionDef from a [Faction] section. readFactionSection finds or adds the record, then
 * sets its fields one by one, with helpers for the announcer sounds and the army units. Sounds,
 * buildings and units are looked up in Rules as it goes, so they have to be read before the
 * factions.
 */
#include "data/faction_def.h"

#include "data/def_reading.h"
#include "data/def_refs.h"
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Same order as the Announcement enum: the index of a name found here becomes the slot that
// FactionDef::announcement reads, so a swapped pair would play the wrong sound.
const char* const kAnnouncementNames[kAnnouncementCount] = {
    "ConstructionStarted", "ConstructionComplete", "UnitReady", "LowPower", "InsufficientFunds",
    "BaseAttacked", "UnitLost", "StructureLost", "TownCaptured", "TownLost",
};

namespace {

void readAnnouncements(SectionReader& reader, const Rules& rules, FactionDef& f) {
    f.Announce.fill(nullptr);
    for (const IniEntry* e : reader.findAll("Announce")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        int32_t slot = -1;
        SoundDef* sound = nullptr;
        if (words.size() == 2) {
            for (size_t i = 0; i < kAnnouncementCount; ++i)
                if (equalsNoCase(words[0], kAnnouncementNames[i])) slot = int32_t(i);
            sound = rules.findSound(words[1]);
        }
        // A wrong word count, an unknown line name and an unknown sound all leave a start value in
        // place, so one test covers the three.
        if (slot < 0 || !sound) {
            reader.entryError(*e, "expected '<Line> <SoundId>' (a line such as LowPower, then a [Sound])");
            continue;
        }
        // A second line for the same announcement replaces the first.
        f.Announce[size_t(slot)] = sound;
    }
}

void readArmyUnits(SectionReader& reader, const Rules& rules, FactionDef& f) {
    f.ArmyUnit.clear();
    for (const IniEntry* e : reader.findAll("ArmyUnit")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        UnitDef* unit = words.empty() ? nullptr : rules.findUnit(words[0]);
        // A unit with no BuiltAt is refused like an unknown id, so BuiltAt must be set before
        // factions are read.
        if (!unit || !unit->BuiltAt) {
            reader.entryError(*e, "expected '<buildable UnitId> [share]'");
            continue;
        }
        const float share = words.size() >= 2 ? reader.parseNumber(words[1], *e) : 1.0f;
        f.ArmyUnit.push_back({unit, share});
    }
}

}  // namespace

void readFactionSection(SectionLoad& load, const IniSection& section) {
    const Rules& rules = load.rules;
    // The record may already hold values from an earlier section or load, so each field except
    // Color is reset or reassigned below. A new field needs the same treatment, or old data stays
    // in it.
    FactionDef& f = load.rules.factions.findOrAdd(section.id);
    SectionReader reader(section, load.error);

    f.Name = reader.getString("Name", section.id);
    f.ReadySound = soundRef(reader, rules, "ReadySound");
    readAnnouncements(reader, rules, f);
    // A faction defined twice keeps its colour unless the later section gives one.
    if (const IniEntry* e = reader.find("Color")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 3) reader.entryError(*e, "expected three numbers 0-255");
        else
            f.Color = glm::vec3(reader.parseNumber(words[0], *e), reader.parseNumber(words[1], *e),
                                reader.parseNumber(words[2], *e)) / 255.0f;
    }
    f.StartBuilding = nullptr;
    if (const IniEntry* e = reader.find("StartBuilding")) {
        f.StartBuilding = rules.findBuilding(e->value);
        if (!f.StartBuilding) reader.entryError(*e, "no [Building " + e->value + "]");
    }
    readStartUnits(reader, rules, f.StartUnit);
    f.BuildPlan.clear();
    if (const IniEntry* e = reader.find("BuildPlan")) {
        for (const std::string& word : splitValueWords(e->value)) {
            if (BuildingDef* b = rules.findBuilding(word)) f.BuildPlan.push_back(b);
            else reader.entryError(*e, "no [Building " + word + "]");
        }
    }
    readArmyUnits(reader, rules, f);
    reader.checkUnknownKeys();
}

}  // namespace bkn
