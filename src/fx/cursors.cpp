// The cursor kinds' strokes and their rasterisation.

#include "fx/cursors.h"

namespace bkn {

std::vector<CursorStroke> cursorStrokes(int32_t, glm::vec2& hotSpot) {
    hotSpot = glm::vec2(16.0f);
    return {};
}
float strokeDistance(const CursorStroke&, glm::vec2) { return 1000000000.0f; }
CursorImage rasteriseCursor(int32_t, int32_t) { return {}; }

}  // namespace bkn
