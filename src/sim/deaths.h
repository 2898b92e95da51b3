#pragma once
// The deaths phase: units and structures at or below zero health leave the
// world with a kind-2 event, and dead structures free their ground.

#include "ecs/registry.h"

#include <vector>

namespace bkn {

struct NavGrid;
struct MatchEvent;

void removeDeadEntities(Registry& registry, NavGrid& navGrid, std::vector<MatchEvent>& events);

}  // namespace bkn
