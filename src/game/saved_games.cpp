// Saved games: writing a save, listing the saves, loading one and catching up
// to it, and the medals of won missions.
//
// Index of this file:
// [SECTION] Local time
// [SECTION] Saving
// [SECTION] The saves list
// [SECTION] Loading and the catch-up
// [SECTION] Medals

#include "game/game.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "frontend/pref_paths.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace bkn {

namespace {

constexpr double   kTicksPerMinute = 1800.0;
constexpr uint64_t kTicksPerSecond = 30;
// The catch-up keeps the window alive with a loading frame this often (wall time).
constexpr std::chrono::milliseconds kCatchUpReportEvery{100};

constexpr glm::vec3 kSavedColour{0.55f, 0.95f, 0.45f};
constexpr glm::vec3 kOtherVersionColour{0.95f, 0.8f, 0.4f};

// The save's title: the mission's name, else the map's (or "Skirmish" on
// generated ground) with " skirmish" after it.
std::string saveTitle(const MatchWorld& world, const MapDef* map) {
    if (const MissionDef* mission = world.missionRuntime.mission) return mission->name;
    return (map ? map->name : std::string("Skirmish")) + " skirmish";
}

std::string cameraText(const Camera& camera) {
    char text[128];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.4f", double(camera.focus.x), double(camera.focus.y),
                  double(camera.distance), double(camera.yaw));
    return text;
}

// A save whose end can't be caught up to: cut short (no end line), longer
// than a day, or closed before its own last command.
bool saveEndIsSound(const MatchRecord& record, std::string& error) {
    const uint64_t end = record.endTick;
    if (end == 0) {
        error = "the save ends at tick 0";
        return false;
    }
    if (end > kMostSaveTicks) {
        error = "the save ends at tick " + std::to_string(end) + ", past the longest save (" +
                std::to_string(kMostSaveTicks) + ")";
        return false;
    }
    if (!record.commands.empty() && end < record.commands.back().tick) {
        error = "the save ends at tick " + std::to_string(end) + ", before its last command (tick " +
                std::to_string(record.commands.back().tick) + ")";
        return false;
    }
    return true;
}

// The grade of a won mission: gold, silver or bronze by the first objective of
// that name that is done, else a plain win.
int32_t medalGrade(const MissionDef& mission, const MissionRuntime& runtime) {
    constexpr std::array<std::pair<const char*, int32_t>, 3> kMedals = {
        {{"Gold", 4}, {"Silver", 3}, {"Bronze", 2}}};
    for (const auto& [name, grade] : kMedals) {
        for (size_t i = 0; i < mission.objectives.size(); ++i) {
            if (mission.objectives[i].id != name) continue;
            if (i < runtime.objectiveStates.size() && runtime.objectiveStates[i] == ObjectiveState::Done) return grade;
            break;
        }
    }
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Local time
// ---------------------------------------------------------------------------

std::string localTimeText(const char* format) {
    if (format == nullptr) return {};
    const std::time_t now = std::time(nullptr);
    std::tm           local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

// ---------------------------------------------------------------------------
// [SECTION] Saving
// ---------------------------------------------------------------------------

bool Game::canSave() const {
    // Only the player's own match, recorded into this game's record, may be saved:
    // not the menu's backdrop, a replay, a watched battle, a multiplayer match,
    // the showcase, a stress test or the editor's map.
    if (!world || world->recorder != &recording) return false;
    if (menuBackdrop || replayPlayback || spectating || watchingOn || lockstep) return false;
    if (options.showcase || options.stressCount > 0 || editor.active) return false;
    if (winnerGroup >= 0 || world->isPlayerDefeated(localSeat)) return false;
    return world->tickCount > 0;
}

bool Game::saveGame(bool autosave) {
    if (!canSave() || !options.screenshotPath.empty()) return false;
    MatchRecord copy = recording;
    copy.markEnd(*world);
    copy.meta = {{"title", saveTitle(*world, matchMap)},
                 {"when", localTimeText("%Y-%m-%d %H:%M")},
                 {"camera", cameraText(camera)},
                 {"kind", autosave ? "auto" : "manual"}};

    const std::string name = autosave ? std::string("autosave") : "save-" + localTimeText("%Y%m%d-%H%M%S");
    const std::string path = savesFolder() + "/" + name + ".save";
    std::string error;
    if (!copy.save(path, error)) {
        SDL_Log("Save failed: %s", error.c_str());
        if (!autosave) showToast("Could not save the game");
        return false;
    }
    SDL_Log("%s: %s (%.1f min)", autosave ? "Autosaved" : "Saved", path.c_str(),
            double(world->tickCount) / kTicksPerMinute);
    lastSaveTick = world->tickCount;
    if (!autosave) setStatusLine("Game saved", kSavedColour, 2.5f);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] The saves list
// ---------------------------------------------------------------------------

void Game::listSavedGames() {
    namespace fs = std::filesystem;
    savedGames.clear();
    selectedSave = -1;
    const std::string folder = savesFolder();

    std::error_code   error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code            typeError;
        if (!entry.is_regular_file(typeError) || entry.path().extension() != ".save") continue;
        MatchRecord record;
        std::string loadError;
        // Broken, foreign and oversized files are simply not listed.
        if (!record.load(rules(), entry.path().string(), loadError)) continue;

        SavedGameEntry row;
        row.path = entry.path().string();
        row.title = record.metaValue("title");
        if (row.title.empty()) row.title = entry.path().stem().string();
        row.when = record.metaValue("when");
        row.map = record.spec.map;
        row.seconds = int64_t(record.endTick / kTicksPerSecond);
        row.autosave = record.metaValue("kind") == "auto";
        row.otherVersion = record.version != kBuildLabel || record.dataHash != rules().dataFingerprint;
        savedGames.push_back(std::move(row));
    }
    // "%Y-%m-%d %H:%M" sorts by its bytes; equal times keep the folder's order.
    std::stable_sort(savedGames.begin(), savedGames.end(),
                     [](const SavedGameEntry& a, const SavedGameEntry& b) { return a.when > b.when; });
    selectedSave = savedGames.empty() ? -1 : 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Loading and the catch-up
// ---------------------------------------------------------------------------

bool Game::loadSave(const std::string& path) {
    MatchRecord record;
    std::string error;
    if (!record.load(rules(), path, error) || !saveEndIsSound(record, error)) {
        SDL_Log("Load failed: %s", error.c_str());
        // No match on screen to go back to: the main menu over its backdrop battle.
        if (!world || world->terrain.width <= 0 || world->terrain.depth <= 0) goToMainMenu();
        showToast("Could not read that save");
        return false;
    }

    saveRecord = std::move(record);
    loadingSave = true;
    replayPlayback = menuBackdrop = spectating = watchingOn = false;
    options.showcase = false;
    options.stressCount = 0;
    options.mission = saveRecord.spec.mission;
    screen = 0;
    startMatch();
    loadingSave = false;
    return true;
}

void Game::catchUpToSave() {
    if (!world) return;
    using Clock = std::chrono::steady_clock;
    const uint64_t target = saveRecord.endTick;
    const double   minutes = double(target) / kTicksPerMinute;
    size_t         cursor = 0;
    Clock::time_point lastReport = Clock::now();

    while (world->tickCount < target) {
        saveRecord.feedCommands(*world, cursor);
        world->tick(kTickSeconds);
        stats.sample(*world);
        // Catch-up ticks make no messages or sounds.
        world->events.clear();
        const Clock::time_point now = Clock::now();
        if (now - lastReport > kCatchUpReportEvery) {
            lastReport = now;
            const double tick = double(world->tickCount);
            char caption[96];
            std::snprintf(caption, sizeof caption, "Catching up: %.0f of %.0f minutes", tick / kTicksPerMinute,
                          minutes);
            drawLoadingProgress(float(0.05 + 0.5 * tick / double(target)), caption);
        }
    }

    const bool differs = saveRecord.endDigest != 0 && saveRecord.endDigest != stateDigest(*world);
    SDL_Log("Loaded a save at %.1f min: %s", minutes,
            differs ? "DIFFERENT state from the save (another build)" : "same state as saved");
    if (differs)
        setStatusLine("This save is from another version: the game may have played out differently",
                  kOtherVersionColour, 6.0f);
    lastSaveTick = world->tickCount;
}

// ---------------------------------------------------------------------------
// [SECTION] Medals
// ---------------------------------------------------------------------------

void Game::awardMedal() {
    if (!world) return;
    const MissionRuntime& runtime = world->missionRuntime;
    const MissionDef*     mission = runtime.mission;
    constexpr int8_t      kWon = 1;
    if (!mission || runtime.outcome != kWon || mission->waves.player >= 0) return;
    if (replayPlayback || spectating || watchingOn || !options.screenshotPath.empty()) return;

    const int32_t grade = medalGrade(*mission, runtime);
    const auto    stored = settings.medals.find(mission->id);
    if (stored != settings.medals.end() && stored->second >= grade) return;
    settings.medals[mission->id] = grade;
    saveSettings();
}

}  // namespace bkn
