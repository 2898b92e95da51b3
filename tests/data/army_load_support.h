#pragma once
// Whole loads of small texts for the army readers (models, sounds, weapons,
// units, structures, factions and [Rules]), through Rules::loadSections.

#include "data/rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bkn::test {

// A start structure, so that a load without factions passes its final check.
inline const char* const kArmyBase = "[Model Base]\n[Building Base]\n[Rules]\nStartBuilding = Base\n";

struct ArmyLoad {
    std::unique_ptr<Rules> rules = std::make_unique<Rules>();
    std::string            error;
    bool                   ok = false;
};

// Loads the files in order after the base file ("base.ini").
inline ArmyLoad loadArmyFiles(const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& dataFolder = "", bool withBase = true) {
    ArmyLoad load;
    std::vector<IniSection> sections;
    std::vector<std::pair<std::string, std::string>> all;
    if (withBase) all.emplace_back("base.ini", kArmyBase);
    all.insert(all.end(), files.begin(), files.end());
    for (const auto& [name, text] : all) {
        std::istringstream in(text);
        EXPECT_TRUE(parseIni(in, name, sections, load.error)) << load.error;
    }
    load.ok = Rules::loadSections(*load.rules, sections, dataFolder, load.error);
    return load;
}

inline ArmyLoad loadArmyText(const std::string& text, const std::string& dataFolder = "") {
    return loadArmyFiles({{"test.ini", text}}, dataFolder);
}

}  // namespace bkn::test
