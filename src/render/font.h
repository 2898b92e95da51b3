#pragma once
// Text: one TrueType font baked at eight pixel sizes into a coverage atlas,
// or the built-in vector font when there is none. A text size is a scale in
// units of the built-in font; the TrueType capital H is 7 x size pixels high.

#include "render/overlay.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

inline constexpr int32_t kFontAtlasSize   = 2048;  // texels a side
inline constexpr int32_t kFontGlyphCount  = 191;   // U+0020..U+007E, then U+00A0..U+00FF
inline constexpr int32_t kFontBakedSizes  = 8;
inline constexpr float   kFontPixelSizes[kFontBakedSizes] = {11.0f, 14.0f, 18.0f, 23.0f, 30.0f, 40.0f, 54.0f, 72.0f};

// A glyph's atlas rectangle and its placement in pixels of its baked size,
// relative to the pen on the baseline.
struct FontGlyph {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float    xoff = 0.0f, yoff = 0.0f, advance = 0.0f, xoff2 = 0.0f, yoff2 = 0.0f;
};

struct Font {
    bool                   usable = false;   // the atlas holds every baked size
    std::vector<uint8_t>   atlas;            // kFontAtlasSize squared, one byte a texel
    std::vector<FontGlyph> glyphs;           // kFontGlyphCount per baked size, sizes in order
    float                  capRatio = 0.7f;  // capital H height / pixel height
};

// The process's font, built on the first call from BKN_FONT or the default path.
const Font& loadFont();
// Builds a font from a file; `fileBytes` keeps the file for as long as the font is used.
void        buildFont(const std::string& path, Font& font, std::vector<uint8_t>& fileBytes);
// Decodes one UTF-8 code point at the cursor, advancing it; the glyph index or -1.
int32_t     nextGlyphIndex(const char** cursor);
// Width in pixels that drawn text takes, with the process's font.
float       textWidth(const char* text, float size);
float       textWidthWith(const Font& font, const char* text, float size);
// Bytes of the longest prefix of text, cut before a code point and not empty, that fits
// maxWidth with suffix joined to it; 0 when none. For a usable font.
size_t      fittingPrefix(const Font& font, const char* text, const char* suffix, float size, float maxWidth);
// Glyph quads for text whose top-left is at position; the atlas is used only
// when the font is usable and its texture exists.
void        appendText(OverlayLayer& layer, const Font& font, bool atlasReady, glm::vec2 position, const char* text,
                       float size, const float* colour);

}  // namespace bkn
