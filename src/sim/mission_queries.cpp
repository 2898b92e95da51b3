// What every part of the mission runtime shares: the living test, tagging,
// the mission's commands, messages and the ending.

#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>

namespace bkn {

Command missionCommand(CommandKind kind, int32_t seat) {
    Command c;
    c.kind      = kind;
    c.seat      = seat;
    c.facing    = -1;
    c.city      = -1;
    c.bridge    = -1;
    c.ping      = -1;
    c.formation = -1;
    return c;
}

glm::vec2 missionAreaPoint(const MissionDef& mission, int32_t area) {
    if (area < 0 || static_cast<size_t>(area) >= mission.areas.size()) return glm::vec2(0.0f);
    const MissionArea& a = mission.areas[static_cast<size_t>(area)];
    return glm::vec2(a.centreX, a.centreZ);
}

bool MatchWorld::isAlive(Entity entity) const {
    const Health* h = registry.valid(entity) ? registry.tryGet<Health>(entity) : nullptr;
    return h != nullptr && h->hp > 0.0f;
}

void MatchWorld::tagUnit(Entity entity, int32_t tag) {
    if (tag < 0 || entity == kNullEntity || !registry.valid(entity)) return;
    // Only the mission's own tags: an index from elsewhere never sizes the list.
    std::vector<int32_t>& counts = missionRuntime.tagCounts;
    const size_t t     = static_cast<size_t>(tag);
    const size_t known = missionRuntime.mission ? missionRuntime.mission->tags.size() : 0;
    if (t >= std::max(known, counts.size())) return;
    if (t >= counts.size()) counts.resize(known, 0);
    registry.emplaceOrReplace<ScriptTag>(entity, ScriptTag{tag});
    counts[t] += 1;
}

void MatchWorld::postMissionMessage(const std::string& text) {
    missionRuntime.messages.push_back(text);
    MatchEvent e;
    e.kind  = EventMissionMessage;
    e.index = static_cast<int32_t>(missionRuntime.messages.size() - 1);
    e.value = -1;
    events.push_back(e);
}

void MatchWorld::endMission(bool won) {
    if (missionRuntime.outcome != 0) return;
    missionRuntime.outcome = won ? 1 : 2;
    MatchEvent e;
    e.kind  = EventMissionOver;
    e.value = won ? 1 : 0;
    events.push_back(e);
}

}  // namespace bkn
