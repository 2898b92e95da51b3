#pragma once
// The editor's input for one frame of the 3-D view, with the ground under the
// cursor handed in, and the small rules of it that need no world.

#include <functional>

#include <glm/vec2.hpp>

#include "game/editor_state.h"

namespace bkn {

class Game;

// Finds the ground point under the cursor; false when the cursor is off the ground.
using GroundProbe = std::function<bool(glm::vec2& point)>;

// Game::updateEditor with the ground under the cursor found by probe instead
// of the camera's ray, so that a frame can be driven without a window.
void updateEditorWithGround(Game& game, float frameSeconds, const GroundProbe& probe);

// placeHeading after Space: 15 degrees for Building, Unit and Unit group (back
// with Shift), 45 for Prop, 90 for every other tool; kept in 0..2 pi.
float turnedPlaceHeading(float heading, EditorTool tool, bool shift);
// A point on the grid of the given spacing (at least 0.5 m), halves away from zero.
glm::vec2 snappedToGrid(glm::vec2 point, float spacing);
// Seconds between the quick rebuilds of a held brush on a map of this larger side.
float quickRebuildSeconds(float largerSideMetres);
// What a Select drag must span to select with a box rather than click.
float boxSelectDiagonal(float cameraDistance);

}  // namespace bkn
