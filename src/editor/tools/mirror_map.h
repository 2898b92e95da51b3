#pragma once
// Mirroring the map: the kept half or quarter, the copies laid over the rest,
// and the document transform that Game::mirrorMap loads as the new world.

#include "defs/map_def.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// How one copy carries the kept part over; the values are the kinds' codes.
enum class MirrorKind : int32_t {
    EastWest     = 1,  // mirrored across the north-south centre line
    NorthSouth   = 2,  // mirrored across the east-west centre line
    HalfTurn     = 3,  // turned through 180 degrees about the centre
    QuarterSouth = 4,  // turned a quarter, east to south
    QuarterNorth = 5,  // turned a quarter, east to north
};

// One copy of the kept part: a kind on a map of widthMetres x depthMetres.
struct MirrorCopy {
    MirrorKind kind        = MirrorKind::EastWest;
    float      widthMetres = 0.0f;
    float      depthMetres = 0.0f;

    glm::vec2   point(glm::vec2 p) const;
    float       heading(float h) const;     // units, structures, placed objects, plots
    float       fieldAngle(float a) const;
    // The grid vertex whose value lands on (column, row), not clamped; widthCells, depthCells: W, D.
    glm::ivec2  sourceVertex(glm::ivec2 target, int32_t widthCells, int32_t depthCells) const;
    bool        mirrored() const { return kind == MirrorKind::EastWest || kind == MirrorKind::NorthSouth; }
};

// The part of the map that is kept; points on a centre line belong to it.
struct MirrorKeptPart {
    int32_t mode          = 0;
    bool    keepEastSouth = false;
    float   widthMetres   = 0.0f;
    float   depthMetres   = 0.0f;

    bool holds(glm::vec2 p) const;
};

// The copies of a mirror mode (0..4), in the order they are laid; none for another mode.
std::vector<MirrorCopy> mirrorCopies(int32_t mode, float widthMetres, float depthMetres);

// The map made symmetric by a mode, its starts, teams and player count included. False
// with the refusal in message (empty for a mode beyond 0..4) and the map untouched;
// true with message empty.
bool mirrorMapDef(MapDef& map, int32_t mode, bool keepEastSouth, std::string& message);

}  // namespace bkn
