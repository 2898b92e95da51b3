#pragma once
// The editor half of the Game: the map document being edited and the
// editor's working state. The Game holds one; the editor's tools and panels
// read and write it.

#include "defs/map_def.h"
#include "ecs/registry.h"
#include "terrain/rivers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bkn {

// What a pick names; the index or entity of a Pick points into the live world.
enum class PickKind : int32_t {
    None = 0,
    Prop = 1,
    Structure = 2,
    SupplyCache = 3,
    Start = 4,
    TownZone = 5,
    Road = 6,
    Farm = 7,
    Field = 8,
    TownBuilding = 9,
    LotArea = 10,
    Boundary = 11,
    Unit = 12,
    Station = 13,
    PowerLine = 14,
};

// One picked thing of the edited map; the empty pick is {None, 0, null}.
struct Pick {
    PickKind kind = PickKind::None;
    uint64_t index = 0;            // into the world list of the kind
    Entity   entity = kNullEntity; // for the entity kinds

    bool operator==(const Pick&) const = default;
};

struct EditorState {
    bool   active = false;  // the Game is the editor's document view; drawing takes the map from doc
    MapDef doc;             // the document being edited (the map's own settings while editing)

    std::array<int32_t, 8> startLooks = {0, 1, 0, 1, 0, 1, 0, 1};  // per start: index into the factions
    std::vector<Entity>    groupPicked;  // units picked with the Unit group tool

    bool                changed = false;         // the document has unsaved changes
    uint64_t            editCount = 0;           // undo snapshots taken
    std::vector<MapDef> undoList;                // oldest first
    std::vector<MapDef> redoList;                // oldest first
    uint64_t            droppedUndoCount = 0;    // snapshots dropped from the front of undoList

    Pick              pick;                      // the current pick
    std::vector<Pick> picks;                     // the multi-selection; empty while pick is not None
    // The first: brushed since the last final rebuild; the second: since the last quick rebuild.
    std::array<WorldRect, 2> strokeBox;
    bool draggingPick = false;                   // the Select tool is dragging the current pick
    bool listsBuilt = false;                     // the placing tools' lists have been built
};

}  // namespace bkn
