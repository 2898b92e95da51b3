#pragma once
// The Inspector's rules that do not draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/editor_state.h"
#include "sim/town_records.h"

namespace bkn {

// Groups of a multi-selection: props, units, structures, supply caches, and
// every other kind as town buildings.
constexpr size_t kPickGroupCount = 5;
std::array<size_t, kPickGroupCount> countPickGroups(const std::vector<Pick>& picks);

// The keyboard hints of a picked thing of this kind.
std::string inspectorHint(PickKind kind);

// A typed number ImGui read as nan or inf leaves the field at its old value.
float finiteOr(float typed, float previous);

// "New style": a fresh look seed from the present one (or, while none is
// chosen, from the building's place) and the editor's edit count; never 0.
uint32_t newTownBuildingStyle(const TownBuilding& building, uint64_t editCount);

}  // namespace bkn
