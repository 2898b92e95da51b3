#pragma once
// Missions and campaigns as the data load keeps them. Every reference inside a
// mission is an index into one of its own lists (-1 none); game data is
// referred to by pointers into the Rules tables, which outlive the missions.

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace bkn {

struct BuildingDef;
struct FactionDef;
struct UnitDef;
struct WeaponDef;

enum class MissionPlayerKind : int32_t { Human = 0, AI = 1, Script = 2 };

// One Player line; player 0 is the human.
struct MissionPlayer {
    const FactionDef* faction = nullptr;
    MissionPlayerKind kind    = MissionPlayerKind::Human;
    int32_t     team          = -1;    // from 0; the file counts from 1; -1 none given
    int32_t     money         = -1;    // -1: the usual start money
    int32_t     start         = -1;    // the map's start as written; -1: its own number
    bool        base          = true;
    std::string difficulty;            // a [Difficulty] id
    std::string persona;               // an [AIPersona] id
    float       income        = 1.0f;  // factor
    bool        superweapons  = true;

    bool operator==(const MissionPlayer&) const = default;
};

// A circle, or a polygon of 3 or more corners whose centre is their mean and
// whose radius the farthest corner (1 m at least).
struct MissionArea {
    std::string           name;
    float                 centreX = 0.0f;
    float                 centreZ = 0.0f;
    float                 radius  = 0.0f;
    std::vector<MapPoint> corners;

    // Even-odd inside the polygon of 3 or more corners; else within the circle
    // (a point on it is inside).
    bool contains(float x, float z) const;

    bool operator==(const MissionArea&) const = default;
};

struct MissionObjective {
    std::string id;
    std::string text;             // never empty
    bool        primary = true;   // false: Secondary
    bool        hidden  = false;  // starts hidden

    bool operator==(const MissionObjective&) const = default;
};

enum class ConditionKind : int32_t {
    Time, After, Inside, Empty, Dead, Built, Has, Defeated, Holds, Done, Failed, Money, TrainIn, Departed, Aboard,
    Earned, BridgeDown, Wave, Using,
};

// One When line.
struct MissionCondition {
    ConditionKind      kind      = ConditionKind::Time;
    bool               negate    = false;  // the line began with "Not"
    int32_t            player    = 0;
    int32_t            area      = -1;
    int32_t            tag       = -1;
    int32_t            trigger   = -1;     // After: triggerName's index, set once the names are resolved
    int32_t            objective = -1;
    int32_t            count     = 1;      // how many (-1: all), an amount or a wave number
    float              seconds   = 0.0f;
    const UnitDef*     unit      = nullptr;
    const BuildingDef* building  = nullptr;
    std::string        word;               // Holds: the town; Using: the formation or order
    std::string        triggerName;        // After: as written

    bool operator==(const MissionCondition&) const = default;
};

enum class ActionKind : int32_t {
    Spawn, Build, Move, AttackMove, Message, Show, Complete, Fail, Win, Lose, Money, Ping, Enable, Disable, StartAI,
    Camera, Train, Barrage, Timer, Track, Untrack, Convoy, Reveal, Conceal, Flare, Unflare, Mark, Unmark, Reinforce,
    Produce, Construct, Attack, Patrol, Guard, Escort, Hold, BlowBridge, RebuildBridge, Allow, Launch, Drain,
};

// One Do or Start line.
struct MissionAction {
    ActionKind           kind      = ActionKind::Message;
    std::vector<int32_t> waypoints;           // Patrol: the areas after each "then"
    int32_t              escortTag = -1;
    int32_t              player    = 0;
    int32_t              area      = -1;
    int32_t              tag       = -1;
    int32_t              trigger   = -1;      // Enable, Disable: set once the names are resolved
    int32_t              objective = -1;
    int32_t              count     = 1;       // how many; Barrage rounds; Train flat wagons
    int32_t              amount    = 0;       // money; Train "carrying"; Ping kind
    float                facing    = 0.0f;    // degrees
    int32_t              aboardTag = -1;
    int32_t              fromArea  = -1;
    float                seconds   = 120.0f;  // Timer; Barrage "over"; Train "stand"
    const UnitDef*       unit      = nullptr;
    const WeaponDef*     weapon    = nullptr;
    const BuildingDef*   building  = nullptr;
    std::string          text;                // Message, Timer, Flare, Mark; Allow ids; StartAI difficulty
    std::string          triggerName;         // Enable, Disable: as written

    bool operator==(const MissionAction&) const = default;
};

// One [Trigger] section.
struct MissionTrigger {
    std::string                   id;  // unique within its mission in any letter case
    std::vector<MissionCondition> conditions;
    std::vector<MissionAction>    actions;
    bool                          enabled       = true;
    float                         repeatSeconds = 0.0f;  // 0: fires once; else the least time between firings

    bool operator==(const MissionTrigger&) const = default;
};

// One WaveUnit line.
struct WaveUnitRow {
    const UnitDef* unit   = nullptr;
    int32_t        from   = 1;       // the first wave it comes in
    int32_t        every  = 1;       // it comes every this many waves
    int32_t        max    = 100000;  // most units a wave
    float          count  = 1.0f;    // units in its first wave
    float          add    = 0.0f;    // more a wave
    float          grow   = 1.0f;    // factor a wave
    const UnitDef* aboard = nullptr; // the transport its units ride in

    bool operator==(const WaveUnitRow&) const = default;
};

// The attack waves of a mission.
struct MissionWaves {
    int32_t                  player      = -1;  // -1: no waves
    int32_t                  area        = -1;  // what they attack and gather in
    int32_t                  tag         = -1;  // "tag T", else the mission tag "Wave"
    std::vector<int32_t>     fromAreas;         // entry areas, in order
    float                    firstAt     = 120.0f;  // s of mission time
    float                    rest        = 30.0f;   // s after a wave is beaten
    float                    longest     = 240.0f;  // s, the longest wait
    float                    sides       = 1.0f;    // entry areas of the first wave
    float                    sidesAdd    = 0.0f;    // more a wave
    int32_t                  bonus       = 0;       // money for beating the first wave
    int32_t                  bonusAdd    = 0;       // more a wave
    float                    unloadRange = 200.0f;  // m from area where transports unload
    std::vector<WaveUnitRow> units;

    bool operator==(const MissionWaves&) const = default;
};

struct MissionDef {
    std::string                   id;
    std::string                   name;                 // the id unless a Name line says otherwise
    std::string                   map;                  // a [Map] id
    std::vector<std::string>      briefing;             // one paragraph a line
    bool                          fog          = true;
    bool                          superweapons = false;
    bool                          hidden       = false;  // kept out of the game's mission list
    bool                          showEnemies  = false;
    float                         superweaponsFrom = 0.0f;  // s; never negative
    std::vector<std::string>      allow;                // unit and building ids
    bool                          allowListed  = false;  // at least one Allow line
    std::string                   light;                // "", "Day", "Dusk" or "Night"
    std::string                   weather;              // a [Weather] id
    int32_t                       cameraArea   = -1;
    MissionWaves                  waves;
    std::vector<MissionPlayer>    players;
    std::vector<MissionArea>      areas;
    std::vector<std::string>      tags;                 // in order of first mention, unique in any letter case
    std::vector<MissionObjective> objectives;
    std::vector<MissionAction>    startActions;
    std::vector<MissionTrigger>   triggers;

    // Sets the trigger index of every Start, When and Do line that names a
    // trigger; false, with the first missing name in error, when one is missing.
    bool resolveTriggerRefs(std::string& error);

    bool operator==(const MissionDef&) const = default;
};

struct CampaignDef {
    std::string              id;
    std::string              name;  // the id unless a Name line says otherwise
    std::string              description;
    std::string              side;  // free text
    bool                     hidden  = false;
    const FactionDef*        faction = nullptr;
    std::vector<MissionDef*> missions;  // filled once every section of the load is read
};

// A campaign's Mission line waiting for the missions of the whole load.
struct CampaignMissionRef {
    CampaignDef* campaign = nullptr;
    std::string  missionId;  // as written
    std::string  place;      // "file:line"
};

}  // namespace bkn
