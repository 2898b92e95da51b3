#pragma once
// The editor half of the Game: the map document being edited, the current
// tool with every tool's settings, the undo and redo lists, the clipboard,
// the measure points, the current pick and the multi-selection, and the state
// of drags and strokes. The Game holds one; the editor's tools and panels
// read and write it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "defs/map_def.h"
#include "ecs/registry.h"
#include "terrain/rivers.h"

namespace bkn {

struct BuildingDef;
struct ModelDef;
struct UnitDef;

// The editor's tools by id; ids 0..17 are the brushes. The table of names,
// groups and help texts lives with the editor's tools.
enum class EditorTool : int32_t {
    RaiseLower   = 0,
    Smooth       = 1,
    Flatten      = 2,
    Water        = 3,
    Shore        = 4,
    Ford         = 5,
    Roughen      = 6,
    Erode        = 7,
    Woods        = 8,
    Thicket      = 9,
    Rock         = 10,
    Track        = 11,
    Mud          = 12,
    Concrete     = 13,
    Tarmac       = 14,
    LandUse      = 15,
    BattleDamage = 16,
    Unpaint      = 17,
    Road         = 18,
    Railway      = 19,
    Farm         = 20,
    Field        = 21,
    Crop         = 22,
    Select       = 23,
    Start        = 24,
    SupplyCache  = 25,
    Building     = 26,
    RoadTile     = 27,
    Prop         = 28,
    Scatter      = 29,
    TownZone     = 30,
    TownBuilding = 31,
    LotArea      = 32,
    Boundary     = 33,
    LandUseArea  = 34,
    Unit         = 35,
    HarbourWall  = 36,
    UnitGroup    = 37,
    Station      = 38,
    River        = 39,
    PowerLine    = 40,
    Measure      = 41,
    Ramp         = 42,
    Lake         = 43,
    CopyPaste    = 44,
    Ambience     = 45,
};

// What a pick names; the value says which world list its index points into.
enum class PickKind : int32_t {
    None         = 0,
    Prop         = 1,
    Structure    = 2,
    SupplyCache  = 3,
    Start        = 4,
    TownZone     = 5,
    Road         = 6,
    Farm         = 7,
    Field        = 8,
    TownBuilding = 9,
    LotArea      = 10,
    Boundary     = 11,
    Unit         = 12,
    Station      = 13,
    PowerLine    = 14,
};

// One picked thing of the live world: an index into a world list, or an entity.
struct Pick {
    PickKind kind   = PickKind::None;
    uint64_t index  = 0;            // 0 for the entity kinds
    Entity   entity = kNullEntity;  // the entity kinds only

    bool operator==(const Pick&) const = default;
    // Only these may stand in the multi-selection.
    bool groupable() const {
        return kind == PickKind::Prop || kind == PickKind::Structure || kind == PickKind::SupplyCache ||
               kind == PickKind::TownBuilding || kind == PickKind::Unit;
    }
};

// One place of a Unit group layout.
struct UnitGroupSlot {
    const UnitDef* type    = nullptr;
    float          x       = 0.0f;
    float          z       = 0.0f;
    float          heading = 0.0f;  // radians, 0..2 pi
    bool           fits    = false;  // the unit can stand there
};

// The placing tools' lists, built once from the game data.
struct ToolLists {
    std::vector<const BuildingDef*> civilianBuildings;  // the Building tool without an owner
    std::vector<const BuildingDef*> ownedStructures;    // the Building tool with an owner
    std::vector<const UnitDef*>     units;              // Unit and Unit group; groupTicked runs parallel
    std::vector<const ModelDef*>    roadTiles;
    std::vector<const ModelDef*>    props;              // the Prop tool adds the prefabs after these
};

struct EditorState {
    bool       active = false;  // the Game is the editor's document view; drawing takes the map from doc
    MapDef     doc;             // the document being edited
    MapDef     opened;          // the map as it was read when opened
    MapDef     openedCapture;   // the world's capture right after opening: what no edit has touched
    EditorTool tool = EditorTool::Select;
    bool       showsProgress = false;  // a map being opened shows the loading screen
    bool       uiHasMouse = false;     // the editor's panels hold the mouse this frame: no ground under it

    // ---- the View menu's layers
    bool showSceneryProps  = true;  // "Trees, props and road tiles"
    bool showClutter       = true;  // "Woods and bushes painted"
    bool showRoads         = true;  // "Roads and railways"
    bool showTownBuildings = true;  // "Town buildings"
    bool showUnits         = true;  // "Units and structures"

    // ---- brush and placing settings
    float                  brushRadius      = 12.0f;  // m, 2..120 by the keys
    float                  brushStrength    = 1.0f;   // 0.1..5 by the keys
    bool                   needsNoPower     = false;
    bool                   lower            = false;  // Raise / Lower lowers
    float                  paintDensity     = 1.0f;   // Woods and Thicket, 0..1
    int32_t                chosenStart      = 0;      // the start count means a new one
    int32_t                cacheSupplies    = 10000;
    size_t                 chosenItem       = 0;      // taken modulo the current list's length
    int32_t                chosenOwner      = -1;     // -1 nobody
    std::string            placeTag;
    bool                   placeImmobile    = false;
    bool                   ignoreWaterDepth = false;
    std::array<int32_t, 8> startLooks       = {0, 1, 0, 1, 0, 1, 0, 1};  // faction list index per start

    // ---- Unit group
    std::vector<bool>   groupTicked;
    int32_t             groupColumns  = 5;
    int32_t             groupRows     = 2;
    int32_t             groupDragLays = 0;  // 0 a front line, 1 a box, filled
    int32_t             groupTypes    = 0;  // 0 each row a type, 1 mixed along rows
    float               groupSpacing  = 8.0f;  // m
    float               groupLoose    = 0.0f;
    int32_t             groupNumber   = 1;
    bool                groupBoxDrag  = false;
    glm::vec2           groupDragFrom{0.0f};
    glm::vec2           groupDragTo{0.0f};
    std::vector<Entity> groupPicked;

    // ---- Harbour wall
    int32_t harbourStyle      = 1;  // 0 mole / quay, 1 sea wall
    float   harbourWidth      = 12.0f;  // m
    float   harbourHeight     = 2.5f;   // m above the water
    float   harbourBerth      = 30.0f;  // m
    float   harbourBerthDepth = 5.0f;   // m
    bool    harbourParapet    = true;
    bool    harbourDredge     = false;

    // ---- strokes, cursor and document bookkeeping
    float     placeHeading  = 0.0f;  // radians, 0..2 pi
    bool      stroking      = false;
    float     flattenHeight = 0.0f;  // m: the surface at the press that began the stroke
    float     rebuildTimer  = 0.0f;  // s
    glm::vec2 cursorGround{0.0f};
    bool      cursorOnGround = false;
    bool      changed        = false;  // unsaved changes
    uint64_t  editCount      = 0;      // changes made: undo snapshots taken, undos and redos

    // ---- undo and redo, oldest first
    std::vector<MapDef> undoList;
    std::vector<MapDef> redoList;
    uint64_t            droppedUndoCount = 0;
    // What the last push let go of, kept until the next push, an undo or a redo,
    // so that giving its snapshot back leaves both lists as they were.
    std::vector<MapDef> undoDroppedByPush;  // oldest first
    std::vector<MapDef> redoClearedByPush;
    bool                pushMayBeGivenBack = false;

    // ---- drawn shapes, roads, lots, boundaries
    std::vector<glm::vec2> drawPoints;
    int32_t     roadKind           = 0;  // with roadVariant; kinds 2..4 are railways
    int32_t     farmBoundary       = 0;  // 0 hedge, 1 fence, 2 stone wall, 3 open
    int32_t     lotKind            = 0;  // 0 car park, 1 front garden, 2 back garden, 3 courtyard
    int32_t     lotBoundary        = 0;  // as farmBoundary
    bool        levelUnderBuilding = true;
    int32_t     boundaryKind       = 1;  // 0 hedge, 1 fence, 2 wall, 3 sea wall, 4 chain link
    std::string streetLights;
    std::string powerLineKind;
    float       boundaryHeight     = 1.8f;  // m
    bool        snapToGrid         = false;
    float       snapSpacing        = 10.0f;  // m, used as at least 0.5

    // ---- rivers and ground brushes
    float    riverWidth          = 14.0f;  // m
    float    riverDepth          = 2.5f;   // m
    float    riverBanks          = 10.0f;  // m
    bool     riverWaterfalls     = true;
    float    fordDepth           = 0.6f;   // m of water left over a ford
    float    roughenGrain        = 6.0f;   // m
    float    shellHolesPerSecond = 4.0f;
    float    shellHoleBiggest    = 5.0f;   // m across
    uint32_t damageRandom        = 1;      // Battle damage hole generator
    float    damageTimer         = 0.0f;   // s to the next shell hole
    float    erodeTimer          = 0.0f;   // s until Erode may run again
    uint32_t erodeCount          = 0;      // Erode runs so far; seeds each run

    // ---- Copy / paste and stamps
    MapDef      copy;
    bool        hasCopy         = false;
    int32_t     pasteTurns      = 0;
    glm::vec2   copyBoxFrom{0.0f};
    bool        copyBoxDragging = false;
    std::string stampName       = "My stamp";

    // ---- heightmap import, ambience, lakes, ramps
    float       heightmapBlack = -10.0f;  // m
    float       heightmapWhite = 60.0f;   // m
    std::string ambienceSound  = "AmbienceStream";
    float       ambienceRadius = 40.0f;   // m
    float       lakeBelowRim   = 0.5f;    // m
    float       rampWidth      = 12.0f;   // m
    float       rampSides      = 8.0f;    // m

    // ---- Measure
    glm::vec2   measureA{0.0f};
    glm::vec2   measureB{0.0f};
    bool        hasMeasureA      = false;
    bool        hasMeasureB      = false;
    std::string measureUnit      = "T72B";
    float       measureGunHeight = 2.5f;  // m
    bool        measureShowReach = true;

    // ---- roads, bridges, crops, brush shape
    float     bakeBoundaryRadius = 60.0f;  // m
    int32_t   roadVariant        = 0;      // lanes; 0 the kind's default
    int32_t   bridgeKind         = 0;      // 0 stone arch, 1 steel truss, 2 concrete beam, 3 timber trestle
    int32_t   roadHeight         = 0;      // 0 on the ground, 1 overpass, 2 raised all along, 3 ramp up
    float     deckHeight         = 6.5f;   // m
    size_t    chosenCrop         = 0;      // modulo the crop list
    bool      randomCrop         = false;
    bool      hardEdge           = false;
    bool      squareBrush        = false;
    glm::vec2 lastBrushed{-1.0f, -1.0f};   // a negative x: none yet

    // ---- land use and town buildings
    int32_t landUseKind    = 1;  // land use code painted; 0 clears (Land use area only)
    bool    layOutStreets  = true;
    bool    streetRoundEdge = true;
    float   streetBlock    = 80.0f;  // m
    size_t  chosenPlot     = 0;      // modulo the plots

    // ---- Scatter
    std::vector<bool> scatterTicked;
    float             scatterDensity = 150.0f;  // per hectare
    float             scatterSpacing = 3.0f;    // m
    float             scatterSizeMin = 0.8f;
    float             scatterSizeMax = 1.25f;
    float             scatterTimer   = 0.0f;    // s
    uint32_t          scatterRandom  = 1;

    // ---- picks and the Select tool's drags
    Pick                   pick;
    std::vector<Pick>      picks;  // the multi-selection; empty while pick is not None
    std::vector<glm::vec2> dragOrigins;
    bool                   boxSelecting  = false;
    bool                   draggingPicks = false;
    Pick                   pressedPick;
    glm::vec2              boxFrom{0.0f};
    glm::vec2              boxTo{0.0f};
    glm::vec2              lastClickPoint{-1e30f, -1e30f};  // none
    Pick                   pickAtPress;
    bool                   cyclingClick       = false;
    int32_t                highlightedLotSide = -1;
    // [0]: brushed since the last final rebuild; [1]: since the last quick rebuild
    std::array<WorldRect, 2> strokeBox;
    // Scripted edits in a row: on a map rebuilt whole at every edit, the final
    // rebuild waits until something reads what it builds.
    bool                   holdRebuilds = false;
    bool                   rebuildHeld  = false;
    bool                   draggingPick      = false;
    bool                   undoTakenThisDrag = false;
    int32_t                dragPoint         = -1;  // shape point being dragged
    RoadPath               shapeBeforeDrag;
    glm::vec2              pressPoint{0.0f};
    glm::vec2              pickOrigin{0.0f};

    bool      listsBuilt = false;
    ToolLists toolLists;
};

}  // namespace bkn
