// The attack waves of a mission: when they come, how many, from where.
//
// [SECTION] Wave arithmetic
// [SECTION] The wave phase
// [SECTION] Launching a wave
// [SECTION] Counting the wave

#include "base/numbers.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Wave arithmetic
// ---------------------------------------------------------------------------

// Added before the floor so that a count a rounding error short of a whole
// number still reaches it.
constexpr float kWaveRounding = 0.0001f;
// Ticks between two gatherings of the wave's units (2 s).
constexpr uint64_t kWaveGatherTicks = 60;
// Metres from the target within which a unit on foot counts as arrived.
constexpr float kWaveArrivedRange = 30.0f;

// grow^d by repeated multiplication; it stops once the value can change no more
// (infinite, 0 or a fixed point), so a large d costs little.
float waveGrowth(float grow, int64_t d) {
    float value = 1.0f;
    for (int64_t i = 0; i < d; ++i) {
        const float next = value * grow;
        if (next == value) break;
        value = next;
        if (std::isinf(value) || value == 0.0f) break;
    }
    return value;
}

// The units a row sends in a wave d waves after its first: held to 0..max and
// to one firing's batch, whatever the floats say.
int32_t waveRowUnits(const WaveUnitRow& row, int64_t d) {
    const float   x    = waveGrowth(row.grow, d) * (row.count + row.add * static_cast<float>(d)) + kWaveRounding;
    const int32_t most = std::min(std::max(row.max, 0), kMaxMissionBatch);
    return std::clamp(truncateToInt(std::floor(x)), 0, most);
}

// The sides of wave w over k entry areas: 1..k (1 without areas).
int32_t waveSideCount(const MissionWaves& waves, int32_t w, int32_t k) {
    const float n = static_cast<float>(w - 1) * waves.sidesAdd + waves.sides + kWaveRounding;
    return std::clamp(truncateToInt(std::floor(n)), 1, std::max(k, 1));
}

// The entry area of side i of S in wave w; -1 without areas.
int32_t waveSideArea(const MissionWaves& waves, int32_t w, int32_t i, int32_t sides) {
    const int64_t k = static_cast<int64_t>(waves.fromAreas.size());
    if (k == 0) return -1;
    const int64_t slot = ((static_cast<int64_t>(i) * k) / sides + ((static_cast<int64_t>(w) - 1) * 3) % k) % k;
    return waves.fromAreas[static_cast<size_t>(slot)];
}

bool waveTagKnown(const MissionDef& mission, int32_t tag) {
    return tag >= 0 && static_cast<size_t>(tag) < mission.tags.size();
}

// "A", "A and B", "A, B and C".
std::string waveNameList(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The wave phase
// ---------------------------------------------------------------------------

void MatchWorld::updateWaves() {
    const MissionDef* mission = missionRuntime.mission;
    if (mission == nullptr) return;
    const MissionWaves& waves = mission->waves;
    if (waves.player < 0 || waves.player >= kSeatCount || waves.fromAreas.empty()) return;
    MissionRuntime& rt = missionRuntime;

    if (rt.nextWaveAt < 0.0f) rt.nextWaveAt = waves.firstAt;
    rt.waveUnitsLeft = rt.wave > 0 ? countWaveUnits() : 0;

    if (rt.wave > 0 && !rt.waveBeaten && rt.waveUnitsLeft == 0) {
        rt.waveBeaten = true;
        rt.nextWaveAt = std::min(rt.nextWaveAt, rt.clock + waves.rest);
        // Summed in 64 bits: a large add over many waves never wraps.
        const int64_t bonus = (static_cast<int64_t>(rt.wave) - 1) * waves.bonusAdd + waves.bonus;
        if (bonus > 0) seats[0].addMoney(bonus);  // the human player's
        const int32_t wait = std::max(truncateToInt(std::ceil(rt.nextWaveAt - rt.clock)), 0);
        std::string   text = "Wave " + std::to_string(rt.wave) + " beaten";
        if (bonus > 0) text += ": $" + std::to_string(bonus) + " for it";
        text += ". Rebuild: wave " + std::to_string(static_cast<int64_t>(rt.wave) + 1) + " in " +
                std::to_string(wait) + " s.";
        postMissionMessage(text);
    }

    const MissionArea* target = missionArea(*mission, waves.area);
    if (rt.wave > 0 && tickCount % kWaveGatherTicks == 0 && target != nullptr) {
        const glm::vec2     c(target->centreX, target->centreZ);
        std::vector<Entity> unload;
        std::vector<Entity> attack;
        registry.view<ScriptTag, Unit, Transform>().each(
            [&](Entity e, const ScriptTag& tag, const Unit& unit, const Transform& t) {
                if (tag.tag != waves.tag || unit.def == nullptr || unit.def->Jet) return;
                if (!isAlive(e) || registry.allOf<AttackOrder>(e)) return;
                const float distance = std::sqrt((t.x - c.x) * (t.x - c.x) + (t.z - c.y) * (t.z - c.y));
                const Cargo* cargo   = registry.tryGet<Cargo>(e);
                if (cargo != nullptr && !cargo->items.empty()) {
                    if (!cargo->unload && distance < waves.unloadRange) unload.push_back(e);
                } else if (!registry.allOf<MoveOrder>(e) && distance > kWaveArrivedRange) {
                    attack.push_back(e);
                }
            });
        if (!unload.empty()) {
            Command command = missionCommand(CommandKind::Unload, waves.player);
            command.units   = std::move(unload);
            pendingCommands.push_back(std::move(command));
        }
        if (!attack.empty()) {
            Command command = missionCommand(CommandKind::AttackMove, waves.player);
            command.units   = std::move(attack);
            command.point   = c;
            pendingCommands.push_back(std::move(command));
        }
    }

    if (rt.nextWaveAt <= rt.clock) launchWave();

    // The wave countdown takes the HUD timer over while waves run.
    rt.timerEnd  = rt.nextWaveAt;
    rt.timerText = "WAVE " + std::to_string(static_cast<int64_t>(rt.wave) + 1);
}

// ---------------------------------------------------------------------------
// [SECTION] Launching a wave
// ---------------------------------------------------------------------------

void MatchWorld::launchWave() {
    const MissionDef* mission = missionRuntime.mission;
    if (mission == nullptr) return;
    const MissionWaves& waves = mission->waves;
    MissionRuntime&     rt    = missionRuntime;

    if (rt.wave < std::numeric_limits<int32_t>::max()) ++rt.wave;
    const int32_t w  = rt.wave;
    rt.waveStartedAt = rt.clock;
    rt.waveBeaten    = false;
    rt.nextWaveAt    = rt.clock + waves.longest;

    const int32_t k = static_cast<int32_t>(
        std::min<size_t>(waves.fromAreas.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
    const int32_t sides = waveSideCount(waves, w, k);
    std::vector<int32_t> sideAreas(static_cast<size_t>(sides));
    for (int32_t i = 0; i < sides; ++i) sideAreas[static_cast<size_t>(i)] = waveSideArea(waves, w, i, sides);

    const bool      seatInRange = waves.player >= 0 && waves.player < kSeatCount;
    const glm::vec2 target      = missionAreaPoint(*mission, waves.area);
    const bool      tagKnown    = waveTagKnown(*mission, waves.tag);
    // Per side: the units brought in so far this wave, in the order they came.
    std::vector<std::vector<Entity>> brought(static_cast<size_t>(sides));
    int64_t                          total = 0;

    for (size_t ri = 0; ri < waves.units.size(); ++ri) {
        const WaveUnitRow& row = waves.units[ri];
        if (row.unit == nullptr) continue;
        const int64_t d = static_cast<int64_t>(w) - row.from;
        if (d < 0 || d % std::max(row.every, 1) != 0) continue;
        const int32_t m = waveRowUnits(row, d);

        for (int32_t i = 0; i < sides; ++i) {
            const bool extra = (static_cast<int64_t>(ri) + i) % sides < m % sides;
            int32_t    q     = m / sides + (extra ? 1 : 0);
            if (q <= 0) continue;
            total += q;
            if (!seatInRange) continue;
            std::vector<Entity>& side = brought[static_cast<size_t>(i)];

            if (row.aboard != nullptr && !side.empty()) {
                // Riders count against the seat's mission units as those on foot do.
                int32_t room = missionUnitsAllowed(waves.player, q);
                for (const Entity transport : side) {
                    if (q <= 0 || room <= 0) break;
                    const Unit* carrier = registry.valid(transport) ? registry.tryGet<Unit>(transport) : nullptr;
                    if (carrier == nullptr || carrier->def != row.aboard) continue;
                    if (!registry.allOf<Cargo>(transport)) registry.emplace<Cargo>(transport);
                    while (q > 0 && room > 0 && missionMayCreate() && canCarry(transport, *row.unit)) {
                        registry.get<Cargo>(transport).items.push_back(
                            CargoItem{row.unit, row.unit->MaxHealth, waves.tag, true});
                        if (tagKnown) addTagCount(waves.tag, 1);
                        --q;
                        --room;
                    }
                }
            }
            if (q <= 0 || !missionMayCreate()) continue;

            MissionAction action;
            action.kind      = ActionKind::Reinforce;
            action.player    = waves.player;
            action.unit      = row.unit;
            action.count     = q;
            action.area      = waves.area;
            action.tag       = waves.tag;
            action.fromArea  = sideAreas[static_cast<size_t>(i)];
            action.aboardTag = -1;
            if (row.unit->Jet) {
                flyInJets(action, missionAreaPoint(*mission, action.fromArea), target, q);
            } else {
                const std::vector<Entity> made = reinforce(action);
                side.insert(side.end(), made.begin(), made.end());
            }
        }
    }

    std::vector<std::string> names;
    for (const int32_t area : sideAreas) {
        const MissionArea* a = missionArea(*mission, area);
        names.push_back(a != nullptr ? a->name : std::string());
    }
    postMissionMessage("Wave " + std::to_string(w) + ": " + std::to_string(total) + " coming in from " +
                       waveNameList(names) + ".");

    MatchEvent e;
    e.kind  = EventWave;
    e.value = w;
    events.push_back(e);
}

// ---------------------------------------------------------------------------
// [SECTION] Counting the wave
// ---------------------------------------------------------------------------

int32_t MatchWorld::countWaveUnits() const {
    const MissionDef* mission = missionRuntime.mission;
    if (mission == nullptr || mission->waves.tag < 0) return 0;
    const int32_t tag   = mission->waves.tag;
    int64_t       count = 0;
    registry.view<ScriptTag, Unit>().each([&](Entity e, const ScriptTag& t, const Unit& unit) {
        if (t.tag == tag && unit.def != nullptr && !unit.def->Jet && isAlive(e)) ++count;
    });
    registry.view<Cargo>().each([&](Entity e, const Cargo& cargo) {
        if (!isAlive(e)) return;
        for (const CargoItem& item : cargo.items)
            if (item.tag == tag) ++count;
    });
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

}  // namespace bkn
