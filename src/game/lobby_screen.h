#pragma once
// The multiplayer lobby's own colours beside the menus' palette (red, green,
// blue, alpha).

#include <glm/vec4.hpp>

namespace bkn::lobby_palette {

inline constexpr glm::vec4 kError        = {1.0f, 0.45f, 0.35f, 1.0f};  // a refused start, a lost session
inline constexpr glm::vec4 kRowBand      = {1.0f, 1.0f, 1.0f, 0.03f};   // every other row of the room
inline constexpr glm::vec4 kTrack        = {1.0f, 1.0f, 1.0f, 0.08f};   // the waiting bar's track
inline constexpr glm::vec4 kOtherMarker  = {0.90f, 0.88f, 0.80f, 0.7f}; // a room row's marker but the host's

}  // namespace bkn::lobby_palette
