#include "frontend/widget_kit.h"

#include "render/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

TEST(WidgetKit, UpperCasesAsciiAndLatinOneLetters) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"stra\xC3\x9F" "e \xC3\xA0 la carte \xC3\xB7", "STRASSE \xC3\x80 LA CARTE \xC3\xB7"},
        {"Hill Fort 2", "HILL FORT 2"},
        {"\xC3\xBF", "\xC3\xBF"},                       // ÿ has no Latin-1 capital: copied
        {"\xC3", "\xC3"},                               // a lone lead byte at the end
        {"\xE2\x82\xAC ok", "\xE2\x82\xAC OK"},         // other code points unchanged
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(toUpperUtf8(c.text), c.expected) << c.text;
}

TEST(WidgetKit, CodePointsGoWholeAndStopAtTheEnd) {
    const char* cursor = "\xC3\x9C" "b\xE2\x82\xAC";
    EXPECT_EQ(nextUtf8CodePoint(cursor), "\xC3\x9C");
    EXPECT_EQ(nextUtf8CodePoint(cursor), "b");
    EXPECT_EQ(nextUtf8CodePoint(cursor), "\xE2\x82\xAC");
    EXPECT_EQ(*cursor, '\0');
    const char* cut = "\xF0\x9F";  // a four-byte lead cut short
    EXPECT_EQ(nextUtf8CodePoint(cut), "\xF0\x9F");
    EXPECT_EQ(*cut, '\0');
}

TEST(WidgetKit, SpacedWidthAddsSpacingBetweenCodePoints) {
    EXPECT_EQ(spacedTextWidth("", 2.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(spacedTextWidth("A", 2.0f, 5.0f), textWidth("A", 2.0f));
    EXPECT_FLOAT_EQ(spacedTextWidth("A\xC3\x9C" "B", 2.0f, 5.0f),
                    textWidth("A", 2.0f) + textWidth("\xC3\x9C", 2.0f) + textWidth("B", 2.0f) + 10.0f);
}

TEST(WidgetKit, WrapsAtSpacesAndKeepsLongWordsWhole) {
    const float two = textWidth("aa bb", 1.5f);
    const float same = textWidth("aa aa", 1.5f);
    struct Case {
        std::string              text;
        float                    limit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 100.0f, {}},
        {"unbreakable", 1.0f, {"unbreakable"}},
        {"aa bb cc dd", two, {"aa bb", "cc dd"}},
        {"aa aa aa", same - 0.5f, {"aa", "aa", "aa"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, 1.5f, c.limit), c.lines) << c.text;
}

}  // namespace
}  // namespace bkn
