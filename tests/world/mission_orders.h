#pragma once
// The scripted orders of the shipped missions played as matches: an order names
// its units and target by id or tag and is made into a Command in the world it
// is given to. RiverCrossing's script is shared by the mission match test, the
// saved-game test and the records benchmark.

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/bridges.h"
#include "sim/match_world.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace bkn::test {

// The match seed the scripted missions are played with.
constexpr uint32_t kMissionSeed = 20240611u;

// One line of the script: given at its tick to both worlds. Units and targets
// are named, not numbered, and found in the first world when the order is given.
struct MissionOrder {
    uint64_t         tick       = 0;
    CommandKind      kind       = CommandKind::Move;
    int32_t          seat       = 0;
    std::string_view units      = {};  // unit ids, or "#Tag" for the units of a mission tag
    glm::vec2        point      = glm::vec2(0.0f);
    std::string_view target     = {};  // a unit or structure id, or "cache": the one nearest `point`
    int32_t          targetSeat = -1;  // whose target; -1 any seat
    std::string_view def        = {};  // PlaceBuilding and QueueUnit
    int32_t          count      = 0;   // the first so many units found; 0 all
    glm::vec2        near       = glm::vec2(0.0f);
    float            within     = 0.0f;   // only units this close to `near`; 0 anywhere
    bool             bridge     = false;  // the bridge nearest `point`
};

inline bool missionUnitIdIn(std::string_view ids, std::string_view id) {
    size_t start = 0;
    while (start < ids.size()) {
        size_t end = ids.find(' ', start);
        if (end == std::string_view::npos) end = ids.size();
        if (ids.substr(start, end - start) == id) return true;
        start = end + 1;
    }
    return false;
}

inline int32_t missionTagIndex(const MatchWorld& world, std::string_view name) {
    const MissionDef* mission = world.missionRuntime.mission;
    if (!mission) return -1;
    for (size_t i = 0; i < mission->tags.size(); ++i)
        if (mission->tags[i] == name) return static_cast<int32_t>(i);
    return -1;
}

inline float missionDistance2(const Transform& t, glm::vec2 point) {
    const float dx = t.x - point.x;
    const float dz = t.z - point.y;
    return dx * dx + dz * dz;
}

// The living units of the order's seat that the order names, in the Unit pool's order.
inline std::vector<Entity> missionOrderUnits(const MatchWorld& world, const MissionOrder& order) {
    std::vector<Entity> units;
    if (order.units.empty()) return units;
    const Registry& registry = world.registry;
    const bool      byTag    = order.units.front() == '#';
    const int32_t   tag      = byTag ? missionTagIndex(world, order.units.substr(1)) : -1;
    registry.view<Unit, Owner>().each([&](Entity e, const Unit& unit, const Owner& owner) {
        if (owner.seat != order.seat || !world.isAlive(e) || !unit.def) return;
        if (order.count > 0 && static_cast<int32_t>(units.size()) >= order.count) return;
        const float within2 = order.within * order.within;
        if (order.within > 0.0f && missionDistance2(registry.get<Transform>(e), order.near) > within2) return;
        if (byTag) {
            const ScriptTag* mark = registry.tryGet<ScriptTag>(e);
            if (!mark || mark->tag != tag) return;
        } else if (!missionUnitIdIn(order.units, unit.def->id)) {
            return;
        }
        units.push_back(e);
    });
    return units;
}

// A unit or structure of that definition id.
inline bool missionIsNamed(const Registry& registry, Entity e, std::string_view id) {
    const Building* building = registry.tryGet<Building>(e);
    const Unit*     unit     = registry.tryGet<Unit>(e);
    return (building && building->def && building->def->id == id) || (unit && unit->def && unit->def->id == id);
}

// The nearest living unit or structure of that id (or cache) to the order's point.
inline Entity missionOrderTarget(const MatchWorld& world, const MissionOrder& order) {
    if (order.target.empty()) return kNullEntity;
    const Registry& registry = world.registry;
    Entity          best     = kNullEntity;
    float           bestD2   = 0.0f;
    const auto consider = [&](Entity e) {
        const Transform* t = registry.tryGet<Transform>(e);
        if (!t) return;
        const float d2 = missionDistance2(*t, order.point);
        if (best == kNullEntity || d2 < bestD2) {
            best   = e;
            bestD2 = d2;
        }
    };
    if (order.target == "cache") {
        registry.view<SupplyPile>().each([&](Entity e, const SupplyPile& pile) {
            if (pile.amount > 0) consider(e);
        });
        return best;
    }
    registry.view<Owner>().each([&](Entity e, const Owner& owner) {
        if (order.targetSeat >= 0 && owner.seat != order.targetSeat) return;
        if (!world.isAlive(e)) return;
        if (missionIsNamed(registry, e, order.target)) consider(e);
    });
    return best;
}

inline Command missionOrderCommand(const MatchWorld& world, const MissionOrder& order) {
    Command command;
    command.kind  = order.kind;
    command.seat  = order.seat;
    command.units = missionOrderUnits(world, order);
    command.point = order.point;
    command.target = missionOrderTarget(world, order);
    if (!order.def.empty()) {
        command.building = world.rules.findBuilding(order.def);
        command.unit     = world.rules.findUnit(order.def);
    }
    if (order.bridge) {
        const BridgeState* bridges = world.registry.ctx().find<BridgeState>();
        command.bridge             = bridges ? bridges->nearestBridge(order.point.x, order.point.y, 20.0f) : -1;
    }
    return command;
}

using CK = CommandKind;

// Home at (90, 470) with the map's depot at (151, 560); the Directorate's base
// at (300, 270) with its tanks at (315, 278) and its bunker at the rail crossing
// (240, 200); a second bunker of no side at (560, 250); the steel bridge at
// (500, 168), the timber one at (100, 146); Aldbury round (250, 760). The rails
// south of Northgate are kept off: tanks go round their northern end.
inline const glm::vec2 kRcGather(150.0f, 340.0f);      // west of Northgate
inline const glm::vec2 kRcFront(270.0f, 310.0f);       // before the Directorate's base
inline const glm::vec2 kRcWorksDoor(66.0f, 500.0f);    // where the works' tanks come out
inline const glm::vec2 kRcEastWay(330.0f, 390.0f);     // past the base toward the second bunker
inline const glm::vec2 kRcNorthWay(250.0f, 330.0f);    // round the rails' northern end
inline const glm::vec2 kRcBunkerLine(255.0f, 245.0f);  // where the tanks fire at the first bunker from

inline const std::vector<MissionOrder>& riverCrossingOrders() {
    static const std::vector<MissionOrder> orders = {
        {.tick = 10, .kind = CK::PlaceBuilding, .point = {70.0f, 447.0f}, .def = "PowerPlant"},
        {.tick = 20, .kind = CK::Harvest, .units = "SupplyTruck", .point = {120.0f, 440.0f}, .target = "cache"},
        {.tick = 30, .kind = CK::AttackMove, .units = "M1A2", .point = kRcGather},
        // One of the two spawned tanks scouts the timber bridge.
        {.tick = 31, .kind = CK::Move, .units = "#Vanguard", .point = {100.0f, 146.0f}, .count = 1},
        {.tick = 450, .kind = CK::PlaceBuilding, .point = {66.0f, 488.0f}, .def = "VehicleWorks"},
        {.tick = 1000, .kind = CK::Move, .units = "#Vanguard", .point = kRcGather},
        {.tick = 1400, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 1401, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 1900, .kind = CK::AttackMove, .units = "M1A2", .point = kRcFront, .near = kRcGather, .within = 60.0f},
        // The engineer takes Aldbury.
        {.tick = 1900, .kind = CK::Move, .units = "EngineerTruck", .point = {250.0f, 760.0f}},
        {.tick = 2300, .kind = CK::Attack, .units = "M1A2", .point = {313.0f, 280.0f}, .target = "T72B",
         .targetSeat = 1, .near = kRcFront, .within = 40.0f},
        {.tick = 2650, .kind = CK::Move, .units = "M1A2", .point = kRcEastWay, .near = kRcWorksDoor, .within = 40.0f},
        {.tick = 2950, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 3000, .kind = CK::Attack, .units = "M1A2", .point = {317.0f, 276.0f}, .target = "T72B",
         .targetSeat = 1, .near = kRcFront, .within = 40.0f},
        {.tick = 3600, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 3700, .kind = CK::Attack, .units = "M1A2", .point = {313.0f, 280.0f}, .target = "T72B",
         .targetSeat = 1, .near = kRcFront, .within = 40.0f},
        {.tick = 3700, .kind = CK::Attack, .units = "M1A2", .point = {560.0f, 250.0f}, .target = "Pillbox",
         .targetSeat = kHostileSeat, .near = kRcEastWay, .within = 40.0f},
        {.tick = 4000, .kind = CK::Attack, .units = "M1A2", .point = {240.0f, 200.0f}, .target = "Pillbox",
         .targetSeat = 1, .near = kRcFront, .within = 50.0f},
        {.tick = 4200, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 4800, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 4850, .kind = CK::Move, .units = "M1A2", .point = kRcNorthWay, .near = kRcWorksDoor, .within = 50.0f},
        {.tick = 5400, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 5500, .kind = CK::Attack, .units = "M1A2", .point = {300.0f, 270.0f}, .target = "FieldHQ",
         .targetSeat = 1, .near = kRcNorthWay, .within = 40.0f},
        {.tick = 6000, .kind = CK::Attack, .units = "M1A2", .point = {500.0f, 168.0f}, .near = kRcBunkerLine,
         .within = 50.0f, .bridge = true},
        {.tick = 6000, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 6650, .kind = CK::Move, .units = "M1A2", .point = kRcNorthWay, .near = kRcWorksDoor, .within = 50.0f},
        {.tick = 7300, .kind = CK::Attack, .units = "M1A2", .point = {300.0f, 270.0f}, .target = "FieldHQ",
         .targetSeat = 1, .near = kRcNorthWay, .within = 40.0f},
    };
    return orders;
}

}  // namespace bkn::test
