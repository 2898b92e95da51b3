#pragma once
// What every town body is built with: the building being built, its plot and
// the town kit as the map's style changes them, the ground, the prop and
// barrier lists; and the small services the bodies share (the building hash,
// the random draws, door positions, prop placement).

#include "data/town_defs.h"
#include "defs/map_def.h"
#include "sim/town_records.h"
#include "terrain/clutter_instance.h"
#include "town/town_mesh_builder.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct ModelDef;

// Ground heights on the terrain's vertex grid, sampled bilinearly.
struct TownHeightSampler {
    std::span<const float> heights;
    int32_t                samplesPerRow = 0;
    int32_t                rows = 0;
    float                  cell = 2.0f;

    float heightAt(float x, float z) const;
};

// A hedge, fence or wall piece of the town, where the world needs to know it.
struct BarrierSegment {
    int32_t building = -1;  // building index, ~area index, or -1 for a map boundary
    uint8_t kind = 0;
    float   height = 0.0f;
    float   x0 = 0.0f;
    float   z0 = 0.0f;
    float   x1 = 0.0f;
    float   z1 = 0.0f;

    bool operator==(const BarrierSegment&) const = default;
};

// One xorshift step (13, 17, 5) of the state; the new state's low 24 bits over 2^24.
float nextDraw(uint32_t& state);
// The random state of a hash: h x 0x9E3779B1 + 0x9E3779B9 (1 for 0), advanced once.
uint32_t townRandomState(uint32_t hash);
// An element of a non-empty list, drawn with the state.
const ModelDef* pickRandom(uint32_t& state, std::span<ModelDef* const> list);
// The building's style seed when set, else a hash of its position.
uint32_t townBuildingHash(const TownBuilding& building);
// The facade's colour at hash modulo its colours; white for none.
glm::vec3 facadeColour(const TownSettings& settings, int32_t facade, uint32_t hash);
// The facade's Plain companion, or the facade itself when it has none (-1 stays -1).
int32_t plainFacade(const TownSettings& settings, int32_t facade);
// Local x of the doors of a facade along a wall of half width W; none without a facade.
std::vector<float> doorPositions(const TownSettings& settings, int32_t facade, float halfWidth);

// One building, lot area or boundary being built.
struct TownBuildContext {
    TownMeshBuilder*         builder = nullptr;
    const TownHeightSampler* sampler = nullptr;
    const TownSettings*      settings = nullptr;
    const TownKitDef*        kit = nullptr;  // with the map's [TownStyle] overrides

    std::vector<uint8_t>*  mask = nullptr;  // ground cover, one byte per terrain vertex
    int32_t                maskColumns = 0;  // terrain cells across; a row of the mask holds one more
    int32_t                maskRows = 0;     // terrain cells down
    std::vector<MapPoint>                lotPolygon;    // local corners; empty for none
    std::vector<std::array<MapPoint, 3>> lotTriangles;  // the lot polygon's triangulation

    const TownBuilding* building = nullptr;
    const PlotDef*      plot = nullptr;  // with the style's [PlotStyle] overrides
    float               W = 0.0f;        // half width
    float               D = 0.0f;        // half depth
    float               E = 0.0f;        // eaves height
    float               L = 1.0f;        // storey scale

    bool                         furnishLots = true;  // off: no lot furnishing, churchyard, areas or boundaries
    const MapLot*                lot = nullptr;  // the map's Lot options for this building
    std::vector<BarrierSegment>* barriers = nullptr;
    int32_t                      index = -1;  // building index, ~area index, or -1
    uint32_t                     without = 0;  // bit k removes lot prop kind k

    std::vector<ClutterInstance>* props = nullptr;
    std::vector<int32_t>*         propOwners = nullptr;

    // Ground height at a local point, above the building's base.
    float groundAt(float x, float z) const;
    // The highest of five ground samples along a local line, above the base.
    float highestGroundAlong(glm::vec2 a, glm::vec2 b) const;

    void            addProp(const ModelDef* model, float x, float z, float extraYaw, float scale, float range);
    const ModelDef* propForWithoutBit(int32_t bit) const;
    void            parkVehicle(float x, float z, float yaw, uint32_t& state, bool van);
    void            plantLotTree(float x, float z, uint32_t& state, float factor);
    void            maskCoveredCells(float x0, float z0, float x1, float z1);
    void            setLotPolygon(const std::vector<MapPoint>* polygon);

    // Lot edges along a local line (lot_edges.cpp): a run of an edge kind, one
    // piece of a boundary kind, and an axis-aligned run with gaps (pairs of
    // from and to along its axis, in any order, overlapping or not).
    void buildEdgeRun(float x0, float z0, float x1, float z1, EdgeKind kind, bool tall, uint32_t& state);
    void buildEdgePiece(float x0, float z0, float x1, float z1, BoundaryKind kind, float height);
    void buildGappedEdge(float x0, float z0, float x1, float z1, std::vector<std::pair<float, float>> gaps,
                         EdgeKind kind, bool tall, uint32_t& state);

    // A car park over a local rectangle and its props (lot_areas.cpp).
    void layCarPark(float x0, float z0, float x1, float z1, uint32_t& state, float carShare, bool lamps,
                    bool farSide);
    void placeCarParkProps(float x0, float z0, float x1, float z1, int32_t propsLevel, uint32_t without, bool shop);

    // A bay window at local x = c (building_fronts.cpp).
    void buildBayWindow(float c, bool twoStoreys, float raisedFloor, float groundStorey, const TownMaterial& ground,
                        const TownMaterial& upper, const TownMaterial& roof, glm::vec3 trimTint);
};

}  // namespace bkn
