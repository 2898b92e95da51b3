/*
 * Turns multi-word and repeated keys into lists of record pointers and numbers for the section
 * readers that call in here. The list readers empty their output first, so an absent key leaves an
 * empty list. A line or word that does not resolve is reported against its entry and left out,
 * while the rest is still read. Names are looked up in Rules, so the records they refer to have to
 * be there before these functions run.
 */
#include "data/def_reading.h"

#include "data/rules.h"
#include "base/section_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkn {

void readFactionModels(SectionReader& reader, const Rules& rules, std::vector<FactionModelRef>& out) {
    out.clear();
    for (const IniEntry* e : reader.findAll("FactionModel")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 2) {
            reader.entryError(*e, "expected '<faction> <model>'");
            continue;
        }
        FactionDef* faction = rules.findFaction(words[0]);
        ModelDef* model = rules.findModel(words[1]);
        // When both names are unknown only the faction is reported; the model error shows once the
        // faction resolves.
        if (!faction) reader.entryError(*e, "no [Faction " + words[0] + "]");
        else if (!model) reader.entryError(*e, "no [Model " + words[1] + "]");
        else out.push_back({faction, model});
    }
}

void readFactionList(SectionReader& reader, const Rules& rules, std::vector<FactionDef*>& out) {
    out.clear();
    const IniEntry* e = reader.find("Faction");
    if (!e) return;
    for (const std::string& word : splitValueWords(e->value)) {
        if (FactionDef* faction = rules.findFaction(word)) out.push_back(faction);
        else reader.entryError(*e, "no [Faction " + word + "]");
    }
}

BuildTabDef* readSidebarTab(SectionReader& reader, const Rules& rules) {
    // Taken before the key is read because it serves two cases: no SidebarTab key, and a tab id
    // that is not found. It is null when the data has no build tabs.
    BuildTabDef* first = rules.buildTabOrder.empty() ? nullptr : rules.buildTabOrder.front();
    const IniEntry* e = reader.find("SidebarTab");
    if (!e) return first;
    if (BuildTabDef* tab = rules.buildTabs.find(e->value)) return tab;
    reader.entryError(*e, "no [BuildTab " + e->value + "]");
    return first;
}

void readJetSlots(SectionReader& reader, std::vector<glm::vec2>& slots, std::vector<float>& yaws) {
    slots.clear();
    yaws.clear();
    for (const IniEntry* e : reader.findAll("JetSlot")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 2 && words.size() != 3) {
            reader.entryError(*e, "expected 'x z [yaw degrees]'");
            continue;
        }
        // slots and yaws are parallel lists: both grow by one per accepted line, so slots[i]
        // belongs to yaws[i]. A rejected line must add to neither.
        slots.emplace_back(reader.parseNumber(words[0], *e), reader.parseNumber(words[1], *e));
        yaws.push_back(words.size() == 3 ? reader.parseNumber(words[2], *e) * kDegreesToRadians : 0.0f);
    }
}

void readStartUnits(SectionReader& reader, const Rules& rules, std::vector<UnitCount>& out) {
    out.clear();
    for (const IniEntry* e : reader.findAll("StartUnit")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        UnitDef* unit = words.empty() ? nullptr : rules.findUnit(words[0]);
        // An empty value and an unknown unit id end up here together and share one message.
        if (!unit) {
            reader.entryError(*e, "expected '<UnitId> [count]'");
            continue;
        }
        const int32_t count = words.size() >= 2 ? truncateToInt(reader.parseNumber(words[1], *e)) : 1;
        out.push_back({unit, count});
    }
}

}  // namespace bkn
