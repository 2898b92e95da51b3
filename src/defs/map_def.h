#pragma once
// Everything a map file holds: the header settings, the pictures as per-vertex
// grids and the lists of placed things. A plain value: copies are deep.
//
// Positions are metres from the map's corner (x along the width, z along the
// depth); angles are radians except the sun's, which stay degrees.

#include "base/geometry.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

// Time of day.
enum class MapLight : int32_t { Day = 0, Dusk = 1, Night = 2 };

enum class RoadKind : int32_t {
    Country = 0,
    Track = 1,
    Rail = 2,
    RailDouble = 3,
    RailElectric = 4,
    Street = 5,
    OneWay = 6,
    Dual = 7,
    Roundabout = 8,
};

enum class BridgeMaterial : int32_t { Stone = 0, Steel = 1, Concrete = 2, Timber = 3 };

// The edge of a farm, of a lot side and of an area side.
enum class EdgeKind : int32_t { Hedge = 0, Fence = 1, Wall = 2, None = 3 };

// The words of RoadKind, BridgeMaterial and EdgeKind in map files, by value.
inline constexpr const char* kRoadKinds[9] = {"Country", "Track",  "Rail", "RailDouble", "RailElectric",
                                              "Street",  "OneWay", "Dual", "Roundabout"};
inline constexpr const char* kMaterials[4] = {"Stone", "Steel", "Concrete", "Timber"};
inline constexpr const char* kEdges[4] = {"Hedge", "Fence", "Wall", "None"};

enum class AreaKind : uint8_t { CarPark = 0, FrontGarden = 1, BackGarden = 2, Courtyard = 3 };

enum class BoundaryKind : uint8_t { Hedge = 0, Fence = 1, Wall = 2, SeaWall = 3, ChainLink = 4 };

// Bit numbers of the `without` masks of lots and areas.
enum class PropKind : uint32_t {
    Shed = 0,
    Swing = 1,
    WashingLine = 2,
    Greenhouse = 3,
    Bench = 4,
    Bins = 5,
    Planter = 6,
    Trees = 7,
    Gate = 8,
    Barrier = 9,
    Signs = 10,
    TrolleyBay = 11,
    TicketMachine = 12,
    Bollards = 13,
    Lamps = 14,
    Cars = 15,
};

// A supply cache.
struct MapCache {
    float   x = 0.0f;
    float   z = 0.0f;
    int32_t amount = 0;
};

// A Building, Decor or Road line.
struct MapObject {
    std::string id;  // civilian [Building] for buildings, [Model] for decor and roads
    float       x = 0.0f;
    float       z = 0.0f;
    float       yaw = 0.0f;
    float       pitch = 0.0f;
    float       lift = 0.0f;
    float       scale = 1.0f;
    std::string tag;  // buildings only
};

// A Unit or Structure line.
struct MapUnit {
    int32_t     player = 0;  // 0..7, -1 hostile
    std::string id;
    bool        isUnit = true;
    float       x = 0.0f;
    float       z = 0.0f;
    float       heading = 0.0f;
    std::string tag;
    bool        immobile = false;  // units only
    float       hp = 0.0f;         // 0: the type's own
    bool        nopower = false;   // structures only
};

// A town zone (capture point).
struct MapTown {
    std::string name;
    float       x = 0.0f;
    float       z = 0.0f;
    float       radius = 50.0f;
    int32_t     income = 120;
};

struct MapStation {
    std::string name;
    float       x = 0.0f;
    float       z = 0.0f;
    int32_t     income = 100;
    int32_t     delivery = -1;  // -1: the [Railway] Delivery applies
};

// One bridge of a road.
struct SpanProfile {
    float from = 0.0f;
    float to = 0.0f;
    float deckFrom = 0.0f;
    float deckTo = 0.0f;
    bool  level = false;
    // Worked out by the road builder; zero when read.
    float boatRaise = 0.0f;
    float boatRaiseLength = 0.0f;
    // Set when the road builder moved the ends; the authored values are what the file said.
    bool  extended = false;
    float authoredFrom = 0.0f;
    float authoredTo = 0.0f;
    float authoredDeckFrom = 0.0f;
    float authoredDeckTo = 0.0f;
    bool  down = false;  // brought down in the match: no deck
};

// A drawn road, street, track or railway with its bridges.
struct RoadPath {
    RoadKind                 kind = RoadKind::Country;
    BridgeMaterial           material = BridgeMaterial::Stone;
    std::vector<MapPoint>    points;
    std::vector<SpanProfile> spans;
    int32_t                  lanes = 0;  // per direction; 0 the kind's own
    std::string              lights;     // [StreetLight] id
    bool                     fixed = false;

    bool isRail() const;
    bool allowsLanes() const;
    bool isLoop() const;
};

struct MapFarm {
    int32_t               edge = static_cast<int32_t>(EdgeKind::Hedge);
    std::vector<MapPoint> outline;
};

// A crop field.
struct MapField {
    std::string           crop;
    float                 x = 0.0f;
    float                 z = 0.0f;
    float                 halfLength = 20.0f;
    float                 halfWidth = 10.0f;
    float                 angle = 0.0f;
    uint8_t               variation = 0;
    bool                  trackOneSide = false;
    bool                  trackOtherSide = false;
    float                 cut[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x0 z0 x1 z1; none unless x1 > x0
    std::vector<MapPoint> shape;  // 3 or more points replace the rectangle
};

// A town building placed by hand.
struct MapCity {
    std::string plot;
    float       x = 0.0f;
    float       z = 0.0f;
    float       frontage = 10.0f;
    float       depth = 8.0f;
    float       heading = 0.0f;
    float       eaves = 6.0f;
    float       roof = 0.0f;
    uint8_t     color = 0;
    uint8_t     roofColor = 0;
    int32_t     style = 0;
};

// Hand-set options of one generated town lot, matched by position; -1 = as generated.
struct MapLot {
    float    x = 0.0f;
    float    z = 0.0f;
    int8_t   garden = -1;
    int8_t   front = -1;
    int8_t   right = -1;
    int8_t   back = -1;
    int8_t   left = -1;
    int8_t   parking = -1;
    int8_t   props = -1;
    uint32_t without = 0;  // PropKind bits

    bool equals(const MapLot& other) const;
};

// A car park, garden or courtyard.
struct MapArea {
    uint8_t               kind = 0;  // AreaKind
    std::vector<MapPoint> points;
    std::vector<uint8_t>  edges;  // EdgeKind per side
    int32_t               gate = 0;  // side with the gate, -1 none
    float                 gateWidth = 3.0f;
    int8_t                props = 1;
    uint32_t              without = 0;

    bool equals(const MapArea& other) const;
};

// A free-standing hedge, fence or wall.
struct MapBoundary {
    uint8_t               kind = 0;  // BoundaryKind
    float                 height = 1.2f;
    std::vector<MapPoint> points;
    // One byte per ~3 m stretch; never in the file. The fence mask skips flagged stretches.
    std::vector<uint8_t>  skip;
};

struct MapPowerLine {
    std::string           kind;  // [PowerLine] id
    std::vector<MapPoint> points;
};

struct RiverPoint {
    float x = 0.0f;
    float level = 0.0f;
    float z = 0.0f;
};

struct RiverDef {
    float                   width = 14.0f;
    std::vector<RiverPoint> points;  // source first; levels never rise
};

struct MapLake {
    float x = 0.0f;
    float z = 0.0f;
    float level = 0.0f;
};

struct MapAmbience {
    std::string sound;  // [Sound] id
    float       x = 0.0f;
    float       z = 0.0f;
    float       radius = 1.0f;
};

struct MapDef {
    std::string           id;
    std::string           name;
    std::string           description;
    bool                  fromUserFolder = false;
    uint32_t              seed = 1962;
    int32_t               widthCells = 256;
    int32_t               depthCells = 0;  // 0: square
    std::vector<float>    heights;         // per vertex; empty: generated relief
    std::vector<uint32_t> paint1;          // RGBA8 per vertex, bytes R G B A in memory
    std::vector<uint32_t> paint2;
    std::vector<uint32_t> paint3;
    std::string           aerial;
    float                 aerialCover = 4.0f;
    std::string           picture;
    std::string           outer;
    std::string           sky;
    std::string           weather;
    int32_t               light = 0;  // MapLight
    float                 sunElevation = -1.0f;
    float                 sunBearing = -1.0f;
    std::string           townStyle;
    float                 shore[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // foam reach, opacity, wet band, darkening
    bool                  hidden = false;
    bool                  stamp = false;
    bool                  defaultMap = false;
    bool                  border = true;
    bool                  islands = false;
    int32_t               players = 4;
    std::string           teams;
    std::vector<MapPoint>     starts;
    std::vector<MapCache>     caches;
    std::vector<MapObject>    buildings;
    std::vector<MapObject>    decor;
    std::vector<MapObject>    roads;
    std::vector<MapUnit>      units;
    std::vector<MapTown>      towns;
    std::vector<MapStation>   stations;
    std::vector<RoadPath>     roadPaths;
    std::vector<MapFarm>      farms;
    std::vector<MapField>     fields;
    std::vector<MapCity>      cities;
    std::vector<MapLot>       lots;
    std::vector<MapArea>      areas;
    std::vector<MapBoundary>  boundaries;
    std::vector<MapPowerLine> powerLines;
    std::vector<RiverDef>     rivers;
    std::vector<MapLake>      lakes;
    std::vector<MapAmbience>  ambiences;
    float                 townClearance = 0.0f;
    bool                  districts = true;

    // Width and depth in metres.
    std::pair<float, float> extent() const;
    // Vertex grid: columns (widthCells + 1) and rows (depth cells + 1).
    int32_t gridColumns() const { return widthCells + 1; }
    int32_t gridRows() const { return (depthCells > 0 ? depthCells : widthCells) + 1; }
};

}  // namespace bkn
