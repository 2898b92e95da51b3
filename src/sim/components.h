/*
 * Holds the simulation state of a match as data without behaviour: an entity is whatever set of
 * these records it carries. Code that walks the registry picks entities by that set, as the
 * mission conditions do with Unit plus Owner, so adding or removing a record changes what an
 * entity counts as, and the empty structs work by presence alone. Records refer to each other
 * through Entity handles that start as kNullEntity, and to static data through def pointers that
 * start null. Nothing here clears a handle when its entity goes, so code that follows one has to
 * check it first.
 */
#pragma once
// The components of match entities: plain records, one storage each in the
// world's registry, hashed by the state digest in the field order written here.
//
// [SECTION] Base components
// [SECTION] Orders and movement
// [SECTION] Structures and economy
// [SECTION] Aircraft
// [SECTION] Combat
// [SECTION] Targets, rail and missions

#include "data/move_class.h"
#include "ecs/registry.h"

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

// Forward declarations are enough because the records hold only pointers to defs; a file that
// reads through such a pointer must include the def's own header.
struct BuildingDef;
struct SuperweaponDef;
struct UnitDef;
struct WeaponDef;

// ---------------------------------------------------------------------------
// [SECTION] Base components
// ---------------------------------------------------------------------------

struct Transform {
    // The ground plane is x and z, so a glm::vec2 ground point keeps world z in its y. By the yaw
    // rule below, the facing on the ground is (sin yaw, cos yaw): a yaw of pi/2 faces +x.
    float x   = 0.0f;
    float y   = 0.0f;  // height
    float z   = 0.0f;
    float yaw = 0.0f;  // radians: 0 faces +z, growing toward +x
};

struct PrevTransform {
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
};

struct Owner {
    // An index into the world's seats, so the default 0 is the first seat and not "nobody"; set it
    // whenever the record is added.
    int32_t seat = 0;
};

struct Health {
    float hp    = 0.0f;
    float maxHp = 0.0f;
};

struct Unit {
    // The Has condition compares this pointer with the mission's own, by address and not by
    // content, so all units of one type must share a single def object.
    const UnitDef* def             = nullptr;
    float          speed           = 0.0f;
    uint8_t        swimming        = 0;
    uint8_t        holding         = 0;
    int32_t        avoidTick       = 0;
    glm::vec2      detour          = glm::vec2(0.0f);
    float          avoidCap        = 0.0f;
    uint8_t        detouring       = 0;
    uint8_t        giveUp          = 0;
    uint8_t        followingLeader = 0;
};

struct Building {
    const BuildingDef*     def          = nullptr;
    // Indexed by seat, so a seat number must be below 8 before it is used here.
    std::array<uint8_t, 8> seenBy       = {};   // per seat: its fog team has seen it
    float                  groundRelief = 0.0f; // metres between the highest and lowest ground sampled
};

struct Selected {};

// The pose a map-placed unit is held at.
struct Immobile {
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
};

struct FromMap {
    int32_t tag     = -1;  // index into the world's tagNames
    uint8_t hostile = 0;   // a hostile line of the map: it plays on the hostile seat
};

// A civilian building; the tilt, lift and size the map gave it are kept for capture.
struct Civilian {
    int32_t tag   = -1;
    float   pitch = 0.0f;
    float   lift  = 0.0f;
    float   scale = 1.0f;
};

struct SelfPowered {};

// ---------------------------------------------------------------------------
// [SECTION] Orders and movement
// ---------------------------------------------------------------------------

enum class FormationKind : uint8_t { Block = 0, Line = 1, Column = 2, Wedge = 3, Spread = 4 };

struct FormationPick {
    // Holds a FormationKind as a number, so 3 is Wedge. The Using condition finds a kind by the
    // position of its word in a separate name table, so reordering the enum means reordering that
    // table too. It counts a unit with kind 0 as Block, just like one without this record.
    uint8_t kind = 1;  // 1..4; no component means Block
};

struct MoveOrder {
    glm::vec2 goal          = glm::vec2(0.0f);
    uint8_t   attackMove    = 0;
    // Starts far above any distance on a map, so the first distance measured is already an
    // improvement on it.
    float     bestRemaining = 1e30f;
    int32_t   stuckTicks    = 0;
    uint32_t  formationId   = 0;
    float     groupSpeed    = 0.0f;
};

struct Path {
    std::vector<glm::vec2> points;
    uint64_t               next      = 0;
    glm::vec2              goal      = glm::vec2(0.0f);
    int32_t                age       = 0;
    MoveClass              moveClass = MoveGround;
    uint8_t                partial   = 0;
};

struct FaceOnArrival {
    float heading = 0.0f;
};

struct AttackOrder {
    Entity target = kNullEntity;
};

// The Using condition's "Guard" counts living units by the presence of this record, whatever
// target or point it holds; removing the record is what stops the unit being counted.
struct GuardOrder {
    Entity    target = kNullEntity;
    glm::vec2 point  = glm::vec2(0.0f);
};

struct PatrolOrder {
    std::vector<glm::vec2> points;
    // An index into points that starts at the second one, so it is valid only once points holds at
    // least two. With step 1 and three points it goes from 1 to 2, and must then wrap or turn back
    // before it reaches 3.
    int32_t                next       = 1;
    int32_t                step       = 1;
    uint8_t                loop       = 0;
    int32_t                tries      = 0;
    glm::vec2              leashPoint = glm::vec2(0.0f);
};

// The Using condition falls back to this record for a word that is neither a formation name,
// "Guard" nor "Patrol".
struct HoldOrder {
    glm::vec2 point = glm::vec2(0.0f);
};

struct Body {
    float radius = 0.0f;
    float height = 0.0f;
};

// ---------------------------------------------------------------------------
// [SECTION] Structures and economy
// ---------------------------------------------------------------------------

struct Construction {
    // Seconds and not a fraction: a 30 second building is half done at 15.
    float  progress = 0.0f;  // seconds of building time done
    Entity builder  = kNullEntity;
};

struct Builder {
    Entity  site         = kNullEntity;
    Entity  repairTarget = kNullEntity;
    uint8_t working      = 0;
    uint8_t autoRepair   = 0;
    int32_t bridge       = -1;
    uint8_t wireBridge   = 0;
};

struct Patient {
    Entity  structure = kNullEntity;
    uint8_t treated   = 0;
};

struct SuperCharge {
    float   charge   = 0.0f;  // seconds
    int32_t launches = 0;
};

struct ProductionQueue {
    std::vector<const UnitDef*> queue;  // the first is being built
    // Belongs to the front entry alone, so it has to restart when that entry leaves, or the next
    // unit would inherit the time already spent.
    float                       progress = 0.0f;
};

struct Rally {
    glm::vec2 point = glm::vec2(0.0f);
};

struct SupplyPile {
    int32_t amount        = 0;
    int32_t initialAmount = 0;
};

struct Harvester {
    Entity  pile       = kNullEntity;
    int32_t load       = 0;
    float   timer      = 0.0f;
    int32_t attempts   = 0;
    Entity  avoidPile  = kNullEntity;
    int64_t avoidUntil = 0;
    Entity  spotTarget = kNullEntity;
    int32_t spotIndex  = 0;
};

// What is kept of a rider while it is aboard. The Inside condition counts riders from these items
// at the carrier's position: a carrier with five items counts as six units when no tag is asked
// for, and otherwise each item is matched by its own tag.
struct CargoItem {
    const UnitDef* def         = nullptr;
    float          hp          = 0.0f;
    int32_t        tag         = -1;
    bool           missionMade = false;  // counts against its seat's mission units while aboard
};

struct Cargo {
    std::vector<CargoItem> items;
    bool                   unload = false;
};

struct BoardOrder {
    Entity  transport = kNullEntity;
    int32_t ticks     = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Aircraft
// ---------------------------------------------------------------------------

enum JetMode : int32_t {
    JetParked = 0, JetTaxiOut = 1, JetTakeOffRoll = 2, JetAirborne = 3,
    JetReturning = 4, JetFinalApproach = 5, JetLandingRoll = 6, JetTaxiBack = 7,
};

struct Jet {
    int32_t                mode           = JetAirborne;
    Entity                 home           = kNullEntity;
    int32_t                slot           = -1;
    int32_t                stores         = 0;
    // Starts at zero rounds, unlike Turret::magazine, whose default of -1 means unlimited.
    std::array<int32_t, 4> rounds         = {};
    float                  rearmTimer     = 0.0f;
    float                  fuelTimer      = -1.0f;
    float                  overshootTimer = 0.0f;
    float                  turnCooldown   = 0.0f;
    int32_t                step           = 0;
    float                  side           = 1.0f;
    float                  progress       = 0.0f;
    float                  orbitTurned    = -1.0f;
    float                  orbitBearing   = 0.0f;
    glm::vec2              orbitCentre    = glm::vec2(0.0f);
    glm::vec2              deckPos        = glm::vec2(0.0f);
    float                  deckYaw        = 0.0f;
    int32_t                lane           = 0;
    int64_t                taxiStartTick  = 0;
    Entity                 rebaseTo       = kNullEntity;
};

struct Carrier {
    bool deckBusy = false;
};

// ---------------------------------------------------------------------------
// [SECTION] Combat
// ---------------------------------------------------------------------------

struct TurretExtra {
    float   reload     = 0.0f;
    int32_t salvoCount = 0;
    Entity  target     = kNullEntity;
    uint8_t engaged    = 0;
};

// Has a yaw and reload of its own but no target, while TurretExtra has a target and no yaw.
struct TurretLine {
    float   yaw        = 0.0f;
    float   reload     = 0.0f;
    float   recoil     = 0.0f;
    int32_t salvoCount = 0;
    float   readyTime  = 0.0f;
};

// Every Turret stores this many lines whether it uses them or not: at five 4-byte fields each, 16
// lines take 320 bytes per turret.
constexpr int32_t kMaxTurretLines = 16;

struct Turret {
    // Add the body's Transform yaw to get the world bearing, then wrap it: a body at 3.0 and a
    // turret at 0.5 give 3.5, which wraps to about -2.78.
    float                                   yaw           = 0.0f;  // relative to the body, -pi..pi
    float                                   prevYaw       = 0.0f;
    float                                   reload        = 0.0f;
    float                                   recoil        = 0.0f;
    Entity                                  target        = kNullEntity;
    uint8_t                                 engaged       = 0;
    int32_t                                 retargetTicks = 0;
    int32_t                                 shotCount     = 0;
    int32_t                                 salvoCount    = 0;
    // All four values are written out because a lone {-1} would leave the other three at 0, which
    // is a count of none and not unlimited.
    std::array<int32_t, 4>                  magazine      = {-1, -1, -1, -1};  // -1: unlimited
    float                                   refillTime    = 0.0f;
    std::array<TurretExtra, 3>              extra         = {};
    std::array<TurretLine, kMaxTurretLines> lines         = {};
    std::array<uint8_t, 4>                  launcherNext  = {};
};

struct Projectile {
    glm::vec3             pos          = glm::vec3(0.0f);
    glm::vec3             prevPos      = glm::vec3(0.0f);
    glm::vec3             origin       = glm::vec3(0.0f);
    glm::vec3             aim          = glm::vec3(0.0f);
    float                 flightTime   = 0.0f;
    float                 elapsed      = 0.0f;
    float                 arcHeight    = 0.0f;
    const WeaponDef*      weapon       = nullptr;
    // Kept apart from shooter, so the side that fired is still known when the shooter's entity no
    // longer exists. Here -1 means no seat, unlike Owner, which starts at seat 0.
    int32_t               owner        = -1;
    Entity                shooter      = kNullEntity;
    const SuperweaponDef* superweapon  = nullptr;
    uint8_t               homing       = 0;
    Entity                target       = kNullEntity;
    Entity                shotTarget   = kNullEntity;
    uint8_t               decoyChecked = 0;
};

struct Chaff {
    float cooldown = 0.0f;
};

struct Submerged {
    // One bit per fog team, where Building::seenBy has one byte per seat. Teams 0 and 2 together
    // give 1 + 4 = 5, and eight bits leave room for teams 0 to 7 only.
    uint8_t seenBy   = 0;     // bit t: fog team t sees it
    float   exposure = 0.0f;  // seconds it stays exposed to everyone
};

struct SubmarineHit {
    int32_t hits     = 0;
    Entity  attacker = kNullEntity;
};

// ---------------------------------------------------------------------------
// [SECTION] Targets, rail and missions
// ---------------------------------------------------------------------------

struct CityTarget {
    int32_t building = 0;
};

struct BridgeTarget {
    int32_t bridge = 0;
};

struct EntrainOrder {
    int32_t train = 0;
    int32_t ticks = 0;
};

struct ConvoyRun {
    int32_t            player      = 0;
    const BuildingDef* destination = nullptr;
    int32_t            amount      = 0;
    float              homeX       = 0.0f;
    float              homeZ       = 0.0f;
    bool               delivered   = false;
};

// The tag that mission conditions match. A condition with a tag below 0 accepts any unit, so a
// unit left at -1 is counted only by those. Dead compares the living carriers with the number
// given the tag: with 5 given and a count of 2, it holds once at most 3 are alive.
struct ScriptTag {
    int32_t tag = -1;
};

// A unit the mission made: counted against its seat's kMaxMissionUnitsPerSeat.
struct MissionMade {};

}  // namespace bkn
