// The missions shipped in data/missions: they load with the rest of the data,
// each reads again as a document of its own into the same record, and their
// files are written the way the mission editor writes them back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ini.h"
#include "data/rules.h"
#include "data/startup_load.h"
#include "test_support.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> shippedIds(const std::vector<MissionDef*>& order) {
    std::vector<std::string> ids;
    for (const MissionDef* mission : order) ids.push_back(mission->id);
    return ids;
}

// A mission file cut into documents: each [Mission] with the [Trigger]s after it.
// Anything else (a [Campaign]) ends the document before it and belongs to none.
std::vector<std::vector<IniSection>> shippedDocuments(const std::vector<IniSection>& sections) {
    std::vector<std::vector<IniSection>> documents;
    bool open = false;
    for (const IniSection& section : sections) {
        if (equalsNoCase(section.type, "Mission")) {
            documents.emplace_back();
            open = true;
        } else if (!equalsNoCase(section.type, "Trigger")) {
            open = false;
        }
        if (open) documents.back().push_back(section);
    }
    return documents;
}

class ShippedMissions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Rules::loadAll(*loaded, test::shippedDataDir(), loadError)) << loadError; }

    std::unique_ptr<Rules> loaded = std::make_unique<Rules>();
    std::string            loadError;
};

TEST_F(ShippedMissions, LoadInFileOrderWithTheFrontierCampaign) {
    EXPECT_EQ(shippedIds(loaded->missionOrder), (std::vector<std::string>{"RiverCrossing", "RailConvoy", "LastStand"}));
    ASSERT_EQ(loaded->campaignOrder.size(), 1u);
    const CampaignDef& frontier = *loaded->campaignOrder[0];
    EXPECT_EQ(frontier.id, "Frontier");
    EXPECT_EQ(frontier.faction, loaded->findFaction("AtlanticCompact"));
    EXPECT_EQ(shippedIds(frontier.missions), (std::vector<std::string>{"RiverCrossing", "RailConvoy"}));
    ASSERT_EQ(frontier.missions.size(), 2u);
    EXPECT_EQ(frontier.missions[0], loaded->missionOrder[0]);
    EXPECT_EQ(frontier.missions[1], loaded->missionOrder[1]);
}

TEST_F(ShippedMissions, EachReadsAgainAsADocumentIntoTheLoadedRecord) {
    const std::vector<std::string> files = listMissionFiles(test::shippedDataDir());
    ASSERT_FALSE(files.empty());
    size_t read = 0;
    for (const std::string& file : files) {
        std::vector<IniSection> sections;
        std::string             error;
        ASSERT_TRUE(readIniFile(file, sections, error)) << error;
        for (const std::vector<IniSection>& document : shippedDocuments(sections)) {
            const std::string& id = document.front().id;
            const MissionDef*  original = loaded->missions.find(id);
            ASSERT_NE(original, nullptr) << id;
            MissionDef again;
            EXPECT_TRUE(Rules::readMissionDoc(*loaded, document, again, error, "")) << id;
            EXPECT_EQ(error, "") << id;
            EXPECT_TRUE(again == *original) << id << ": the document reads into another record";
            ++read;
        }
    }
    EXPECT_EQ(read, loaded->missionOrder.size());
    // Reading documents leaves the loaded tables alone.
    EXPECT_EQ(shippedIds(loaded->missionOrder), (std::vector<std::string>{"RiverCrossing", "RailConvoy", "LastStand"}));
    EXPECT_EQ(loaded->campaignOrder.size(), 1u);
}

// What the mission editor writes: LF line ends and one final LF, "Key = value"
// with one blank either side of "=", no empty value, no blank at a value's
// ends, single blanks inside the When, Do and Start lines, and no ';' or '#'
// in a value (they would start a comment).
TEST(ShippedMissionFiles, AreWrittenAsTheEditorWritesThem) {
    const std::vector<std::string> files = listMissionFiles(test::shippedDataDir());
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::string text = test::fileBytes(file);
        const std::string name = fs::path(file).filename().string();
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name << ": CR in a line end";
        EXPECT_EQ(text.back(), '\n') << name << ": no final LF";
        EXPECT_FALSE(text.size() >= 2 && text[text.size() - 2] == '\n') << name << ": more than one final LF";

        std::istringstream lines(text);
        std::string        line;
        for (int number = 1; std::getline(lines, line); ++number) {
            const std::string where = name + ":" + std::to_string(number) + " " + line;
            if (line.empty() || line.rfind("; ", 0) == 0) continue;
            EXPECT_EQ(line.find('\t'), std::string::npos) << where;
            EXPECT_NE(line.back(), ' ') << where;
            if (line.front() == '[') {
                EXPECT_EQ(line.find(']'), line.size() - 1) << where;
                continue;
            }
            const size_t equals = line.find(" = ");
            ASSERT_NE(equals, std::string::npos) << where;
            const std::string key = line.substr(0, equals);
            const std::string value = line.substr(equals + 3);
            EXPECT_EQ(key.find_first_of(" ="), std::string::npos) << where;
            EXPECT_FALSE(value.empty()) << where;
            EXPECT_NE(value.front(), ' ') << where;
            EXPECT_EQ(value.find_first_of(";#"), std::string::npos) << where;
            if (key == "When" || key == "Do" || key == "Start") {
                EXPECT_EQ(value.find("  "), std::string::npos) << where;
            }
        }
    }
}

}  // namespace
}  // namespace bkn
