// The mission's start and its phase of the tick, with the counts of tagged
// units and the beaten test that the conditions and the end test share.
//
// [SECTION] Start
// [SECTION] The mission phase
// [SECTION] Tagged units and beaten seats

#include "defs/mission_def.h"
#include "sim/match_world.h"
#include "sim/mission_local.h"

#include <algorithm>
#include <cstdint>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Start
// ---------------------------------------------------------------------------

namespace {

// Per entry of the world's tagNames: the mission tag of the same spelling, or -1.
std::vector<int32_t> phaseMapTagsToMission(const std::vector<std::string>& tagNames, const MissionDef& mission) {
    std::vector<int32_t> out(tagNames.size(), -1);
    for (size_t i = 0; i < tagNames.size(); ++i) {
        const auto found = std::find(mission.tags.begin(), mission.tags.end(), tagNames[i]);
        if (found != mission.tags.end()) out[i] = static_cast<int32_t>(found - mission.tags.begin());
    }
    return out;
}

int32_t phaseMissionTagOf(const std::vector<int32_t>& toMission, int32_t mapTag) {
    return mapTag >= 0 && static_cast<size_t>(mapTag) < toMission.size() ? toMission[static_cast<size_t>(mapTag)] : -1;
}

}  // namespace

void startMissionRuntime(MatchWorld& world, const MissionDef& mission, const MatchSpec& spec) {
    MissionRuntime& rt = world.missionRuntime;
    rt                 = MissionRuntime{};
    rt.mission         = &mission;
    rt.seed            = spec.aiSeed;
    rt.light           = mission.light;
    rt.weather         = mission.weather;

    const size_t players = std::min(mission.players.size(), static_cast<size_t>(kSeatCount));
    for (size_t i = 0; i < players; ++i) rt.baseFlags[i] = mission.players[i].base ? 1 : 0;
    // The Allow lines bind the human player only; every other seat starts unrestricted.
    rt.restricted[0] = mission.allowListed ? 1 : 0;
    rt.allowed[0]    = mission.allow;

    rt.objectiveStates.reserve(mission.objectives.size());
    for (const MissionObjective& o : mission.objectives)
        rt.objectiveStates.push_back(o.hidden ? ObjectiveState::Hidden : ObjectiveState::Shown);
    rt.triggerStates.reserve(mission.triggers.size());
    for (const MissionTrigger& t : mission.triggers) rt.triggerStates.push_back({t.enabled, 0, -1.0f});
    rt.tagCounts.assign(mission.tags.size(), 0);
    rt.tracked.assign(mission.tags.size(), 0);

    // Map things whose tag the mission names (letter case counts) join that tag.
    const std::vector<int32_t> toMission = phaseMapTagsToMission(world.tagNames, mission);
    const Registry&            r         = world.registry;  // reads only: makes no storage
    r.view<FromMap>().each(
        [&](Entity e, const FromMap& from) { world.tagUnit(e, phaseMissionTagOf(toMission, from.tag)); });
    r.view<Civilian>().each([&](Entity e, const Civilian& civilian) {
        // A thing tagged as a map thing already is not counted a second time.
        const FromMap* from = r.tryGet<FromMap>(e);
        if (from != nullptr && phaseMissionTagOf(toMission, from->tag) >= 0) return;
        world.tagUnit(e, phaseMissionTagOf(toMission, civilian.tag));
    });

    for (size_t k = 0; k < static_cast<size_t>(kSeatCount); ++k) rt.earnedAtStart[k] = world.seats[k].earned;
}

// ---------------------------------------------------------------------------
// [SECTION] The mission phase
// ---------------------------------------------------------------------------

namespace {

// A runtime not set up for this mission (or a mission grown since) gets the
// missing entries; nothing is ever taken away.
void phaseGrowLists(MissionRuntime& rt, const MissionDef& mission) {
    if (rt.objectiveStates.size() < mission.objectives.size())
        rt.objectiveStates.resize(mission.objectives.size(), ObjectiveState::Shown);
    if (rt.triggerStates.size() < mission.triggers.size()) rt.triggerStates.resize(mission.triggers.size());
    if (rt.tagCounts.size() < mission.tags.size()) rt.tagCounts.resize(mission.tags.size(), 0);
    if (rt.tracked.size() < mission.tags.size()) rt.tracked.resize(mission.tags.size(), 0);
}

// Enabled, and not fired yet or (repeating) far enough past its last firing.
bool phaseTriggerDue(const MissionTrigger& trigger, const TriggerState& state, float clock) {
    if (!state.enabled) return false;
    if (state.fired <= 0) return true;
    // Written so that a NaN repeat fires once, like 0.
    if (!(trigger.repeatSeconds > 0.0f)) return false;
    return !(clock - state.lastFired < trigger.repeatSeconds);
}

}  // namespace

void MatchWorld::updateMission(float dt) {
    MissionRuntime&         rt      = missionRuntime;
    const MissionDef* const mission = rt.mission;
    if (mission == nullptr || rt.outcome != 0) return;
    phaseGrowLists(rt, *mission);

    if (!rt.started) {
        rt.started = true;
        for (const MissionAction& action : mission->startActions) runAction(action);
    } else {
        rt.clock += dt;
    }

    fireDueBarrageRounds();
    updateConvoys();
    updateWaves();

    // The state is read afresh for each trigger: Enable and Disable reach the
    // triggers later in the list within this pass.
    for (size_t i = 0; i < mission->triggers.size() && i < rt.triggerStates.size(); ++i) {
        if (rt.outcome != 0) break;
        const MissionTrigger& trigger = mission->triggers[i];
        if (!phaseTriggerDue(trigger, rt.triggerStates[i], rt.clock)) continue;
        const bool pass = std::all_of(trigger.conditions.begin(), trigger.conditions.end(),
                                      [&](const MissionCondition& c) { return testCondition(c) != c.negate; });
        if (!pass) continue;
        TriggerState& state = rt.triggerStates[i];
        state.fired += 1;
        state.lastFired = rt.clock;
        // Every action runs, even after one has ended the mission.
        for (const MissionAction& action : trigger.actions) runAction(action);
    }
    if (rt.outcome != 0) return;

    // Only Primary objectives decide; a failed one loses at once.
    bool anyPrimary = false, allDone = true;
    for (size_t k = 0; k < mission->objectives.size() && k < rt.objectiveStates.size(); ++k) {
        if (!mission->objectives[k].primary) continue;
        anyPrimary = true;
        if (rt.objectiveStates[k] == ObjectiveState::Failed) {
            endMission(false);
            return;
        }
        if (rt.objectiveStates[k] != ObjectiveState::Done) allDone = false;
    }
    if (anyPrimary && allDone)
        endMission(true);
    else if (isSeatBeaten(0))
        endMission(false);
}

// ---------------------------------------------------------------------------
// [SECTION] Tagged units and beaten seats
// ---------------------------------------------------------------------------

int32_t countTagAliveUpTo(const MatchWorld& world, int32_t tag, int32_t limit) {
    if (tag < 0) return 0;
    int32_t count = 0;
    // Riders in trains are alive as long as the train keeps them.
    for (const Train& train : world.trains) {
        for (const TrainPassenger& p : train.aboard) count += p.tag == tag ? 1 : 0;
        for (const TrainPassenger& p : train.cargo) count += p.tag == tag ? 1 : 0;
        if (count > limit) return count;
    }
    const Registry& r    = world.registry;
    const bool      over = r.view<ScriptTag, Health>().findIf([&](Entity, const ScriptTag& s, const Health& h) {
        if (s.tag == tag && h.hp > 0.0f) ++count;
        return count > limit;
    });
    if (over) return count;
    // Riders of a living transport live on as its cargo records.
    r.view<Cargo, Health>().findIf([&](Entity, const Cargo& cargo, const Health& h) {
        if (!(h.hp > 0.0f)) return false;
        for (const CargoItem& item : cargo.items) count += item.tag == tag ? 1 : 0;
        return count > limit;
    });
    return count;
}

int32_t MatchWorld::countTagAlive(int32_t tag) const { return countTagAliveUpTo(*this, tag, INT32_MAX); }

bool MatchWorld::isSeatBeaten(int32_t seat) const {
    if (!seatInRange(seat) || !isPlayerDefeated(seat)) return false;
    if (missionRuntime.baseFlags[static_cast<size_t>(seat)] != 0) return true;
    // A seat that started without a base fights on while it has units, on foot or on a train.
    const bool hasUnit = registry.view<Unit, Owner>().findIf(
        [&](Entity e, const Unit&, const Owner& owner) { return owner.seat == seat && isAlive(e); });
    if (hasUnit) return false;
    return std::none_of(trains.begin(), trains.end(),
                        [&](const Train& t) { return t.owner == seat && !t.aboard.empty(); });
}

}  // namespace bkn
