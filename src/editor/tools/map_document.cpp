// Opening, laying out and saving the edited map.
//
// [SECTION] Folder names and places
// [SECTION] Hostile lines of full maps
// [SECTION] Opening
// [SECTION] Laying out
// [SECTION] Saving

#include "editor/tools/map_document.h"

#include "data/folders.h"
#include "data/rules.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "map/map_paths.h"
#include "map/map_writer.h"
#include "render/team_colours.h"
#include "world/map_capture.h"
#include "world/world_build.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

namespace bkn {

namespace fs = std::filesystem;

namespace {

constexpr float kCellSize = 2.0f;
constexpr float kDegreesToRadiansF = 0.017453292f;
// The view of a freshly opened map: at most this far away, else this share of the larger side.
constexpr float kOpenDistanceMax = 300.0f;
constexpr float kOpenDistanceShare = 0.45f;
constexpr float kOpenYawDegrees = 30.0f;

// Progress fractions of the loading screen while a map opens.
constexpr float kProgressReading = 0.02f;
constexpr float kProgressReadStagesEnd = 0.23f;
constexpr float kProgressLayingOut = 0.25f;
constexpr float kProgressGround = 0.35f;
constexpr float kProgressGroundStagesEnd = 0.48f;
constexpr float kProgressScenery = 0.5f;
constexpr float kProgressPerStage = 0.04f;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Folder names and places
// ---------------------------------------------------------------------------

std::string mapFolderName(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kSpelledOut[] = {
        {"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x84", "Ae"},
        {"\xC3\x96", "Oe"}, {"\xC3\x9C", "Ue"}, {"\xC3\x9F", "ss"}, {"\xC3\xA5", "aa"},
        {"\xC3\xB8", "oe"}, {"\xC3\xA9", "e"},  {"\xC3\xA8", "e"},
    };
    std::string text(name);
    for (const auto& [from, to] : kSpelledOut) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    std::string folder;
    bool        wordStart = true;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit  = c >= '0' && c <= '9';
        if (!letter && !digit) {
            wordStart = true;
            continue;
        }
        folder += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return folder.empty() ? std::string("Custom") : folder;
}

int32_t heldMapSide(int32_t metres) {
    // Sides are whole multiples of 4 m, so the 2 m grid always has an even cell count.
    return std::clamp(metres / 4 * 4, kMinMapSide, kMaxMapSide);
}

std::string mapSideHeldNote(int32_t metres) {
    // Cutting to 4 m is no holding: 8003 m is an 8000 m map without a word.
    const int32_t     cut = metres / 4 * 4;
    const std::string asked = std::to_string(metres) + " m is ";
    if (cut > kMaxMapSide)
        return asked + "more than the largest side of a map: held to " + std::to_string(kMaxMapSide) + " m";
    if (cut < kMinMapSide)
        return asked + "less than the smallest side of a map: held to " + std::to_string(kMinMapSide) + " m";
    return {};
}

int32_t newMapWidthCells(int32_t metres) { return heldMapSide(metres) / 2; }

std::string editorMapsBase() {
    const std::string& user = userFolderPath();
    return user.empty() ? rules().dataFolder : user;
}

bool hasMapFolder(const std::string& base, std::string_view id) {
    if (id.empty()) return false;
    std::error_code error;
    return fs::is_regular_file(fs::path(base) / "maps" / toLowerCopy(id) / "map.ini", error);
}

bool mapFolderOnDisk(const std::string& base, std::string_view id) {
    if (id.empty()) return false;
    const fs::path    maps = fs::path(base) / "maps";
    const std::string lower = toLowerCopy(id);
    // The writer's set-aside copy is put back in place by the next save to that id.
    for (const fs::path& entry : {maps / lower, maps / ("." + lower + ".previous")}) {
        std::error_code       error;
        const fs::file_status status = fs::symlink_status(entry, error);
        if (fs::exists(status)) return true;
        // An entry that can't be looked at may still hold a map.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            return true;
    }
    return false;
}

std::string freeMapId(const std::string& base, std::string wanted, std::string_view own) {
    const auto taken = [&](const std::string& id) {
        // The document's own folder is written over; a map of the data without a folder is not.
        if (!own.empty() && toLowerCopy(id) == toLowerCopy(own))
            return rules().findMap(id) != nullptr && !hasMapFolder(base, id);
        return rules().findMap(id) != nullptr || mapFolderOnDisk(base, id);
    };
    while (taken(wanted)) wanted += "Edit";
    return wanted;
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Hostile lines of full maps
// ---------------------------------------------------------------------------

// With all eight seats in play the world build leaves out the map's hostile
// lines; the editor keeps them, so that they survive into the document.
void spawnHostileLinesOfFullMap(MatchWorld& world, const MapDef& map) {
    if (world.seatsInPlay() < kSeatCount) return;
    for (const MapUnit& line : map.units)
        if (line.player < 0) world.spawnMapObjects(line);
}

int32_t playersOf(const MapDef& map) {
    const int32_t listed = map.starts.empty() ? map.players : static_cast<int32_t>(map.starts.size());
    return std::clamp(listed, 2, kSeatCount);
}

// Reports each named stage of the world build on the loading screen.
std::function<void(const char*)> stageProgress(Game& game, float& progress, float last) {
    return [&game, &progress, last](const char* stage) {
        progress = std::min(progress + kProgressPerStage, last);
        game.drawLoadingProgress(progress, stage);
    };
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Opening
// ---------------------------------------------------------------------------

void Game::openEditor(const MapDef* map, int32_t newMapMetres) {
    editor.showsProgress = true;
    loadingMap          = map;  // the loading screen names and pictures the map being opened
    float progress      = kProgressReading;
    drawLoadingProgress(progress, "Reading the map");
    editor.listsBuilt = false;

    auto   scratch = std::make_unique<MatchWorld>(rules());
    MapDef document;
    if (map) {
        document = *map;
        if (!hasMapFolder(editorMapsBase(), map->id)) {
            // A map of the game data without a folder of its own: saving makes a new one.
            document.id.clear();
            document.name += " Edit";
        }
        scratch->playerCount   = playersOf(*map);
        scratch->stageCallback = stageProgress(*this, progress, kProgressReadStagesEnd);
        buildMatchWorld(*scratch, map->seed, false, map->widthCells, map);
        spawnHostileLinesOfFullMap(*scratch, *map);
        scratch->stageCallback = nullptr;
    } else {
        document.id.clear();
        document.name       = "Custom";
        document.seed       = 1962;
        document.players    = 2;
        document.widthCells = newMapWidthCells(newMapMetres);
        document.depthCells = 0;
        scratch->playerCount   = 2;
        scratch->stageCallback = stageProgress(*this, progress, kProgressReadStagesEnd);
        buildMatchWorld(*scratch, document.seed, true, document.widthCells, nullptr);
        scratch->stageCallback = nullptr;
    }
    document.players = map ? map->players : 2;
    document.starts.clear();
    editor.opened = map ? *map : MapDef{};
    editor.doc = std::move(document);
    editor.undoList.clear();
    editor.redoList.clear();
    editor.changed = false;
    editor.active  = true;

    drawLoadingProgress(kProgressLayingOut, "Laying out the map");
    MapDef complete;
    captureMapDef(complete, *scratch, editor.doc);
    loadEditorDoc(complete);

    applySky(&editor.doc);
    const float width  = static_cast<float>(world->terrain.width) * world->terrain.cellSize;
    const float depth  = static_cast<float>(world->terrain.depth) * world->terrain.cellSize;
    camera.focus          = {width * 0.5f, depth * 0.5f};
    camera.distance       = std::min(kOpenDistanceMax, kOpenDistanceShare * std::max(width, depth));
    camera.distanceTarget = camera.distance;
    camera.yaw            = kOpenYawDegrees * kDegreesToRadiansF;

    editor.openedCapture = map ? captureEditorDoc() : MapDef{};
    showEditorSuccess(*this, "Map editor: " + editor.doc.name);
    editor.showsProgress = false;
    loadingMap          = nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Laying out
// ---------------------------------------------------------------------------

void Game::loadEditorDoc(const MapDef& map) {
    terrainMesh.clear();
    if (window.glContext) terrainMesh.gpu.release();
    lockstep.reset();
    world = std::make_unique<MatchWorld>(rules());
    // The map is a capture: its ground already stands levelled under its structures,
    // and levelling it again at every undo would drift.
    world->levelsGround = false;

    world->playerCount = std::clamp(static_cast<int32_t>(map.starts.size()), 2, kSeatCount);
    applyStartLooks();
    // Seat 7 stands for the map's hostiles unless a player holds it.
    if (world->seatsInPlay() < kSeatCount) setTeamColour(7, {0.30f, 0.29f, 0.27f});

    float progress = kProgressGround;
    drawLoadingProgress(progress, "Ground and towns");
    world->stageCallback = stageProgress(*this, progress, kProgressGroundStagesEnd);
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    spawnHostileLinesOfFullMap(*world, map);
    world->stageCallback = nullptr;

    if (world->terrain.paintLayer(0).empty()) world->terrain.ensurePaintLayers();
    renderer.mapSize = {static_cast<float>(world->terrain.width) * world->terrain.cellSize,
                        static_cast<float>(world->terrain.depth) * world->terrain.cellSize};

    drawLoadingProgress(kProgressScenery, "Fields, woods and roads");
    rebuildAfterEdit(true, nullptr);

    // What was drawn of the previous map goes with it.
    effects = Effects{};
    resetFogTexture();
    messageFeed.clear();
    clickMarkers.clear();
    infantryWalk.clear();
    motionRecords.clear();
    hoverEntity = kNullEntity;
    focusEntity = kNullEntity;
    editor.pick         = Pick{};
    editor.draggingPick = false;
}

void Game::loadEditorDocKeepingView(const MapDef& map) {
    const glm::vec2 focus    = camera.focus;
    const float     distance = camera.distance;
    loadEditorDoc(map);
    camera.focus          = focus;
    camera.distance       = distance;
    camera.distanceTarget = distance;
}

// ---------------------------------------------------------------------------
// [SECTION] Saving
// ---------------------------------------------------------------------------

namespace {

// Why the reloaded data does not list the saved map: the load's last complaint about a user file.
std::string missingMapReason() {
    const std::vector<std::string>& leftOut = rules().leftOutUserFiles;
    return leftOut.empty() ? std::string("unknown") : leftOut.back();
}

}  // namespace

bool Game::saveEditorMap(bool newFolder) {
    MapDef&           doc = editor.doc;
    const std::string base = editorMapsBase();
    // A document keeps an id only while it has a folder of its own (it was opened
    // from it or saved to it): that folder it writes over, no other. A folder the
    // data left out is still a user's map.
    const std::string own = doc.id;
    doc.id = freeMapId(base, newFolder || doc.id.empty() ? mapFolderName(doc.name) : doc.id, own);

    const MapDef  map = savedEditorDoc();
    KeptMapFolder kept;
    std::string   error;
    if (!writeMapFolder(map, base, kept, error)) {
        showEditorToast(*this, "Save failed: " + error);
        return false;
    }

    // The previous folder stays aside until the reload has read the new one.
    std::string reason;
    bool        reloaded = reloadDataKeepWorld(error);
    if (!reloaded)
        reason = error;
    else if (!rules().findMap(doc.id))
        reason = missingMapReason();
    if (!reason.empty()) {
        std::string restoreError;
        if (!restoreMapFolder(kept, restoreError)) {
            showEditorToast(*this, "Saved, but the map doesn't load: " + reason +
                                       "; the previous folder could not be put back: " + restoreError);
            return false;
        }
        // The data read the folder that is gone again: read what is on disk now.
        if (reloaded) reloadDataKeepWorld(error);
        showEditorToast(*this, "Save failed, the map doesn't load: " + reason + "; the previous save is back");
        return false;
    }
    dropPreviousMapFolder(kept);

    editor.changed        = false;
    const std::string lower = toLowerCopy(doc.id);
    SDL_Log("Map editor: saved %s to %s", doc.id.c_str(), (base + "/maps/" + lower).c_str());
    const std::string shown = userFolderPath().empty() ? "maps/" + lower : base + "/maps/" + lower;
    showEditorSuccess(*this, "Saved " + doc.name + " (" + shown + ")");
    return true;
}

}  // namespace bkn
