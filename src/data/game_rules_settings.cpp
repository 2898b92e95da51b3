#include "data/game_rules_settings.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

void readGameRulesSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    if (const IniEntry* e = reader.find("StartBuilding")) {
        load.rules.game.StartBuilding = load.rules.findBuilding(e->value);
        if (!load.rules.game.StartBuilding) reader.entryError(*e, "no [Building " + e->value + "]");
    }
}

}  // namespace bkn
