#pragma once
// The geometry of hand-placed fields, shared by drawing, picking, the overlay
// and the Inspector, and the crop choice by weight.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "data/record_list.h"
#include "defs/map_def.h"

namespace bkn {

class Game;
struct FieldTypeDef;

// A field with one long side from a to b and its opposite side through c.
MapField              fieldFromThreePoints(glm::vec2 a, glm::vec2 b, glm::vec2 c);
// Its shape points, or its rectangle's corners with the middle of each side between them.
std::vector<MapPoint> fieldCorners(const MapField& field);
// The point lies on the field (its outline, or its rectangle).
bool                  fieldHolds(const MapField& field, glm::vec2 point);
// Removes the fields whose centres lie inside the farm; the number removed.
size_t                removeFieldsInFarm(std::vector<MapField>& fields, const MapFarm& farm);
// The crop a hash picks by the crops' weights (negative ones count as 0); the
// last one when the draw runs past them. The crops must not be empty.
size_t                weightedCropIndex(const RecordList<FieldTypeDef>& crops, uint32_t hash);
// Every hand-placed field given a crop by weight, as one undo step.
void                  rerollEveryCrop(Game& game);
// The seed a farm's fields are laid with.
uint32_t              farmFieldSeed(const MapFarm& farm, uint32_t mapSeed);

}  // namespace bkn
