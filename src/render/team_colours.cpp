/*
 * Keeps one colour per seat in a table built with its defaults on first use. Setting a seat
 * overwrites its entry, which later lookups return; both functions check the seat before indexing.
 * No lock guards the table, so a set must not overlap a read on another thread.
 */
#include "render/team_colours.h"

#include <array>

namespace bkn {

namespace {

constexpr int32_t kSeats = 8;

std::array<glm::vec4, kSeats>& teamColours() {
    static std::array<glm::vec4, kSeats> colours = {
        glm::vec4{0.33f, 0.46f, 0.68f, 1.0f}, glm::vec4{0.70f, 0.24f, 0.20f, 1.0f},
        glm::vec4{0.30f, 0.58f, 0.26f, 1.0f}, glm::vec4{0.86f, 0.74f, 0.22f, 1.0f},
        glm::vec4{0.90f, 0.48f, 0.16f, 1.0f}, glm::vec4{0.52f, 0.32f, 0.70f, 1.0f},
        glm::vec4{0.22f, 0.70f, 0.74f, 1.0f}, glm::vec4{0.86f, 0.86f, 0.84f, 1.0f},
    };
    return colours;
}

}  // namespace

glm::vec4 teamColour(int32_t seat) {
    if (seat < 0 || seat >= kSeats) return {0.6f, 0.6f, 0.3f, 1.0f};
    return teamColours()[static_cast<size_t>(seat)];
}

void setTeamColour(int32_t seat, glm::vec3 rgb) {
    if (seat < 0 || seat >= kSeats) return;
    teamColours()[static_cast<size_t>(seat)] = glm::vec4(rgb, 1.0f);
}

}  // namespace bkn
