// What every part of the mission runtime shares: the living test, tagging,
// the mission's commands, messages and the ending.

#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>

namespace bkn {

// Gives the mission code its index checks, which turn bad areas and tags into null, (0, 0) or -1,
// and its writes to the shared missionRuntime. Tagging runs through tagUnit, which checks entity
// and index, sets the ScriptTag and leaves the count to addTagCount. Messages and the ending
// change missionRuntime first and then queue a MatchEvent. Once an outcome is set, updateMission
// returns at once in later ticks.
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

const MissionArea* missionArea(const MissionDef& mission, int32_t area) {
    return area >= 0 && static_cast<size_t>(area) < mission.areas.size() ? &mission.areas[static_cast<size_t>(area)]
                                                                          : nullptr;
}

int32_t missionTagOrNone(const MissionDef* mission, int32_t tag) {
    return mission != nullptr && tag >= 0 && static_cast<size_t>(tag) < mission->tags.size() ? tag : -1;
}

glm::vec2 missionAreaPoint(const MissionDef& mission, int32_t area) {
    const MissionArea* a = missionArea(mission, area);
    return a != nullptr ? glm::vec2(a->centreX, a->centreZ) : glm::vec2(0.0f);
}

bool MatchWorld::isAlive(Entity entity) const {
    const Health* h = registry.valid(entity) ? registry.tryGet<Health>(entity) : nullptr;
    return h != nullptr && h->hp > 0.0f;
}

void MatchWorld::tagUnit(Entity entity, int32_t tag) {
    if (tag < 0 || entity == kNullEntity || !registry.valid(entity)) return;
    const size_t known = missionRuntime.mission ? missionRuntime.mission->tags.size() : 0;
    if (static_cast<size_t>(tag) >= std::max(known, missionRuntime.tagCounts.size())) return;
    // A new tag replaces the old one, but the old tag's count stays, as tagCounts holds units that
    // ever carried a tag.
    registry.emplaceOrReplace<ScriptTag>(entity, ScriptTag{tag});
    addTagCount(tag, 1);
}

void MatchWorld::addTagCount(int32_t tag, int32_t added) {
    // Only the mission's own tags: an index from elsewhere never sizes the list.
    std::vector<int32_t>& counts = missionRuntime.tagCounts;
    const size_t known = missionRuntime.mission ? missionRuntime.mission->tags.size() : 0;
    const size_t t     = static_cast<size_t>(tag);
    if (tag < 0 || t >= std::max(known, counts.size())) return;
    // Here t lies below known, so growing to known is enough to cover it.
    if (t >= counts.size()) counts.resize(known, 0);
    counts[t] += added;
}

void MatchWorld::postMissionMessage(const std::string& text) {
    missionRuntime.messages.push_back(text);
    MatchEvent e;
    e.kind  = EventMissionMessage;
    // Taken after the push, so the first message gets index 0.
    e.index = static_cast<int32_t>(missionRuntime.messages.size() - 1);
    e.value = -1;
    events.push_back(e);
}

void MatchWorld::endMission(bool won) {
    // The first ending stands: actions still running after it can neither turn a win into a loss
    // nor queue a second event.
    if (missionRuntime.outcome != 0) return;
    missionRuntime.outcome = won ? 1 : 2;
    MatchEvent e;
    e.kind  = EventMissionOver;
    e.value = won ? 1 : 0;
    events.push_back(e);
}

}  // namespace bkn
