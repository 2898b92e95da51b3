#pragma once
// The map's drawn lot areas: car parks, gardens and courtyards with their
// surfaces, edges and props. The car parks themselves are the build context's
// layCarPark and placeCarParkProps, which the lots of buildings use too.
//
// Each builder first plans (no draws, no geometry), then lays its plan in
// order; the plans are public so that what is handed to the surfaces and the
// edges can be read back.

#include "defs/map_def.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

// An area's local bounding rectangle beyond this on a side gets its edges only:
// a surface draped over 2 m cells or a car in every 2 m bay of a map-wide area
// would cost gigabytes.
inline constexpr float kMaxLotAreaSide = 1000.0f;

// A ground surface as handed to layGroundSurface.
struct LotSurface {
    float        x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
    float        lift = 0.0f;
    TownMaterial material;
    glm::vec2    uvOffset{0.0f};
    bool         axisSwap = false;
    bool         flip = false;
};

// A straight local line.
struct LotLine {
    float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
};

// One edge run as handed to buildEdgeRun (kind Hedge, Fence or Wall).
struct LotEdgeRun {
    LotLine  line;
    EdgeKind kind = EdgeKind::None;
    bool     tall = false;
};

// The gate gap of an area's side, local.
struct LotAreaGap {
    glm::vec2 start{0.0f};  // where the gap begins along the side
    glm::vec2 middle{0.0f};
    float     yaw = 0.0f;
};

// One side of an area: its runs in order, then its gap when it has one.
struct LotAreaSide {
    std::vector<LotEdgeRun>   runs;
    std::optional<LotAreaGap> gap;
    EdgeKind                  kind = EdgeKind::None;
};

// What buildLotArea does with an area, decided before anything is drawn.
struct LotAreaPlan {
    uint32_t state = 1;  // the area's random state
    // Frame: the mean of the corners, the lowest ground, the heading of the longest side.
    float                 originX = 0.0f, originZ = 0.0f, base = 0.0f;
    float                 cosYaw = 1.0f, sinYaw = 0.0f;
    std::vector<MapPoint> corners;  // local
    float                 x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;  // local bounding rectangle
    bool                  edgesOnly = false;  // over kMaxLotAreaSide on a side
    // Gardens and courtyards: the surface and the props scattered over it.
    std::optional<LotSurface> surface;
    std::vector<PropKind>     propKinds;
    int32_t                   propCount = 0;
    // Car parks.
    bool  carPark = false;
    float carShare = 0.0f;
    bool  lamps = false;
    std::vector<LotAreaSide> sides;
};

// Nothing (an empty corner list) for fewer than three corners.
LotAreaPlan planLotArea(const MapArea& area, const TownHeightSampler& sampler, const TownKitDef& kit);
// Leaves the context's lot polygon cleared and its building unset. An area over
// kMaxLotAreaSide across is logged once when the context has a prop list (full
// builds only), so a tile rebuild stays quiet.
void buildLotArea(TownBuildContext& context, const MapArea& area);

// A keep-clear disc of the prop scatter.
struct LotDisc {
    float x = 0.0f, z = 0.0f, radius = 0.0f;
};

// Up to count props of the kinds (repeats weight the draw) over a local
// rectangle, in at most 8 x count attempts, clear of the discs, inside the lot
// polygon when there is one; every placed prop adds its disc.
void scatterLotProps(TownBuildContext& context, float x0, float z0, float x1, float z1, int32_t count,
                     std::span<const PropKind> kinds, uint32_t without, uint32_t& state, std::vector<LotDisc>& discs);

// One strip across a car park: an aisle, or a row of bays with its reference
// line (one of its long edges, where its marking starts) and maybe its cars.
struct CarParkStrip {
    enum class Kind : uint8_t { Aisle, Row };
    Kind  kind = Kind::Aisle;
    float a = 0.0f, b = 0.0f;  // local across, a < b
    float reference = 0.0f;    // local across
    bool  cars = false;
    bool  lamps = false;  // after a row: the lamp line at its back edge
    float lampLine = 0.0f;
};

// A car park's layout: rows run along its longer side.
struct CarParkLayout {
    bool                      alongZ = false;
    float                     alongStart = 0.0f, alongEnd = 0.0f;
    float                     bayOrigin = 0.0f;  // whole 2 m bays centred
    std::vector<CarParkStrip> strips;            // across, in build order
    std::vector<LotLine>      kerbs;  // the four sides as handed to buildBoundaryStrip; none with a lot polygon
    TownMaterial              kerbMaterial;
};

CarParkLayout planCarPark(const TownBuildContext& context, float x0, float z0, float x1, float z1, bool farSide);
// Along positions of the lamps of a row, between along start + 6 and along end - 4 every 18 m.
std::vector<float> carParkLampPositions(const CarParkLayout& layout);

// A car park being laid: what its rows share.
struct CarParkRows {
    TownBuildContext&    context;
    const CarParkLayout& layout;
    uint32_t&            state;
    float                carShare = 0.0f;
};

// The local point at an along and an across position of the car park.
glm::vec2 carParkPoint(const CarParkLayout& layout, float along, float across);
// The surface handed to layGroundSurface for an aisle or a row.
LotSurface carParkSurface(const TownKitDef& kit, const CarParkLayout& layout, const CarParkStrip& strip);
// One row: its surface, then with cars one draw per bay and a car where it lands
// below the share and fits the lot polygon.
void layParkingRow(CarParkRows& rows, float a, float b, float c, bool cars);

}  // namespace bkn
