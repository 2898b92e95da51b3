// The protocol's word form, flags text and chat cleaning.

#include "net/net_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {

// Checks the text helpers with tables of input and expected output, each row printing its input or
// text when it fails. toWord and cleanChatText treat bytes differently: the first swaps spaces and
// control bytes for underscores and keeps UTF-8, the second drops control bytes and turns an
// accented letter into '?'.
TEST(NetText, ToWordMakesOneShortWordOfAnyTextAndLeavesHonestWordsAlone) {
    struct Case {
        std::string text;
        std::string word;
    };
    // The explicit length 5 keeps the zero byte inside the string. Words end at 24 bytes, so the
    // last row loses its space and the 5.
    const Case cases[] = {
        {"", "Player"},
        {"Anna", "Anna"},
        {"Honest-Word_1.2+b", "Honest-Word_1.2+b"},
        {"Anna Lee", "Anna_Lee"},
        {"a\tb\nc\rd e", "a_b_c_d_e"},
        {"\x1b[31mred\x07", "_[31mred_"},
        {std::string("nul\0x", 5), "nul_x"},
        {"del\x7f", "del_"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {std::string(30, 'x'), std::string(24, 'x')},
        {"123456789012345678901234 5", "123456789012345678901234"},
    };
    for (const Case& c : cases) EXPECT_EQ(toWord(c.text), c.word) << c.text;
}

TEST(NetText, WordToTextTurnsUnderscoresBackIntoSpaces) {
    // Each underscore becomes its own space, so one typed in the original name comes back as a
    // space too.
    EXPECT_EQ(wordToText("Anna_Lee__B"), "Anna Lee  B");
    EXPECT_EQ(wordToText("plain"), "plain");
    EXPECT_EQ(wordToText(""), "");
}

TEST(NetText, FlagsTextWritesOneCharacterPerSeatAndADashForNone) {
    struct Case {
        std::vector<bool> bits;
        std::string       text;
    };
    const Case cases[] = {{{}, "-"}, {{false}, "0"}, {{true, false, true}, "101"},
                          {{false, false, false, false, false, false, false, true}, "00000001"}};
    for (const Case& c : cases) EXPECT_EQ(flagsText(c.bits), c.text) << c.text;
}

TEST(NetText, CleanChatTextKeepsPrintableTextTrimmedAndShort) {
    struct Case {
        std::string text;
        std::string clean;
    };
    // A multi-byte letter gives one '?' and stray continuation bytes vanish. In the last row the
    // leading spaces go, the cut at 120 leaves 119 letters and a space, and that space is trimmed
    // as well.
    const Case cases[] = {
        {"hello", "hello"},
        // Two spaces each side, one accented letter as a single '?'.
        {"  h\xc3\xa9llo  ", "h?llo"},
        {"\xe2\x82\xac 5", "? 5"},
        {"a\x01\x02\tb\r\nc\x7f", "abc"},
        {"\x1b[2Jwiped", "[2Jwiped"},
        {"lone \x80\xbf continuation", "lone  continuation"},
        {"     ", ""},
        {"", ""},
        {std::string(200, 'z'), std::string(120, 'z')},
        {"   " + std::string(119, 'y') + "    tail", std::string(119, 'y')},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanChatText(c.text), c.clean) << c.text;
}

}  // namespace bkn
