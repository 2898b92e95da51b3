#pragma once
// Everything a map file holds: the header settings, the pictures as per-vertex
// grids and the lists of placed things. A plain value: copies are deep.
//
// Positions are metres from the map's corner (x along the width, z along the
// depth); angles are radians except the sun's, which stay degrees.
//
// Index of this file:
// [SECTION] Enumerations and their file words
// [SECTION] Limits shared by the reader and the writer
// [SECTION] Element records
// [SECTION] MapDef

#include "base/geometry.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Enumerations and their file words
// ---------------------------------------------------------------------------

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

// The edge of a farm, of a lot side and of an area side; one byte in lists.
enum class EdgeKind : uint8_t { Hedge = 0, Fence = 1, Wall = 2, None = 3 };

// The words of the enumerations in map files, by value: the one table of each.
inline constexpr const char* kLights[3] = {"Day", "Dusk", "Night"};
inline constexpr const char* kRoadKinds[9] = {"Country", "Track",  "Rail", "RailDouble", "RailElectric",
                                              "Street",  "OneWay", "Dual", "Roundabout"};
inline constexpr const char* kMaterials[4] = {"Stone", "Steel", "Concrete", "Timber"};
inline constexpr const char* kEdges[4] = {"Hedge", "Fence", "Wall", "None"};
inline constexpr const char* kAreaKinds[4] = {"CarPark", "FrontGarden", "BackGarden", "Courtyard"};
inline constexpr const char* kBoundaryKinds[5] = {"Hedge", "Fence", "Wall", "SeaWall", "ChainLink"};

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

// ---------------------------------------------------------------------------
// [SECTION] Limits shared by the reader and the writer
// ---------------------------------------------------------------------------

// A map's side, metres: a multiple of 4 from 256 (8 for a stamp) to 8000. The
// same limits hold a new map, a resize and a Size line.
inline constexpr int32_t kMinMapSide = 256;
inline constexpr int32_t kMinStampSide = 8;
inline constexpr int32_t kMaxMapSide = 8000;
// Heights of HeightMin and HeightMax, metres either way: far beyond any ground,
// and small enough that a tenth of a metre stays exact in a float.
inline constexpr float kMapHeightLimit = 10000.0f;
// A town zone's radius, metres: at least 1, at most the largest map side.
inline constexpr float kMinTownRadius = 1.0f;
inline constexpr float kMaxTownRadius = 8000.0f;
// How far beyond the map's edges the points of Lot, Area and Boundary lines and
// a field's cut may lie, metres: a town lot may run a little off the map, no more.
inline constexpr float kMapPointMargin = 500.0f;
// A City line's frontage and depth, metres: at least 2, at most 500, so that a
// building's footprint is sampled in a bounded number of steps.
inline constexpr float kMinCitySide = 2.0f;
inline constexpr float kMaxCitySide = 500.0f;
// A City line's eaves and roof, metres: at most 500, so that a building's
// storeys, balconies and roof stay a bounded amount of geometry.
inline constexpr float kMaxCityHeight = 500.0f;
// A Field line's length and width, metres: at most the largest map with its
// margins, so that a field's cells and edges stay bounded.
inline constexpr float kMaxFieldSide = 9000.0f;
// How far a bridge's end may lie past its road's length, metres per road point:
// the writer rounds every coordinate to 0.01 m, which can shorten each segment
// by up to 0.0142 m.
inline constexpr float kSpanSlackPerPoint = 0.02f;

// ---------------------------------------------------------------------------
// [SECTION] Element records
// ---------------------------------------------------------------------------
// Each record's == compares every field exactly.

// A supply cache.
struct MapCache {
    float   x = 0.0f;
    float   z = 0.0f;
    int32_t amount = 0;

    bool operator==(const MapCache&) const = default;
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
    std::string tag = {};  // buildings only

    bool operator==(const MapObject&) const = default;
};

// A Unit or Structure line.
struct MapUnit {
    int32_t     player = 0;  // 0..7, -1 hostile
    std::string id;
    bool        isUnit = true;
    float       x = 0.0f;
    float       z = 0.0f;
    float       heading = 0.0f;
    std::string tag = {};
    bool        immobile = false;  // units only
    float       hp = 0.0f;         // 0: the type's own
    bool        nopower = false;   // structures only

    bool operator==(const MapUnit&) const = default;
};

// A town zone (capture point).
struct MapTown {
    std::string name;
    float       x = 0.0f;
    float       z = 0.0f;
    float       radius = 50.0f;
    int32_t     income = 120;

    bool operator==(const MapTown&) const = default;
};

struct MapStation {
    std::string name;
    float       x = 0.0f;
    float       z = 0.0f;
    int32_t     income = 100;
    int32_t     delivery = -1;  // -1: the [Railway] Delivery applies

    bool operator==(const MapStation&) const = default;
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

    // Deck height at arc length d (road_geometry.cpp).
    float heightAt(float d) const;

    bool operator==(const SpanProfile&) const = default;
};

// A drawn road, street, track or railway with its bridges.
struct RoadPath {
    RoadKind                 kind = RoadKind::Country;
    BridgeMaterial           material = BridgeMaterial::Stone;
    std::vector<MapPoint>    points;
    std::vector<SpanProfile> spans;
    int32_t                  lanes = 0;  // per direction; 0 the kind's own
    std::string              lights = {};     // [StreetLight] id
    bool                     fixed = false;

    bool  isRail() const;
    bool  allowsLanes() const;
    bool  isLoop() const;
    float length() const;  // metres along the points

    // ---- measures by kind and lanes (road_geometry.cpp)
    float   halfWidth() const;
    int32_t laneCount() const;   // 1..3
    float   lanesWidth() const;  // lanes x 3.4 + 0.8 m
    float   kerbHalfWidth() const;  // centre line to the kerb line, where junction pieces meet it
    // Shortest horizontal distance from a point to the curve; 1e30 without points.
    float   distanceTo(MapPoint point) const;

    bool operator==(const RoadPath&) const = default;
};

struct MapFarm {
    EdgeKind              edge = EdgeKind::Hedge;
    std::vector<MapPoint> outline;

    bool operator==(const MapFarm&) const = default;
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
    std::vector<MapPoint> shape = {};  // 3 or more points replace the rectangle

    // The field moved to a new centre, half sizes and angle; its shape points
    // keep their places in the box, stretched with it.
    void setBox(MapPoint centre, float newHalfLength, float newHalfWidth, float newAngle);
    // Centre and half sizes fitted round the shape points along the field's axes
    // (1 m at least); the angle stays. Nothing with fewer than three points.
    void fitToCorners();

    bool operator==(const MapField&) const = default;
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

    bool operator==(const MapCity&) const = default;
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

    bool operator==(const MapLot&) const = default;
};

// A car park, garden or courtyard.
struct MapArea {
    AreaKind              kind = AreaKind::CarPark;
    std::vector<MapPoint> points;
    std::vector<EdgeKind> edges;  // per side
    int32_t               gate = 0;  // side with the gate, -1 none
    float                 gateWidth = 3.0f;
    int8_t                props = 1;
    uint32_t              without = 0;

    // The same area as the map file keeps it: corners to the centimetre.
    bool equals(const MapArea& other) const;

    bool operator==(const MapArea&) const = default;
};

// A free-standing hedge, fence or wall.
struct MapBoundary {
    BoundaryKind          kind = BoundaryKind::Hedge;
    float                 height = 1.2f;
    std::vector<MapPoint> points;
    // One byte per fence panel (1 flattened); never in the file. The fence mask skips flagged panels.
    std::vector<uint8_t>  skip;

    bool operator==(const MapBoundary&) const = default;
};

struct MapPowerLine {
    std::string           kind;  // [PowerLine] id
    std::vector<MapPoint> points;

    bool operator==(const MapPowerLine&) const = default;
};

struct RiverPoint {
    float x = 0.0f;
    float level = 0.0f;
    float z = 0.0f;

    bool operator==(const RiverPoint&) const = default;
};

struct RiverDef {
    float                   width = 14.0f;
    std::vector<RiverPoint> points;  // source first; levels never rise

    bool operator==(const RiverDef&) const = default;
};

struct MapLake {
    float x = 0.0f;
    float z = 0.0f;
    float level = 0.0f;

    bool operator==(const MapLake&) const = default;
};

struct MapAmbience {
    std::string sound;  // [Sound] id
    float       x = 0.0f;
    float       z = 0.0f;
    float       radius = 1.0f;

    bool operator==(const MapAmbience&) const = default;
};

// ---------------------------------------------------------------------------
// [SECTION] MapDef
// ---------------------------------------------------------------------------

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
    MapLight              light = MapLight::Day;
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
