#pragma once
// What the multiplayer menu and its game browser share: their colours and
// the filter of the join address.

#include <cstddef>
#include <string>

#include <glm/vec4.hpp>

namespace bkn::browser_look {

inline constexpr glm::vec4 kText       = {0.9f, 0.88f, 0.8f, 1.0f};
inline constexpr glm::vec4 kHeader     = {0.4f, 0.4f, 0.37f, 1.0f};   // column headers, the address hint
inline constexpr glm::vec4 kDim        = {0.55f, 0.55f, 0.5f, 1.0f};
inline constexpr glm::vec4 kHighlight  = {1.0f, 0.8f, 0.38f, 1.0f};
inline constexpr glm::vec4 kAccent     = {0.95f, 0.7f, 0.25f, 1.0f};
inline constexpr glm::vec4 kThisBuild  = {0.55f, 0.95f, 0.45f, 1.0f};
inline constexpr glm::vec4 kOtherBuild = {1.0f, 0.45f, 0.35f, 1.0f};  // also the errors
inline constexpr glm::vec4 kRowBand    = {1.0f, 1.0f, 1.0f, 0.025f};
inline constexpr glm::vec4 kNoMap      = {1.0f, 1.0f, 1.0f, 0.06f};
inline constexpr glm::vec4 kTrack      = {1.0f, 1.0f, 1.0f, 0.08f};
inline constexpr glm::vec4 kFreeSeat   = {1.0f, 1.0f, 1.0f, 0.15f};

// A character the join address keeps: ASCII letters and digits, '-', '.' and ':'.
inline bool addressChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == ':';
}

// Appends the kept characters of the NUL-terminated text until the address
// holds `room` bytes; reads no further than that, however long the text.
inline void appendAddressChars(std::string& address, const char* text, size_t room) {
    for (const char* c = text; *c != '\0' && address.size() < room; ++c)
        if (addressChar(*c)) address.push_back(*c);
}

}  // namespace bkn::browser_look
