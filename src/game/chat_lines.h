#pragma once
// The colours of the chat line, the chat log and the warning line of a
// running multiplayer match (red, green, blue, alpha).

#include <glm/vec4.hpp>

namespace bkn::chat_palette {

inline constexpr glm::vec4 kText        = {0.92f, 0.90f, 0.84f, 1.0f};  // typed text, said lines, "To all: "
inline constexpr glm::vec4 kTeamLine    = {0.55f, 1.0f, 0.55f, 1.0f};   // "To team: ", " (team)"
inline constexpr glm::vec4 kHint        = {0.74f, 0.72f, 0.66f, 1.0f};  // hints and notices
inline constexpr glm::vec4 kWarning     = {1.0f, 0.62f, 0.35f, 1.0f};   // lines that someone won't read
inline constexpr glm::vec4 kBackground  = {0.0f, 0.0f, 0.0f, 0.5f};
inline constexpr glm::vec4 kInputFrame  = {0.95f, 0.70f, 0.25f, 0.6f};  // the lobby panel's open line
inline constexpr glm::vec4 kWaiting     = {1.0f, 0.85f, 0.40f, 1.0f};
inline constexpr glm::vec4 kSessionLost = {1.0f, 0.45f, 0.35f, 1.0f};   // ended, dropped, host gone
inline constexpr glm::vec4 kOutOfSync   = {1.0f, 0.35f, 0.30f, 1.0f};

}  // namespace bkn::chat_palette
