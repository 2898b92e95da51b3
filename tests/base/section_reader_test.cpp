/*
 * Checks how SectionReader turns the text of a parsed INI section into numbers, booleans, pairs,
 * colours and entry lists, and what it reports for text it cannot read. Apart from the hex colour
 * test, the tests build a section with sectionOf and hand it to a reader together with an error
 * string that the caller owns. Getters return a value even for bad text and put the message into
 * that string. A message already there is kept, so a test that expects several messages needs a
 * new string for each.
 */
#include "base/section_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace bkn {
namespace {

IniSection sectionOf(const std::string& body, const std::string& header = "[Unit T72]") {
    std::vector<IniSection> sections;
    std::string error;
    std::istringstream in(header + "\n" + body);
    EXPECT_TRUE(parseIni(in, "units.ini", sections, error)) << error;
    return sections.at(0);
}

// Runs each text through both getters. The fallback 9 appears in no expected result, which shows
// that bad text does not give the fallback: the readable start counts, so '40 m' gives 40 and
// 'fast' gives 0.
TEST(SectionReader, NumbersAndIntegers) {
    struct Case {
        std::string value;
        float       number;
        int32_t     integer;
        std::string error;  // empty: none
    };
    // Integers round to the nearest whole number with halves away from zero: 2.5 gives 3, 0.5
    // gives 1 and -2.5 gives -3. Hexadecimal floats are read too: 0x1.8p1 is 1.5 * 2 = 3.
    const Case cases[] = {
        {"1e3", 1000.0f, 1000, ""},
        {"0x10", 16.0f, 16, ""},
        {"-2.5", -2.5f, -3, ""},
        {"2.5", 2.5f, 3, ""},
        {"0.5", 0.5f, 1, ""},
        {"+7", 7.0f, 7, ""},
        {"40 m", 40.0f, 40, "units.ini:2 [Unit T72] Range: '40 m' is not a number"},
        {"1,5", 1.0f, 1, "units.ini:2 [Unit T72] Range: '1,5' is not a number"},
        {"fast", 0.0f, 0, "units.ini:2 [Unit T72] Range: 'fast' is not a number"},
        {"", 0.0f, 0, "units.ini:2 [Unit T72] Range: '' is not a number"},
        {"0x1.8p1", 3.0f, 3, ""},
        {".5", 0.5f, 1, ""},
        {"1e-50", 0.0f, 0, ""},  // below the smallest float: rounds to zero
        {"1e10", 1e10f, 0, ""},  // a non-whole form beyond the 32-bit range has no integer value
        {"2147483648.0", 2147483648.0f, -2147483647 - 1, ""},
        {"--5", 0.0f, 0, "units.ini:2 [Unit T72] Range: '--5' is not a number"},
        {"+-5", 0.0f, 0, "units.ini:2 [Unit T72] Range: '+-5' is not a number"},
        {"nan", 0.0f, 0, "units.ini:2 [Unit T72] Range: 'nan' is not a finite number"},
        {"-NaN", 0.0f, 0, "units.ini:2 [Unit T72] Range: '-NaN' is not a finite number"},
        {"inf", 0.0f, 0, "units.ini:2 [Unit T72] Range: 'inf' is not a finite number"},
        {"-Infinity", 0.0f, 0, "units.ini:2 [Unit T72] Range: '-Infinity' is not a finite number"},
        {"1e39", 0.0f, 0, "units.ini:2 [Unit T72] Range: '1e39' is not a finite number"},
        {"-1e308", 0.0f, 0, "units.ini:2 [Unit T72] Range: '-1e308' is not a finite number"},
        {"1e999", 0.0f, 0, "units.ini:2 [Unit T72] Range: '1e999' is not a finite number"},
        {"0x1p200", 0.0f, 0, "units.ini:2 [Unit T72] Range: '0x1p200' is not a finite number"},
    };
    for (const Case& c : cases) {
        IniSection s = sectionOf("Range = " + c.value + "\n");
        std::string error;
        SectionReader r(s, error);
        // The key is asked for in lower case, yet the message says Range: lookups ignore case and
        // messages use the spelling found in the section.
        EXPECT_EQ(r.getNumber("range", 9.0f), c.number) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
        // Needs its own string: the message from getNumber would otherwise stay and hide what
        // getInt reports.
        std::string intError;
        SectionReader ri(s, intError);
        EXPECT_EQ(ri.getInt("Range", 9), c.integer) << c.value;
        EXPECT_EQ(intError, c.error) << c.value;
    }
}

// Whole-number text is read without passing through a float and is held to the ends of the target
// type. Clamping is silent, so one error string can serve both getters here.
TEST(SectionReader, WholeNumbersAreExactAndClamped) {
    struct Case {
        std::string value;
        int32_t     asInt;
        uint32_t    asUint;
    };
    // 2147483648 is one above the signed maximum, so it clamps to 2147483647 as an int but fits a
    // uint unchanged. Negative text gives 0 as a uint: -5 stays -5 in one column and becomes 0 in
    // the other.
    const Case cases[] = {
        {"16777217", 16777217, 16777217u},      // a float would give 16777216
        {"2147483647", 2147483647, 2147483647u},  // a float would wrap to -2147483648
        {"2147483648", 2147483647, 2147483648u},
        {"4294967295", 2147483647, 4294967295u},
        {"99999999999999999999", 2147483647, 4294967295u},
        {"-2147483649", -2147483647 - 1, 0u},
        {"-5", -5, 0u},
        {"1e3", 1000, 1000u},  // not a whole-number text: the float path
    };
    for (const Case& c : cases) {
        IniSection s = sectionOf("Seed = " + c.value + "\n", "[Map M]");
        std::string error;
        SectionReader r(s, error);
        EXPECT_EQ(r.getInt("Seed", 1), c.asInt) << c.value;
        EXPECT_EQ(r.getUint("Seed", 1), c.asUint) << c.value;
        EXPECT_EQ(error, "") << c.value;
    }
}

TEST(SectionReader, MessagesShowEveryByteOfTheText) {
    IniSection s = sectionOf("MaxSpeed = 2\n");
    // Replaces the value after parsing. The explicit length 4 keeps all the bytes ('2', NUL, 'x',
    // 0x01); without it the string would end at the NUL.
    s.entries[0].value = std::string("2\0x\x01", 4);
    std::string error;
    SectionReader r(s, error);
    r.getNumber("MaxSpeed", 1.0f);
    EXPECT_EQ(error, "units.ini:2 [Unit T72] MaxSpeed: '2\\x00x\\x01' is not a number");
}

// The fallback is true, so the rows that give false prove that the text was read. Rejected words
// such as 'on' and '01' give true, the same as the fallback, and leave a message.
TEST(SectionReader, Booleans) {
    struct Case {
        std::string value;
        bool        result;
        bool        bad;
    };
    const Case cases[] = {
        {"Yes", true, false},  {"TRUE", true, false},  {"1", true, false},  {"No", false, false},
        {"false", false, false}, {"0", false, false},  {"01", true, true},  {"y", true, true},
        {"on", true, true},
    };
    for (const Case& c : cases) {
        IniSection s = sectionOf("Air = " + c.value + "\n");
        std::string error;
        SectionReader r(s, error);
        EXPECT_EQ(r.getBool("Air", true), c.result) << c.value;
        EXPECT_EQ(error, c.bad ? "units.ini:2 [Unit T72] Air: expected yes/no" : "") << c.value;
    }
}

TEST(SectionReader, PairsAndColours) {
    {
        IniSection s = sectionOf("Size = 8,8\nBad = 8\n");
        std::string error;
        SectionReader r(s, error);
        // A comma separates the two numbers. The extra parentheses around the pair keep the comma
        // in its template arguments from splitting the macro's arguments.
        EXPECT_EQ(r.getTwoNumbers("Size", {1, 1}), (std::pair<float, float>(8, 8)));
        // One number where two are needed gives the whole fallback pair, not 8 joined with half of
        // it.
        EXPECT_EQ(r.getTwoNumbers("Bad", {1, 2}), (std::pair<float, float>(1, 2)));
        EXPECT_EQ(error, "units.ini:3 [Unit T72] Bad: expected two numbers");
    }
    {
        // With the last argument true, components are divided by 255: 128 gives 0.502 and 300
        // gives 1.176.
        IniSection s = sectionOf("Colour = 255 128 0\nHot = 300 -5 0\nShort = 255 128\n");
        std::string error;
        SectionReader r(s, error);
        glm::vec3 c = r.getColour("Colour", glm::vec3(0), true);
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_NEAR(c.g, 0.502f, 0.001f);
        EXPECT_FLOAT_EQ(c.b, 0.0f);
        glm::vec3 hot = r.getColour("Hot", glm::vec3(0), true);  // no range check
        EXPECT_NEAR(hot.r, 1.176f, 0.001f);
        EXPECT_LT(hot.g, 0.0f);
        EXPECT_EQ(r.getColour("Short", glm::vec3(0.25f), true), glm::vec3(0.25f));
        EXPECT_EQ(error, "units.ini:4 [Unit T72] Short: expected r g b (0..255)");
        std::string error2;
        // The first string already holds a message, so a second reader is needed to see the
        // wording used when the flag is false.
        SectionReader r2(s, error2);
        r2.getColour("Short", glm::vec3(0), false);
        EXPECT_EQ(error2, "units.ini:4 [Unit T72] Short: expected three numbers");
    }
}

// Two hex digits make one component: 88 is 136, and 136 / 255 = 0.533. Alpha becomes 1 although
// the colour started at 0.5.
TEST(SectionReader, HexColours) {
    glm::vec4 c(0.5f);
    EXPECT_TRUE(parseHexColour("#FF8800", c));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 0.533f, 0.001f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // Five digits, no leading #, letters that are not hex and seven digits. A refused text must
    // leave the caller's colour untouched.
    for (const char* bad : {"#ff880", "ff8800", "#ff88zz", "#ff88001"}) {
        glm::vec4 keep(0.5f);
        EXPECT_FALSE(parseHexColour(bad, keep)) << bad;
        EXPECT_EQ(keep, glm::vec4(0.5f));
    }
}

// A missing key gives the fallback without a message. Of a repeated key getNumber takes the first
// entry, while findAll returns them both.
TEST(SectionReader, MissingKeysRepeatsAndUnknownKeys) {
    IniSection s = sectionOf("Speed = 5\nSpeed = 7\nColor = 1\nExtra = 2\n");
    std::string error;
    SectionReader r(s, error);
    EXPECT_EQ(r.getNumber("Absent", 3.0f), 3.0f);
    EXPECT_EQ(r.getNumber("Speed", 0.0f), 5.0f);
    EXPECT_EQ(r.findAll("SPEED").size(), 2u);
    EXPECT_EQ(error, "");
    r.checkUnknownKeys();  // only the first unknown key of the load is seen
    EXPECT_EQ(error, "units.ini:4 [Unit T72] Color: unknown key");
}

// Short sections are searched straight through, long ones through a key index:
// both must find the same entries, in file order, in any case.
TEST(SectionReader, LookupsAgreeOnShortAndLongSections) {
    for (const int filler : {0, 40}) {
        std::string body = "Speed = 5\n";
        for (int i = 0; i < filler; ++i) body += "Key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        body += "SPEED = 7\nColor = 1\nspeed = 9\n";
        const IniSection s = sectionOf(body);
        std::string error;
        SectionReader r(s, error);
        // These reads also mark the filler keys as known; without them checkUnknownKeys would
        // report Key0 instead of Color.
        for (int i = 0; i < filler; ++i) EXPECT_EQ(r.getInt("kEY" + std::to_string(i), -1), i);
        EXPECT_EQ(r.getNumber("sPeEd", 0.0f), 5.0f) << filler;
        std::vector<std::string> values;
        for (const IniEntry* e : r.findAll("Speed")) values.push_back(e->value);
        EXPECT_EQ(values, (std::vector<std::string>{"5", "7", "9"})) << filler;
        ASSERT_NE(r.findLast("SPEED"), nullptr);
        EXPECT_EQ(r.findLast("SPEED")->value, "9") << filler;
        // A shorter or longer key must not match: neither Spee nor Speed2 may find Speed.
        EXPECT_EQ(r.findLast("Spee"), nullptr);
        EXPECT_EQ(r.find("Spee"), nullptr);
        EXPECT_EQ(r.find("Speed2"), nullptr);
        r.checkUnknownKeys();
        EXPECT_EQ(error, "units.ini:" + std::to_string(filler + 4) + " [Unit T72] Color: unknown key") << filler;
    }
}

// One string passes through two readers, as in a load of several sections. The message of the
// first must survive both the unknown key and the direct fail call of the second.
TEST(SectionReader, FirstErrorOfTheLoadWins) {
    IniSection first = sectionOf("Speed = fast\n", "[Unit A]");
    IniSection second = sectionOf("Other = 1\n", "[Rules]");
    std::string error;
    {
        SectionReader r(first, error);
        r.getNumber("Speed", 1.0f);
    }
    {
        SectionReader r(second, error);
        r.checkUnknownKeys();
        r.fail(9, "anything");
    }
    EXPECT_EQ(error, "units.ini:2 [Unit A] Speed: 'fast' is not a number");
    // With an empty string the same section does report its unknown key, so the silence above came
    // from the earlier message.
    std::string fresh;
    SectionReader r(second, fresh);
    r.checkUnknownKeys();
    EXPECT_EQ(fresh, "units.ini:2 [Rules] Other: unknown key");
}

}  // namespace
}  // namespace bkn
