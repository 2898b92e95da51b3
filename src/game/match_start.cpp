// Starting a match: seats, map, mission, world, scenery and camera.
//
// Index of this file:
// [SECTION] Seats
// [SECTION] Match set-up
// [SECTION] Match start

#include "game/game.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "records/match_staging.h"
#include "render/team_colours.h"
#include "sim/mission_runtime.h"
#include "world/world_build.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace bkn {

namespace {

constexpr uint32_t kNoMapSeed = 1962;  // the terrain seed of a match without a map
// Generated ground a side: a stress battle needs room for two armies.
constexpr int32_t kShowcaseCells = 128;
constexpr int32_t kStressCells = 256;
// The wave delay that marks a seat of the staged menu battle: its forces are
// placed and sent by the staging, not built up by a computer player.
constexpr float kStagedBattleDelay = -10000.0f;

// The eight seats' own colours, and seat 7's when it stands for the map's hostiles.
constexpr std::array<glm::vec3, 8> kDefaultTeamColours = {
    glm::vec3{0.33f, 0.46f, 0.68f}, glm::vec3{0.70f, 0.24f, 0.20f}, glm::vec3{0.30f, 0.58f, 0.26f},
    glm::vec3{0.86f, 0.74f, 0.22f}, glm::vec3{0.90f, 0.48f, 0.16f}, glm::vec3{0.52f, 0.32f, 0.70f},
    glm::vec3{0.22f, 0.70f, 0.74f}, glm::vec3{0.86f, 0.86f, 0.84f}};
constexpr glm::vec3 kHostileColour{0.30f, 0.29f, 0.27f};

// ---------------------------------------------------------------------------
// [SECTION] Seats
// ---------------------------------------------------------------------------

struct SeatEntry {
    const FactionDef*    faction    = nullptr;
    bool                 computer   = false;
    const DifficultyDef* difficulty = nullptr;
    int32_t              team       = -1;
    int32_t              start      = -1;  // -1: the world chooses
};

// What the start's steps hand on to each other.
struct StartPlan {
    bool                   inSession     = false;
    bool                   fromMenus     = false;  // mainMenuAtStart and not the backdrop
    bool                   autoGround    = false;  // no map file: the showcase or a stress battle
    bool                   stressWithMap = false;
    const MapDef*          map           = nullptr;
    uint32_t               terrainSeed   = kNoMapSeed;
    bool                   fog           = true;
    bool                   superweapons  = true;
    const FactionDef*      own           = nullptr;
    const FactionDef*      enemy         = nullptr;
    std::vector<SeatEntry> seats;
};

// The last difficulty marked Default; null when none is.
const DifficultyDef* lastDefaultDifficulty(const Rules& data) {
    const DifficultyDef* found = nullptr;
    for (const DifficultyDef* d : data.difficultyOrder)
        if (d->Default) found = d;
    return found;
}

const DifficultyDef* firstDifficulty(const Rules& data) {
    return data.difficultyOrder.empty() ? nullptr : data.difficultyOrder.front();
}

// The menu battle's map when the data names one that exists.
const MapDef* menuBattleMap(const Rules& data) {
    return data.menuBattle.Map.empty() ? nullptr : data.findMap(data.menuBattle.Map);
}

const MapDef* chooseMap(const Rules& data, const UserSettings& settings, bool menuBackdrop, bool menuBattle) {
    if (data.mapOrder.empty()) return nullptr;
    const MapDef* map = data.findMap(settings.skirmishMap);
    if (!map || menuBackdrop) map = data.mapOrder.front();
    if (menuBackdrop || menuBattle)
        if (const MapDef* battle = menuBattleMap(data)) map = battle;
    return map;
}

// Team digit "1".."8" of the text at the seat; -1 for anything else.
int32_t teamFromText(const std::string& teams, size_t seat) {
    if (seat >= teams.size()) return -1;
    const int32_t team = teams[seat] - '1';
    return team >= 0 && team < kSeatCount ? team : -1;
}

// A match started outside the menus: the map's seats, alternating factions.
void seatsFromOptions(StartPlan& plan, const Rules& data, const GameOptions& options, bool spectating) {
    const int32_t count = std::clamp(std::max(2, plan.map ? plan.map->players : 2), 2, kSeatCount);
    const DifficultyDef* difficulty = nullptr;
    if (!options.difficulty.empty()) {
        difficulty = firstDifficulty(data);
        for (const DifficultyDef* d : data.difficultyOrder)
            if (d->id == options.difficulty) difficulty = d;
    }
    const std::string& teams = !options.teams.empty() ? options.teams : plan.map ? plan.map->teams : options.teams;
    for (int32_t i = 0; i < count; ++i) {
        SeatEntry seat;
        seat.faction = i % 2 == 0 ? plan.own : plan.enemy;
        seat.computer = !(i == 0 && !spectating) && !plan.stressWithMap;
        seat.difficulty = difficulty;
        seat.team = teamFromText(teams, size_t(i));
        if (i == 0 && options.startPosition > 0) seat.start = options.startPosition - 1;
        plan.seats.push_back(seat);
    }
}

// A match started from the menus: the settings' open slots, the first human one first.
// Returns whether a human slot was found.
bool seatsFromSettings(StartPlan& plan, const Rules& data, const UserSettings& settings, bool spectating) {
    const size_t count = size_t(std::clamp(plan.map ? plan.map->players : 2, 0, int32_t(kSettingsSlots)));
    const DifficultyDef* byDefault = lastDefaultDifficulty(data);
    bool human = false;
    for (size_t i = 0; i < count; ++i) {
        const SettingsSlot& slot = settings.slots[i];
        if (slot.seatKind == kSlotClosed) continue;
        SeatEntry seat;
        const FactionDef* faction = slot.faction.empty() ? nullptr : data.findFaction(slot.faction);
        seat.faction = faction ? faction : plan.own;
        if (slot.aiLevel.empty())
            seat.difficulty = byDefault ? byDefault : firstDifficulty(data);
        else {
            const DifficultyDef* named = data.findDifficulty(slot.aiLevel);
            seat.difficulty = named ? named : firstDifficulty(data);
        }
        seat.team = slot.seatTeam >= 1 ? slot.seatTeam - 1 : -1;
        seat.start = int32_t(i);
        // The watch flag makes every seat a computer's, the player's own too.
        if (slot.seatKind == kSlotHuman && !human) {
            human = true;
            seat.computer = spectating;
            plan.seats.insert(plan.seats.begin(), seat);
        } else {
            seat.computer = true;
            plan.seats.push_back(seat);
        }
    }
    while (plan.seats.size() < 2)
        plan.seats.push_back({.faction = plan.enemy, .computer = true,
                              .difficulty = byDefault ? byDefault : firstDifficulty(data)});
    return human;
}

// ---------------------------------------------------------------------------
// [SECTION] Match set-up
// ---------------------------------------------------------------------------

// The set-up of a match started here: from the chosen map and the seat list, or the mission's.
MatchSpec specFromPlan(const StartPlan& plan, const Game& game, uint32_t aiSeed) {
    const Rules&       data = rules();
    const GameOptions& options = game.options;
    const MissionDef*  mission = nullptr;
    if (!game.menuBackdrop && !options.mission.empty()) {
        mission = data.missions.find(options.mission);
        if (!mission) SDL_Log("--mission: no mission '%s'", options.mission.c_str());
    }

    MatchSpec spec;
    spec.map = plan.map ? plan.map->id : std::string();
    spec.terrainSeed = plan.terrainSeed;
    spec.terrainCells = plan.map ? plan.map->widthCells : kFewestGeneratedCells;
    spec.fog = plan.fog;
    spec.superweapons = plan.superweapons;
    spec.aiSeed = aiSeed;
    spec.players = int32_t(plan.seats.size());
    const bool battleStaged = (game.menuBackdrop || options.menuBattle) && !data.menuBattle.Map.empty();
    const DifficultyDef* byDefault = lastDefaultDifficulty(data);
    for (size_t i = 0; i < plan.seats.size() && i < spec.seats.size(); ++i) {
        const SeatEntry& entry = plan.seats[i];
        SeatSpec&        seat = spec.seats[i];
        seat.faction = entry.faction ? entry.faction->id : std::string();
        seat.team = entry.team;
        seat.ai = entry.computer;
        seat.start = entry.start;
        const DifficultyDef* values = entry.difficulty;
        if (!plan.fromMenus && options.difficulty.empty()) values = byDefault;
        if (entry.computer && values) {
            seat.aiDelay = values->WaveDelay;
            seat.income = values->Income;
        }
        if (battleStaged) {
            seat.aiDelay = kStagedBattleDelay;
            seat.income = data.menuBattle.Income;
        }
        if (entry.computer && entry.difficulty) seat.difficulty = entry.difficulty->id;
        seat.startMoney = plan.fromMenus ? game.settings.startMoney : -1;
    }
    if (!plan.fromMenus && options.startMoney >= 0) spec.seats[0].startMoney = options.startMoney;

    if (mission) {
        spec = missionMatchSetup(data, *mission, aiSeed);
        if (options.startMoney >= 0) spec.seats[0].startMoney = options.startMoney;
    }
    return spec;
}

// Stages the set-up; a map or a mission this build's data lacks is dropped
// from it and the world staged without, which always succeeds.
void stageKnownParts(MatchWorld& world, MatchSpec& spec) {
    if (stageMatchWorld(world, spec)) return;
    const Rules& data = world.rules;
    if (!spec.map.empty() && !data.findMap(spec.map)) {
        SDL_Log("No map '%s' in this build's data", spec.map.c_str());
        spec.map.clear();
    }
    if (!spec.mission.empty() && !data.missions.find(spec.mission)) {
        SDL_Log("No mission '%s' in this build's data", spec.mission.c_str());
        spec.mission.clear();
    }
    stageMatchWorld(world, spec);
}

// Both seats of a two-seat match in their factions' colours, a mirror match
// told apart by seat 1's inverse; the default eight otherwise.
void applyTeamColours(const MatchWorld& world) {
    const int32_t seats = world.seatsInPlay();
    if (seats == 2) {
        const FactionDef* first = world.seats[0].faction;
        const FactionDef* second = world.seats[1].faction;
        if (first) setTeamColour(0, first->Color);
        if (second == first)
            setTeamColour(1, glm::vec3(1.0f) - 0.8f * (first ? first->Color : kDefaultTeamColours[0]));
        else if (second)
            setTeamColour(1, second->Color);
    } else {
        for (int32_t seat = 0; seat < kSeatCount; ++seat) setTeamColour(seat, kDefaultTeamColours[size_t(seat)]);
    }
    if (seats < kSeatCount) setTeamColour(7, kHostileColour);
}

// The saved camera "x z distance yaw"; false for anything but four finite
// numbers with a distance above 0.
bool savedCamera(const std::string& text, glm::vec2& focus, float& distance, float& yaw) {
    float x = 0.0f, z = 0.0f, d = 0.0f, y = 0.0f;
    if (std::sscanf(text.c_str(), "%f %f %f %f", &x, &z, &d, &y) != 4) return false;
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(d) || !std::isfinite(y) || !(d > 0.0f))
        return false;
    focus = {x, z};
    distance = d;
    yaw = y;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Match start
// ---------------------------------------------------------------------------

int64_t Game::matchSeed() const {
    if (options.seed >= 0) return options.seed;
    if (!options.screenshotPath.empty()) return 1;
    std::random_device device;
    return int64_t(device());
}

void Game::startMatch() {
    const Rules& data = rules();
    saveLastReplay();
    lockstep.reset();

    StartPlan plan;
    plan.inSession = session != nullptr && session->role == NetSession::kRunning;
    // In a session this machine plays the match seat its session seat was given.
    localSeat = 0;
    if (plan.inSession)
        localSeat = session->lockstep.seatIds[size_t(std::clamp(session->localSeat, 0, kSeatCount - 1))];

    terrainMesh.clear();
    world = std::make_unique<MatchWorld>(data);  // the old world goes once the new one is in place
    // Nothing may keep reading the old world's ground or naming its entities.
    livestock = {};
    wildlife = {};
    ghostShown = false;
    hoverEntity = focusEntity = aimedSuperweapon = kNullEntity;

    plan.fromMenus = options.mainMenuAtStart && !menuBackdrop;
    plan.stressWithMap = options.stressCount > 0 && !options.map.empty();
    plan.autoGround = options.showcase || (options.stressCount > 0 && !plan.stressWithMap);
    if (!plan.autoGround) plan.map = chooseMap(data, settings, menuBackdrop, options.menuBattle);
    if (plan.map) plan.terrainSeed = plan.map->seed;

    plan.fog = !(!settings.fogOfWar && !plan.autoGround && !menuBackdrop && options.mainMenuAtStart);
    plan.superweapons = plan.autoGround ? true : plan.fromMenus ? settings.superweapons : !options.noSuperweapons;

    const FactionDef* first = data.factionOrder.empty() ? nullptr : data.factionOrder.front();
    const FactionDef* own = data.findFaction(settings.faction);
    plan.own = own ? own : first;
    const FactionDef* enemy = plan.fromMenus ? data.findFaction(settings.enemyFaction) : nullptr;
    if (!enemy)
        for (const FactionDef* f : data.factionOrder)
            if (f != plan.own) {
                enemy = f;
                break;
            }
    plan.enemy = enemy ? enemy : plan.own;

    if (plan.autoGround || menuBackdrop) {
        plan.seats = {{.faction = plan.own, .computer = menuBackdrop || spectating},
                      {.faction = plan.enemy, .computer = true}};
    } else if (!options.mainMenuAtStart) {
        seatsFromOptions(plan, data, options, spectating);
    } else if (!seatsFromSettings(plan, data, settings, spectating) && !plan.inSession) {
        spectating = true;
    }

    const int32_t sharedTeam = plan.seats.front().team;
    if (sharedTeam >= 0 && std::all_of(plan.seats.begin(), plan.seats.end(),
                                       [sharedTeam](const SeatEntry& s) { return s.team == sharedTeam; }))
        for (SeatEntry& seat : plan.seats) seat.team = -1;
    world->playerCount = int32_t(plan.seats.size());
    for (size_t i = 0; i < plan.seats.size() && i < world->seats.size(); ++i) {
        world->seats[i].faction = plan.seats[i].faction;
        world->seats[i].team = plan.seats[i].team;
    }
    world->fogEnabled = plan.fog;
    world->superweaponsAllowed = plan.superweapons;

    matchMap = nullptr;
    menuBattleStaged = false;

    if (plan.autoGround) {
        buildMatchWorld(*world, plan.terrainSeed, true, options.stressCount > 0 ? kStressCells : kShowcaseCells,
                        nullptr);
        if (options.stressCount > 0)
            world->stageStressArmies(options.stressCount);
        else
            lineUpShowcase();
    } else {
        MatchSpec spec;
        if (plan.inSession) {
            spec = session->spec;
        } else if (replayPlayback) {
            spec = replay.spec;
            replayCursor = 0;
            replayPaused = false;
        } else if (loadingSave) {
            spec = saveRecord.spec;
        } else {
            spec = specFromPlan(plan, *this, uint32_t(matchSeed()));
        }

        loadingMap = menuBackdrop || spec.map.empty() ? nullptr : data.findMap(spec.map);
        drawLoadingProgress(0.03f, "Building the ground and the towns");
        stageKnownParts(*world, spec);
        matchMap = spec.map.empty() ? nullptr : data.findMap(spec.map);

        const MapDef* battleMap = menuBattleMap(data);
        if ((menuBackdrop || options.menuBattle) && !plan.inSession && !replayPlayback && battleMap &&
            battleMap->id == spec.map) {
            menuBattleStaged = true;
            drawLoadingProgress(0.4f, "Staging the battle");
            placeStartingForces(*world, data.menuBattle);
            menuBattleClock = menuBattleRestage = -1.0f;
        }

        recording = MatchRecord{};
        recording.spec = spec;
        recording.version = kBuildLabel;
        recording.dataHash = data.dataFingerprint;
        if (!menuBackdrop && !replayPlayback) world->recorder = &recording;

        // watchingOn is still the last match's here.
        if (world->recorder != nullptr && !spectating && !watchingOn)
            stats.begin(*world, spec);
        else
            stats.active = false;

        lastSaveTick = 0;
        if (loadingSave) catchUpToSave();

        if (plan.inSession) {
            lockstep = std::make_unique<LockstepState>(*world, session->adapter, session->lockstep);
            lockstepTurn = 0;
        }

        if (plan.stressWithMap) {
            const UnitDef* unit = options.stressUnit.empty() ? nullptr : data.findUnit(options.stressUnit);
            if (!options.stressUnit.empty() && !unit)
                SDL_Log("--stress-unit: no unit '%s'", options.stressUnit.c_str());
            world->stageStressUnit(options.stressCount, unit);
            world->recorder = nullptr;
        }
    }

    applyTeamColours(*world);

    drawLoadingProgress(0.6f, "Fields, woods and roads");
    buildScenery();
    applySky(matchMap);
    const Terrain& t = world->terrain;
    renderer.mapSize = {float(t.width) * t.cellSize, float(t.depth) * t.cellSize};
    townVersion = -1;
    rebuildWater();
    // The drawn fog is sized to the new grid and dark; the announcer starts quiet.
    resetFogTexture();
    voiceCues.clear();
    cueCooldowns = {};

    drawLoadingProgress(0.9f, "Scenery");
    rebuildScenery();
    drawLoadingProgress(0.95f, "Units");
    // The models load onto the GPU: a game without a window has none to load them into.
    if (window.glContext != nullptr) preloadModels();

    effects = Effects{};
    clickMarkers.clear();
    infantryWalk.clear();
    motionRecords.clear();
    placing = nullptr;
    dragBoxActive = false;
    hoverEntity = focusEntity = aimedSuperweapon = kNullEntity;
    winnerGroup = -1;
    matchOver = watchingOn = false;

    camera.focus = world->starts[size_t(std::clamp(localSeat, 0, kSeatCount - 1))];
    messageFeed.clear();
    if (const MissionDef* mission = world->missionRuntime.mission) {
        if (mission->cameraArea >= 0) camera.focus = missionAreaPoint(*mission, mission->cameraArea);
        SDL_Log("Mission: %s (%s)", mission->name.c_str(), mission->id.c_str());
    }
    camera.tilt = degreesToRadians(menuBackdrop && menuBattleStaged ? data.menuBattle.Tilt : options.startTilt);
    camera.smoothGround = menuBackdrop;

    if (loadingSave) {
        glm::vec2 focus(0.0f);
        float     distance = 0.0f, yaw = 0.0f;
        if (savedCamera(saveRecord.metaValue("camera"), focus, distance, yaw)) {
            camera.focus = focus;
            camera.distance = camera.distanceTarget = distance;
            camera.yaw = yaw;
        }
        const std::vector<std::string>& messages = world->missionRuntime.messages;
        for (size_t i = messages.size() - std::min<size_t>(messages.size(), 3); i < messages.size(); ++i)
            messageFeed.push_back({.text = messages[i], .colour = {0.92f, 0.90f, 0.82f, 1.0f}, .age = 0.0f});
    }

    if (options.showcase) {
        camera.focus = world->starts[size_t(std::clamp(localSeat, 0, kSeatCount - 1))] + glm::vec2(7.0f, 2.0f);
        camera.distance = camera.distanceTarget = 66.0f;
        camera.yaw = degreesToRadians(15.0f);
    } else if (options.stressCount > 0 && !plan.stressWithMap) {
        camera.focus = renderer.mapSize * 0.5f;
        camera.distance = camera.distanceTarget = 160.0f;
        camera.yaw = degreesToRadians(30.0f);
    }

    if (menuBackdrop || spectating)
        revealAll = true;
    else if (!options.showcase && options.stressCount <= 0)
        revealAll = options.revealAll && !plan.inSession;
}

}  // namespace bkn
