#pragma once
// Mission tags of picked units, structures and civilian buildings.

#include <cstdint>

#include "ecs/registry.h"

namespace bkn {

class MapEditorApp;

// The "Tag" field of one thing; tag is the index held by its FromMap or Civilian.
void drawTagField(MapEditorApp& app, Entity entity, int32_t& tag);

// Gives every picked unit, structure and civilian building the group tag; true
// when at least one was tagged.
bool tagPickedThings(MapEditorApp& app);

}  // namespace bkn
