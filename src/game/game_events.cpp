// The world events of a frame: pings, mission messages, captures, effects,
// sounds, scares, shakes and the rebuilds that the change needs.
//
// Index
//   [SECTION] Helpers
//   [SECTION] One event

#include "game/game_events.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "game/game.h"
#include "town/town_tiles.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec3 kEventNoticeColour{0.95f, 0.80f, 0.40f};  // pings and bridges
constexpr glm::vec3 kEventGainColour{0.55f, 0.95f, 0.45f};
constexpr glm::vec3 kEventLossColour{1.0f, 0.45f, 0.35f};
constexpr glm::vec3 kEventWaveColour{1.0f, 0.42f, 0.32f};
constexpr glm::vec4 kEventMessageColour{0.92f, 0.90f, 0.82f, 1.0f};

// The fade is linear, so half the strength is left at 150 metres.
constexpr float kEventShakeReach = 300.0f;  // metres from the focus where a shake fades out
constexpr float kBridgeShake = 1.5f;
constexpr float kSuperweaponShake = 2.5f;

// Livestock and wildlife bolt further from a death than from a shot.
constexpr float kEventScare[3] = {0.7f, 1.0f, 1.3f};  // shot, impact, death

// Ordered by the value that a ping event carries.
const char* const kPingLabels[3] = {"attack here", "help needed here", "on my way"};

// An index carried by an event names an entry of the list.
template <class T>
bool eventIndexNames(int32_t index, const std::vector<T>& list) {
    // Events may carry -1 or an index that the list lacks, so callers test here before they index.
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Null for a seat out of range as well as for a seat without a faction, so callers need a
// fallback.
const FactionDef* eventSeatFaction(const MatchWorld& world, int32_t seat) {
    return seatInRange(seat) ? world.seats[static_cast<size_t>(seat)].faction : nullptr;
}

// The camera shakes with strength at the focus, less with distance, none from kEventShakeReach.
void shakeCameraFrom(Camera& camera, glm::vec3 point, float strength) {
    // Distance over the ground: the focus holds x and z, so height does not weaken the shake.
    const float d = glm::length(glm::vec2(point.x, point.z) - camera.focus);
    // The stronger shake wins and shakes do not add up, so a distant event cannot calm a running
    // one. A strength of 2.5 gives 1.25 at 150 metres; beyond 300 the negative result is clamped
    // to 0.
    camera.shake = std::max(camera.shake, std::clamp(strength * (1.0f - d / kEventShakeReach), 0.0f, strength));
}

void showAllyPing(Game& game, const MatchEvent& event) {
    MatchWorld&   world = *game.world;
    const int32_t seat = event.owner;
    // The player's own pings and those of other sides are not announced.
    if (seat == game.localSeat || !world.sameSide(seat, game.localSeat)) return;
    const FactionDef* faction = eventSeatFaction(world, seat);
    std::string       text = faction != nullptr ? faction->Name : std::string("Ally");
    if (world.findAiState(seat) != nullptr) text += " (AI)";
    text += ": ";
    // The clamp keeps an unexpected value inside the table: 7 reads as "on my way". A line may
    // come out as "Ally (AI): on my way".
    text += kPingLabels[std::clamp(event.value, 0, 2)];
    game.setStatusLine(text, kEventNoticeColour, 3.0f);
    game.audio.play(world.rules.audio.Click, 1.0f);
}

// Needs a running mission: the objective case follows runtime.mission without a test, which
// handleWorldEvent makes before calling.
void showMissionEvent(Game& game, const MatchEvent& event) {
    const MissionRuntime& runtime = game.world->missionRuntime;
    switch (event.kind) {
    case EventMissionMessage:
        if (!eventIndexNames(event.index, runtime.messages)) return;
        game.messageFeed.push_back({runtime.messages[static_cast<size_t>(event.index)], kEventMessageColour, 0.0f});
        game.audio.play(game.world->rules.audio.Click, 1.0f);
        return;
    case EventObjectiveChanged: {
        if (!eventIndexNames(event.index, runtime.mission->objectives)) return;
        const std::string& text = runtime.mission->objectives[static_cast<size_t>(event.index)].text;
        // Values other than 1, 2 and 3 add no line to the feed.
        if (event.value == 1)
            game.messageFeed.push_back({"New objective: " + text, {0.95f, 0.70f, 0.25f, 1.0f}, 0.0f});
        else if (event.value == 2)
            game.messageFeed.push_back({"Objective complete: " + text, {0.55f, 0.95f, 0.45f, 1.0f}, 0.0f});
        else if (event.value == 3)
            game.messageFeed.push_back({"Objective failed: " + text, {1.0f, 0.45f, 0.35f, 1.0f}, 0.0f});
        return;
    }
    case EventCamera:
        // A scripted camera path or a screenshot run keeps its own view.
        if (!game.options.cinematic && game.options.screenshotPath.empty())
            game.camera.focus = {event.position.x, event.position.z};
        return;
    case EventWave:
        game.setStatusLine("WAVE " + std::to_string(event.value), kEventWaveColour, 4.0f);
        // Called at each wave as well as at the mission's end, so it has already run for a match
        // that is left before it is over.
        game.recordLastStandBest();
        return;
    case EventMissionOver:
        game.recordLastStandBest();
        game.awardMedal();
        return;
    // During a mission events of all kinds pass through here, so the rest must be ignored quietly.
    default: return;
    }
}

// The event's owner is the seat that took the town and its value the seat that held it before,
// negative if none did. Captures between other sides are left out.
void showTownCapture(Game& game, const MatchEvent& event) {
    const MatchWorld& world = *game.world;
    if (!eventIndexNames(event.index, world.towns)) return;
    const int32_t capturer = event.owner;
    const int32_t previous = event.value;
    const int32_t local = game.localSeat;
    bool ours = capturer == local;
    // An ally's capture counts as ours. Both seats are checked first because they index the
    // alliance groups.
    if (!ours && seatInRange(capturer) && seatInRange(local)) {
        const std::array<uint8_t, 8> groups = world.alliances();
        ours = groups[static_cast<size_t>(capturer)] == groups[static_cast<size_t>(local)];
    }
    const bool lost = previous >= 0 && world.sameSide(previous, local);
    if (!ours && !lost) return;
    const std::string& name = world.towns[static_cast<size_t>(event.index)].name;
    // A gain takes precedence: when a town passes between two allies, both ours and lost are true
    // and it is announced as taken.
    game.queueVoiceCue(static_cast<int32_t>(ours ? Announcement::TownCaptured : Announcement::TownLost));
    game.setStatusLine(name + (ours ? " taken" : " lost"), ours ? kEventGainColour : kEventLossColour, 3.0f);
}

// The effects of the event: a death is drawn with its seat's model, and a
// soldier killed lying down stays lying.
void updateEventEffects(Game& game, const MatchEvent& event) {
    // The event is const and other handlers read it after this, so the faction's model goes into a
    // copy.
    MatchEvent copy = event;
    bool       prone = false;
    if (event.kind == EventDeath) {
        if (event.unitDef != nullptr && seatInRange(event.owner))
            copy.model = modelForFaction(*event.unitDef, eventSeatFaction(*game.world, event.owner));
        if (event.infantry != 0) {
            const auto walk = game.infantryWalk.find(static_cast<uint32_t>(event.subject));
            // Looked up with find, so that a soldier without a walk entry counts as upright and no
            // entry is created for the dead. Above 0.5 he is more than halfway down.
            prone = walk != game.infantryWalk.end() && walk->second.prone > 0.5f;
        }
    }
    game.effects.update(copy, game.world->terrain, prone);
}

}  // namespace

// The tile under the midpoint of the line's two ends: ends at (10, 20) and (30, 40) give the tile
// at (20, 30). Points in between do not count. A line without points gives -1, which callers must
// test.
int32_t boundaryTownTile(const MapBoundary& line, float mapSide) {
    if (line.points.empty()) return -1;
    const MapPoint& first = line.points.front();
    const MapPoint& last = line.points.back();
    return townTileOf((first.x + last.x) * 0.5f, (first.z + last.z) * 0.5f, townTilesPerSide(mapSide));
}

//-----------------------------------------------------------------------------
// [SECTION] One event
//-----------------------------------------------------------------------------

void Game::handleWorldEvent(const MatchEvent& event) {
    if (world == nullptr) return;
    const int32_t kind = event.kind;

    // Pings and captures stay silent when a match merely runs behind the menu, while the effects
    // and rebuilds below still happen.
    if (kind == EventPing && !menuBackdrop) showAllyPing(*this, event);
    // The null test is what lets showMissionEvent use the mission freely.
    if (world->missionRuntime.mission != nullptr) showMissionEvent(*this, event);
    if (kind == EventTownCaptured && !menuBackdrop) showTownCapture(*this, event);

    updateEventEffects(*this, event);
    playEventSounds(event);

    if (kind == EventShot || kind == EventImpact || kind == EventDeath) {
        const glm::vec2 point(event.position.x, event.position.z);
        // The kind itself is the index, so these three kinds must keep the values 0, 1 and 2 in
        // the table's order.
        const float     scare = kEventScare[kind];
        livestock.scareFrom(point, scare);
        wildlife.scareFrom(point, scare, camera.focus);
    }

    // Index -1 would ask for the whole town: an unknown building rebuilds nothing.
    if (kind == EventTownBuildingFell && eventIndexNames(event.subject, world->townBuildings))
        buildTownMeshes(event.subject, -1);

    if (kind == EventGroundLevelled) refreshLevelledGround(event);

    // Both changes alter the roads, so both rebuild their meshes; the fall alone shakes the
    // camera.
    if (kind == EventBridgeDown || kind == EventBridgeOpen) {
        buildRoadMeshes();
        if (kind == EventBridgeDown) shakeCameraFrom(camera, event.position, kBridgeShake);
        setStatusLine(kind == EventBridgeDown ? "A bridge is down" : "A bridge is open again", kEventNoticeColour, 2.5f);
    }

    if (kind == EventFenceFlattened && eventIndexNames(event.index, world->boundaries)) {
        const int32_t tile =
            boundaryTownTile(world->boundaries[static_cast<size_t>(event.index)], world->terrain.longestSide());
        // A boundary without points has no tile, and passing -1 twice would name neither a
        // building nor a tile.
        if (tile >= 0) buildTownMeshes(-1, tile);
    }

    // Ordinary impacts carry no superweapon and leave the camera still.
    if (kind == EventImpact && event.superweapon != nullptr) shakeCameraFrom(camera, event.position, kSuperweaponShake);
}

}  // namespace bkn
