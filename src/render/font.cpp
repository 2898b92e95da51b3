// Index of this file:
// [SECTION] Baking
// [SECTION] Decoding
// [SECTION] Layout

#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Compiled here and private to this file: the packer is stb_truetype's own
// row packer (no stb_rect_pack), whatever the system's stb library was built with.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <stb_easy_font.h>

namespace bkn {

namespace {

constexpr const char* kDefaultFontPath = "C:/Windows/Fonts/bahnschrift.ttf";
// Where the default font is not installed, a packaged one stands in.
constexpr const char* kPackagedFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Baking
//-----------------------------------------------------------------------------

void buildFont(const std::string& path, Font& font, std::vector<uint8_t>& fileBytes) {
    // Resetting first means every early return below leaves usable false, which is what sends
    // measuring and drawing to the built-in font.
    font = Font{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (fileBytes.empty()) return;
    stbtt_fontinfo info;
    // A plain font file gives offset 0, a collection the offset of its first font, and data that
    // is neither gives -1.
    const int offset = stbtt_GetFontOffsetForIndex(fileBytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, fileBytes.data(), offset)) return;

    // Descent is negative, so ascent - descent is the full height that stb_truetype maps onto a
    // pixel size. All values are in font units, which cancel in the ratio: a capital of 1400 in a
    // height of 1900 + 500 gives 0.583.
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const int h = stbtt_FindGlyphIndex(&info, 'H');
    // Glyph index 0 means the font has no H. capRatio then keeps its default, as it must not
    // become zero: chooseBakedSize divides by it.
    if (h != 0 && ascent - descent > 0 && stbtt_GetGlyphBox(&info, h, &x0, &y0, &x1, &y1))
        font.capRatio = float(y1) / float(ascent - descent);

    font.atlas.assign(size_t(kFontAtlasSize) * size_t(kFontAtlasSize), 0);
    std::vector<stbtt_packedchar> packed(size_t(kFontBakedSizes) * kFontGlyphCount);
    stbtt_pack_context pack;
    // The padding of one texel keeps filtering at a glyph's edge from picking up its neighbour.
    if (!stbtt_PackBegin(&pack, font.atlas.data(), kFontAtlasSize, kFontAtlasSize, kFontAtlasSize, 1, nullptr)) return;
    // Glyphs are rasterised at twice the width, so an atlas rectangle is wider than the glyph it
    // stands for. Quads must therefore be sized from xoff and xoff2, not from x1 - x0.
    stbtt_PackSetOversampling(&pack, 2, 1);
    bool fitted = true;
    for (int s = 0; s < kFontBakedSizes && fitted; ++s) {
        stbtt_packedchar* records = &packed[size_t(s) * kFontGlyphCount];
        // The two ranges lie back to back, 95 records and then 96, and nextGlyphIndex relies on
        // this order. Changing a range means changing the offsets there and kFontGlyphCount too.
        fitted = stbtt_PackFontRange(&pack, fileBytes.data(), 0, kFontPixelSizes[s], 0x20, 95, records) &&
                 stbtt_PackFontRange(&pack, fileBytes.data(), 0, kFontPixelSizes[s], 0xA0, 96, records + 95);
    }
    stbtt_PackEnd(&pack);
    // It is all or nothing, because chooseBakedSize may pick any of the sizes once the font is
    // usable.
    if (!fitted) {
        std::fprintf(stderr, "font: %s didn't fit the atlas; using the built-in font\n", path.c_str());
        font.atlas.clear();
        return;
    }
    font.glyphs.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        font.glyphs[i] = {p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2};
    }
    font.usable = true;
}

const Font& loadFont() {
    // Both statics last until the process ends, so the returned reference stays valid. The
    // initialiser runs once, and a failed build is kept as well: later calls don't try again.
    static std::vector<uint8_t> fileBytes;
    static const Font font = [] {
        const char* env = std::getenv("BKN_FONT");
        std::string path = env != nullptr ? env : kDefaultFontPath;
        std::error_code ec;
        // Only the default path has this fallback; a path from BKN_FONT is used as given. The
        // error_code overload keeps a failed lookup from throwing.
        if (env == nullptr && !std::filesystem::exists(path, ec)) path = kPackagedFontPath;
        Font built;
        buildFont(path, built, fileBytes);
        return built;
    }();
    return font;
}

//-----------------------------------------------------------------------------
// [SECTION] Decoding
//-----------------------------------------------------------------------------

int32_t nextGlyphIndex(const char** cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    // The cursor must not stand on the terminator, since this byte is consumed unconditionally;
    // callers test for it before each call.
    const uint32_t b = *p++;
    if (b < 0x80) {
        *cursor = reinterpret_cast<const char*>(p);
        return b >= 0x20 && b <= 0x7E ? int32_t(b) - 32 : -1;
    }
    uint32_t value = 0;
    int more = 0;
    if (b >= 0xF0) value = b & 0x07, more = 3;
    else if (b >= 0xE0) value = b & 0x0F, more = 2;
    else if (b >= 0xC0) value = b & 0x1F, more = 1;
    else value = b & 0x3F, more = 0;  // a stray continuation byte
    for (int i = 0; i < more; ++i) {
        // The terminator fails this test too, so a sequence cut short by the end of the text never
        // moves the cursor past it.
        if ((*p & 0xC0) != 0x80) {
            // Not consumed: it is read again as the next lead byte.
            *cursor = reinterpret_cast<const char*>(p);
            return -1;
        }
        value = (value << 6) + (*p & 0x3F);
        ++p;
    }
    *cursor = reinterpret_cast<const char*>(p);
    // U+00A0 lands on 95, right after the ASCII glyphs. For example the bytes C3 A9 give (3 << 6)
    // + 41 = 233, which is index 168.
    return value >= 0xA0 && value <= 0xFF ? int32_t(value) - 65 : -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------

namespace {

struct BakedChoice {
    int32_t index = 0;  // of the baked size
    float   scale = 1.0f;
};

// The first of the first seven sizes not below 98 % of the wanted height,
// else the largest; so glyphs are enlarged by at most about 2 %.
BakedChoice chooseBakedSize(const Font& font, float size) {
    // Turns the wanted capital height into a full pixel height. With size 2 and capRatio 0.7 that
    // is 14 / 0.7 = 20; the first baked size of at least 19.6 is 23, so the scale is 20 / 23,
    // about 0.87.
    const float px = size * 7.0f / font.capRatio;
    // The largest size is the fallback, and beyond it the scale simply grows: 100 pixels gives 100
    // / 72, about 1.39.
    int32_t chosen = kFontBakedSizes - 1;
    for (int32_t s = 0; s < kFontBakedSizes - 1; ++s) {
        if (kFontPixelSizes[s] >= px * 0.98f) {
            chosen = s;
            break;
        }
    }
    return {chosen, px / kFontPixelSizes[chosen]};
}

// The text with only what the built-in font has tables for: printable ASCII
// and newlines.
const char* builtInText(const char* text) {
    // The buffer is shared by all calls, so the returned pointer holds only until the next one,
    // and calls must not overlap between threads.
    static std::string kept;
    kept.clear();
    for (const char* p = text; *p != '\0'; ++p)
        if ((*p >= 0x20 && *p <= 0x7E) || *p == '\n') kept.push_back(*p);
    return kept.c_str();
}

}  // namespace

float textWidthWith(const Font& font, const char* text, float size) {
    if (font.usable) {
        const BakedChoice choice = chooseBakedSize(font, size);
        const FontGlyph* glyphs = &font.glyphs[size_t(choice.index) * kFontGlyphCount];
        float advance = 0.0f;
        for (const char* p = text; *p != '\0';) {
            const int32_t g = nextGlyphIndex(&p);
            // Undrawable code points add nothing, just as appendText skips them without moving the
            // pen.
            if (g >= 0) advance += glyphs[g].advance;
        }
        return choice.scale * advance;
    }
    return float(stb_easy_font_width(const_cast<char*>(builtInText(text)))) * size;
}

float textWidth(const char* text, float size) { return textWidthWith(loadFont(), text, size); }

size_t fittingPrefix(const Font& font, const char* text, const char* suffix, float size, float maxWidth) {
    const BakedChoice choice = chooseBakedSize(font, size);
    const FontGlyph*  glyphs = &font.glyphs[size_t(choice.index) * kFontGlyphCount];
    size_t kept = 0;
    float  advance = 0.0f;
    // A cut at the very end is never considered, so the result is always shorter than the text. A
    // caller has to check separately whether the whole text fits.
    for (const char* p = text; *p != '\0';) {
        const int32_t g = nextGlyphIndex(&p);
        if (g >= 0) advance += glyphs[g].advance;
        // A cut goes before a lead byte only, never inside a code point.
        if (*p == '\0' || (static_cast<unsigned char>(*p) & 0xC0) == 0x80) continue;
        // The suffix's advances are added one by one after the prefix's, as a
        // measure of the joined text adds them, so that the widths agree exactly.
        float joined = advance;
        for (const char* q = suffix; *q != '\0';) {
            const int32_t s = nextGlyphIndex(&q);
            if (s >= 0) joined += glyphs[s].advance;
        }
        if (choice.scale * joined <= maxWidth) kept = size_t(p - text);
    }
    return kept;
}

void appendText(OverlayLayer& layer, const Font& font, bool atlasReady, glm::vec2 position, const char* text,
                float size, const float* colour) {
    if (font.usable && atlasReady) {
        const float capPx = size * 7.0f;
        const BakedChoice choice = chooseBakedSize(font, size);
        const FontGlyph* glyphs = &font.glyphs[size_t(choice.index) * kFontGlyphCount];
        const float k = choice.scale;
        // Whole-pixel starts keep the text sharp. The position is the top of the capitals, so the
        // baseline lies capPx lower: y 10.3 at size 2 gives round(24.3) = 24.
        const float x = std::round(position.x);
        const float baseline = std::round(position.y + capPx);
        constexpr float kTexel = 1.0f / float(kFontAtlasSize);
        // The pen counts in pixels of the baked size and is scaled only when a quad is placed, so
        // it stays in step with the sum in textWidthWith.
        float pen = 0.0f;
        for (const char* p = text; *p != '\0';) {
            const int32_t g = nextGlyphIndex(&p);
            if (g < 0) continue;
            const FontGlyph& r = glyphs[g];
            const float left = x + (pen + r.xoff) * k, right = x + (pen + r.xoff2) * k;
            const float top = baseline + r.yoff * k, bottom = baseline + r.yoff2 * k;
            const float u0 = float(r.x0) * kTexel, v0 = float(r.y0) * kTexel;
            const float u1 = float(r.x1) * kTexel, v1 = float(r.y1) * kTexel;
            const auto at = [colour](float vx, float vy, float u, float v) {
                return OverlayVertex{vx, vy, colour[0], colour[1], colour[2], colour[3], u, v};
            };
            const OverlayVertex tl = at(left, top, u0, v0), tr = at(right, top, u1, v0);
            const OverlayVertex br = at(right, bottom, u1, v1), bl = at(left, bottom, u0, v1);
            layer.vertices.insert(layer.vertices.end(), {tl, tr, br, tl, br, bl});
            pen += r.advance;
        }
        return;
    }

    // Built-in font: 16-byte vertices (x, y, z, colour), four per quad.
    static std::vector<char> scratch(128000);
    // Each quad takes 64 bytes, so the buffer holds 2000 and stb_easy_font drops what goes beyond.
    // The text is laid out at the origin in unit scale; position and size are applied below.
    const int quads = stb_easy_font_print(0.0f, 0.0f, const_cast<char*>(builtInText(text)), nullptr, scratch.data(),
                                          int(scratch.size()));
    for (int q = 0; q < quads; ++q) {
        OverlayVertex corners[4];
        for (int c = 0; c < 4; ++c) {
            float xy[2];
            std::memcpy(xy, &scratch[size_t(q * 4 + c) * 16], sizeof(xy));
            // Texture coordinates of -1 lie outside the 0 to 1 range of baked glyphs, which sets
            // these vertices apart from textured ones.
            corners[c] = {position.x + size * xy[0], position.y + size * xy[1], colour[0], colour[1], colour[2],
                          colour[3], -1.0f, -1.0f};
        }
        layer.vertices.insert(layer.vertices.end(),
                              {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
    }
}

}  // namespace bkn
