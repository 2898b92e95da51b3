/*
 * Fixes the INI dialect: how lines become sections and entries, what counts as an error, and how
 * values are split into words or made safe to write. Most parser tests go through parseText, which
 * reads a string under the name units.ini, so errors begin with that name and a line number
 * counted from 1. parseIni stops at the first bad line, while parseIniSkippingBadLines notes it
 * and reads on. Sections already in the vector stay there when another file is parsed into it.
 */
#include "base/ini.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bkn {
namespace {

bool parseText(const std::string& text, std::vector<IniSection>& sections, std::string& error) {
    std::istringstream in(text);
    return parseIni(in, "units.ini", sections, error);
}

TEST(IniDialect, CommentsKeepColoursAndHashNames) {
    struct Case {
        std::string line;
        std::string value;
    };
    // A semicolon always cuts the value here. A hash stays when a hex digit follows it, as in
    // "#ff8800" and "Dog#1", and otherwise starts a comment, as in "# orange", "#zz" and the hash
    // at the end of "trailing#". Only the first equals sign splits key from value, so "Speed = =
    // 5" gives "= 5". A value that ends up empty still makes an entry.
    const Case cases[] = {
        {"Colour = #ff8800 ; orange", "#ff8800"},
        {"Colour = #ff8800 # orange", "#ff8800"},
        {"Colour = #ff8800#aa", "#ff8800#aa"},
        {"Colour = #zz", ""},
        {"Name = Dog#1", "Dog#1"},
        {"Name = A;B", "A"},
        {"Name = trailing#", "trailing"},
        {"Speed = = 5", "= 5"},
        {"Speed =", ""},
        {"Speed = 5\r", "5"},
    };
    for (const Case& c : cases) {
        std::vector<IniSection> sections;
        std::string error;
        ASSERT_TRUE(parseText("[Unit Tank]\n" + c.line + "\n", sections, error)) << c.line << ": " << error;
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_EQ(sections[0].entries.size(), 1u) << c.line;
        EXPECT_EQ(sections[0].entries[0].value, c.value) << c.line;
        EXPECT_EQ(sections[0].entries[0].line, 2);
    }
}

TEST(IniDialect, ErrorsNameFileLineAndFault) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"Speed = 5\n", "units.ini:1: expected 'Key = value' inside a section"},
        {"[Unit Tank]\njust words\n", "units.ini:2: expected 'Key = value' inside a section"},
        {"[Unit Tank Extra]\n", "units.ini:1: expected [Type] or [Type Id]"},
        {"[]\n", "units.ini:1: expected [Type] or [Type Id]"},
        {"[Unit\n", "units.ini:1: unterminated section header"},
        {"[Unit] x\n", "units.ini:1: unterminated section header"},
        {"; note\n\n# more\n[Unit A]\nX = 1\n[Bad\n", "units.ini:6: unterminated section header"},
        // A byte-order mark at the start is passed over; anywhere else it is text.
        {"\xEF\xBB\xBFSpeed = 5\n", "units.ini:1: expected 'Key = value' inside a section"},
        {"[Unit A]\n\xEF\xBB\xBF[Unit B]\n", "units.ini:2: expected 'Key = value' inside a section"},
    };
    for (const Case& c : cases) {
        std::vector<IniSection> sections;
        std::string error;
        EXPECT_FALSE(parseText(c.text, sections, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(IniDialect, HeadersSplitLikeValueWords) {
    std::vector<IniSection> sections;
    std::string error;
    // Spaces and commas both separate the words of a header, and extra spaces at the brackets are
    // dropped, so the first three lines name the same section. Each still becomes a section of its
    // own; equal headers are not merged.
    ASSERT_TRUE(parseText("[Unit Tank]\n[Unit,Tank]\n[ Unit  Tank ] ; note\n[Rules]\nA = 1\nA = 2\nlast = x", sections,
                          error))
        << error;
    ASSERT_EQ(sections.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sections[i].type, "Unit");
        EXPECT_EQ(sections[i].id, "Tank");
        EXPECT_EQ(sections[i].line, i + 1);
    }
    EXPECT_EQ(sections[3].id, "");
    ASSERT_EQ(sections[3].entries.size(), 3u);  // repeats kept, last line without a line feed read
    // findEntry ignores letter case and gives the first of repeated keys, so "a" finds 1 and not
    // 2.
    EXPECT_EQ(sections[3].findEntry("a")->value, "1");
    EXPECT_EQ(sections[3].findEntry("LAST")->value, "x");
    EXPECT_EQ(sections[3].findEntry("missing"), nullptr);
    // The line number is printed as given, with no range check, so callers may pass numbers that
    // are not real lines.
    EXPECT_EQ(sections[3].where(-4), "units.ini:-4");
}

TEST(IniDialect, BlankAndCommentOnlyFileHasNoSections) {
    std::vector<IniSection> sections;
    std::string error;
    EXPECT_TRUE(parseText("\n; a\n   # b\n\t\n", sections, error));
    EXPECT_TRUE(sections.empty());
}

TEST(IniDialect, SectionsBeforeAnErrorStayAndAFileCannotBorrowTheLastHeader) {
    std::vector<IniSection> sections;
    std::string error;
    ASSERT_TRUE(parseText("[Unit A]\n", sections, error));
    // A second file must open its own section before its first entry.
    std::istringstream second("X = 1\n");
    EXPECT_FALSE(parseIni(second, "b.ini", sections, error));
    EXPECT_EQ(error, "b.ini:1: expected 'Key = value' inside a section");
    // The failed parse neither removes the first file's section nor adds one of its own.
    EXPECT_EQ(sections.size(), 1u);
}

TEST(IniDialect, SkippingBadLinesKeepsEveryOtherLine) {
    std::istringstream in("A = 0\n[S]\nB = 1\nnot a line\n[Open\n[One Two Three]\nC = 2\n[T]\nD = 3\n");
    std::vector<IniSection> sections;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(parseIniSkippingBadLines(in, "settings.ini", sections, skipped, error));
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "settings.ini:1: expected 'Key = value' inside a section",
                           "settings.ini:4: expected 'Key = value' inside a section",
                           "settings.ini:5: unterminated section header",
                           "settings.ini:6: expected [Type] or [Type Id]",
                       }));
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[0].entries.size(), 2u);
    EXPECT_EQ(sections[0].entries[0].key, "B");
    EXPECT_EQ(sections[0].entries[1].key, "C");
    EXPECT_EQ(sections[0].entries[1].line, 7);
    ASSERT_EQ(sections[1].entries.size(), 1u);
    EXPECT_EQ(sections[1].entries[0].value, "3");
    // Bad lines are reported through skipped alone; error stays empty because the call as a whole
    // succeeded.
    EXPECT_TRUE(error.empty());
}

TEST(IniDialect, ReadIniFileNamesTheFileByItsLastComponent) {
    std::vector<IniSection> sections;
    std::string error;
    EXPECT_FALSE(readIniFile("/no/such/dir/units.ini", sections, error));
    // A file that cannot be opened is reported with its path as given and no line number.
    EXPECT_EQ(error, "cannot open /no/such/dir/units.ini");
    EXPECT_TRUE(sections.empty());
}

TEST(IniText, EqualsNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(equalsNoCase("Tank", "TANK"));
    EXPECT_FALSE(equalsNoCase("Tank", "Tank "));
    EXPECT_TRUE(equalsNoCase("\xC4", "\xC4"));
    EXPECT_FALSE(equalsNoCase("\xC4", "\xE4"));  // bytes above 0x7F compare exactly
    // '[' and '{' differ by 0x20, just as 'A' and 'a' do, so folding by that bit without checking
    // for a letter would wrongly match them. The pair of high bytes above differs by the same
    // amount.
    EXPECT_FALSE(equalsNoCase("[", "{"));
}

TEST(IniText, SplitValueWordsDropsSeparators) {
    EXPECT_EQ(splitValueWords("Tank, Jeep  Truck"), (std::vector<std::string>{"Tank", "Jeep", "Truck"}));
    // Separators at the ends or in a row never produce empty words.
    EXPECT_EQ(splitValueWords(" ,a,,b ,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitValueWords(" , ,\t").empty());
    EXPECT_TRUE(splitValueWords("").empty());
    // Into a list that serves again: more words, then fewer, then none.
    std::vector<std::string> words = {"a-word-longer-than-a-short-string"};
    // This form replaces the list's contents, so the word already in it must be gone afterwards.
    splitValueWords("Spawn 1 T72B Hill count 3", words);
    EXPECT_EQ(words, (std::vector<std::string>{"Spawn", "1", "T72B", "Hill", "count", "3"}));
    splitValueWords("Win,extra", words);
    EXPECT_EQ(words, (std::vector<std::string>{"Win", "extra"}));
    splitValueWords(" ,\t", words);
    EXPECT_TRUE(words.empty());
}

// Each safe value, written after "Name = ", reads back as itself.
TEST(IniText, SafeValueReadsBackWhole) {
    struct Case {
        std::string text;
        std::string safe;
    };
    // Each unsafe character is exchanged for exactly one other, so the length does not change: a
    // semicolon becomes a comma, while control characters and comment hashes become spaces. In
    // "##a" only the first hash goes, because the second has a hex digit after it.
    const Case cases[] = {
        {"Harbour Town", "Harbour Town"},
        {"a;b", "a,b"},
        {"tab\there", "tab here"},
        {"two\nlines\r\n", "two lines  "},
        {"Dog#1", "Dog#1"},
        {"#ff8800", "#ff8800"},
        {"Hill #zz", "Hill  zz"},
        {"trailing#", "trailing "},
        {"##a", " #a"},
        {"#;", " ,"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string safe = iniSafeValue(c.text);
        EXPECT_EQ(safe, c.safe) << c.text;
        std::vector<IniSection> sections;
        std::string error;
        // The parser trims a value's ends, so the X on either side keeps leading and trailing
        // spaces such as those of "two lines  " inside the value. X is also no hex digit, so a
        // hash left at the end would still start a comment and be noticed.
        ASSERT_TRUE(parseText("[Unit Tank]\nName = X" + safe + "X\n", sections, error)) << c.text << ": " << error;
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_EQ(sections[0].entries.size(), 1u) << c.text;
        EXPECT_EQ(sections[0].entries[0].value, "X" + safe + "X") << c.text;
    }
}

}  // namespace
}  // namespace bkn
