#pragma once
// The menu screens' text helpers and fixed colours: UTF-8 upper-casing,
// letter-spaced text and word wrapping, drawn through the renderer's overlay.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bkn {

class Renderer;

// The menus' fixed colours (red, green, blue, alpha).
namespace menu_palette {
inline constexpr glm::vec4 kAccent       = {0.95f, 0.70f, 0.25f, 1.0f};  // titles, panel labels, lit bars
inline constexpr glm::vec4 kBrightAccent = {1.00f, 0.80f, 0.38f, 1.0f};  // hovered fills and values
inline constexpr glm::vec4 kText         = {0.90f, 0.88f, 0.80f, 1.0f};  // ordinary text and values
inline constexpr glm::vec4 kMutedText    = {0.55f, 0.55f, 0.50f, 1.0f};  // breadcrumbs, idle labels
inline constexpr glm::vec4 kDisabledText = {0.40f, 0.40f, 0.37f, 1.0f};  // disabled entries
inline constexpr glm::vec4 kWarning      = {1.00f, 0.45f, 0.30f, 0.95f}; // the version label
}  // namespace menu_palette

// The accent at another alpha.
inline glm::vec4 accentAt(float alpha) { return {0.95f, 0.70f, 0.25f, alpha}; }

// Upper-case copy: ASCII and the Latin-1 letters of the two-byte 0xC3 block (ß becomes "SS").
std::string              toUpperUtf8(const std::string& text);
// The code point at cursor as its bytes (stopping at the terminating NUL); cursor moves past it.
std::string              nextUtf8CodePoint(const char*& cursor);
// Width in pixels of text drawn with spacing extra pixels between code points.
float                    spacedTextWidth(const std::string& text, float size, float spacing);
// Text drawn one code point at a time from position (top left), spacing pixels apart.
void                     drawSpacedText(Renderer& renderer, glm::vec2 position, const std::string& text, float size,
                                        float spacing, const glm::vec4& colour);
// The text, or as many whole code points of it as fit before "..." in maxWidth pixels.
std::string              fitTextWithEllipsis(const std::string& text, float size, float maxWidth);
// Lines of at most maxWidth pixels, split at single spaces; a longer word stands alone.
std::vector<std::string> wrapText(const std::string& text, float size, float maxWidth);

// The record step places round the list from the last one whose id is exactly id
// (from the first when none is); null for an empty list.
template <class Def>
Def* cycleChoice(const std::vector<Def*>& list, std::string_view id, int32_t step) {
    if (list.empty()) return nullptr;
    const int64_t count = static_cast<int64_t>(list.size());
    int64_t       index = 0;
    for (int64_t i = 0; i < count; ++i)
        if (list[static_cast<size_t>(i)]->id == id) index = i;
    // 64 bits: a step near the int32 limits must not overflow the sum.
    return list[static_cast<size_t>((count + (index + step) % count) % count)];
}

}  // namespace bkn
