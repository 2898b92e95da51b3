/*
 * Checks the text and list helpers of the widgets: upper-casing, stepping through UTF-8, measuring
 * spaced text, wrapping, cutting with an ellipsis and cycling through a choice list. Expected
 * widths come from textWidth with the same size argument as the call under test, so the cases hold
 * whatever the font's metrics are. The helpers take their input as arguments and the tests share
 * no state, so they can run in any order. The ellipsis is tested twice, first with chosen limits
 * and then against a plain search over each possible cut.
 */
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
    // A literal is split where the next letter is a hex digit: "\x9Fe" would be read as one
    // escape. The sign ÷ (C3 B7) sits among the small letters à (C3 A0) to ÿ, yet must not move
    // down by 0x20 as à does to C3 80.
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
    // Each call moves the cursor past what it returned, here by two, one and three bytes, so the
    // order of the three checks matters.
    const char* cursor = "\xC3\x9C" "b\xE2\x82\xAC";
    EXPECT_EQ(nextUtf8CodePoint(cursor), "\xC3\x9C");
    EXPECT_EQ(nextUtf8CodePoint(cursor), "b");
    EXPECT_EQ(nextUtf8CodePoint(cursor), "\xE2\x82\xAC");
    EXPECT_EQ(*cursor, '\0');
    // The lead byte promises four bytes but the terminator comes after two. Trusting the lead
    // would carry the cursor beyond the end of the string.
    const char* cut = "\xF0\x9F";  // a four-byte lead cut short
    EXPECT_EQ(nextUtf8CodePoint(cut), "\xF0\x9F");
    EXPECT_EQ(*cut, '\0');
}

TEST(WidgetKit, SpacedWidthAddsSpacingBetweenCodePoints) {
    EXPECT_EQ(spacedTextWidth("", 2.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(spacedTextWidth("A", 2.0f, 5.0f), textWidth("A", 2.0f));
    // Three code points in four bytes have two gaps, so 2 * 5 = 10 is added; counting bytes would
    // add 15.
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
    // The third limit is exactly the width of "aa bb", so a line as wide as the limit still fits.
    // Half a unit less than "aa aa" puts each word on its own line, and empty text gives no lines
    // at all.
    const Case cases[] = {
        {"", 100.0f, {}},
        {"unbreakable", 1.0f, {"unbreakable"}},
        {"aa bb cc dd", two, {"aa bb", "cc dd"}},
        {"aa aa aa", same - 0.5f, {"aa", "aa", "aa"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, 1.5f, c.limit), c.lines) << c.text;
}

TEST(WidgetKit, EllipsisDropsWholeCodePoints) {
    const std::string word = "\xC3\x9C" "berfall";  // Überfall
    const auto width = [](const std::string& text) { return textWidth(text.c_str(), 1.8f); };
    struct Case {
        std::string text;
        float       limit;
        std::string expected;
    };
    // Limits equal to a width must fit, and 0.01 less must cost one whole code point. The dots are
    // returned even when they are too wide themselves, but empty text fits into 0 and gets none.
    const Case cases[] = {
        {word, width(word), word},                                            // fits as it is
        {word, width("\xC3\x9C" "be..."), "\xC3\x9C" "be..."},                // three letters
        {word, width("\xC3\x9C" "be...") - 0.01f, "\xC3\x9C" "b..."},
        {word, width("\xC3\x9C" "..."), "\xC3\x9C" "..."},
        {word, width("\xC3\x9C" "...") - 0.01f, "..."},                        // never half an Ü
        {word, width("...") - 0.01f, "..."},                                  // narrower than "..."
        {word, 0.0f, "..."},
        {"\xC3\x86\xC3\x98\xC3\x85\xC3\x86\xC3\x98", width("\xC3\x86\xC3\x98..."), "\xC3\x86\xC3\x98..."},  // Æ, Ø
        {"", 0.0f, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fitTextWithEllipsis(c.text, 1.8f, c.limit), c.expected) << c.limit;
}

// Whatever the width, the kept text is the longest whole-code-point prefix
// that fits with "..." after it: every longer cut would not fit.
TEST(WidgetKit, EllipsisKeepsTheLongestPrefixThatFits) {
    const auto width = [](const std::string& text) { return textWidth(text.c_str(), 1.3f); };
    const std::string texts[] = {
        "Heavy Assault Gun Carrier",
        "\xC3\x9C" "ber \xE2\x82\xAC" "uro \xF0\x9F\x98\x80 end",  // two, three and four bytes
        "a\x80" "bc\xC3" "de",                                       // a stray continuation, a lone lead
    };
    for (const std::string& text : texts) {
        // The cuts: before each byte that is not a continuation byte.
        std::vector<size_t> cuts;
        // Starts at 1 because the cut at 0 is the bare "..." that the search below begins with.
        for (size_t i = 1; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
        for (float limit = 0.0f; limit <= width(text) + 2.0f; limit += 0.5f) {
            const std::string kept = fitTextWithEllipsis(text, 1.3f, limit);
            if (width(text) <= limit) {
                EXPECT_EQ(kept, text);
                continue;
            }
            std::string longest = "...";
            // The cuts ascend, so the last one that fits is the longest, and the search goes on
            // past a cut that does not fit.
            for (const size_t cut : cuts)
                if (width(text.substr(0, cut) + "...") <= limit) longest = text.substr(0, cut) + "...";
            EXPECT_EQ(kept, longest) << text << " at " << limit;
        }
    }
}

// The type is local to this test, so cycleChoice has to be a template that finds the id in
// whatever item type it is given.
struct ChoiceDef {
    std::string id;
    int32_t     order = 0;
};

TEST(WidgetKit, CycleChoiceStepsRoundTheList) {
    ChoiceDef a{"Alpha", 0}, b{"Bravo", 1}, c{"Charlie", 2}, twin{"Bravo", 3};
    const std::vector<ChoiceDef*> list = {&a, &b, &c};
    const std::vector<ChoiceDef*> twins = {&a, &b, &c, &twin};
    struct Case {
        const std::vector<ChoiceDef*>* list;
        std::string                    id;
        int32_t                        step;
        const ChoiceDef*               expected;
    };
    // Steps wrap modulo the length: from Alpha, -7 + 9 = 2 is Charlie. INT32_MAX leaves 1 when
    // divided by 3, so Charlie goes on to Alpha, while adding it to index 2 in 32 bits would
    // overflow.
    const Case cases[] = {
        {&list, "Nowhere", 1, &b},   // an unknown id counts from the first
        {&list, "Nowhere", -1, &c},
        {&list, "bravo", 1, &b},     // ids compare exactly
        {&list, "Bravo", 1, &c},
        {&list, "Charlie", 1, &a},   // wraps forwards
        {&list, "Alpha", -1, &c},    // and backwards
        {&list, "Alpha", 0, &a},
        {&list, "Alpha", -7, &c},
        {&list, "Charlie", INT32_MAX, &a},  // no overflow at the limits
        {&list, "Alpha", INT32_MIN, &b},
        {&twins, "Bravo", 1, &a},    // the last match counts
    };
    for (const Case& k : cases)
        EXPECT_EQ(cycleChoice(*k.list, k.id, k.step), k.expected) << k.id << " " << k.step;
    // An empty list has no length to wrap by, so both directions must give null before any modulo
    // is taken.
    EXPECT_EQ(cycleChoice(std::vector<ChoiceDef*>{}, "Alpha", 1), nullptr);
    EXPECT_EQ(cycleChoice(std::vector<ChoiceDef*>{}, "Alpha", -1), nullptr);
}

}  // namespace
}  // namespace bkn
