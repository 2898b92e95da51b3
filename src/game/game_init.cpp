// Game start-up, settings, the data reload and loading progress.
//
// Index of this file:
// [SECTION] Start-up
// [SECTION] Settings, display and graphics
// [SECTION] Data reload
// [SECTION] Installation id and loading progress

#include "game/game.h"

#include "base/numbers.h"
#include "base/stage_marks.h"
#include "data/rules.h"
#include "frontend/graphics_presets.h"
#include "frontend/pref_paths.h"
#include "game/heartbeat.h"
#include "render/gl_api.h"
#include "render/shader_program.h"
#include "world/world_build.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Start-up
// ---------------------------------------------------------------------------

namespace {

GroundLookInputs groundLookInputs(const Rules& data) {
    return {.grounds = data.groundLayers,
            .variants = std::vector<GroundVariantDef>(data.groundVariants.begin(), data.groundVariants.end()),
            .paving = data.pavingLayers};
}

// The two vendors' memory queries; glcorearb.h has neither.
constexpr GLenum kDedicatedMemoryNvx = 0x9047;  // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
constexpr GLenum kTextureFreeMemoryAti = 0x87FC;  // GL_TEXTURE_FREE_MEMORY_ATI
// A lost context repeats its error for ever; real queues hold a few.
constexpr int32_t kMostPendingErrors = 64;

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// What the driver says of itself, for the graphics classification.
GpuReadings gpuReadings() {
    GpuReadings readings{.renderer = glText(GL_RENDERER), .vendor = glText(GL_VENDOR), .version = glText(GL_VERSION)};
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(kDedicatedMemoryNvx, &kilobytes);
        readings.memoryKb = kilobytes;
    } else if (SDL_GL_ExtensionSupported("GL_ATI_meminfo")) {
        GLint pool[4] = {0, 0, 0, 0};
        glGetIntegerv(kTextureFreeMemoryAti, pool);
        readings.memoryKb = pool[0];
    }
    for (int32_t i = 0; i < kMostPendingErrors && glGetError() != GL_NO_ERROR; ++i) {}
    return readings;
}

// The renderer's graphics values that the first frame hands over, worked out
// ahead without a word: the settings file as loadSettings reads it and the
// GPU's preset as detectGpu applies it.
RendererGraphics graphicsAhead(const GpuReadings& readings, const GameOptions& options) {
    UserSettings ahead;
    std::vector<std::string> unsaid;  // loadSettings says them
    loadSettingsFile(settingsPath(), ahead, unsaid);
    applyPresetForGpu(classifyGpu(readings), ahead);
    return rendererGraphicsFor(ahead, options.graphicsPreset, graphicsForcedLow(std::getenv("BKN_GRAPHICS")));
}

// The terrain look values of the data that go with the ground looks.
void applyTerrainLookValues(Renderer& renderer, const Rules& data) {
    const GroundLayer& grass = data.groundLayers[kGroundGrass];
    renderer.cliffs = {data.cliffs.Strata, data.cliffs.Cavity, data.cliffs.BlendSharpness, 0.0f};
    renderer.grassPatch = glm::vec4(grass.PatchTint, grass.PatchAmount);
    renderer.wetTint = data.landform.WetTint;
    renderer.dryTint = data.landform.DryTint;
    renderer.landformRules = {data.landform.DryAmount, data.landform.ChannelMud, data.landform.HollowShade,
                              data.landform.Warp};
    renderer.marsh = {data.landform.MarshAt, data.landform.Marsh};
}

}  // namespace

bool Game::init(const GameOptions& startOptions) {
    options = startOptions;
    gameSpeed = gameSpeedFor(options.speed);
    // The ground looks' pictures are CPU work on copies of the data: another
    // core makes them while the window and the programs come up.
    std::future<GroundLookSet> groundLooks = std::async(
        std::launch::async, [inputs = groundLookInputs(rules())] { return makeGroundLookSet(inputs, true); });
    const std::string title = std::string("Quillmoor  |  ") + kVersionLabel;
    markStage("Window");
    if (!window.open(title.c_str(), options.windowWidth, options.windowHeight)) return false;
    // Programs compile at start-up and on a frame's first use of a variant: on a
    // busy machine or a software rasteriser a first frame can compile for longer
    // than the watchdog's limit, and every compile says the program is alive.
    setProgramBuildObserver(frameHeartbeat);
    // Linked programs are kept in the preference folder between runs; without one, none are.
    const std::string prefs = prefFolder();
    renderer.programCacheFolder = prefs.empty() ? std::string() : prefs + "shader-cache";
    groundCache.folder = prefs.empty() ? std::string() : groundCacheFolderPath();
    // The shadow maps are made at the size the first frame's graphics settings
    // give them, rather than at the default size only to be made again then.
    renderer.setShadowMapSize(graphicsAhead(gpuReadings(), options).shadowMapSize);
    if (!renderer.init()) return false;
    markStage("Settings and graphics");

    recordingVideo = !options.videoPath.empty();
    if (recordingVideo) {
        // A capture run mixes for the recorder, without a device.
        audio.openOffline();
        audio.preloadAll(rules());
        SDL_GL_SetSwapInterval(0);  // a recording never waits for the display
    } else if (options.screenshotPath.empty() && std::getenv("BKN_MUTE") == nullptr) {
        // A device that won't open leaves the game silent; it says so itself.
        if (audio.open()) audio.preloadAll(rules());
    }

    loadSettings();
    detectGpu();
    if (options.screenshotPath.empty() && options.videoPath.empty()) uploader.start(outboxFolderPath(), kBuildLabel);
    if (!options.faction.empty()) settings.faction = options.faction;
    if (!options.map.empty()) settings.skirmishMap = options.map;
    applyVolumeAndWindow(true);
    markStage("Ground looks");
    renderer.uploadGroundLooks(groundLooks.get(), groundColours);
    applyTerrainLookValues(renderer, rules());
    markStage("Start");
    return startFromOptions();
}

void Game::applyGroundLooks() {
    const Rules& data = rules();
    const std::vector<GroundVariantDef> variants(data.groundVariants.begin(), data.groundVariants.end());
    renderer.loadGroundLooks(data.groundLayers, variants, groundColours, data.pavingLayers);
    applyTerrainLookValues(renderer, data);
}

bool Game::startFromOptions() {
    // What runs first; the editor's options run nothing.
    switch (startRunFor(options)) {
        case StartRun::Match: startMatch(); break;
        case StartRun::Replay: {
            std::string error;
            if (!replay.load(rules(), options.replayPath, error)) {
                SDL_Log("--replay: %s", error.c_str());
                return false;
            }
            if (replay.version != kBuildLabel || replay.dataHash != rules().dataFingerprint)
                SDL_Log("--replay: recorded by build %s with other data; it may not play out the same",
                        replay.version.c_str());
            replayPlayback = spectating = true;
            startMatch();
            break;
        }
        case StartRun::SavedGame: loadSave(options.savePath); break;
        case StartRun::Benchmark: runBenchmark(false); break;
        case StartRun::WatchAiBattle: startAiBattle(); break;
        case StartRun::MainMenu: goToMainMenu(); break;
        case StartRun::Nothing: break;
    }

    if (options.host) {
        if (options.hostPlayers >= 2) {
            for (size_t i = 0; i < kSettingsSlots; ++i) {
                const int32_t number = int32_t(i) + 1;
                settings.slots[i].seatKind = number == 1                     ? kSlotHuman
                                             : number <= options.hostPlayers ? kSlotRemote
                                                                             : kSlotClosed;
            }
        }
        hostGame(options.hostViaSteam);
    } else if (!options.joinAddress.empty()) {
        joinGame(options.joinAddress);
    }

    // The start screen; each name is tested on its own.
    const std::string& name = options.startScreen;
    if (name == "setup") screen = 2;
    if (name == "campaign") screen = 7;
    unlockAll = options.unlockAll;
    // "missions" alone or with a colon picks the first mission; "missions:<id>" that one.
    constexpr size_t kMissionsPrefix = 9;  // "missions:"
    if (name.rfind("missions", 0) == 0 && !rules().missionOrder.empty()) {
        selectedMission = name.size() > kMissionsPrefix ? name.substr(kMissionsPrefix) : rules().missionOrder[0]->id;
        // The missions screen lists a campaign: the first that lists the mission, else the first.
        frontEnd.selectedCampaign.clear();
        for (const CampaignDef* campaign : rules().campaignOrder)
            for (const MissionDef* mission : campaign->missions)
                if (frontEnd.selectedCampaign.empty() && mission != nullptr && mission->id == selectedMission)
                    frontEnd.selectedCampaign = campaign->id;
        if (frontEnd.selectedCampaign.empty() && !rules().campaignOrder.empty())
            frontEnd.selectedCampaign = rules().campaignOrder.front()->id;
        screen = 8;
    }
    if (name == "options") screen = 3;
    if (name == "multiplayer") screen = 5;
    if (name == "load") {
        listSavedGames();
        screen = 9;
    }
    const bool victory = name == "victory", defeat = name == "defeat";
    if (name == "pause" || name == "bug" || victory || defeat) {
        menuBackdrop = false;
        if (options.savePath.empty()) startMatch();  // a match to pause over
        screen = 4;
        if (name == "bug") {
            openBugReport();
            bugReport.message = options.bugText;
        }
        if (victory || defeat) {
            screen = 0;
            if (world) {
                const std::array<uint8_t, 8> groups = world->alliances();
                const size_t local = size_t(std::clamp(localSeat, 0, kSeatCount - 1));
                winnerGroup = groups[local];
                // The last seat of another group wins a defeat.
                if (defeat)
                    for (int32_t seat = 0; seat < world->seatsInPlay(); ++seat)
                        if (groups[size_t(seat)] != groups[local]) winnerGroup = groups[size_t(seat)];
            }
        }
    }

    revealAll = options.revealAll || options.showcase || options.stressCount > 0 || menuBackdrop || spectating;
    applyTestOptions();

    if (options.lookSet) {
        camera.focus = {options.lookX, options.lookZ};
        camera.distance = camera.distanceTarget = options.lookDistance;
        camera.yaw = degreesToRadians(options.lookYaw);
    }
    // A staged backdrop battle keeps its own tilt unless one is asked for.
    if (!(menuBackdrop && menuBattleStaged && options.startTilt == 0.0f))
        camera.tilt = degreesToRadians(options.startTilt);
    camera.setScripted(options.cinematic);
    startShotsPath();
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Settings, display and graphics
// ---------------------------------------------------------------------------

bool Game::loadSettings() {
    std::vector<std::string> problems;
    const bool read = loadSettingsFile(settingsPath(), settings, problems);
    for (const std::string& problem : problems) SDL_Log("Settings: %s", problem.c_str());
    return read;
}

bool Game::saveSettings() {
    std::string error;
    if (saveSettingsFile(settingsPath(), settings, error)) return true;
    SDL_Log("Settings: %s", error.c_str());
    setStatusLine("Settings not saved: " + error, {1.0f, 0.45f, 0.35f}, 4.0f);
    return false;
}

void Game::detectGpu() {
    const GpuFacts facts = detectGpuFrom(gpuReadings(), settings);
    gpuRenderer = facts.gpuRenderer;
    gpuVendor = facts.gpuVendor;
    gpuVersion = facts.glVersion;
    gpuMemoryMb = facts.gpuMemoryMb;
    gpuIntegrated = facts.gpuIntegrated;
    gpuSoftware = facts.gpuSoftware;
}

void Game::applyVolumeAndWindow(bool atStartUp) {
    audio.setMasterVolume(settings.volume);
    if (atStartUp && options.keepWindowMode != 0) return;
    if (window.sdlWindow != nullptr && window.isFullscreen() != settings.fullscreen) window.toggleFullscreen();
}

void Game::applyGraphicsSettings() {
    static const bool forcedLow = graphicsForcedLow(std::getenv("BKN_GRAPHICS"));  // read once per process
    const RendererGraphics values = rendererGraphicsFor(settings, options.graphicsPreset, forcedLow);
    renderer.detail = values.highDetail;
    renderer.groundFiltering = groundAnisotropyFor(values.highDetail, gpuSoftware);
    renderer.taaAllowed = values.temporalAA;
    renderer.renderScale = values.resolutionScale;
    renderer.msaaSamples = values.samples;
    renderer.setShadowMapSize(values.shadowMapSize);
    grassSwitch = values.grassOn;
    // The pass times are for the render debug panel and the benchmark's run.
    renderer.timers.enabled = showRenderPanel || benchmark.running;
    if (!slowPresetTold) {
        // The preset this frame draws: the one asked for by name, else the settings' own.
        const int32_t forced = presetIndexNamed(options.graphicsPreset);
        const std::string note = slowPresetNote(gpuSoftware, forced >= 0 ? forced : currentPresetIndex(settings));
        if (!note.empty()) {
            setStatusLine(note, {1.0f, 0.8f, 0.35f}, 6.0f);
            SDL_Log("%s", note.c_str());
            slowPresetTold = true;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Data reload
// ---------------------------------------------------------------------------

namespace {

// A definition the latest load no longer names (none counts as kept).
template <class T>
bool gone(const DefTable<T>& table, const T* def) {
    return def != nullptr && !table.loaded(*def);
}

// The last plot of exactly this id, as the town layout takes plots by id.
const PlotDef* plotWithId(const std::string& id) {
    const PlotDef* found = nullptr;
    for (const PlotDef& plot : rules().town.plots)
        if (plot.id == id) found = &plot;
    return found;
}

uint8_t limitVariant(uint8_t variant, size_t count) {
    return count == 0 ? uint8_t(0) : uint8_t(std::min<size_t>(variant, count - 1));
}

// Whether any definition the world holds is gone from the data. The records
// themselves never move, so a kept one needs no new pointer.
bool holdsGoneDefinitions(MatchWorld& world) {
    const Rules& data = rules();
    bool found = false;
    for (int32_t seat = 0; seat < kSeatCount; ++seat) found |= gone(data.factions, world.seats[size_t(seat)].faction);
    found |= gone(data.missions, world.missionRuntime.mission);
    if (const CityState* city = world.registry.ctx().find<CityState>()) found |= gone(data.armors, city->armor);
    if (const BridgeState* bridges = world.registry.ctx().find<BridgeState>())
        found |= gone(data.armors, bridges->armor);
    for (const Train& train : world.trains) {
        for (const TrainPassenger& p : train.aboard) found |= gone(data.units, p.def);
        for (const TrainPassenger& p : train.cargo) found |= gone(data.units, p.def);
    }
    Registry& r = world.registry;
    r.view<Unit>().each([&](Entity, const Unit& u) { found |= gone(data.units, u.def); });
    r.view<Building>().each([&](Entity, const Building& b) { found |= gone(data.buildings, b.def); });
    r.view<ProductionQueue>().each([&](Entity, const ProductionQueue& q) {
        for (const UnitDef* def : q.queue) found |= gone(data.units, def);
    });
    r.view<Cargo>().each([&](Entity, const Cargo& c) {
        for (const CargoItem& item : c.items) found |= gone(data.units, item.def);
    });
    r.view<Projectile>().each([&](Entity, const Projectile& p) {
        found |= gone(data.weapons, p.weapon) || gone(data.superweapons, p.superweapon);
    });
    r.view<ConvoyRun>().each([&](Entity, const ConvoyRun& c) { found |= gone(data.buildings, c.destination); });
    return found;
}

}  // namespace

bool Game::reloadDataKeepWorld(std::string& error) {
    std::vector<std::string> plotIds;
    if (world)
        for (const TownBuilding& building : world->townBuildings)
            plotIds.push_back(building.plot ? building.plot->id : std::string());

    Rules& data = rules();
    if (!Rules::loadAll(data, data.dataFolder, error)) return false;
    if (window.glContext != nullptr) applyGroundLooks();

    // What the Game itself holds: a gone definition is no longer chosen or drawn.
    if (gone(data.buildings, placing)) placing = nullptr;
    if (gone(data.buildTabs, currentBuildTab)) currentBuildTab = nullptr;
    if (gone(data.maps, matchMap)) matchMap = nullptr;
    if (gone(data.maps, loadingMap)) loadingMap = nullptr;
    auto goneModel = [&data](const auto& thing) { return gone(data.models, thing.model); };
    for (std::vector<ClutterInstance>* list : {&clutter, &townProps, &woods}) std::erase_if(*list, goneModel);
    for (std::vector<SceneryProp>* list : {&sceneryProps, &roadsideProps}) std::erase_if(*list, goneModel);
    // Remains drawn with a gone definition go with it.
    std::erase_if(effects.wrecks, goneModel);
    std::erase_if(effects.fallingWrecks, goneModel);
    std::erase_if(effects.soldStructures, [&data](const SoldStructure& sold) {
        return gone(data.buildings, sold.building) || gone(data.factions, sold.faction);
    });

    if (!world) return true;
    for (size_t i = 0; i < world->townBuildings.size() && i < plotIds.size(); ++i) {
        TownBuilding& building = world->townBuildings[i];
        building.plot = plotWithId(plotIds[i]);
        if (!building.plot) continue;
        building.colour = limitVariant(building.colour, building.plot->colours.size());
        building.roofColour = limitVariant(building.roofColour, building.plot->roofColours.size());
    }
    if (holdsGoneDefinitions(*world)) layOutWorldAgain();
    return true;
}

void Game::layOutWorldAgain() {
    const Rules& data = rules();
    const MatchWorld& old = *world;
    // The editor's document is the map; a match looks its map up again by id.
    const MapDef* map = editor.active ? &editor.doc : matchMap ? data.findMap(matchMap->id) : nullptr;
    SDL_Log("Data reload: a definition of the world is gone; laying the world out again");

    auto fresh = std::make_unique<MatchWorld>(data);
    fresh->playerCount = old.seatsInPlay();
    fresh->seatStart = old.seatStart;
    fresh->fogEnabled = old.fogEnabled;
    fresh->superweaponsAllowed = old.superweaponsAllowed;
    fresh->levelsGround = old.levelsGround;
    for (size_t seat = 0; seat < old.seats.size(); ++seat) {
        const FactionDef* faction = old.seats[seat].faction;
        fresh->seats[seat].faction = gone(data.factions, faction) ? nullptr : faction;
        fresh->seats[seat].team = old.seats[seat].team;
    }
    fresh->updateAlliances();
    constexpr uint32_t kNoMapSeed = 1962;  // the seed of a match without a map
    // Without a map the ground is the generated flat one of a match without a map file.
    buildMatchWorld(*fresh, map ? map->seed : kNoMapSeed, map == nullptr, map ? map->widthCells : old.terrain.width,
                    map);
    world = std::move(fresh);  // the old world goes once the new one is in place

    // Entity ids of the old world mean nothing in the new one.
    infantryWalk.clear();
    motionRecords.clear();
    hoverEntity = focusEntity = aimedSuperweapon = kNullEntity;
    ghostShown = false;
    // The herds and the wildlife read the old world's ground: they go with it.
    livestock = {};
    wildlife = {};
    if (window.glContext != nullptr) {
        const Terrain& t = world->terrain;
        renderer.mapSize = {float(t.width) * t.cellSize, float(t.depth) * t.cellSize};
        buildScenery();
        rebuildWater();
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Installation id and loading progress
// ---------------------------------------------------------------------------

const std::string& Game::installId() {
    if (!settings.installationId.empty()) return settings.installationId;
    std::random_device device;
    const uint64_t nanoseconds = uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    const uint64_t first = device(), second = device();
    std::mt19937_64 twister(nanoseconds ^ ((first << 32) | second));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(twister()));
    settings.installationId = text;
    saveSettings();
    return settings.installationId;
}

void Game::drawLoadingProgress(float fraction, const char* caption, bool draw) {
    // A multiplayer session is polled here first, so peers are not left waiting.
    if (session != nullptr) session->poll();
    // Every loading step keeps the watchdog fed, whether or not it draws.
    loadingCaption = caption != nullptr ? caption : "";
    if (loadingProbe) loadingProbe(fraction, loadingCaption);
    markStage(loadingCaption.c_str());
    frameHeartbeat();
    if (!draw || (editor.active && !editor.showsProgress) || !options.screenshotPath.empty()) return;
    int32_t width = 0, height = 0;
    if (window.sdlWindow != nullptr) window.pixelSize(width, height);
    if (width <= 0 || height <= 0) return;
    SDL_PumpEvents();
    input.pixelWidth = width;
    input.pixelHeight = height;
    // The loading screen covers the window with its opaque background.
    renderer.beginOverlayFrame(width, height);
    drawLoadingScreen(loadingMap, fraction, loadingCaption);
    renderer.endFrame();
    window.swapBuffers();
}

}  // namespace bkn
