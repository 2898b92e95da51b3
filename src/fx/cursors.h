#pragma once
// The game's own mouse cursors: each kind is a short list of vector strokes on
// a 32 x 32 grid, rasterised once into an anti-aliased RGBA picture with a
// dark halo.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

enum CursorKind : int32_t {
    CursorArrow = 0, CursorConvergingArrows, CursorConvergingArrowsDot, CursorSight, CursorDiagonalSight,
    CursorDoubleSight, CursorTrayArrow, CursorHammer, CursorWrench, CursorRedCross, CursorCrate, CursorAircraft,
    CursorFlag, CursorCoin, CursorPlusSight, CursorNoEntry, CursorShield, CursorTwoWayArrows,
};
inline constexpr int32_t kCursorKindCount = 18;

// The software cursor of a window: its textures are made on first draw and kept.
struct SoftwareCursor {
    bool                                     on = false;
    int32_t                                  kind = CursorArrow;
    std::array<uint32_t, kCursorKindCount>   textures{};
    std::array<glm::ivec2, kCursorKindCount> hotSpots{};
};

enum CursorStrokeKind : int32_t { StrokeSegment = 0, StrokeRing = 1, StrokeDisc = 2, StrokePolygon = 3 };

// One stroke of a cursor picture, in grid units (x right, y down, (16, 16) the middle).
struct CursorStroke {
    int32_t                kind = StrokeSegment;
    glm::vec3              colour{1.0f};
    glm::vec2              a{0.0f};  // a segment's start; a ring's, arc's or disc's centre
    glm::vec2              b{0.0f};  // a segment's end
    float                  halfWidth = 0.0f;  // a disc's radius
    float                  radius = 0.0f;     // a ring's or arc's
    float                  arcStart = 0.0f;   // degrees from +x towards +y; equal ends: a full ring
    float                  arcEnd = 0.0f;
    std::vector<glm::vec2> points;  // a polygon's corners
};

struct CursorImage {
    int32_t              size = 0;  // pixels a side
    int32_t              hotX = 0;
    int32_t              hotY = 0;
    std::vector<uint8_t> pixels;    // size x size x 4, RGBA, rows top to bottom
};

// The kind's strokes in drawing order and its hot spot in grid units; none outside 0..17.
std::vector<CursorStroke> cursorStrokes(int32_t kind, glm::vec2& hotSpot);
// Signed distance from the point to the stroke's painted area: negative inside.
float strokeDistance(const CursorStroke& stroke, glm::vec2 point);
// The kind at size pixels a side (at least 8).
CursorImage rasteriseCursor(int32_t kind, int32_t size);
// Any stroke list at size pixels a side (at least 8), hot spot in grid units.
CursorImage rasteriseStrokes(const std::vector<CursorStroke>& strokes, glm::vec2 hotSpot, int32_t size);

}  // namespace bkn
