// What the match sounds like each frame: the listener, the engine hum, the
// ambience and waterfalls, the music, the announcer and the units' answers.
//
// Index
//   [SECTION] Ambient sound
//   [SECTION] Voice cues
//   [SECTION] Unit answers

#include "game/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/sound_def.h"
#include "data/unit_def.h"
#include "sim/components.h"

namespace bkn {

namespace {

// Seconds each announcer cue waits after it played before it may be queued again.
constexpr std::array<float, kAnnouncementCount> kCueCooldownSeconds = {2.0f, 2.0f, 2.0f, 2.0f, 4.0f,
                                                                       20.0f, 6.0f, 4.0f, 2.0f, 2.0f};

// Moving vehicles near the camera that make the hum loud; and its loudest.
constexpr float kHumFullCount = 6.0f;
constexpr float kHumVolume = 0.7f;

// Repeats of a Select answer by the same voice set are held back this long.
constexpr float kSelectRepeatSeconds = 3.0f;

// The match as the local player plays it: no menus over it, not watching, not a replay.
bool playingAtLocalSeat(const Game& game) {
    return game.world != nullptr && game.screen == 0 && !game.spectating && !game.replayPlayback;
}

const FactionDef* localFaction(const Game& game) {
    if (game.world == nullptr || !seatInRange(game.localSeat)) return nullptr;
    return game.world->seats[static_cast<size_t>(game.localSeat)].faction;
}

// One step of the ambience generator: bits 8..23 of the new state over 65535.
double ambienceDraw(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>((state >> 8) & 0xFFFFu) / 65535.0;
}

// One step of the minimal standard generator; an index below count.
int32_t responseDraw(uint32_t& state, int32_t count) {
    state = static_cast<uint32_t>(static_cast<uint64_t>(state) * 48271u % 2147483647u);
    // The state lies in 1 .. 2^31 - 2, so the index stays below count.
    return static_cast<int32_t>(static_cast<uint64_t>(state - 1u) * static_cast<uint64_t>(count) / 2147483646u);
}

// A sound's repeat period: its Length when set, else 8 s.
double soundPeriod(const SoundDef& sound) { return sound.length > 0.0f ? static_cast<double>(sound.length) : 8.0; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Ambient sound
//-----------------------------------------------------------------------------

void Game::updateAmbientSound() {
    const Rules& data = currentRules();

    // The warning comes once when power runs short, and again only after it recovered;
    // only to a player of the match, never over the menus' backdrop battle.
    bool shortOfPower = false;
    if (playingAtLocalSeat(*this) && !menuBackdrop && seatInRange(localSeat)) {
        const SeatState& seat = world->seats[static_cast<size_t>(localSeat)];
        shortOfPower = seat.powerUsed > seat.powerMade;
    }
    if (shortOfPower && !worldSound.lowPower) {
        setStatusLine("Low power: defences offline, production slowed", {1.0f, 0.45f, 0.35f}, 3.5f);
        audio.play(data.audio.Error, 1.0f);
        queueVoiceCue(static_cast<int32_t>(Announcement::LowPower));
    }
    worldSound.lowPower = shortOfPower;

    if (!audio.running()) return;

    const float     radius = 0.9f * camera.distance;
    const glm::vec2 focus = camera.focus;
    audio.setListener(focus, camera.yawDirection(), radius);
    const bool menusUp = screen != 0;

    int32_t moving = 0;
    if (world != nullptr) {
        world->registry.view<Transform, Unit>().each([&](Entity e, const Transform& t, const Unit& unit) {
            if (unit.def == nullptr || unit.def->Infantry || !(std::abs(unit.speed) >= 1.0f)) return;
            if (!(glm::length(glm::vec2(t.x, t.z) - focus) < 1.3f * radius)) return;
            if (isSeenByLocalPlayer(e)) ++moving;
        });
    }
    const float hum = menusUp ? 0.0f : std::min(static_cast<float>(moving) / kHumFullCount, 1.0f) * kHumVolume;
    audio.setLoop(data.audio.EngineLoop, hum);

    const double clock = elapsed;
    worldSound.ambienceTimers.resize(world != nullptr ? world->ambience.size() : 0, 0.0);
    if (world != nullptr && !menusUp) {
        for (size_t i = 0; i < world->ambience.size(); ++i) {
            const MapAmbience& area = world->ambience[i];
            const SoundDef*    sound = data.findSound(area.sound);
            if (sound == nullptr) continue;
            const float reach = std::max(sound->range, 1.5f * radius) + area.radius;
            if (glm::length(glm::vec2(area.x, area.z) - focus) > reach || worldSound.ambienceTimers[i] > clock)
                continue;
            const double    angle = ambienceDraw(worldSound.ambienceRandom) * 2.0 * kPiDouble;
            const double    spread = std::sqrt(ambienceDraw(worldSound.ambienceRandom)) * area.radius;
            const glm::vec2 point(area.x + static_cast<float>(std::cos(angle) * spread),
                                  area.z + static_cast<float>(std::sin(angle) * spread));
            audio.playAt(sound, {point.x, surfaceHeightAt(point.x, point.y), point.y}, 1.0f);
            worldSound.ambienceTimers[i] =
                clock + (ambienceDraw(worldSound.ambienceRandom) * 0.3 + 0.55) * soundPeriod(*sound);
        }
    }

    // The world build resets the timers with the falls; a list changed behind its back starts afresh.
    if (waterfallTimers.size() != waterfalls.size()) waterfallTimers.assign(waterfalls.size(), 0.0);
    const SoundDef* fallSound = data.findSound("AmbienceWaterfall");
    if (fallSound != nullptr && !menusUp) {
        const float reach = std::max(fallSound->range, 1.5f * radius);
        for (size_t i = 0; i < waterfalls.size(); ++i) {
            const Waterfall& fall = waterfalls[i];
            if (waterfallTimers[i] > clock || glm::length(glm::vec2(fall.lowerX, fall.lowerZ) - focus) > reach)
                continue;
            const float volume = std::clamp((fall.upperLevel - fall.lowerLevel) / 6.0f, 0.4f, 1.3f);
            audio.playAt(fallSound, {fall.lowerX, fall.lowerLevel, fall.lowerZ}, volume);
            waterfallTimers[i] = clock + 0.6 * soundPeriod(*fallSound);
        }
    }

    audio.setMusic(data.audio.MenuMusic, menusUp ? settings.music : 0.0f);
}

//-----------------------------------------------------------------------------
// [SECTION] Voice cues
//-----------------------------------------------------------------------------

void Game::updateVoiceCues(float frameDt) {
    for (float& cooldown : cueCooldowns) cooldown = std::max(cooldown - frameDt, 0.0f);
    worldSound.cueTimer = std::max(worldSound.cueTimer - frameDt, 0.0f);

    if (!playingAtLocalSeat(*this)) {
        voiceCues.clear();
        worldSound.constructionCount = -1;
        worldSound.structureHealth = -1.0f;
        return;
    }

    // The base's own news: a new building site, or finished structures losing health.
    int32_t sites = 0;
    double  health = 0.0;
    const Registry& registry = world->registry;
    registry.view<Building, Owner, Health>().each([&](Entity e, const Building&, const Owner& owner, const Health& h) {
        if (owner.seat != localSeat) return;
        if (registry.allOf<Construction>(e)) ++sites;
        else health += static_cast<double>(h.hp);
    });
    const float healthSum = static_cast<float>(health);
    if (worldSound.constructionCount >= 0 && sites > worldSound.constructionCount)
        queueVoiceCue(static_cast<int32_t>(Announcement::ConstructionStarted));
    if (worldSound.structureHealth >= 0.0f && healthSum < worldSound.structureHealth - 1.0f)
        queueVoiceCue(static_cast<int32_t>(Announcement::BaseAttacked));
    worldSound.constructionCount = sites;
    worldSound.structureHealth = healthSum;

    if (worldSound.cueTimer > 0.0f || voiceCues.empty()) return;
    const int32_t cue = voiceCues.front();
    voiceCues.pop_front();
    // A seat past the records, one without a faction, or a line it lacks has nothing to say.
    const FactionDef* faction = localFaction(*this);
    if (faction == nullptr || cue < 0 || static_cast<size_t>(cue) >= kAnnouncementCount) return;
    const SoundDef* sound = faction->Announce[static_cast<size_t>(cue)];
    if (sound == nullptr) return;

    audio.fadeOut(worldSound.responseKey);
    worldSound.responseTimer = 0.0f;
    audio.play(sound, 1.0f);
    worldSound.cueTimer = audio.clipLength(sound) + 0.25f;
    cueCooldowns[static_cast<size_t>(cue)] = kCueCooldownSeconds[static_cast<size_t>(cue)];
}

//-----------------------------------------------------------------------------
// [SECTION] Unit answers
//-----------------------------------------------------------------------------

void Game::updateSelectionVoice(float frameDt) {
    worldSound.responseTimer = std::max(worldSound.responseTimer - frameDt, 0.0f);
    worldSound.sinceSelect += frameDt;

    if (!playingAtLocalSeat(*this)) {
        worldSound.previousSelection.clear();
        return;
    }

    std::vector<Entity> selection;
    world->registry.view<Selected, Unit, Owner>().each([&](Entity e, const Selected&, const Unit&, const Owner& o) {
        if (o.seat == localSeat) selection.push_back(e);
    });
    std::sort(selection.begin(), selection.end(), [](Entity a, Entity b) { return entityBits(a) < entityBits(b); });
    std::vector<Entity> added;
    std::set_difference(selection.begin(), selection.end(), worldSound.previousSelection.begin(),
                        worldSound.previousSelection.end(), std::back_inserter(added),
                        [](Entity a, Entity b) { return entityBits(a) < entityBits(b); });
    worldSound.previousSelection = std::move(selection);
    if (!added.empty()) playUnitVoice(0, added);
}

void Game::playUnitVoice(int32_t row, const std::vector<Entity>& entities) {
    if (row < 0 || row > 2 || !playingAtLocalSeat(*this) || !audio.running()) return;
    // The announcer goes first.
    if (worldSound.cueTimer > 0.0f || !voiceCues.empty()) return;

    // The commonest unit type speaks; of equals, the one that got there first.
    const Registry&                              registry = world->registry;
    std::unordered_map<const UnitDef*, int32_t> counts;
    const UnitDef*                               speaker = nullptr;
    int32_t                                      most = 0;
    for (const Entity e : entities) {
        if (!registry.valid(e)) continue;
        const Unit*  unit = registry.tryGet<Unit>(e);
        const Owner* owner = registry.tryGet<Owner>(e);
        if (unit == nullptr || unit->def == nullptr || owner == nullptr || owner->seat != localSeat) continue;
        const int32_t count = ++counts[unit->def];
        if (count > most) {
            most = count;
            speaker = unit->def;
        }
    }
    if (speaker == nullptr) return;

    const VoiceSetDef* voiceSet = speaker->Voice;
    const FactionDef*  faction = localFaction(*this);
    for (const FactionVoiceRef& pair : speaker->FactionVoice) {
        if (faction != nullptr && pair.faction == faction) {
            voiceSet = pair.voiceSet;
            break;
        }
    }
    if (voiceSet == nullptr) return;
    const std::vector<SoundDef*>& lines = voiceSet->lists[static_cast<size_t>(row)];
    if (lines.empty()) return;

    if (row == 0 && voiceSet == worldSound.lastSelectVoiceSet && worldSound.sinceSelect < kSelectRepeatSeconds) return;
    if (worldSound.responseTimer > 0.0f) {
        // Only a Move or Attack answer cuts a Select answer short.
        if (row == 0 || worldSound.responseRow != 0) return;
        audio.fadeOut(worldSound.responseKey);
    }

    const int32_t lineCount = static_cast<int32_t>(lines.size());
    const auto    chosen = worldSound.responseChoices.find(&lines);
    const int32_t last = chosen != worldSound.responseChoices.end() ? chosen->second : -1;
    int32_t       line = 0;
    if (lineCount > 1 && last >= 0 && last < lineCount) {
        line = responseDraw(worldSound.responseRandom, lineCount - 1);
        if (line >= last) ++line;
    } else {
        line = responseDraw(worldSound.responseRandom, lineCount);
    }
    worldSound.responseChoices[&lines] = line;

    const SoundDef* sound = lines[static_cast<size_t>(line)];
    worldSound.responseKey = audio.play(sound, 1.0f);
    worldSound.responseTimer = audio.clipLength(sound) + 0.15f;
    worldSound.responseRow = row;
    if (row == 0) {
        worldSound.lastSelectVoiceSet = voiceSet;
        worldSound.sinceSelect = 0.0f;
    }
}

}  // namespace bkn
