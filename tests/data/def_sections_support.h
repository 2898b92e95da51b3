#pragma once
// Reads data sections given as text through the town, roadside and countryside
// readers, in the loader's order, without the cross checks of a whole load.

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bkn::test {

// Returns the load's first error, or "" when every section read.
// [Model], [Sound] and [Armor] sections only register their ids.
inline std::string readDefSections(Rules& rules, const std::string& text, const std::string& dataFolder = "") {
    std::vector<IniSection> sections;
    std::string error;
    std::istringstream in(text);
    if (!parseIni(in, "test.ini", sections, error)) return error;
    for (const IniSection& s : sections) {
        if (equalsNoCase(s.type, "Model")) rules.models.findOrAdd(s.id);
        else if (equalsNoCase(s.type, "Sound")) rules.sounds.findOrAdd(s.id);
        else if (equalsNoCase(s.type, "Armor")) rules.armors.findOrAdd(s.id);
        else if (equalsNoCase(s.type, "Prefab")) rules.prefabs.findOrAdd(s.id);
        else if (equalsNoCase(s.type, "StreetLight")) rules.streetLights.findOrAdd(s.id);
        else if (equalsNoCase(s.type, "PowerLine")) rules.powerLines.findOrAdd(s.id);
    }
    SectionLoad load{rules, sections, dataFolder, error};
    const std::pair<const char*, SectionReadFn> loops[] = {{"Prefab", readPrefabSection},
                                                           {"StreetLight", readStreetLightSection},
                                                           {"PowerLine", readPowerLineSection},
                                                           {"Palette", readPaletteSection}};
    for (const auto& [type, read] : loops)
        for (const IniSection& s : sections)
            if (equalsNoCase(s.type, type)) read(load, s);
    if (!error.empty()) return error;

    const std::pair<const char*, SectionReadFn> fileOrder[] = {
        {"Zoning", readZoningSection},         {"Railway", readRailwaySection},
        {"Districts", readDistrictsSection},   {"Facade", readFacadeSection},
        {"Zone", readZoneSection},             {"Plot", readPlotSection},
        {"TownStyle", readTownStyleSection},   {"PlotStyle", readPlotStyleSection},
        {"TownKit", readTownKitSection},       {"Livestock", readLivestockSection},
        {"WildlifeRules", readWildlifeRulesSection}, {"Wildlife", readWildlifeSection},
        {"Field", readFieldOrFarmlandSection}, {"Farmland", readFieldOrFarmlandSection}};
    resetPerLoadLists(rules);
    for (const IniSection& s : sections) {
        for (const auto& [type, read] : fileOrder)
            if (equalsNoCase(s.type, type)) read(load, s);
        if (!error.empty()) return error;
    }
    return error;
}

// A text of sections and the error it must give ("" when the sections read).
struct DefCase {
    const char* text;
    const char* error;
};

inline void expectCases(const std::vector<DefCase>& cases) {
    for (const DefCase& c : cases) {
        Rules r;
        EXPECT_EQ(readDefSections(r, c.text), c.error) << c.text;
    }
}

}  // namespace bkn::test
