/*
 * Prepares and measures UTF-8 text for the menus and draws it through the renderer. Letter-spaced
 * text is walked with nextUtf8CodePoint by both the measuring and the drawing function, so the two
 * step over the same pieces with the same widths and a caller can align text by its measured
 * width. Shortening and wrapping measure whole candidate strings instead and return new strings
 * for the caller to draw.
 */
#include "frontend/widget_kit.h"

#include "render/font.h"
#include "render/renderer.h"

#include <algorithm>

namespace bkn {

std::string toUpperUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : static_cast<char>(c);
            continue;
        }
        // A 0xC3 that is the very last byte has no partner to read, so it falls through and is
        // copied as it stands.
        if (c == 0xC3 && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[++i]);
            if (next == 0x9F) {  // ß has no capital of its own in Latin-1
                out += "SS";
                continue;
            }
            out += static_cast<char>(c);
            // 0xB7 is the division sign, not a letter.
            const bool lower = next >= 0xA0 && next <= 0xBE && next != 0xB7;
            // Capitals lie 0x20 below: é (C3 A9) becomes É (C3 89). The range stops at 0xBE
            // because the capital of ÿ (0xBF) lies outside this block.
            out += static_cast<char>(lower ? next - 0x20 : next);
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string nextUtf8CodePoint(const char*& cursor) {
    const unsigned char lead = static_cast<unsigned char>(*cursor);
    // A stray continuation byte counts as length 1, so malformed text still advances the cursor
    // and the callers' loops end.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string codePoint;
    for (int i = 0; i < length && *cursor != '\0'; ++i) codePoint += *cursor++;
    return codePoint;
}

float spacedTextWidth(const std::string& text, float size, float spacing) {
    float width = 0.0f;
    int count = 0;
    for (const char* cursor = text.c_str(); *cursor != '\0';) {
        width += textWidth(nextUtf8CodePoint(cursor).c_str(), size);
        ++count;
    }
    // Spacing falls only between code points: three of 10 pixels with spacing 2 make 34.
    return count > 0 ? width + static_cast<float>(count - 1) * spacing : 0.0f;
}

void drawSpacedText(Renderer& renderer, glm::vec2 position, const std::string& text, float size, float spacing,
                    const glm::vec4& colour) {
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    float x = position.x;
    for (const char* cursor = text.c_str(); *cursor != '\0';) {
        const std::string codePoint = nextUtf8CodePoint(cursor);
        renderer.drawText({x, position.y}, codePoint.c_str(), size, rgba);
        x += textWidth(codePoint.c_str(), size) + spacing;
    }
}

std::string fitTextWithEllipsis(const std::string& text, float size, float maxWidth) {
    const Font& font = loadFont();
    if (textWidthWith(font, text.c_str(), size) <= maxWidth) return text;
    if (font.usable) {
        const size_t kept = fittingPrefix(font, text.c_str(), "...", size, maxWidth);
        return kept == 0 ? std::string("...") : text.substr(0, kept) + "...";
    }
    std::string kept = text;
    while (!kept.empty()) {
        // A code point goes whole: its continuation bytes, then the lead byte before them.
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80) kept.pop_back();
        if (!kept.empty()) kept.pop_back();
        if (kept.empty()) break;
        const std::string candidate = kept + "...";
        if (textWidth(candidate.c_str(), size) <= maxWidth) return candidate;
    }
    // The dots come back even when they alone are wider than maxWidth.
    return "...";
}

std::vector<std::string> wrapText(const std::string& text, float size, float maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    bool first = true;
    size_t start = 0;
    // The bound includes text.size() so that an empty word after a trailing space is still taken;
    // start then passes the size and the loop ends. Empty text yields one empty word and so no
    // line.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        if (first) {
            line = word;
            first = false;
        } else {
            const std::string candidate = line + " " + word;
            if (textWidth(candidate.c_str(), size) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace bkn
