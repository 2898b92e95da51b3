// The effect of each Do and Start action on the match world. Orders to units
// are appended as commands, which the same tick's commands phase carries out.

#include "base/ini.h"
#include "base/numbers.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>

namespace bkn {

namespace {

// Applies mission actions to the match world, one per call. runAction switches on the action's
// kind and either changes state at once (seat money, triggers, the timer, flares, marks, fog
// reveals) or passes the work to a helper; a ping goes into pendingCommands, while camera and
// objective changes go out as match events. Objective, trigger and tracked-tag indices pass
// through actionEntry, which gives null when out of range, so a bad index there changes nothing.
template <class T>
T* actionEntry(std::vector<T>& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// Sends an event only for a real change of state, so running the same action twice stays silent
// the second time.
void MatchWorld::setObjectiveState(int32_t objective, ObjectiveState state) {
    ObjectiveState* current = actionEntry(missionRuntime.objectiveStates, objective);
    if (current == nullptr || *current == state) return;
    // A settled objective cannot go back to Shown, though Done and Failed may still replace one
    // another.
    if (state == ObjectiveState::Shown && (*current == ObjectiveState::Done || *current == ObjectiveState::Failed))
        return;
    *current = state;
    MatchEvent e;
    e.kind  = EventObjectiveChanged;
    e.index = objective;
    e.value = static_cast<int32_t>(state);
    events.push_back(e);
}

void MatchWorld::runAction(const MissionAction& a) {
    const MissionDef* mission = missionRuntime.mission;
    // The area lookups below dereference the mission, so this test has to come first.
    if (mission == nullptr) return;
    MissionRuntime&  rt    = missionRuntime;
    const glm::vec2  point = missionAreaPoint(*mission, a.area);
    const MissionArea* area = missionArea(*mission, a.area);
    switch (a.kind) {
    case ActionKind::Spawn: spawnGroup(*this, a, point, a.facing * kDegreesToRadians); break;
    case ActionKind::Build: placeMissionStructure(*this, a, true); break;
    case ActionKind::Move: orderTaggedGroup(a, CommandKind::Move, false); break;
    case ActionKind::AttackMove: orderTaggedGroup(a, CommandKind::AttackMove, false); break;
    case ActionKind::Message: postMissionMessage(a.text); break;
    case ActionKind::Show: setObjectiveState(a.objective, ObjectiveState::Shown); break;
    case ActionKind::Complete: setObjectiveState(a.objective, ObjectiveState::Done); break;
    case ActionKind::Fail: setObjectiveState(a.objective, ObjectiveState::Failed); break;
    case ActionKind::Win: endMission(true); break;
    case ActionKind::Lose: endMission(false); break;
    case ActionKind::Money:
        if (seatInRange(a.player)) {
            // Summed in 64 bits: a rich seat never wraps to nothing.
            SeatState&    seat = seats[static_cast<size_t>(a.player)];
            const int64_t sum  = static_cast<int64_t>(seat.money) + a.amount;
            // The balance restarts from zero so that addMoney gets the whole new total. With 500
            // in hand and an amount of -800 the sum is -300, addMoney is skipped and the seat ends
            // with 0.
            seat.money         = 0;
            if (sum > 0) seat.addMoney(sum);
        }
        break;
    case ActionKind::Ping: {
        Command c = missionCommand(CommandKind::Ping, a.player);
        c.point   = point;
        c.ping    = a.amount;
        pendingCommands.push_back(std::move(c));
        break;
    }
    case ActionKind::Enable:
    case ActionKind::Disable:
        if (TriggerState* s = actionEntry(rt.triggerStates, a.trigger)) s->enabled = a.kind == ActionKind::Enable;
        break;
    case ActionKind::StartAI: startMissionAI(*this, a); break;
    case ActionKind::Camera: {
        MatchEvent e;
        e.kind     = EventCamera;
        e.position = glm::vec3(point.x, 0.0f, point.y);
        e.value    = -1;
        events.push_back(e);
        break;
    }
    case ActionKind::Train: sendMissionTrain(*this, a); break;
    case ActionKind::Barrage: queueBarrage(*this, a); break;
    case ActionKind::Timer:
        // A duration of zero or less stores -1 as the end. At clock 100, 30 seconds give an end of
        // 130.
        rt.timerEnd  = a.seconds > 0.0f ? rt.clock + a.seconds : -1.0f;
        rt.timerText = a.text;
        break;
    case ActionKind::Track:
    case ActionKind::Untrack:
        if (uint8_t* t = actionEntry(rt.tracked, a.tag)) *t = a.kind == ActionKind::Track ? 1 : 0;
        break;
    case ActionKind::Convoy: startConvoy(a); break;
    case ActionKind::Reveal:
    case ActionKind::Conceal:
        // Any reveal of the same seat at the same point goes first, so repeated reveals do not
        // pile up and the latest radius holds. Conceal stops after this removal.
        std::erase_if(fog.reveals, [&](const FogReveal& r) {
            return r.seat == a.player && r.x == point.x && r.z == point.y;
        });
        if (a.kind == ActionKind::Reveal) fog.reveals.push_back({a.player, point.x, point.y, area ? area->radius : 0.0f});
        break;
    case ActionKind::Flare:
    case ActionKind::Unflare:
        // One flare per area: a new Flare replaces the old text, and Unflare is the removal alone.
        // Marks below work the same way, by tag.
        std::erase_if(rt.flares, [&](const AreaFlare& f) { return f.area == a.area; });
        if (a.kind == ActionKind::Flare) rt.flares.push_back({a.area, a.text});
        break;
    case ActionKind::Mark:
    case ActionKind::Unmark:
        std::erase_if(rt.marks, [&](const TagMark& m) { return m.tag == a.tag; });
        if (a.kind == ActionKind::Mark) rt.marks.push_back({a.tag, a.text});
        break;
    case ActionKind::Reinforce: reinforce(a); break;
    case ActionKind::Produce: missionProduce(a); break;
    case ActionKind::Construct: placeMissionStructure(*this, a, false); break;
    case ActionKind::Attack: missionAttack(a); break;
    case ActionKind::Patrol: {
        // The first leg goes to the action's own area with the last argument false; each waypoint
        // then follows in list order with true. Area 3 with waypoints 5 and 7 gives three orders.
        orderTaggedGroup(a, CommandKind::Patrol, false);
        MissionAction leg = a;
        for (const int32_t waypoint : a.waypoints) {
            leg.area = waypoint;
            orderTaggedGroup(leg, CommandKind::Patrol, true);
        }
        break;
    }
    case ActionKind::Guard:
    case ActionKind::Escort: orderTaggedGroup(a, CommandKind::Guard, false); break;
    case ActionKind::Hold: orderTaggedGroup(a, CommandKind::Hold, false); break;
    case ActionKind::BlowBridge: changeMissionBridges(*this, a, true); break;
    case ActionKind::RebuildBridge: changeMissionBridges(*this, a, false); break;
    case ActionKind::Allow:
        if (seatInRange(a.player)) {
            std::vector<std::string>& allowed = rt.allowed[static_cast<size_t>(a.player)];
            // Words are only ever added here, and one already in the list is skipped, so a
            // repeated Allow leaves the list as it was.
            for (std::string& word : splitValueWords(a.text))
                if (std::find(allowed.begin(), allowed.end(), word) == allowed.end()) allowed.push_back(std::move(word));
        }
        break;
    case ActionKind::Launch: launchMissionSuperweapons(*this, a); break;
    case ActionKind::Drain: drainMissionSupplies(*this, a); break;
    default: break;  // a kind this build does not know does nothing
    }
}

}  // namespace bkn
