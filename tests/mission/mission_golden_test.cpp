// Every mission fixture file names its first error on its first line:
// "; first error: <text>", or "; reads" for a file that reads. Files named
// doc_*.ini are read as one mission document, the others as a data load.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/rules.h"
#include "mission/mission_base.h"
#include "test_support.h"

namespace bkn {
namespace {

struct GoldenFixture {
    std::string name;      // the file's name, as the messages give it
    std::string text;
    std::string expected;  // the first error; empty: it reads
};

std::vector<GoldenFixture> goldenFixtures() {
    std::vector<GoldenFixture> fixtures;
    const std::filesystem::path folder = std::filesystem::path(test::sourceDir()) / "tests/fixtures/missions";
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".ini") continue;
        GoldenFixture fixture{file.path().filename().string(), test::fileBytes(file.path().string()), {}};
        const std::string head = fixture.text.substr(0, fixture.text.find('\n'));
        const std::string errorHead = "; first error: ";
        if (head.rfind(errorHead, 0) == 0) fixture.expected = head.substr(errorHead.size());
        else EXPECT_EQ(head, "; reads") << fixture.name << ": its first line names no outcome";
        fixtures.push_back(std::move(fixture));
    }
    std::sort(fixtures.begin(), fixtures.end(),
              [](const GoldenFixture& a, const GoldenFixture& b) { return a.name < b.name; });
    return fixtures;
}

TEST(MissionGolden, EveryFixtureGivesItsFirstErrorByteForByte) {
    const std::vector<GoldenFixture> fixtures = goldenFixtures();
    ASSERT_FALSE(fixtures.empty());
    for (const GoldenFixture& fixture : fixtures) {
        Rules rules;
        test::addMissionBase(rules);
        const std::vector<IniSection> sections = test::missionSections(fixture.text, fixture.name);
        std::string error;
        if (fixture.name.rfind("doc_", 0) == 0) {
            MissionDef mission;
            EXPECT_EQ(Rules::readMissionDoc(rules, sections, mission, error, ""), fixture.expected.empty())
                << fixture.name;
        } else {
            EXPECT_EQ(Rules::readMissionSections(rules, sections, error), fixture.expected.empty()) << fixture.name;
        }
        EXPECT_EQ(error, fixture.expected) << fixture.name;
    }
}

}  // namespace
}  // namespace bkn
