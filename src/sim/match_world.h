#pragma once
// The whole state of one match: the registry with its components and context
// values, the tick counter, eight seats, start spots, the commands of the
// coming tick, pings, events, ground and navigation, fog of war and the copies
// of the map's element lists. Systems are functions over it.

#include "defs/map_def.h"
#include "ecs/registry.h"
#include "sim/ai/computer_player.h"
#include "sim/bridges.h"
#include "sim/components.h"
#include "sim/match_record.h"
#include "sim/match_event.h"
#include "sim/mission_runtime.h"
#include "sim/railway.h"
#include "sim/town_records.h"
#include "sim/visibility_grids.h"
#include "terrain/nav_grid.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class Rules;
struct BuildingDef;
struct FactionDef;
struct MissionAction;
struct MissionCondition;
struct UnitDef;

constexpr int32_t kSeatCount   = 8;
constexpr bool    seatInRange(int32_t seat) { return seat >= 0 && seat < kSeatCount; }
constexpr int32_t kHostileSeat = 7;  // map things of no side, and players past the last seat
constexpr float   kTickSeconds = 1.0f / 30.0f;
// Missions and trains make no unit while the registry holds this many live entities.
constexpr size_t  kMaxLiveEntities = size_t{1} << 19;

struct SeatState {
    const FactionDef* faction     = nullptr;
    int32_t           money       = 0;
    int32_t           powerMade   = 0;
    int32_t           powerUsed   = 0;
    float             incomeScale = 1.0f;
    int32_t           team        = -1;
    int64_t           earned      = 0;

    // Money in or out, held within the 32-bit range.
    void addMoney(int64_t amount) {
        const int64_t sum = static_cast<int64_t>(money) + amount;
        money = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum));
    }
};

struct Ping {
    int32_t   seat  = 0;
    glm::vec2 point = glm::vec2(0.0f);
    int32_t   kind  = 0;  // 0..2
    uint64_t  tick  = 0;
};

// Registry context value: the alliance group of each seat.
struct Alliances {
    std::array<uint8_t, 8> group = {0, 1, 2, 3, 4, 5, 6, 7};

    // Both seats in 0..7 and in different groups.
    bool hostile(int32_t a, int32_t b) const {
        return a >= 0 && b >= 0 && a < 8 && b < 8 && group[static_cast<size_t>(a)] != group[static_cast<size_t>(b)];
    }
    // Both seats in 0..7 and in one group (a seat is its own ally).
    bool allied(int32_t a, int32_t b) const {
        return a >= 0 && b >= 0 && a < 8 && b < 8 && group[static_cast<size_t>(a)] == group[static_cast<size_t>(b)];
    }
};

// The registry's alliance groups; every seat alone when there are none yet.
inline Alliances alliancesOf(const Registry& registry) {
    const Alliances* a = registry.ctx().find<Alliances>();
    return a ? *a : Alliances{};
}

// Receives the name of each tick phase after its work, and of each stage of a
// computer player's step after its work.
class PhaseProfiler {
public:
    virtual ~PhaseProfiler() = default;
    virtual void phase(const char* name) = 0;
    virtual void aiStage(int32_t seat, const char* stage) {}
};

// Placement failure codes.
enum PlacementCode : int32_t {
    PlaceOffLimits = 0, PlaceOccupied = 1, PlaceShoreMix = 2, PlaceGround = 3, PlaceUneven = 4, PlaceBank = 5,
    PlaceSupplyCache = 6, PlaceSpacing = 7, PlaceDoorGround = 8, PlaceTerritory = 9,
};

class MatchWorld {
public:
    explicit MatchWorld(const Rules& rules);
    MatchWorld(const MatchWorld&) = delete;
    MatchWorld& operator=(const MatchWorld&) = delete;

    const Rules&                      rules;  // read-only; outlives the world
    bool                              levelsGround = true;
    Registry                          registry;
    Terrain                           terrain;
    NavGrid                           navGrid;
    VisibilityGrids                   fog;
    int32_t                           playerCount = 2;  // as set; read through seatsInPlay()
    std::array<SeatState, 8>          seats;
    std::array<glm::vec2, 8>          starts = {glm::vec2(60.0f, 60.0f), glm::vec2(196.0f, 196.0f), glm::vec2(0.0f),
                                               glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f),
                                               glm::vec2(0.0f)};
    std::array<int32_t, 8>            seatStart = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Command>              pendingCommands;
    std::vector<Ping>                 pings;
    std::vector<int32_t>              leavingSeats;
    std::vector<MatchEvent>           events;
    uint64_t                          tickCount = 0;  // ticks simulated; the step itself is tick()
    MissionRuntime                    missionRuntime;
    std::vector<uint8_t>              revealedTags;  // per mission tag: its units are shown whatever the fog
    PhaseProfiler*                    profiler = nullptr;
    MatchRecord*                      recorder = nullptr;
    std::function<void(const char*)>  stageCallback;
    bool                              fogEnabled          = true;
    bool                              superweaponsAllowed = true;
    std::vector<MapObject>            decorProps;
    std::vector<std::string>          tagNames;
    std::vector<std::array<float, 4>> decorClearances;  // keep-clear rectangles: centre x, z, half sides x, z
    std::vector<Town>                 towns;
    std::vector<RailLine>             railLines;
    std::vector<RailStation>          stations;
    std::vector<Train>                trains;
    std::vector<RoadPath>             roads;
    std::vector<MapFarm>              farms;
    std::vector<MapLot>               lots;
    std::vector<MapArea>              areas;
    std::vector<MapBoundary>          boundaries;
    std::vector<MapPowerLine>         powerLines;
    std::vector<MapLake>              lakes;
    std::vector<RiverDef>             rivers;
    std::vector<MapAmbience>          ambience;
    std::vector<MapField>             fields;
    std::vector<TownBuilding>         townBuildings;   // the index is a building's identity
    std::vector<int32_t>              townOfBuilding;  // per town building: its town, -1 none
    bool                              townBuildingsListed = false;  // from the map's City lines, not land use
    std::vector<MapBoundary>          blockBoundaries;
    uint32_t                          blockBoundariesStamp = 0;
    std::vector<ComputerPlayer>       computerPlayers;

    // ---- seats (match_world.cpp)
    int32_t                 seatsInPlay() const;  // playerCount held to 1..8
    std::vector<glm::vec2>  startSpots() const;
    std::array<uint8_t, 8>  alliances() const;
    void                    updateAlliances();
    bool                    areEnemies(int32_t a, int32_t b) const;
    bool                    sameSide(int32_t a, int32_t b) const;
    ComputerPlayer*         findAiState(int32_t seat);

    // ---- computer players' measures (sim/ai/army_measures.cpp)
    // Summed combat value of the units with their health fractions.
    float groupStrength(const std::vector<Entity>& units) const;
    // Some point within radius (a 4 m lattice) lies in a cell open to ships.
    bool  hasShipWaterNear(glm::vec2 point, float radius) const;

    // ---- the step (world_tick.cpp)
    void tick(float dt);

    // ---- creating things (create_entities.cpp)
    glm::vec2 snapStructurePosition(const BuildingDef& def, glm::vec2 point, float yaw) const;
    Entity    createStructure(int32_t seat, const BuildingDef& def, glm::vec2 position, bool complete,
                              int32_t rotation);
    float     levelGroundForStructure(const BuildingDef& def, glm::vec2 position, float yaw);
    Entity    placeCivilianBuilding(const BuildingDef& def, glm::vec2 position, float yaw);
    Entity    createUnit(const UnitDef& def, int32_t seat, glm::vec2 position, float heading);
    Entity    spawnMapObjects(const MapUnit& element);

    // ---- placement (placement.cpp)
    bool    checkPlacement(int32_t seat, const BuildingDef& def, glm::vec2 point, int32_t rotation,
                           bool skipTerritory, const char** message = nullptr, int32_t* code = nullptr);
    int32_t chooseRotation(int32_t seat, const BuildingDef& def, glm::vec2 point, bool skipTerritory,
                           const char** message = nullptr);
    bool    canPlaceAt(int32_t seat, const BuildingDef& def, glm::vec2 point, bool skipTerritory);
    bool    superweaponsAllowedFor(int32_t seat) const;

    // ---- towns (town_buildings.cpp)
    // Installs a layout (consumed): the building list, a fresh CityState and,
    // when asked and not empty, the footprint as navigation occupancy.
    void storeTownBuildings(TownBuildings layout, bool addToNavigation);
    // Removes a town zone; the town buildings' zone indices follow.
    void eraseTown(size_t index);
    // The square round every map town (not made for a station or a district),
    // which scattered scenery keeps off; none when the land has Fields paint.
    std::vector<WorldRect> townSquares() const;
    // The attack proxy of a standing town building, made on first use; null for
    // none or a fallen building.
    Entity  cityTargetFor(int32_t building);
    // Proxies follow their buildings' hit points; fallen buildings free their
    // ground, lose their proxies and lower their towns' worth and income.
    void    updateTownBuildings();
    // Capture and payment, once a second.
    void    updateTowns();
    // The income of the seat's towns that are not contested.
    int32_t townIncomeOf(int32_t seat) const;

    // ---- roads, fences and railway (bridges.cpp, area_blocks.cpp, railway.cpp)
    void   buildBridges();                     // the bridge state from the roads' raised spans
    // The attack proxy of a standing destructible bridge, made on first use; null for none.
    Entity bridgeTargetFor(int32_t bridge);
    void   updateBridges();                    // fallen and reopened bridges
    void   updateBridgeWork(float dt);         // engineers rebuilding or wiring bridges
    // A bridge event (EventBridgeDown or EventBridgeOpen) at the deck's middle.
    void   pushBridgeEvent(const Bridge& bridge, int32_t index, int32_t kind);
    void   refreshAreaBlocks();                // infantry blocks of the chain-link fences, on a change
    void   flattenFences();                    // vehicles on blocked cells break the panels they touch
    // The prop is a road tile's model: it stands within 0.01 m of a road tile's centre.
    bool isRoadTileProp(const MapObject& prop) const;
    void buildRailways(const MapDef* map);     // lines, the map's stations with their towns, supply trains
    // The ground point at a distance along the train's line, moved sideways by the train's side.
    glm::vec3 pointBesideTrain(const Train& train, float distance) const;
    // The point offset metres beside car i's middle, on the platform's side of the train.
    glm::vec2 pointBesideCar(const Train& train, int32_t car, float offset) const;
    // Sends a mission train for the seat to the station nearest `to`; false (the
    // cargo dropped) when no station lies on a line.
    bool      spawnTrain(int32_t seat, glm::vec2 from, glm::vec2 to, int32_t flats, float standTime,
                         std::vector<TrainPassenger> cargo);
    void      updateTrains(float dt);             // every train once
    void      stepMissionTrain(Train& train, float dt);
    void      updateEntraining();                 // units with an EntrainOrder board their train

    // ---- commands and standing orders (commands.cpp, standing_orders.cpp)
    // Carries out every pending command in order and empties the list.
    void   executeCommands();
    // A Guard, Patrol or Hold command for the units the command kept.
    void   applyStandingOrderCommand(const Command& command, const std::vector<Entity>& units);
    // Held units return, guards keep station and engage, patrols walk their routes.
    void   updateStandingOrders();
    // The nearest enemy a unit of the seat should engage near the point, or null.
    Entity findGuardTarget(int32_t seat, const UnitDef& def, glm::vec2 point, float innerRadius,
                           Entity protectedEntity, float outerRadius) const;
    void   patrolJet(Entity jet, PatrolOrder& patrol);  // a patrol flown as sorties from the jet's base

    // ---- build permissions and counts (build_permissions.cpp)
    int32_t countBuilders(int32_t seat) const;
    // The seat's structures of the definition (any with null); complete only: without Construction.
    int32_t countStructuresOfDef(int32_t seat, const BuildingDef* def, bool completeOnly) const;
    bool    factoryCanMake(Entity factory, const UnitDef& unit) const;
    int32_t countFactoriesFor(int32_t seat, const UnitDef& unit) const;
    int32_t queuedCount(int32_t seat, const UnitDef& unit) const;
    // Queued, fielded and carried units of the definition.
    int32_t countOfDef(int32_t seat, const UnitDef& unit) const;
    float   productionProgressOf(int32_t seat, const UnitDef& unit) const;
    bool    missionAllows(int32_t seat, const std::string& id) const;
    bool    canPlayerBuild(int32_t seat, const UnitDef& unit) const;
    // Its faction may, superweapons are allowed for it and the mission allows it.
    bool    mayBuildStructure(int32_t seat, const BuildingDef& def) const;
    Entity  nearestBuilder(int32_t seat, glm::vec2 point, bool idleOnly) const;
    Entity  nearestStructureWhere(int32_t seat, glm::vec2 point,
                                  const std::function<bool(const BuildingDef&)>& test) const;
    // No structure (sites count) and no builder.
    bool    isPlayerDefeated(int32_t seat) const;

    // ---- power and selling (power.cpp)
    void    updatePower();
    int32_t sellValue(int32_t seat, Entity entity) const;  // -1: the seat cannot sell it
    bool    sellStructure(int32_t seat, Entity entity);

    // ---- construction and builders (construction.cpp)
    void   updateConstruction(float dt);
    void   updateBuilders();
    void   assignBuilder(Entity builder, Entity site);
    Entity findRepairTarget(Entity builder, int32_t seat, glm::vec2 position) const;
    void   sendUnitTo(Entity entity, glm::vec2 point);  // a one-unit move


    // ---- transports (boarding.cpp)
    int32_t freeSeats(Entity transport) const;
    int32_t freeDeckSpace(Entity transport) const;
    bool    canCarry(Entity transport, const UnitDef& unit) const;
    bool    canTransferCargo(Entity transport) const;

    // ---- repair and healing services (services.cpp)
    void updateServices(float dt);
    bool canServiceUnit(Entity structure, Entity unit) const;
    bool isRepairCandidate(Entity entity, int32_t seat) const;

    // ---- jet home bases (jet_bases.cpp)
    int32_t   jetSlotCount(Entity base) const;   // slots of a structure or unit base; 0 otherwise
    int32_t   freeJetSlots(Entity base) const;   // slots less the jets homed there
    bool      jetMayUseBase(const UnitDef& jet, Entity base) const;
    // A live base of the seat with jet slots: a finished structure or a unit with hp above 0.
    bool      isUsableJetBase(Entity base, int32_t seat) const;
    // The lowest free slot of the base; false when none is free.
    bool      homeJet(Entity jet, Entity base);
    glm::vec2 jetSlotPosition(const Jet& jet) const;
    float     jetSlotYaw(const Jet& jet) const;

    // ---- superweapons
    // A finished structure whose superweapon charge has reached its ChargeTime.
    bool isSuperweaponCharged(Entity entity) const;
    // Fires a charged site of the seat at the point: a scattered salvo of missiles.
    void fireSuperweapon(int32_t seat, Entity site, glm::vec2 target);

    // ---- match staging (match_staging.cpp)
    // Factions and start money for every seat; start structures and units for
    // the seats whose bit is set.
    void placeStartBases(uint32_t baseMask);
    // Two armies of one unit (or of the mixes) between the first two starts.
    void stageStressUnit(int32_t count, const UnitDef* unit);
    // Every seat's army mix in rows at one end of the map, sent across it.
    void stageStressArmies(int32_t count);

    // ---- the mission (mission_queries.cpp, mission_phase.cpp, condition_tests.cpp)
    // A mission may make more entities: the registry holds fewer than kMaxLiveEntities.
    bool    missionMayCreate() const { return registry.aliveCount() < kMaxLiveEntities; }
    // (mission_units.cpp) Living units the mission made that the seat holds, on foot and aboard transports.
    int32_t missionUnitsHeld(int32_t seat) const;
    // How many of `wanted` units the mission may make for the seat now: fewer once
    // the seat would pass kMaxMissionUnitsPerSeat, which the log then says once per seat.
    int32_t missionUnitsAllowed(int32_t seat, int32_t wanted);
    // Marks a unit the mission made; nothing for a null entity.
    void    markMissionMade(Entity entity);
    // Has Health with hit points above 0.
    bool    isAlive(Entity entity) const;
    // Units carrying the tag that still exist: on foot, riding, or in trains.
    int32_t countTagAlive(int32_t tag) const;
    // Defeated, and with a base flag or without living units and loaded trains.
    bool    isSeatBeaten(int32_t seat) const;
    // The mission phase of the tick.
    void    updateMission(float dt);
    // Ends the mission once: the first ending counts.
    void    endMission(bool won);
    // The raw truth of a condition; the caller applies its negation.
    bool    testCondition(const MissionCondition& condition) const;

    // ---- mission actions (mission_queries.cpp, action_effects.cpp)
    void runAction(const MissionAction& action);
    void setObjectiveState(int32_t objective, ObjectiveState state);
    void postMissionMessage(const std::string& text);
    // One command of the kind per seat with living units of the action's tag.
    void orderTaggedGroup(const MissionAction& action, CommandKind kind, bool queued);
    // Gives the entity ScriptTag tag and counts it; nothing for a tag below 0 or a null entity.
    void tagUnit(Entity entity, int32_t tag);
    // Counts units given a tag of the mission (riders too); other tags are left alone.
    void addTagCount(int32_t tag, int32_t added);
    void fireDueBarrageRounds();
    void missionAttack(const MissionAction& action);
    void missionProduce(const MissionAction& action);
    // Hands a unit a factory finished to the first Produce order waiting for it.
    void applyProduceOrders(Entity unit);

    // ---- spawn groups and convoys (spawn_groups.cpp, convoys.cpp)
    // The units it made, in creation order.
    std::vector<Entity> reinforce(const MissionAction& action);
    // The nearest usable base with a free slot for the jet; null for none.
    Entity              nearestJetBase(int32_t seat, const UnitDef& jet, glm::vec2 point) const;
    std::vector<Entity> flyInJets(const MissionAction& action, glm::vec2 from, glm::vec2 target, int32_t count);
    // A convoy vehicle at the action's area, bound for the action's structure kind.
    void                startConvoy(const MissionAction& action);
    void                updateConvoys();

    // ---- attack waves (attack_waves.cpp)
    void    updateWaves();
    void    launchWave();
    int32_t countWaveUnits() const;

private:
    void runPhase(const char* name);
};

// The economy passes that are free functions over the world.
void updateProduction(MatchWorld& world, float dt);
void updateHarvesters(MatchWorld& world, float dt);
void updateBoarding(MatchWorld& world);

// A finished unit of a factory, made after every factory has progressed.
struct FinishedItem {
    const UnitDef* def      = nullptr;
    int32_t        owner    = -1;
    glm::vec2      spawn    = glm::vec2(0.0f);
    glm::vec2      rally    = glm::vec2(0.0f);
    bool           hasRally = false;
    Entity         factory  = kNullEntity;
};

// The factories of one owner and one definition, busy and idle.
struct FactoryGroup {
    int32_t     owner      = -1;
    const void* factoryDef = nullptr;  // its BuildingDef, or the UnitDef of a mobile factory
    int32_t     busy       = 0;
    int32_t     idle       = 0;
};

// The harvesting cycle's choices.
Entity                 choosePile(const MatchWorld& world, Entity harvester, const Harvester& h, int32_t owner,
                                  glm::vec2 position);
std::vector<glm::vec2> dockSpots(const MatchWorld& world, Entity target, const UnitDef& harvester);
glm::vec2              dockSpot(MatchWorld& world, Entity harvester, Harvester& h, Entity target, glm::vec2 position);

// m metres beyond the structure's front face, on its centre line.
glm::vec2 doorPoint(const Transform& t, const BuildingDef& def, float margin);

// A seat's start on a map that lists none; seats below 0 take spot 0, above 7 spot 7.
glm::vec2 defaultStartSpot(float width, float depth, int32_t seat);
glm::vec2 startSpotOrDefault(const MapDef& map, int32_t index);

// The entity of one unit with what every unit has, on the ground or afloat.
Entity createUnitEntity(Registry& registry, const Terrain& terrain, const UnitDef& def, int32_t seat,
                        glm::vec2 position, float heading);

}  // namespace bkn
