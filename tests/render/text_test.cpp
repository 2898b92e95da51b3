/*
 * Checks text from bytes to quads: decoding UTF-8 into glyph indices, choosing a baked size and
 * measuring, laying out vertices in an OverlayLayer, and baking a font file. codedFont makes a
 * font whose numbers give away the size chosen, so layout can be checked by arithmetic. The baking
 * tests instead run buildFont on files and pass the result through the same textWidthWith and
 * appendText. A font that is not usable, or a draw without the atlas texture, goes to the built-in
 * font, whose vertices carry u = -1.
 */
#include "render/font.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bkn {
namespace {

const char* const kPackagedFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

TEST(TextDecoding, NextGlyphIndex) {
    struct Case {
        const char* text;
        int32_t     glyphs[4];  // -2 ends
        int         consumed[4];
    };
    // Index 0 is the space, so 'A' is 65 - 32 = 33. The block from U+00A0 follows at 95, so U+00C4
    // is 196 - 160 + 95 = 131. Input without a glyph gives -1 but still moves the pointer on, or a
    // caller's loop would never end.
    const Case cases[] = {
        {"A", {33, -2}, {1}},
        {" ~", {0, 94, -2}, {1, 1}},
        {"\n\x7F", {-1, -1, -2}, {1, 1}},
        {"\xC3\x84\xC3\x96\xC3\x9C", {131, 149, 155, -2}, {2, 2, 2}},  // A, O, U with diaeresis
        {"\xC4\xD6\xDC", {-1, -1, -1, -2}, {1, 1, 1}},                 // Western code page bytes
        {"\xE2\x82\xAC", {-1, -2}, {3}},                               // euro sign
        {"\xC3" "A", {-1, 33, -2}, {1, 1}},                            // lead byte then a plain letter
        {"\x80", {-1, -2}, {1}},                                       // stray continuation byte
        {"\xC2\xA0\xC3\xBF", {95, 190, -2}, {2, 2}},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        for (int i = 0; c.glyphs[i] != -2; ++i) {
            const char* before = p;
            EXPECT_EQ(nextGlyphIndex(&p), c.glyphs[i]) << c.text << " #" << i;
            EXPECT_EQ(p - before, c.consumed[i]) << c.text << " #" << i;
        }
        // The decoder must stop exactly on the terminator, neither short of it nor past it.
        EXPECT_EQ(*p, '\0') << c.text;
    }
}

// Every glyph of baked size s advances 1000 + s pixels, so a width tells the
// size chosen and its scale.
Font codedFont(float capRatio) {
    Font font;
    font.usable = true;
    font.capRatio = capRatio;
    font.glyphs.resize(size_t(kFontBakedSizes) * kFontGlyphCount);
    for (int s = 0; s < kFontBakedSizes; ++s)
        for (int g = 0; g < kFontGlyphCount; ++g) {
            FontGlyph& r = font.glyphs[size_t(s) * kFontGlyphCount + size_t(g)];
            // The offsets span 10 by 20 pixels, the same as the atlas rectangle, and yoff2 = 0
            // stands the glyph on the baseline. All glyphs share one rectangle, so only positions
            // tell letters apart.
            r = {.x0 = 2, .y0 = 4, .x1 = 12, .y1 = 24, .xoff = 1.0f, .yoff = -20.0f, .advance = 1000.0f + float(s),
                 .xoff2 = 11.0f, .yoff2 = 0.0f};
        }
    return font;
}

TEST(TextWidth, BakedSizeChoiceAndScale) {
    struct Case {
        float size;
        float capRatio;
        int   chosen;  // index of the baked size
        float wanted;  // pixel height
    };
    // The wanted height is size x 7 / capRatio, which makes capitals 7 units high: 2 x 7 / 0.7 =
    // 20 px. The smallest baked size that reaches 98 % of it is chosen, or the largest if none
    // does.
    const Case cases[] = {
        {2.0f, 0.7f, 3, 20.0f},             // 19.6 exceeds 18: the 23 px atlas
        {1.12f, 0.7f, 0, 11.2f},            // 11.2 x 0.98 < 11: the 11 px atlas
        {6.0f, 0.7f, 7, 60.0f},             // 98 % of 60 exceeds 54: the 72 px atlas
        {10.0f, 0.7f, 7, 100.0f},           // enlarged past the largest
        {1.3f, 0.65f, 1, 14.0f},             // exactly the 14 px atlas
    };
    for (const Case& c : cases) {
        const Font font = codedFont(c.capRatio);
        const float k = c.wanted / kFontPixelSizes[c.chosen];
        // Three advances, not two: with an atlas font the newline adds nothing and does not start
        // a new count.
        EXPECT_NEAR(textWidthWith(font, "AB\nC", c.size), 3.0f * (1000.0f + float(c.chosen)) * k, 1e-2f) << c.size;
        EXPECT_EQ(textWidthWith(font, "", c.size), 0.0f);
        EXPECT_EQ(textWidthWith(font, "\xE2\x82\xAC", c.size), 0.0f);
    }
}

TEST(TextLayout, GlyphQuadsFromTheAtlas) {
    const Font font = codedFont(0.7f);
    OverlayLayer layer;
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // Size 2: 20 px wanted on the 23 px atlas; the baseline 14 px below the rounded top.
    appendText(layer, font, true, {10.4f, 20.5f}, "A\x01" "B", 2.0f, colour);
    ASSERT_EQ(layer.vertices.size(), 12u);
    const float k = 20.0f / 23.0f;
    const float x = 10.0f, baseline = 35.0f;  // round(10.4), round(20.5 + 14)
    struct Case {
        int   vertex;
        float x, y, u, v;
    };
    const float t = 1.0f / 2048.0f;
    // Vertices 0, 1, 2 and 5 are the top left, top right, bottom right and bottom left corners.
    // Vertex 6 opens the second glyph, moved by one advance of 1003 atlas pixels scaled by k.
    const Case cases[] = {
        {0, x + 1.0f * k, baseline - 20.0f * k, 2 * t, 4 * t},
        {1, x + 11.0f * k, baseline - 20.0f * k, 12 * t, 4 * t},
        {2, x + 11.0f * k, baseline, 12 * t, 24 * t},
        {5, x + 1.0f * k, baseline, 2 * t, 24 * t},
        {6, x + (1003.0f + 1.0f) * k, baseline - 20.0f * k, 2 * t, 4 * t},
    };
    for (const Case& c : cases) {
        const OverlayVertex& v = layer.vertices[size_t(c.vertex)];
        EXPECT_NEAR(v.x, c.x, 1e-3f) << c.vertex;
        EXPECT_NEAR(v.y, c.y, 1e-3f) << c.vertex;
        EXPECT_FLOAT_EQ(v.u, c.u) << c.vertex;
        EXPECT_FLOAT_EQ(v.v, c.v) << c.vertex;
        EXPECT_EQ(v.a, 0.8f);
    }
    // Without an atlas texture the built-in font draws instead.
    OverlayLayer plain;
    appendText(plain, font, false, {0.0f, 0.0f}, "A", 2.0f, colour);
    ASSERT_FALSE(plain.vertices.empty());
    EXPECT_EQ(plain.vertices[0].u, -1.0f);
}

TEST(TextLayout, BuiltInFont) {
    const Font none;
    struct Case {
        const char* text;
        float       size;
        float       width;
    };
    // Built-in advances: 'H' 6, 'i' 3, space 6 units.
    const Case cases[] = {
        {"", 2.0f, 0.0f},       {"\n", 2.0f, 0.0f},      {"Hi", 1.0f, 9.0f},
        {"Hi", 2.0f, 18.0f},    {"H\nHi H", 1.0f, 21.0f}, {"H\xC3\x84i\x01", 1.0f, 9.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(textWidthWith(none, c.text, c.size), c.width) << c.text;

    OverlayLayer layer;
    appendText(layer, none, false, {100.0f, 50.0f}, "H\xC3\x84\n", 2.0f, kWhite);
    ASSERT_FALSE(layer.vertices.empty());
    ASSERT_EQ(layer.vertices.size() % 6, 0u);
    float left = 1e9f, top = 1e9f, right = -1e9f;
    for (const OverlayVertex& v : layer.vertices) {
        EXPECT_EQ(v.u, -1.0f);
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
    }
    EXPECT_GE(left, 100.0f);
    EXPECT_GE(top, 50.0f);
    // Only the H may leave ink: 6 units at size 2 end at 112.
    EXPECT_LE(right, 100.0f + 2.0f * 6.0f);
}

TEST(FontBaking, PackagedFontBakesEverySize) {
    Font font;
    std::vector<uint8_t> bytes;
    buildFont(kPackagedFont, font, bytes);
    ASSERT_TRUE(font.usable);
    EXPECT_EQ(font.atlas.size(), size_t(2048) * 2048);
    EXPECT_EQ(font.glyphs.size(), size_t(8) * 191);
    EXPECT_GT(font.capRatio, 0.5f);
    EXPECT_LT(font.capRatio, 0.8f);
    // A capital H at size 2 stands 14 px high, its top at the text's top.
    OverlayLayer layer;
    appendText(layer, font, true, {0.0f, 0.0f}, "H", 2.0f, kWhite);
    ASSERT_EQ(layer.vertices.size(), 6u);
    EXPECT_NEAR(layer.vertices[2].y - layer.vertices[0].y, 14.0f, 1.5f);
    EXPECT_NEAR(layer.vertices[0].y, 0.0f, 1.5f);
    EXPECT_NEAR(layer.vertices[2].y, 14.0f, 0.5f);
    // Three umlaut letters draw three glyphs; code-page bytes and the euro draw nothing.
    struct Case {
        const char* text;
        size_t      vertices;
    };
    // Six vertices per glyph. The space in "a b" counts too, so that text gives 3 x 6 = 18.
    const Case cases[] = {{"\xC3\x84\xC3\x96\xC3\x9C", 18}, {"\xC4\xD6\xDC", 0}, {"\xE2\x82\xAC", 0}, {"a b", 18}};
    for (const Case& c : cases) {
        OverlayLayer l;
        appendText(l, font, true, {0.0f, 0.0f}, c.text, 1.5f, kWhite);
        EXPECT_EQ(l.vertices.size(), c.vertices) << c.text;
    }
    EXPECT_GT(textWidthWith(font, "Hello", 2.0f), textWidthWith(font, "Hell", 2.0f));
    EXPECT_EQ(textWidthWith(font, "\xC4\xD6\xDC", 2.0f), 0.0f);
}

TEST(FontBaking, UnusableFilesFallBackToTheBuiltInFont) {
    test::TempDir dir;
    const std::string cases[] = {dir.str() + "/missing.ttf", dir.write("empty.ttf", ""),
                                 dir.write("text.ttf", "not a font at all, just words")};
    for (const std::string& path : cases) {
        Font font;
        // Set beforehand so that the test fails unless buildFont itself clears the flag.
        font.usable = true;
        std::vector<uint8_t> bytes;
        buildFont(path, font, bytes);
        EXPECT_FALSE(font.usable) << path;
        EXPECT_EQ(textWidthWith(font, "Hi", 1.0f), 9.0f) << path;
    }
}

}  // namespace
}  // namespace bkn
