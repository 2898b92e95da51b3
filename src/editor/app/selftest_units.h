#pragma once
// The spot searches of the self-test's unit and ship steps, and its mission
// steps, which live in a file of their own.

#include <functional>
#include <optional>

#include <glm/vec2.hpp>

namespace bkn {

struct SelftestRun;

namespace selftest_units {

// True when a point lies where the search may take it.
using SpotTest = std::function<bool(glm::vec2)>;

// The first centre on rings 20 m apart (fewer than 0.45 of the longer side)
// and 0.5 rad apart about centre whose 2-m lattice from -45 to +45 m passes
// pointFree everywhere; centre itself when none does.
glm::vec2 freeSquareCentre(glm::vec2 centre, float longerSide, const SpotTest& pointFree);

// The first point of rows step metres apart from 20 m in, each row scanned
// from 20 m in, kept 20 m short of the far edges, that passes test.
std::optional<glm::vec2> firstWaterPoint(float width, float depth, float step, const SpotTest& test);

}  // namespace selftest_units

namespace selftest_missions {

// The mission steps, in their order, with the scratch mission file removed
// before and after them.
void missionSteps(SelftestRun& run);

}  // namespace selftest_missions

}  // namespace bkn
