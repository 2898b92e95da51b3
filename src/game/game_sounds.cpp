// What the local player hears of the world's events, the announcer's cue
// queue and the superweapon warnings.
//
// Index
//   [SECTION] Voice cues
//   [SECTION] Event sounds

#include <algorithm>
#include <string>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "game/game.h"

namespace bkn {

namespace {

const FactionDef* localSeatFaction(const Game& game) {
    if (game.world == nullptr || !seatInRange(game.localSeat)) return nullptr;
    return game.world->seats[static_cast<size_t>(game.localSeat)].faction;
}

bool audioRunning(const Audio& audio) { return audio.running(); }

// The sound of a death: the structure's or the unit's own, else the rules' by kind.
const SoundDef* deathSound(const MatchEvent& event, const AudioSettings& audio) {
    if (event.buildingDef != nullptr)
        return event.buildingDef->DeathSound != nullptr ? event.buildingDef->DeathSound : audio.StructureDestroyed;
    if (event.unitDef != nullptr && event.unitDef->DeathSound != nullptr) return event.unitDef->DeathSound;
    return event.infantry != 0 ? audio.InfantryDestroyed : audio.VehicleDestroyed;
}

// The sound at the place of an event the local player may hear; none for most kinds.
const SoundDef* placedEventSound(const MatchEvent& event, const AudioSettings& audio) {
    switch (event.kind) {
    case EventShot: return event.weapon != nullptr ? event.weapon->FireSound : nullptr;
    case EventImpact: return event.weapon != nullptr ? event.weapon->ImpactSound : nullptr;
    case EventDeath: return deathSound(event, audio);
    case EventTownBuildingFell:
    case EventBridgeDown: return audio.StructureDestroyed;
    case EventStructureSold: return audio.StructureSold;
    default: return nullptr;
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Voice cues
//-----------------------------------------------------------------------------

void Game::queueVoiceCue(int32_t cue) {
    if (cue < 0 || static_cast<size_t>(cue) >= kAnnouncementCount) return;
    const FactionDef* faction = localSeatFaction(*this);
    if (faction == nullptr || faction->Announce[static_cast<size_t>(cue)] == nullptr) return;
    if (menuBackdrop || spectating || replayPlayback || !audioRunning(audio)) return;
    if (cueCooldowns[static_cast<size_t>(cue)] > 0.0f) return;
    if (std::find(voiceCues.begin(), voiceCues.end(), cue) != voiceCues.end()) return;
    // Two waiting at most: the newest news wins over the oldest.
    while (voiceCues.size() >= 2) voiceCues.pop_front();
    voiceCues.push_back(cue);
}

//-----------------------------------------------------------------------------
// [SECTION] Event sounds
//-----------------------------------------------------------------------------

void Game::playEventSounds(const MatchEvent& event) {
    if (!audioRunning(audio) || menuBackdrop || world == nullptr) return;
    const AudioSettings& sounds = world->rules.audio;

    if (event.kind == EventSuperweaponLaunched) {
        const std::string name = event.superweapon != nullptr ? event.superweapon->Name : std::string();
        // The toast keeps its colour: a launch only rewrites the words and the time.
        if (event.owner == localSeat) {
            toastText = name + " launched";
            toastSeconds = 3.0f;
        } else {
            toastText = "WARNING: enemy " + name + " inbound";
            toastSeconds = 5.0f;
            audio.play(sounds.SuperweaponWarning, 1.0f);
        }
        return;
    }

    // A superweapon missile is heard wherever it flies or lands.
    if (event.superweapon != nullptr) {
        if (event.weapon != nullptr)
            audio.playAt(event.kind == EventShot ? event.weapon->FireSound : event.weapon->ImpactSound,
                         event.position, 1.0f);
        return;
    }

    if (event.kind == EventUnitReady || event.kind == EventStructureComplete) {
        if (event.owner != localSeat) return;
        const bool         unit = event.kind == EventUnitReady;
        const Announcement cue = unit ? Announcement::UnitReady : Announcement::ConstructionComplete;
        const FactionDef*  faction = localSeatFaction(*this);
        if (faction != nullptr && faction->announcement(cue) != nullptr)
            queueVoiceCue(static_cast<int32_t>(cue));
        else if (faction != nullptr && faction->ReadySound != nullptr)
            audio.play(faction->ReadySound, 1.0f);
        else
            audio.play(unit ? sounds.UnitReady : sounds.StructureReady, 1.0f);
        return;
    }

    if (event.kind == EventDeath && event.owner == localSeat && !spectating &&
        (event.unitDef != nullptr || event.buildingDef != nullptr || event.infantry != 0))
        queueVoiceCue(static_cast<int32_t>(event.buildingDef != nullptr ? Announcement::StructureLost
                                                                        : Announcement::UnitLost));

    if (!revealAll && event.owner != localSeat &&
        !world->fog.isVisibleAt(localSeat, {event.position.x, event.position.z}))
        return;
    if (const SoundDef* sound = placedEventSound(event, sounds)) audio.playAt(sound, event.position, 1.0f);
}

}  // namespace bkn
