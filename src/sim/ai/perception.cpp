// What a computer seat sees of the match.

#include "sim/ai/perception.h"

#include "sim/match_world.h"

namespace bkn {

void Perception::update(MatchWorld&, int32_t, int32_t) {}

void Perception::noteAttack(glm::vec2, glm::vec2, float) {}

std::optional<glm::vec2> Perception::threatDirection() const { return std::nullopt; }

float Perception::threatAt(const MatchWorld&, glm::vec2, float, int32_t) const { return 0.0f; }

uint64_t Perception::ticksSinceBaseSeen(const MatchWorld&) const { return 0; }

}  // namespace bkn
