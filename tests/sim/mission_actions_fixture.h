#pragma once
// A hand-made match for the mission actions' tests: a mission of three tags,
// three areas, two objectives and two triggers on flat ground.

#include "sim/match_world.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "defs/mission_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>


namespace bkn::test::missions {

inline constexpr float kActNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kActInf = std::numeric_limits<float>::infinity();

inline MissionAction actionOfKind(ActionKind kind) {
    MissionAction a;
    a.kind = kind;
    return a;
}

inline MissionArea actionsCircle(const char* name, float x, float z, float radius) {
    return MissionArea{.name = name, .centreX = x, .centreZ = z, .radius = radius, .corners = {}};
}

// A mission of three tags, three areas, two objectives and two triggers
// running in a world of flat ground, its runtime sized as a match starts it.
struct ActionsWorld : SimWorld {
    MatchWorld& w = *world;
    Registry&   r = world->registry;
    MissionDef  mission;

    explicit ActionsWorld(int32_t cells = 64) : SimWorld(cells, cells) {
        mission.tags       = {"Alpha", "Bravo", "Escorted"};
        mission.areas      = {actionsCircle("Base", 40.0f, 40.0f, 10.0f), actionsCircle("North", 60.0f, 100.0f, 8.0f),
                              actionsCircle("East", 100.0f, 60.0f, 8.0f)};
        mission.objectives = {MissionObjective{.id = "a", .text = "A"}, MissionObjective{.id = "b", .text = "B"}};
        mission.triggers.resize(2);
        w.missionRuntime.mission = &mission;
        MissionRuntime& rt       = w.missionRuntime;
        rt.objectiveStates.assign(mission.objectives.size(), ObjectiveState::Hidden);
        rt.triggerStates.assign(mission.triggers.size(), TriggerState{});
        rt.tagCounts.assign(mission.tags.size(), 0);
        rt.tracked.assign(mission.tags.size(), 0);
    }

    MissionRuntime& rt() { return w.missionRuntime; }
    void            run(const MissionAction& a) { w.runAction(a); }

    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at, int32_t tag = -1) {
        const Entity e = w.createUnit(def, seat, at, 0.0f);
        if (tag >= 0) r.emplace<ScriptTag>(e, ScriptTag{tag});
        return e;
    }
    // Fills the registry up to the live entities a mission may not pass.
    std::vector<Entity> fillRegistry() {
        std::vector<Entity> filler;
        while (r.aliveCount() < kMaxLiveEntities) filler.push_back(r.create());
        return filler;
    }
};

// Every field a mission's command leaves unset.
inline void actionsExpectPlainCommand(const Command& c, const char* name) {
    EXPECT_EQ(c.building, nullptr) << name;
    EXPECT_EQ(c.unit, nullptr) << name;
    EXPECT_EQ(c.facing, -1) << name;
    EXPECT_EQ(c.city, -1) << name;
    EXPECT_EQ(c.bridge, -1) << name;
    EXPECT_EQ(c.formation, -1) << name;
}

// A structure 8 m square (an even number of cells: snapped to even metres).
inline BuildingDef& actionsHutDef(Rules& rules) {
    BuildingDef& def = addBuilding(rules, "Hut", 8.0f, 8.0f);
    def.MaxHealth    = 400.0f;
    def.Power        = 20;
    return def;
}

}  // namespace bkn::test::missions
