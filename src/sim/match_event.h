#pragma once
// What happened in the simulation that the frame must show or sound. Systems
// only append; the consumer reads the list in order and empties it.

#include "ecs/registry.h"

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct BuildingDef;
struct FactionDef;
struct ModelDef;
struct SuperweaponDef;
struct UnitDef;
struct WeaponDef;

enum MatchEventKind : int32_t {
    EventShot = 0, EventImpact = 1, EventDeath = 2, EventUnitReady = 3, EventStructureComplete = 4,
    EventSuperweaponLaunched = 5, EventTownCaptured = 6, EventTownBuildingFell = 7, EventPing = 8,
    EventStructureSold = 9, EventDeliveryPaid = 10, EventMissionMessage = 11, EventObjectiveChanged = 12,
    EventCamera = 13, EventMissionOver = 14, EventWave = 15, EventFenceFlattened = 16, EventBridgeDown = 17,
    EventBridgeOpen = 18, EventGroundLevelled = 19,
};

// Every writer starts from these defaults and sets only what its kind lists.
struct MatchEvent {
    int32_t               kind        = EventShot;
    glm::vec3             position    = glm::vec3(0.0f);
    glm::vec3             direction   = glm::vec3(0.0f);
    float                 heading     = 0.0f;
    float                 turretYaw   = 0.0f;
    int32_t               owner       = 0;
    glm::vec2             size        = glm::vec2(0.0f);
    const ModelDef*       model       = nullptr;
    int32_t               subject     = 0;
    const WeaponDef*      weapon      = nullptr;
    uint8_t               infantry    = 0;
    uint8_t               airborne    = 0;
    const UnitDef*        unitDef     = nullptr;
    const BuildingDef*    buildingDef = nullptr;
    const SuperweaponDef* superweapon = nullptr;
    int32_t               index       = -1;
    int32_t               value       = 0;
    float                 factor      = 1.0f;
    const FactionDef*     faction     = nullptr;
    glm::vec2             spot        = glm::vec2(0.0f);
};

}  // namespace bkn
