// The value readers of mission sections: the last entry wins, and messages
// carry the line's key and value.

#include "mission/mission_values.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

// One [Mission M] section of m.ini from the lines given (the header is line 1).
IniSection missionSection(const std::string& lines) {
    std::istringstream       in("[Mission M]\n" + lines);
    std::vector<IniSection>  sections;
    std::string              error;
    // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value;
    // after a failed parse the return below copes with an empty list.
    EXPECT_TRUE(parseIni(in, "m.ini", sections, error)) << error;
    return sections.empty() ? IniSection{} : sections.front();
}

TEST(MissionValues, TheLastEntryOfAKeyWins) {
    const IniSection s = missionSection("Fog = no\nName = First\nfog = yes\nNAME = Second\n");
    std::string      error;
    SectionReader    reader(s, error);
    EXPECT_TRUE(readYesNo(reader, "Fog", false));
    EXPECT_EQ(readText(reader, "Name", "M"), "Second");
    EXPECT_EQ(readText(reader, "Briefing", "none"), "none");
    EXPECT_EQ(lastEntry(reader, "Map"), nullptr);
    // Each key of the section has been asked for by now, so none is unknown; the beaten earlier
    // entries must count as known too.
    reportUnknownKeys(reader);
    EXPECT_EQ(error, "");
}

TEST(MissionValues, YesNoWordsAndTheirMessage) {
    struct Case {
        const char* value;
        bool        read;
        const char* error;
    };
    // The fallback is true, so a false result proves the word was read, while for the true words
    // it is the empty error that tells a read from a refusal.
    const Case cases[] = {
        {"YES", true, ""},   {"True", true, ""},  {"1", true, ""},
        {"no", false, ""},   {"FALSE", false, ""}, {"0", false, ""},
        {"01", true, "m.ini:2 [Mission M] Fog = 01: expected yes/no"},
        {"on", true, "m.ini:2 [Mission M] Fog = on: expected yes/no"},
    };
    for (const Case& c : cases) {
        const IniSection s = missionSection(std::string("Fog = ") + c.value + "\n");
        std::string      error;
        SectionReader    reader(s, error);
        EXPECT_EQ(readYesNo(reader, "Fog", true), c.read) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
    }
}

TEST(MissionValues, NumbersAreFiniteAndReadFromTheStart) {
    struct Case {
        const char* value;
        float       read;  // the fallback 7 when refused
        bool        refused;
    };
    // Text after the number is let through (2.5 s gives 2.5) and 1e-50 underflows to 0 and is
    // kept, but 1e39 is past the largest float, about 3.4e38, and is refused.
    const Case cases[] = {
        {"30", 30.0f, false},    {"2.5 s", 2.5f, false},  {"-4e2", -400.0f, false}, {"1e-50", 0.0f, false},
        {"nan", 7.0f, true},     {"inf", 7.0f, true},     {"-INFINITY", 7.0f, true}, {"1e39", 7.0f, true},
        {"soon", 7.0f, true},    {"", 7.0f, true},
    };
    for (const Case& c : cases) {
        const IniSection s = missionSection(std::string("SuperweaponsFrom = ") + c.value + "\n");
        std::string      error;
        SectionReader    reader(s, error);
        EXPECT_EQ(readNumber(reader, "SuperweaponsFrom", 7.0f), c.read) << c.value;
        const std::string expected =
            c.refused ? std::string("m.ini:2 [Mission M] SuperweaponsFrom = ") + c.value + ": expected a number" : "";
        EXPECT_EQ(error, expected) << c.value;
    }
}

TEST(MissionValues, UnknownKeysAreReportedInFileOrderAfterTheFirstError) {
    const IniSection s = missionSection("Name = M\nRnage = 1\nColour = red\n");
    std::string      error;
    SectionReader    reader(s, error);
    readText(reader, "Name", "");
    reportUnknownKeys(reader);
    EXPECT_EQ(error, "m.ini:3 [Mission M] Rnage = 1: unknown key");
    // Only the first error of a load counts.
    failAtEntry(reader, s.entries[2], "something else");
    EXPECT_EQ(error, "m.ini:3 [Mission M] Rnage = 1: unknown key");
}

}  // namespace
}  // namespace bkn
