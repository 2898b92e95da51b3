#pragma once
// The bridge drawn on every raised span of a road: a deck of 2 m slabs that
// follow the span's height line, a parapet or railing on both edges, and the
// structure beneath by bridge material: stone arches on piers, steel trusses
// over the deck, concrete piers with caps, or timber trestles.

#include <cstdint>
#include <span>

#include <glm/vec3.hpp>

#include "defs/map_def.h"
#include "town/road_mesh_set.h"

namespace bkn {

struct Terrain;

// Where the deck is at a distance along the piece: its top at the span's
// height line, the horizontal direction of travel and the side (fz, 0, -fx).
struct DeckFrame {
    glm::vec3 point{0.0f};
    glm::vec3 forward{1.0f, 0.0f, 0.0f};
    glm::vec3 side{0.0f, 0.0f, -1.0f};
};

// One span being drawn, for the pieces of its structure.
struct SpanMeshContext {
    RoadMeshSet&              set;
    const Terrain&            terrain;
    const SpanProfile&        span;
    std::span<const MapPoint> points;         // the piece resampled at 2 m
    std::span<const float>    distances;      // along the piece, one per point
    float                     thickness;      // of the deck, metres
    float                     deckHalfWidth;  // the road's half width + 1.4 m
};

// Draws one span's bridge; points are the piece resampled at 2 m with their
// distances. Nothing for fewer than 2 points or a span of no length.
void buildSpanMesh(RoadMeshSet& set, const Terrain& terrain, const RoadPath& road, const SpanProfile& span,
                   std::span<const MapPoint> points, std::span<const float> distances);

// The deck frame at distance d, interpolated in the segment that holds it.
DeckFrame deckFrameAt(std::span<const MapPoint> points, std::span<const float> distances, const SpanProfile& span,
                      float d);
// The lowest bare ground at the frame's point and half a width to either side, less 1.5 m.
float groundUnderDeck(const Terrain& terrain, const DeckFrame& frame, float halfWidth);
// One pier under the deck at distance d: `length` along the road, the width
// factor times the deck's half width across, down to the ground under the deck.
void addPier(const SpanMeshContext& context, float distance, float length, int32_t kind, float widthFactor);
// An arch's rise over a bay of length L whose underside at mid-bay is U above
// ground G: 0.6 m of crown below the underside, at least 0.5 m and at most
// 0.45 L (which wins in bays under 1.11 m).
float archRise(float underside, float ground, float bayLength);

}  // namespace bkn
