#pragma once
// Mission tags of picked units, structures and civilian buildings.

#include <cstdint>
#include <string>

#include "ecs/registry.h"

namespace bkn {

class MapEditorApp;
class MatchWorld;

// The "Tag" field of one thing; tag is the index held by its FromMap or Civilian.
void drawTagField(MapEditorApp& app, Entity entity, int32_t& tag);

// Gives every picked unit, structure and civilian building the group tag; true
// when at least one was tagged.
bool tagPickedThings(MapEditorApp& app);

// The tag offered to a thing of that definition name: the name as one word,
// numbered from 2 while the world has that tag already.
std::string proposedTag(const MatchWorld& world, const std::string& name);
// The on-use action of "Use in the mission": a thing without a tag gets the
// proposed one (one snapshot); always true.
bool giveProposedTag(MapEditorApp& app, int32_t& tag, const std::string& proposed);

}  // namespace bkn
