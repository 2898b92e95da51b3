// The test of each When condition against the match world. The tests only
// read; counts walk the smallest pool that can answer and stop as soon as the
// threshold is reached. An index the mission gives (seat, area, tag, objective,
// trigger) outside its list makes the condition false.
//
// [SECTION] Helpers
// [SECTION] Tests

#include "base/ini.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"
#include "sim/mission_local.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

namespace {

// "At least n": a count of 1, 0 or below asks for one.
int32_t condAtLeast(int32_t count) { return count >= 2 ? count : 1; }

template <class T>
const T* condEntry(const std::vector<T>& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

// Whether at least n of the view's entities pass; the walk stops at the n-th.
template <class... C, class Pass>
bool condAtLeastOf(const Registry& registry, int32_t n, Pass&& pass) {
    int32_t count = 0;
    return registry.view<C...>().findIf([&](Entity e, const C&... c) {
        if (pass(e, c...)) ++count;
        return count >= n;
    });
}

// The formation kind a Using word names (letter case counts), else -1.
int32_t condFormationKind(std::string_view word) {
    static constexpr std::string_view kNames[] = {"Block", "Line", "Column", "Wedge", "Spread"};
    for (size_t k = 0; k < std::size(kNames); ++k)
        if (word == kNames[k]) return static_cast<int32_t>(k);
    return -1;
}

// At least n of the player's living units, riders in their cargo included,
// carry the tag (any when it is below 0) inside the area. The walks below are
// led by the unit or structure pool and look further only at the player's own.
bool condInside(const MatchWorld& w, const MissionArea& area, int32_t player, int32_t tag, int32_t n) {
    const Registry& r     = w.registry;
    int64_t         count = 0;
    return r.view<Unit, Owner>().findIf([&](Entity e, const Unit&, const Owner& owner) {
        if (owner.seat != player) return false;
        const Transform* t = r.tryGet<Transform>(e);
        if (t == nullptr || !area.contains(t->x, t->z) || !w.isAlive(e)) return false;
        if (tag < 0) {
            count += 1;
        } else if (const ScriptTag* s = r.tryGet<ScriptTag>(e); s != nullptr && s->tag == tag) {
            count += 1;
        }
        if (const Cargo* cargo = r.tryGet<Cargo>(e)) {
            if (tag < 0)
                count += static_cast<int64_t>(cargo->items.size());
            else
                for (const CargoItem& item : cargo->items) count += item.tag == tag ? 1 : 0;
        }
        return count >= n;
    });
}

// No living unit or structure of the player inside the area.
bool condEmpty(const MatchWorld& w, const MissionArea& area, int32_t player) {
    const Registry& r  = w.registry;
    const auto      in = [&](Entity e, const Owner& owner) {
        if (owner.seat != player) return false;
        const Transform* t = r.tryGet<Transform>(e);
        return t != nullptr && area.contains(t->x, t->z) && w.isAlive(e);
    };
    if (r.view<Unit, Owner>().findIf([&](Entity e, const Unit&, const Owner& o) { return in(e, o); })) return false;
    return !r.view<Building, Owner>().findIf([&](Entity e, const Building&, const Owner& o) { return in(e, o); });
}

// given - alive >= count, or with a count below 0 (all): some given and none alive.
bool condDead(const MatchWorld& w, int32_t tag, int32_t count) {
    const int32_t* given = condEntry(w.missionRuntime.tagCounts, tag);
    if (given == nullptr) return false;
    if (count < 0) return *given >= 1 && countTagAliveUpTo(w, tag, 0) == 0;
    // As alive <= given - count, so that the count stops past that many.
    const int64_t most = static_cast<int64_t>(*given) - count;
    if (most < 0) return false;
    const int32_t limit = static_cast<int32_t>(std::min<int64_t>(most, std::numeric_limits<int32_t>::max()));
    return countTagAliveUpTo(w, tag, limit) <= limit;
}

// At least n of the player's living units match the Using word.
bool condUsing(const MatchWorld& w, int32_t player, const std::string& word, int32_t n) {
    const Registry& r    = w.registry;
    const auto      mine = [&](Entity e, const Owner& owner) { return owner.seat == player && w.isAlive(e); };
    const int32_t   kind = condFormationKind(word);
    if (kind == 0)  // a unit without a pick stands in a block
        return condAtLeastOf<Unit, Owner>(r, n, [&](Entity e, const Unit&, const Owner& o) {
            const FormationPick* pick = r.tryGet<FormationPick>(e);
            return mine(e, o) && (pick == nullptr || pick->kind == 0);
        });
    if (kind > 0)
        return condAtLeastOf<FormationPick, Unit, Owner>(
            r, n, [&](Entity e, const FormationPick& pick, const Unit&, const Owner& o) {
                return pick.kind == kind && mine(e, o);
            });
    if (word == "Guard")
        return condAtLeastOf<GuardOrder, Unit, Owner>(
            r, n, [&](Entity e, const GuardOrder&, const Unit&, const Owner& o) { return mine(e, o); });
    if (word == "Patrol")
        return condAtLeastOf<PatrolOrder, Unit, Owner>(
            r, n, [&](Entity e, const PatrolOrder&, const Unit&, const Owner& o) { return mine(e, o); });
    return condAtLeastOf<HoldOrder, Unit, Owner>(
        r, n, [&](Entity e, const HoldOrder&, const Unit&, const Owner& o) { return mine(e, o); });
}

// At least n riders with the tag (any below 0) in the player's trains.
bool condAboard(const std::vector<Train>& trains, int32_t player, int32_t tag, int32_t n) {
    int64_t count = 0;
    for (const Train& train : trains) {
        if (train.owner != player) continue;
        if (tag < 0)
            count += static_cast<int64_t>(train.aboard.size());
        else
            for (const TrainPassenger& p : train.aboard) count += p.tag == tag ? 1 : 0;
        if (count >= n) return true;
    }
    return false;
}

bool condEarned(const SeatState& seat, int64_t atStart, int32_t count) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(seat.earned, atStart, &difference))
        difference = seat.earned > atStart ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference >= static_cast<int64_t>(count);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Tests
// ---------------------------------------------------------------------------

bool MatchWorld::testCondition(const MissionCondition& c) const {
    const MissionRuntime& rt      = missionRuntime;
    const MissionArea*    area    = rt.mission != nullptr ? condEntry(rt.mission->areas, c.area) : nullptr;
    const bool            seatOk  = seatInRange(c.player);
    const int32_t         n       = condAtLeast(c.count);

    switch (c.kind) {
    case ConditionKind::Time: return rt.clock >= c.seconds;
    case ConditionKind::After: {
        const TriggerState* s = condEntry(rt.triggerStates, c.trigger);
        return s != nullptr && s->fired > 0 && rt.clock - s->lastFired >= c.seconds;
    }
    case ConditionKind::Inside: return seatOk && area != nullptr && condInside(*this, *area, c.player, c.tag, n);
    case ConditionKind::Empty: return seatOk && area != nullptr && condEmpty(*this, *area, c.player);
    case ConditionKind::Dead: return condDead(*this, c.tag, c.count);
    case ConditionKind::Built: return seatOk && countStructuresOfDef(c.player, c.building, true) >= n;
    case ConditionKind::Has:
        return seatOk && c.unit != nullptr &&
               condAtLeastOf<Unit, Owner>(registry, n, [&](Entity e, const Unit& u, const Owner& o) {
                   return u.def == c.unit && o.seat == c.player && isAlive(e);
               });
    case ConditionKind::Defeated: return isSeatBeaten(c.player);
    case ConditionKind::Holds:
        return seatOk && std::any_of(towns.begin(), towns.end(), [&](const Town& town) {
                   return town.owner == c.player && equalsNoCase(town.name, c.word);
               });
    case ConditionKind::Done:
    case ConditionKind::Failed: {
        const ObjectiveState* s = condEntry(rt.objectiveStates, c.objective);
        const ObjectiveState  wanted = c.kind == ConditionKind::Done ? ObjectiveState::Done : ObjectiveState::Failed;
        return s != nullptr && *s == wanted;
    }
    case ConditionKind::Money: return seatOk && seats[static_cast<size_t>(c.player)].money >= c.count;
    case ConditionKind::TrainIn:
        return seatOk && std::any_of(trains.begin(), trains.end(),
                                     [&](const Train& t) { return t.owner == c.player && t.state == 1; });
    case ConditionKind::Departed:
        return seatOk && std::any_of(trains.begin(), trains.end(), [&](const Train& t) {
                   return t.owner == c.player && (t.state == 2 || t.state == 3);
               });
    case ConditionKind::Aboard: return seatOk && condAboard(trains, c.player, c.tag, n);
    case ConditionKind::Earned:
        return seatOk && condEarned(seats[static_cast<size_t>(c.player)],
                                    rt.earnedAtStart[static_cast<size_t>(c.player)], c.count);
    case ConditionKind::BridgeDown: {
        const BridgeState* state = registry.ctx().find<BridgeState>();
        if (area == nullptr || state == nullptr) return false;
        return std::any_of(state->bridges.begin(), state->bridges.end(), [&](const Bridge& b) {
            if (!b.down) return false;
            const glm::vec2 middle = midPoint(b.deck);
            return area->contains(middle.x, middle.y);
        });
    }
    case ConditionKind::Wave: return rt.wave >= c.count;
    case ConditionKind::Using: return seatOk && condUsing(*this, c.player, c.word, n);
    default: return false;  // a kind this build does not know
    }
}

}  // namespace bkn
