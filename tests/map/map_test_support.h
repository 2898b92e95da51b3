#pragma once
// Reads [Map] sections from small texts against a Rules with a few known ids.

#include "data/rules.h"
#include "map/map_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bkn::test {

struct MapRun {
    Rules                   rules;
    std::vector<IniSection> sections;

    MapRun() {
        rules.units.findOrAdd("Tank");
        rules.buildings.findOrAdd("Depot");
        rules.buildings.findOrAdd("CivChurch").Civilian = true;
        rules.models.findOrAdd("TreeOak");
    }

    // Reads "[Map Test]" followed by body as the file "maps.ini"; returns the error.
    // A userFolder makes it a section of the user's own files.
    std::string read(const std::string& body, MapDef& map, const std::string& base = ".",
                     const std::string& file = "maps.ini", const std::string& header = "[Map Test]",
                     const std::string& userFolder = "") {
        std::string error;
        std::istringstream in(header + "\n" + body);
        sections.clear();
        EXPECT_TRUE(parseIni(in, file, sections, error)) << error;
        EXPECT_EQ(sections.size(), 1u);
        if (sections.empty()) return error;
        sections[0].userFolder = userFolder;
        const bool ok = readMapDef(rules, sections[0], base, map, error);
        EXPECT_EQ(ok, error.empty());
        return error;
    }
};

// The whole message of an error at a line of "[Map Test]" in maps.ini.
inline std::string mapMessage(int line, const std::string& key, const std::string& message) {
    return "maps.ini:" + std::to_string(line) + " [Map Test] " + key + ": " + message;
}

}  // namespace bkn::test
