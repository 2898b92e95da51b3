#pragma once
// The Game: everything of a running game in one object, the match world,
// renderer, window, settings and the shell's state, with the start-up, the
// data reload, the per-frame update and draw, the sky and the scenery build.
// Constructing it opens nothing; Game::init brings it up.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "data/faction_def.h"
#include "frontend/user_settings.h"
#include "fx/cursors.h"
#include "fx/effects.h"
#include "fx/wear_map.h"
#include "fx/world_lines.h"
#include "game/debug_views.h"
#include "game/editor_state.h"
#include "game/faction_models.h"
#include "game/front_end_state.h"
#include "game/fog_texture.h"
#include "game/game_options.h"
#include "game/game_records.h"
#include "game/ground_bake_cache.h"
#include "game/hud.h"
#include "game/loading_screen.h"
#include "game/multiplayer.h"
#include "game/audio.h"
#include "game/bug_report.h"
#include "game/saved_games.h"
#include "game/town_build_state.h"
#include "game/video_recorder.h"
#include "game/window.h"
#include "game/world_sound_state.h"
#include "net/net_session.h"
#include "render/camera.h"
#include "render/input_state.h"
#include "records/match_stats.h"
#include "records/uploader.h"
#include "render/renderer.h"
#include "sim/match_event.h"
#include "sim/match_world.h"
#include "terrain/ground_cover.h"
#include "terrain/rivers.h"
#include "terrain/terrain_mesh.h"
#include "world/farmland.h"
#include "world/livestock.h"
#include "world/outer_ring.h"
#include "world/wildlife.h"
#include "town/road_build_steps.h"
#include "town/road_mesh_set.h"
#include "town/town_tiles.h"
#include "world/clutter_scatter.h"

namespace bkn {

struct BuildingDef; struct BuildTabDef; struct MapDef; struct MissionDef; struct ModelDef;
struct PowerLineDef; struct PrefabDef; struct SkyDef; struct UnitDef; struct WeatherDef;

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    //-----------------------------------------------------------------------------
    // [SECTION] Start-up, data reload and loading progress
    //-----------------------------------------------------------------------------
    // Window, renderer, audio, settings and the first run; false when the
    // window, the renderer or a requested replay failed.
    bool init(const GameOptions& startOptions);
    // The game data's ground textures and terrain look values into the renderer.
    void applyGroundLooks();
    // Reloads the game data with a world alive and links the world to it again;
    // false with the loader's message, the world untouched.
    bool reloadDataKeepWorld(std::string& error);
    // The world laid out again from its map with its seats: the reload's answer
    // when a definition the world holds is gone from the data.
    void layOutWorldAgain();
    // The settings' installation id, made and saved on first use.
    const std::string& installId();
    const Rules& currentRules() const;  // the world's rules while there is a world, else the loaded data
    // One loading step: a loading-screen frame unless `draw` is false or nothing shows.
    void drawLoadingProgress(float fraction, const char* caption, bool draw = true);
    // The start-up after the ground looks: the first run, the multiplayer start,
    // the start screen, what is revealed and the camera; false when a replay can't be read.
    bool startFromOptions();
    // Throws the running match away and builds a new one from the options, the
    // settings and the flags: seats, map, mission, world, scenery and camera.
    void    startMatch();
    // The option seed when 0 or more; else 1 for a picture run; else a random draw.
    int64_t matchSeed() const;
    // Re-simulates saveRecord up to its saved tick behind the loading screen.
    void    catchUpToSave();
    // Releases GPU objects and closes the window; the destructor calls it when nobody did.
    void endMatch(bool shutdown);
    bool loadSettings(), saveSettings();
    void detectGpu();
    // The settings' volume and fullscreen switch (kept at start-up when the options keep the window).
    void applyVolumeAndWindow(bool atStartUp);
    void applyGraphicsSettings();

    //-----------------------------------------------------------------------------
    // [SECTION] Frame
    //-----------------------------------------------------------------------------
    void updateAndDraw(float alpha, float frameDt);
    // Ages the order markers by dt, drops the spent ones and queues the rest's rings.
    void updateClickMarkers();
    // The ghost's snapped point for this frame while a structure is being placed.
    void updatePlacementGhost();
    // Snapped point and rotation steps (-1: may not stand) of the structure being placed.
    int32_t resolvePlacement(glm::vec2& snapped, glm::vec2 point, std::string* message);
    // The status line red for 2 s with the Error sound; setStatusLine sets it without one.
    void showToast(const std::string& text);
    void setStatusLine(const std::string& text, glm::vec3 colour, float seconds);
    // Finishes a video recording in progress and reports it; nothing without one.
    void stopVideoRecording();
    // Mist at the foot of every waterfall near the camera's focus.
    void emitWaterfallSpray();

    //-----------------------------------------------------------------------------
    // [SECTION] World events, sounds and voice cues
    //-----------------------------------------------------------------------------
    // One world event of the frame: its toasts, messages, cues, effects, sounds and rebuilds.
    void handleWorldEvent(const MatchEvent& event);
    // What the local player hears of one world event.
    void playEventSounds(const MatchEvent& event);
    // Asks the announcer for a cue (an Announcement); nothing when it may not be queued now.
    void queueVoiceCue(int32_t cue);
    // The listener at the camera, the engine hum, ambience, waterfalls, music and the low-power warning.
    void updateAmbientSound();
    // The announcer speaks its queued cues; units answer when newly selected.
    void updateVoiceCues(float frameDt), updateSelectionVoice(float frameDt);
    // An answer of the row (0 Select, 1 Move, 2 Attack) by the commonest unit type among the entities.
    void playUnitVoice(int32_t row, const std::vector<Entity>& entities);

    //-----------------------------------------------------------------------------
    // [SECTION] Fog of war
    //-----------------------------------------------------------------------------
    // Eases the drawn fog towards what the local player sees and uploads what changed.
    void updateFogTexture(float frameDt);
    // The fog arrays sized to the world's fog grid and dark; emptied without a world.
    void resetFogTexture();
    // Eases the cells of columns [column0, columnEnd) and rows [row0, rowEnd), clamped to the grid.
    void fadeFogTextureRect(int32_t column0, int32_t row0, int32_t columnEnd, int32_t rowEnd, float rate);
    // An enemy unit shown whatever the fog: by the start options, the mission or its revealed tag.
    bool isEnemyRevealed(Entity entity) const;

    //-----------------------------------------------------------------------------
    // [SECTION] HUD services
    //-----------------------------------------------------------------------------
    // The local player's selected units; empty while spectating, replaying, on the
    // menu backdrop, in the editor or without a local seat.
    void        selectedUnits(std::vector<Entity>& units) const;
    // The point (window pixels) lies over a HUD element, or the editor's interface wants the mouse.
    bool        mouseOverHud(glm::vec2 point) const;
    // The y of the top of the HUD's bottom bar; the screen's height while there is no bar.
    float       hudBarTop() const;
    // Health, construction and ammunition bars over the things the local player sees.
    void        drawUnitBars();
    // The nearest thing on the ray through the screen point: the local player's (others false)
    // or everybody else's; kNullEntity when none.
    Entity      unitUnderCursor(float x, float y, bool others) const;
    // "Repair", "Heal" or null: what the selection could have done at the structure.
    const char* serviceWordFor(Entity entity) const;

    //-----------------------------------------------------------------------------
    // [SECTION] World upkeep and the HUD over the world
    //-----------------------------------------------------------------------------
    // Each remade only when its signature changed: the structure count, the lit things, the footprints.
    void  updateGrassMask(), updateNightLights(), refreshTownTiles();
    // Herds and wild animals move, shying from vehicles under way; hits puff and sound.
    void  updateLivestock(float frameDt);
    // The strip across the top, then the mission's timer, wave line, objectives and messages.
    void  drawMatchStatus(), drawMissionPanel();
    // The session's warning line centred on x; the chat over the HUD (empty rectangle) or in the lobby's.
    void  drawSessionWarnings(float centreX), drawChat(glm::vec2 minCorner = {}, glm::vec2 maxCorner = {});
    void  drawSupplyCacheTooltip(), drawHoverLabel(), drawTownAndTrainLabels();
    // What a click would do: with the selection, and in sell mode.
    void  drawWorkHint(), drawSellHint();
    void  drawPings(), drawMissionMarks();
    // The arrow at the screen's edge toward a world point, with its distance.
    void  drawEdgePointer(float x, float z, const std::string& label, const glm::vec4& colour);
    // The higher of the water level and the ground.
    float surfaceHeightAt(float x, float z) const;
    // Puffs on units being serviced and where builders work; a fire at every flare.
    void  emitWorkEffects(float frameDt), updateFlareFires(float frameDt);

    //-----------------------------------------------------------------------------
    // [SECTION] HUD: layout, command bar, help and superweapons
    //-----------------------------------------------------------------------------
    // clamp(screen height / 1000, 0.85, 1.6), from the current height.
    float hudScale() const;
    // The right panel's top-left corner and the screen size, in pixels.
    void  hudRightPanel(glm::vec2& corner, glm::vec2& screen) const;
    // Index 0 SELL, 1 HELP.
    void  sellHelpButtonRect(int32_t index, glm::vec2& minCorner, glm::vec2& maxCorner) const;
    // Index 0..3: 1X, 4X, 8X, 16X.
    void  speedButtonRect(int32_t index, glm::vec2& minCorner, glm::vec2& maxCorner) const;
    // The local player's finished superweapons' rows above the right panel, lowest first.
    std::vector<SuperweaponRow> superweaponRows() const;
    // The bottom bar, then the palette, selection, orders, help and the unit card.
    void  drawCommandBar();
    void  drawControlsHelp();
    // The superweapon rows; a click on a ready one arms its launch.
    void  drawSuperweaponPanel();
    // The armed superweapon's strike rings on the ground under the pointer.
    void  drawSuperweaponAim();

    //-----------------------------------------------------------------------------
    // [SECTION] HUD: build palette, unit card and portraits
    //-----------------------------------------------------------------------------
    // Some definition of the tab is offered to the local player.
    bool  tabHasOffer(const BuildTabDef& tab) const;
    // The build tab follows the selected production structure; keepBuildTab also keeps it offering something.
    void  followFactoryTab(), keepBuildTab();
    // This frame's palette: tab buttons, grid buttons, production rows.
    std::vector<PaletteEntry> layoutBuildPalette();
    // Draws the entries; the hovered grid button or production row, or null.
    const PaletteEntry* drawBuildPalette(const std::vector<PaletteEntry>& entries);
    // The definition's picture for the local faction; 0 while there is none.
    uint32_t defPortraitTexture(const BuildingDef* building, const UnitDef* unit);
    void  drawUnitCard(const PaletteEntry& entry);
    // Renders every pending picture request not cached yet.
    void  renderPortraits();
    // Deletes every cached picture.
    void  dropPictureCache();

    //-----------------------------------------------------------------------------
    // [SECTION] HUD: radar, selection and orders
    //-----------------------------------------------------------------------------
    void  drawRadar();
    void  radarMapMin(glm::vec2& point) const, radarMapMax(glm::vec2& point) const;
    void  radarPoint(glm::vec2& point, glm::vec2 world) const;
    // The blips of the living entities carrying the script tag, in registry order.
    std::vector<RadarBlip> taggedBlips(int32_t tag) const;
    // The selection panel's title and status ("" for none); false while it shows nothing.
    bool  selectionPanelTexts(std::string& title, std::string& status) const;
    void  drawSelectionPanel();
    // The selected units the local player owns; empty while watching, replaying,
    // on the backdrop, in the editor or without a local seat.
    std::vector<Entity> selectedOwnUnits() const;
    int32_t selectionFormation() const;
    std::vector<OrderButton> ordersPanelButtons() const;
    bool  ordersPanelHit(glm::vec2 point) const;
    void  drawOrdersPanel();
    void  drawOrderIcon(const OrderButton& button, glm::vec2 minCorner, glm::vec2 maxCorner, const glm::vec4& colour);
    void  drawFormationIcon(int32_t formation, glm::vec2 minCorner, glm::vec2 maxCorner, const glm::vec4& colour);
    // The selected own units' order lines and the guard pick ring.
    void  drawOrderLines(float alpha);
    // A line that follows the ground.
    void  drawGroundLine(glm::vec2 from, glm::vec2 to, const glm::vec4& colour, float width);

    //-----------------------------------------------------------------------------
    // [SECTION] Overlays, cursor and render debug panel
    //-----------------------------------------------------------------------------
    // What the ground overlays read of this frame.
    OverlayView overlayView();
    // The software cursor at the mouse, while cursor.on.
    void        drawCursor();
    // GPU pass times and render feature switches while showRenderPanel is on.
    void        drawRenderDebug();

    //-----------------------------------------------------------------------------
    // [SECTION] Scripted test options, match records, saved games and the bug report
    //-----------------------------------------------------------------------------
    // The scripted test set-up of a freshly started match, in its order (logs what it skips).
    void        applyTestOptions();
    // The camera path of shotsPath, after the camera is placed.
    void        startShotsPath();
    // Appends an order of the local seat for the units, the target taken out of them.
    void        issueTestCommand(const std::vector<Entity>& units, CommandKind kind, glm::vec2 point, Entity target,
                                 bool queued);
    // Keeps what a recorded match leaves: the replay and the summary; once per match.
    void        saveLastReplay();
    // Queues the match summary when sharing allows; always turns the statistics off.
    void        queueMatchSummary();
    // "won", "lost" or "left" for the local player.
    const char* matchOutcome() const;
    // The running match is the player's own, recorded, undecided and past tick 0.
    bool canSave() const;
    // Writes autosave.save or save-<local time>.save; true when written.
    bool saveGame(bool autosave);
    // Refills savedGames from the saves folder, newest first; unreadable files are left out.
    void listSavedGames();
    // Starts the save's match and catches up to its tick; false, reported, when it can't be read.
    bool loadSave(const std::string& path);
    // Keeps the better medal of a won mission in the settings.
    void awardMedal();
    // The report with fresh attachments, shown (or pending over a live match); closed and reset.
    void openBugReport(), closeBugReport();
    // The report's JSON handed to the outbox; the screen then follows the upload.
    void bugReportJson();

    //-----------------------------------------------------------------------------
    // [SECTION] Sky, weather and light
    //-----------------------------------------------------------------------------
    const SkyDef*     resolveWeatherAndLight(const MapDef* map) const;
    const WeatherDef* resolveWeather(const MapDef* map) const;
    void              applySky(const MapDef* map);

    //-----------------------------------------------------------------------------
    // [SECTION] World drawing
    //-----------------------------------------------------------------------------
    void drawWorld(float alpha);
    // The passability view while showNavGrid is on, then the path view while showPaths is on.
    void drawDebugViews();
    void refreshLevelledGround(const MatchEvent& event);
    bool groundUnderCursor(float& x, float& z) const;
    // The clutter near the camera's focus, then livestock and wildlife.
    void drawClutter();
    // The town props near the camera's focus.
    void drawTownProps();
    // Every train's cars and carried vehicles, alpha of the way between ticks.
    void drawTrains(float alpha);
    // What drawTrains draws, in its order: the seen cars, each followed by its vehicle.
    void placeTrainModels(float alpha, std::vector<TrainModelPlacement>& placements) const;
    // Rolling, turning, steering and work of a drawn vehicle into its pose; lays track marks.
    void updateUnitMotionState(Entity entity, const UnitDef& def, glm::vec3 position, float heading,
                               ModelPose& pose);
    // The local player may see the entity now.
    bool isSeenByLocalPlayer(Entity entity) const;
    // Every model file the match can be expected to show, loaded ahead.
    void preloadModels();
    // The local seat's whole arsenal lined up on a showcase's ground.
    void lineUpShowcase();

    //-----------------------------------------------------------------------------
    // [SECTION] Scenery
    //-----------------------------------------------------------------------------
    void buildScenery();
    bool rebuildSceneryForEditor(glm::ivec2 a, glm::ivec2 b);
    void rebuildScenery();  // scenery props
    // Up to count props of the models on ground whose normal's y lies within the bounds.
    void scatterProps(const std::vector<ModelDef*>& models, int32_t count, float lowestNormalY,
                      float highestNormalY);
    void rebuildWater(), buildFarmland(), buildWildlife();
    // The outskirts ring with its trees and its ground, handed to the renderer, and its log line.
    void buildOutskirts();
    // Rebuilds the road meshes, the roadside props and the wires from the world's roads.
    void buildRoadMeshes();
    // The road meshes with the wires, the roadside props refilled; an empty set without a world.
    RoadMeshSet buildRoadMeshSet();
    // The town's tiles, props, cover mask and easter-egg window; -1, -1 builds
    // everything, a building index or a tile index rebuilds that one tile.
    void buildTownMeshes(int32_t buildingIndex, int32_t tileIndex);
    // The town tiles as the town build makes them, without upload: `tile`, or
    // every tile for -1 (with the props, owners, mask and barriers in extras).
    // Reads the civic plan and the footprints of the last full build.
    std::vector<TownTileMesh> buildTownTiles(int32_t tile, TownTileExtras* extras);
    // The [TownStyle] the town build applies: BKN_TOWNSTYLE's, else the map's, matched exactly.
    const TownStyleDef* townStyle() const;
    // The boxes of the match's structures, sorted by min x.
    std::vector<WorldRect> buildingFootprints() const;
    // The free ground round every town building at the last full build.
    const std::vector<LotClearance>& buildingLots() const { return townBuild.civicPlan.clearances; }
    void releaseTownMeshes();
    // Refills roadsideProps with the lamps and poles; returns the wires between the poles.
    std::vector<OverheadWire> buildRoadsideProps();
    // Frees every road mesh item, then uploads the chunks as new ones (with a GL context only).
    void uploadRoadChunks(const std::vector<RoadKindChunks>& kinds);
    void releaseRoadMeshes();
    // The map being drawn: the editor's document while editing, else the match's map.
    const MapDef* sceneryMap() const;

    //-----------------------------------------------------------------------------
    // [SECTION] Editor tools
    //-----------------------------------------------------------------------------
    // One dab of the current brush tool at a map point (x, z); seconds is the
    // frame time or a line's share per dab, invert the tool's Shift action.
    void applyTerrainBrush(glm::vec2 centre, float seconds, bool invert);
    // Dabs of the current brush along a straight line, both ends included.
    void brushAlongLine(glm::vec2 from, glm::vec2 to, bool invert);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor ground levelling
    //-----------------------------------------------------------------------------
    // Levels a box to a height ramping from heightA to heightB along direction,
    // blending back to the old ground over margin metres round it.
    void      levelGroundBox(glm::vec2 centre, glm::vec2 halfSize, float margin, float heightA, float heightB,
                             glm::vec2 direction);
    // Levels the ground under a prefab placed at point; the box of ground it changed.
    WorldRect levelUnderPrefab(const PrefabDef& prefab, glm::vec2 point, float heading);
    // Levels a start's base round the point.
    void      levelStartBase(glm::vec2 point);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor point tools
    //-----------------------------------------------------------------------------
    // A click of the tools Crop to Station at a map point; remove: Shift was held.
    void                    placeWithTool(glm::vec2 point, bool remove);
    void                    editAmbienceArea(glm::vec2 point, bool remove);
    // The prefab chosen in the Prop tool's list, or none.
    const PrefabDef*        chosenPrefab() const;
    std::vector<MapStation> listStations() const;
    // The railways, stations and their town zones made again from the list.
    void                    rebuildStations(const std::vector<MapStation>& stations);
    // Each start's units drawn with its "Drawn as" faction.
    void                    applyStartLooks();

    //-----------------------------------------------------------------------------
    // [SECTION] Editor drawn shapes
    //-----------------------------------------------------------------------------
    // The shape of the current tool from the drawn points, which it empties.
    void                finishDrawing();
    // Shift+click of a drawing tool: the nearest shape of its kind taken away.
    void                removeWithTool(glm::vec2 point);
    // The Select tool on a picked power line's poles; true when it used the input.
    bool                editPowerLinePoints(glm::vec2 point, bool onGround, bool ctrl, bool alt);
    const PowerLineDef* chosenPowerLineKind() const;
    // The power line under the point, -1 when none.
    int32_t             powerLineNear(glm::vec2 point) const;

    //-----------------------------------------------------------------------------
    // [SECTION] Editor road edits
    //-----------------------------------------------------------------------------
    // The road at index laid again after its points or kind changed from oldRoad.
    void      relayRoad(size_t index, const RoadPath& oldRoad);
    // Roads mostly lying on a wider or longer one taken away; how many. Takes no undo snapshot.
    size_t    removeStackedRoads();
    // Every road but skip whose bounds meet the box carved again.
    void      recarveRoadsInBox(const WorldRect& box, size_t skip);
    // Where a clicked road point lands: a road's end, its line or a road tile's centre.
    glm::vec2 snapRoadPoint(glm::vec2 point) const;
    // The point on the editor's grid while "Snap to grid" is on.
    glm::vec2 snapToGrid(glm::vec2 point) const;
    // The Select tool on a picked road's points; true when it used the input.
    bool      editRoadPoints(glm::vec2 point, bool onGround, bool ctrl, bool alt);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor selection operations
    //-----------------------------------------------------------------------------
    // Turn (radians), lift (m) and scale of the current pick.
    void transformPicked(float turn, float lift, float scale);
    // Every member of the multi-selection turned.
    void turnPick(float angle);
    void boxSelect(glm::vec2 from, glm::vec2 to, bool add);
    void deletePicked(), deletePick(), dropPick(), dropPicked();
    void dragPick(glm::vec2 point), dragPicked(glm::vec2 point);
    // A copy of the picked unit or structure beside it.
    void duplicatePick();

    //-----------------------------------------------------------------------------
    // [SECTION] Editor Measure and Unit group tools
    //-----------------------------------------------------------------------------
    void                       setMeasurePoint(glm::vec2 point, bool clear);
    // The unit type whose ranges the Measure tool shows, or none.
    const UnitDef*             measureUnitDef() const;
    // The Measure tool's rings, dots and line as markers.
    void                       drawMeasureMarks();
    // The slots a Unit group click (a == b) or drag from a to b would fill.
    std::vector<UnitGroupSlot> unitGroupLayout(glm::vec2 a, glm::vec2 b) const;
    size_t                     placeUnitGroup(glm::vec2 a, glm::vec2 b);
    void                       pickUnitsInBox(glm::vec2 a, glm::vec2 b, bool add);
    size_t                     removeUnitsInBox(glm::vec2 a, glm::vec2 b);
    // owner applied when a seat of the world; immobile 1 / 0 / other unchanged.
    void                       changePickedUnits(int32_t owner, int32_t immobile, const std::optional<std::string>& tag,
                                                 std::optional<float> facing);
    void                       deletePickedUnits();
    // The chosen owner is 7 on a map of fewer than eight players.
    bool                       hostileOwnerChosen() const;

    //-----------------------------------------------------------------------------
    // [SECTION] Editor overlay
    //-----------------------------------------------------------------------------
    // This frame's markers of the editor: starts, picks, previews and the rest.
    void drawEditorOverlay();
    void drawLandUseOverlay(), drawLotOverlay(), drawPowerLineOverlay();
    // One marker: a level ring of radius size, 0.4 m above the surface.
    void drawMarker(glm::vec2 point, float size, const glm::vec4& colour);
    // Markers of size 0.5 every 3 m from `from`.
    void drawDottedLine(glm::vec2 from, glm::vec2 to, const glm::vec4& colour);
    void drawDottedBox(glm::vec2 cornerA, glm::vec2 cornerB, const glm::vec4& colour);
    void drawFootprintOutline(glm::vec2 centre, glm::vec2 size, float angle, const glm::vec4& colour);
    void drawDottedSide(glm::vec2 from, glm::vec2 to, const glm::vec4& colour, float spacing, float dotSize,
                        float gateWidth);
    void drawLotSides(const MapArea& area, const glm::vec4& colour, float spacing, bool byKind);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor land use and town buildings
    //-----------------------------------------------------------------------------
    // A drawn area painted with the chosen land use and filled with town buildings.
    void    paintLandUseArea(std::vector<glm::vec2> polygon);
    // The town buildings laid out again from the land use and the roads.
    void    relayTownBuildings();
    // The laid-out town buildings made fixed ones; force: without asking, before an edit of one.
    void    bakeTownBuildings(bool force);
    void    unbakeTownBuildings();
    // The Town building tool's click: a building of the chosen plot, or knocked down.
    void    editTownBuilding(glm::vec2 point, bool knockDown);
    // The town building under the point, -1 when none.
    int32_t townBuildingAt(glm::vec2 point) const;

    //-----------------------------------------------------------------------------
    // [SECTION] Editor farmland
    //-----------------------------------------------------------------------------
    // The laid-out fields made hand-placed ones; quiet: no message.
    void        bakeFarmland(bool quiet), unbakeFarmland();
    // The farm filled with fields; the number laid.
    size_t      fillFarmWithFields(size_t farm);
    void        sowCropAt(glm::vec2 point, bool random);
    // A crop id for a new field; empty without crops.
    std::string chooseCropName(int32_t salt) const;
    // The field under the point, -1 when none.
    int32_t     fieldAt(glm::vec2 point) const;
    // The Select tool on a picked field's outline points; true when it used the input.
    bool        editFieldPoints(glm::vec2 point, bool onGround, bool ctrl, bool alt);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor lots and boundaries
    //-----------------------------------------------------------------------------
    void    addLotArea(std::vector<glm::vec2> polygon);
    int32_t lotAreaAt(glm::vec2 point) const;
    int32_t boundaryNear(glm::vec2 point) const;
    bool    editLotAreaPoints(glm::vec2 point, bool onGround, bool ctrl, bool alt);
    bool    editBoundaryPoints(glm::vec2 point, bool onGround, bool ctrl, bool alt);
    size_t  bakeLotBoundaries(int32_t lotId, bool report);
    size_t  bakeBoundariesAround(glm::vec2 point, float radius);
    size_t  bakeLotProps(int32_t lotId);
    size_t  countGeneratedBoundaries(int32_t lotId) const;
    size_t  countGeneratedProps(int32_t lotId) const;
    // The building's Lot record (the first within 1.5 m of its centre), made when asked; null when none.
    MapLot* lotOverrideFor(size_t building, bool create);
    // Removes every Lot record that sets nothing.
    void    dropDefaultLotOverrides();
    // The lots standing within 1.5 m of from moved to to with their building.
    void    moveLotOverrides(glm::vec2 from, glm::vec2 to);
    // The four corners of a town building's lot; false when it has none.
    bool    townBuildingLotCorners(size_t building, std::array<glm::vec2, 4>& corners) const;

    //-----------------------------------------------------------------------------
    // [SECTION] Editor water and ground shapes, Scatter
    //-----------------------------------------------------------------------------
    void editLake(glm::vec2 point, bool remove), layRiver(const std::vector<glm::vec2>& points);
    void shiftWaterLevel(float step);
    void buildHarbourWall(const std::vector<glm::vec2>& points), buildRamp(glm::vec2 from, glm::vec2 to);
    // One dab of the Scatter tool; clear: Shift.
    void scatterProps(glm::vec2 point, bool clear);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor whole-map operations
    //-----------------------------------------------------------------------------
    // The dragged box (ground points, either order) as a box of grid vertices, copied; false when too small.
    bool                     copyBox(glm::vec2 from, glm::vec2 to);
    // The vertex box from low to high into the clipboard.
    bool                     copyRegion(glm::ivec2 low, glm::ivec2 high);
    // The clipboard centred on at, turned by quarter turns; true when the map changed.
    bool                     editorPasteRegion(glm::vec2 at, int32_t turns);
    // The stamps saved under the stamps folder, by folder name.
    std::vector<std::string> listStamps() const;
    bool                     saveStamp(const std::string& name);
    bool                     loadStamp(const std::string& folderName);
    // The ground as a 16-bit picture and a line of text; the picture's path, empty when nothing was written.
    std::string              exportHeightmap();
    bool                     importHeightmap(const std::string& path, float black, float white);
    // Anchor column and row 0..2; false when a start would fall off the map.
    bool                     resizeMap(int32_t widthMetres, int32_t depthMetres, int32_t anchorColumn,
                                       int32_t anchorRow);
    bool                     mirrorMap(int32_t mode, bool keepEastSouth);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor document
    //-----------------------------------------------------------------------------
    // Opens a listed map, or without one a new map about newMapMetres a side, as the document.
    void   openEditor(const MapDef* map, int32_t newMapMetres);
    // Replaces the live world by one built from a complete map; the undo lists stay.
    void   loadEditorDoc(const MapDef& map);
    // The same, the camera left looking where it looked from where it was (its goal distance too).
    void   loadEditorDocKeepingView(const MapDef& map);
    // Writes the map folder and proves it by a data reload; false with the reason on the status line.
    bool   saveEditorMap(bool newFolder);
    // The whole current map: the document's settings and the live world's contents.
    MapDef captureEditorDoc() const;
    MapDef savedEditorDoc() const;  // the capture with every unedited part as the map was read
    // One undo snapshot, taken by every undoable edit before it changes anything.
    void   pushUndo();
    // Gives the newest snapshot back when its edit changed nothing: the lists as
    // they were before that push, the oldest it dropped and the redo list included.
    void   dropNewestUndo();
    // One step back (false) or forward (true).
    void   undoOrRedo(bool redo);
    // Patches the live world from current to target; false, touching nothing, when it takes a full reload.
    bool   restoreSnapshot(const MapDef& current, const MapDef& target);
    // What follows the ground: the quick form during a stroke, the final form after an edit (box
    // in metres; none rebuilds the whole map).
    void   rebuildAfterEdit(bool finalForm, const WorldRect* box);
    // Structures and caches stand on the ground again, without being drawn moving there.
    void   settleOnGround();

    //-----------------------------------------------------------------------------
    // [SECTION] Editor picks
    //-----------------------------------------------------------------------------
    // Everything under the ground point, best first.
    std::vector<Pick> pickCandidates(glm::vec2 point) const;
    // The best of pickCandidates, or the empty pick.
    Pick        pickAt(glm::vec2 point) const;
    // The pick still names something of the live world.
    bool        pickValid(const Pick& pick) const;
    // Ground position (x, z) of a valid pick.
    glm::vec2   pickPosition(const Pick& pick) const;
    bool        currentPickValid() const;
    glm::vec2   currentPickPosition() const;
    std::string currentPickLabel() const;
    // Shift+click: the pick in or out of the multi-selection.
    void        togglePickInList(const Pick& pick);

    //-----------------------------------------------------------------------------
    // [SECTION] Editor input
    //-----------------------------------------------------------------------------
    // The editor's keys, mouse, camera and tools for one frame of the 3-D view.
    void updateEditor(float frameSeconds);

    //-----------------------------------------------------------------------------
    // [SECTION] Menu widgets
    //-----------------------------------------------------------------------------
    // Left margin of menu screens: the larger of 64 px and 5.5 % of the width.
    float   menuMargin() const;
    // L-shaped marks of thickness 2 px at the four corners, arms running inward.
    void    drawCornerMarks(glm::vec2 minCorner, glm::vec2 maxCorner, float arm, const glm::vec4& colour);
    // The mouse lies in the rectangle, edges included.
    bool    mouseIn(glm::vec2 minCorner, glm::vec2 maxCorner) const;
    // True once a frame when the button went down and no widget took the click yet; plays Click.
    bool    takeClick(int32_t button);
    // Widgets: queue their look, test the mouse; the interactive ones report this frame's click.
    void    drawMenuBackdrop(bool dark);  // dark: the set-up, list and multiplayer screens' form
    void    drawScreenHeader(const std::string& breadcrumb, float rightEdge);  // rightEdge <= 0: default
    float   drawScreenTitle(float x, float y, const std::string& kicker, const std::string& title, float titleSize,
                            float rightEdge);  // the y below the title block
    float   drawLabelledRow(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& label,
                            const std::string& value);  // the y where the panel's content begins
    void    drawRowHighlight(glm::vec2 minCorner, glm::vec2 maxCorner, bool hovered, bool selected);
    bool    drawButton(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& label, bool enabled, bool filled);
    int32_t drawStepper(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& label, const std::string& value,
                        float fraction);  // fraction < 0: no bar; -1, 0 or +1
    int32_t drawChoiceCell(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& text, bool active);
    bool    drawMenuEntry(float x, float y, const std::string& number, const std::string& label, const char* note);
    void    drawInfoButton(glm::vec2 topLeft, const std::string& tooltip);
    void    drawTooltip();  // the hovered info button's text, once at the end of a screen
    // The front-end screen of this frame over whatever the frame drew, and its screens 1..10.
    void    drawFrontEnd();
    void    drawMainMenu(), drawSkirmishScreen(), drawOptionsScreen(), drawPauseScreen(), drawMultiplayerMenu();
    void    drawLobbyScreen(), drawCampaignsScreen(), drawMissionsScreen(), drawSavedGamesScreen();
    void    drawBugReportScreen();
    // Multiplayer: host or join (the lobby on success, else the multiplayer menu with the status), leave
    // for the main menu with the session log, begin a started match here; the log needs a started match.
    void    hostGame(bool overSteam), joinGame(const std::string& address), joinSteamGame(uint64_t lobby);
    void    endSession(), beginNetMatch(), logSessionStats() const;
    // Remote rows within the map's player count; resends over all links; the host's set-up; "?" for no seat.
    int32_t     openSeatCount() const, totalResends() const;
    MatchSpec   lobbyMatchSpec() const;
    std::string seatChatName(int32_t seat) const;
    // The menu's address field, a list's Join and Refresh (true: joining), its table, a row's join.
    void    typeJoinAddress(), joinListedGame(const GameListing& row, bool steamList);
    bool    drawBrowserButtons(glm::vec2 minCorner, glm::vec2 maxCorner, const std::vector<GameListing>& games,
                               BrowseSelection& selection, bool steamList);
    void    drawGameBrowser(glm::vec2 minCorner, glm::vec2 maxCorner, const std::vector<GameListing>& games,
                            BrowseSelection& selection, bool steamList, const std::string& emptyText);
    // The lobby's IN THE ROOM list and COMMS chat; nothing under 110 pixels tall.
    void    drawRoomPanel(bool hosting, glm::vec2 minCorner, glm::vec2 maxCorner);
    // The main menu's match-data notice, its ticker at (x, y) and the missions' unlock key with its banner.
    void    drawShareNotice(), drawSitrep(float x, float y), adminUnlock(float x, float y);
    // Out of the menus into a match: the backdrop battle under the main menu, a watched battle, a mission.
    void    goToMainMenu(), startAiBattle(), startMission(const MissionDef& mission);
    // The skirmish set-up's panels (the lobby's too) and the seats' colours.
    void    drawSeatTable(glm::vec2 minCorner, glm::vec2 maxCorner, int32_t count, bool lobby);
    void    drawConditionsPanel(glm::vec2 minCorner, glm::vec2 maxCorner);
    void    drawMapPicker(glm::vec2 minCorner, glm::vec2 maxCorner, bool lobby);
    void    drawMapBriefing(glm::vec2 minCorner, glm::vec2 maxCorner, const MapDef* map, int32_t count);
    glm::vec3 seatColour(int32_t seat, int32_t count) const;  // grey for no seat
    // One colour per start of the map (two without a map); all zero for a closed seat.
    std::vector<glm::vec4> seatColours(const MapDef* map) const;
    // The match end banner, and the last stand's best kept at each wave and at the mission's end.
    void        drawMatchEndScreen(), recordLastStandBest();
    bool        localSideWon() const;
    std::string groupLabel(int32_t group) const;  // an alliance group's name on the banner
    // Starts a benchmark (from the options: back to the main menu after); its overlay or results.
    void    runBenchmark(bool returnToMenu), drawBenchmarkScreen();

    //-----------------------------------------------------------------------------
    // [SECTION] Map previews and loading screen
    //-----------------------------------------------------------------------------
    // The map's preview texture, made on first use and cached; 0 for no map.
    uint32_t mapPreviewTexture(const MapDef* map);
    // The preview framed in minCorner..maxCorner (pixels) with its starts and size.
    void     drawMapPreviewPanel(const MapDef* map, glm::vec2 minCorner, glm::vec2 maxCorner,
                                 const std::vector<glm::vec4>& startColours, bool showStarts);
    void     dropMapPreviews();
    // One loading-screen frame into the current frame's 2-D overlay.
    void     drawLoadingScreen(const MapDef* map, float progress, const std::string& caption);

    //-----------------------------------------------------------------------------
    // Members, in construction order
    //-----------------------------------------------------------------------------
    const MapDef* matchMap = nullptr;

    // Ground clutter: the drawn list (woods and fields) and the draw's working state
    std::vector<ClutterInstance> clutter;
    std::vector<ClutterInstance> townProps;

    FarmlandLayout farmland;

    // Scenery build products
    std::vector<float>        reliefLayer;    // drawn height per vertex
    std::vector<CoverWeights> groundCover;    // per vertex
    std::vector<uint8_t>      landformMap;    // four bytes per vertex
    std::vector<uint8_t>      coverMap;       // four bytes per vertex
    int32_t                   scenerySeed = 0;
    std::vector<WorldRect>    clutterKeepOut;
    std::vector<ClutterInstance> woods;
    std::vector<uint8_t>      grassMask, grassMaskBase, minimapBase;
    std::vector<uint8_t>      minimapTinted;  // minimapBase with the fields' tint, as last uploaded
    SceneryBakeCache          bakeCache;
    GroundCacheSettings       groundCache;  // where an open keeps its ground bakes; no folder: none kept
    FarmlandCache             farmlandCache;
    glm::vec2                 sceneryBoxMin{1e30f, 1e30f};
    glm::vec2                 sceneryBoxMax{-1e30f, -1e30f};
    int64_t                   townVersion = -1;
    int64_t                   grassMaskVersion = -1;
    int32_t                   grassMaskStructures = -1;  // structure count behind the grass mask

    std::vector<SceneryProp> sceneryProps;
    uint32_t                 sceneryScatterState = 0;
    std::vector<SceneryProp> roadsideProps;
    std::vector<RoadMesh>         roadMeshes;
    // Tells the gathering of lamp lights that the placed models changed; the road build sets all ones.
    uint64_t                      nightLightStamp = 0;
    std::vector<TownBuildingMesh> townBuildingMeshes;  // one per 256 m town tile

    TownBuildState townBuild;

    std::unordered_map<uint32_t, InfantryWalk>     infantryWalk;   // by entity bits
    std::unordered_map<uint32_t, MotionRecord>     motionRecords;  // by entity bits

    // The clutter draw: 32 m buckets of clutter indices, the largest draw range,
    // the near and far part caches and the model generation they were filled in.
    std::vector<std::vector<uint32_t>> clutterBuckets;
    int32_t                            clutterBucketSide = 0;
    float                              clutterReach = 0.0f;
    CapturedParts                      clutterNearParts;
    CapturedParts                      clutterFarParts;
    int32_t                            clutterPartsGeneration = -1;
    // Town props in 32 m cells (a square grid); empty until the town build fills it.
    std::vector<std::vector<uint32_t>> townPropCells;
    // One byte per height vertex: 1 where a navigation cell around it is occupied; empty until the frame keeps it.
    std::vector<uint8_t> occupiedGroundMask;
    // One byte per height vertex: town buildings and lots; empty until the town build fills it.
    std::vector<uint8_t> townMask;
    // Sees every track mark a vehicle lays (segment ends, and whether the effects had one too); for tests.
    std::function<void(glm::vec2 from, glm::vec2 to, bool nearCamera)> trackMarkProbe;

    WearMap wearMap;

    bool      ghostShown = false;
    glm::vec2 ghostPosition{0.0f};
    std::vector<Waterfall> waterfalls;
    std::vector<double>    waterfallTimers;

    // Loading screen
    std::string loadingCaption;
    std::function<void(float fraction, const std::string& caption)> loadingProbe;  // sees every step; for tests
    LoadingPicture loadingPicture;

    std::unordered_map<const MapDef*, uint32_t> mapPreviews;  // by the map record's identity

    std::string selectedMission;
    bool        unlockAll = false;

    std::vector<SavedGameEntry> savedGames;
    int32_t                     selectedSave = -1;
    MatchRecord                 saveRecord;
    bool                        loadingSave = false;
    uint64_t                    lastSaveTick = 0;  // the world's tick at the last save or catch-up
    const MapDef*               loadingMap = nullptr;

    std::unique_ptr<NetSession>    session;
    std::unique_ptr<LockstepState> lockstep;
    int64_t                        lockstepTurn = 0;
    MultiplayerState               multiplayer;
    std::deque<ChatEntry>          chatLines;  // the chat log, oldest first
    std::string                    chatTyped;  // the chat line's text

    BugReport bugReport;
    int32_t   reportReturnScreen = 1;  // the screen the report goes back to
    bool      reportPending = false;   // opened over a live match; no front-end screen is drawn

    int32_t localSeat = 0;
    int32_t screen = 0;
    FrontEndState frontEnd;
    UserSettings  settings;

    bool    menuBackdrop = false;
    bool    spectating = false;
    int32_t gameSpeed = 1;
    float   speedAchieved = 1.0f;  // written by a real-time frame loop
    int32_t frontEndSuppressed = 0;

    MatchRecord recording;
    MatchStats  stats;
    Uploader    uploader;
    MatchRecord replay;
    bool        replayPlayback = false;
    int64_t     replayCursor = 0;        // commands of replay fed so far
    bool        replayPaused = false;
    bool        menuBattleStaged = false;
    float       menuBattleClock = -1.0f;    // s since staging; below 0: not started
    float       menuBattleRestage = -1.0f;  // s until it is staged again; below 0: not set

    EditorState           editor;
    std::function<void()> worldOverlayHook;

    VideoRecorder videoRecorder;
    bool          recordingVideo = false;

    Window     window;
    InputState input;
    Renderer   renderer;
    Audio      audio;
    Camera     camera;

    std::unique_ptr<MatchWorld> world;

    TerrainMesh   terrainMesh;
    GroundColours groundColours{};  // mean colour of each ground look, display-encoded, from applyGroundLooks; the minimap's
    GpuMesh     outerRingMesh;
    float       outerExtent = 0.0f;

    Effects        effects;
    LivestockHerds livestock;
    WildlifeGroups wildlife;

    std::vector<ClickMarker> clickMarkers;
    bool               dragBoxActive = false;
    glm::vec2          dragStart{0.0f};
    const BuildingDef* placing = nullptr;
    int32_t            placeQuarterTurns = 0;
    int32_t            placeDegrees = 0;
    bool               placeFixed = false;
    glm::vec2          placeFixedPoint{0.0f};
    Entity             hoverEntity = kNullEntity;
    bool               sellMode = false;
    const BuildTabDef* currentBuildTab = nullptr;
    bool               showNavGrid = false;  // the passability view (drawDebugViews)
    NavViewCache       navViewCache;         // its boxes per navigation row, reused while the ground is unchanged
    bool               showPaths = false;
    bool               showRenderPanel = false;
    bool               grassSwitch = true;
    std::string        gpuRenderer, gpuVendor, gpuVersion;
    int32_t            gpuMemoryMb = 0;  // 0: unknown
    bool               gpuIntegrated = false;
    bool               gpuSoftware = false;
    bool               slowPresetTold = false;  // the status line said once that this GPU draws the preset slowly
    Entity             focusEntity = kNullEntity;       // the card the HUD keeps showing
    Entity             aimedSuperweapon = kNullEntity;  // whose target is being picked
    HudState           hud;

    BenchmarkState benchmark;
    UserSettings   benchmarkSettings;  // the player's settings when the benchmark began

    std::string toastText;
    glm::vec3   toastColour{1.0f, 0.45f, 0.35f};
    float       toastSeconds = 0.0f;
    std::vector<HudMessage> messageFeed;

    // The announcer: cues waiting, oldest first, and each cue's cool-down in seconds.
    std::deque<int32_t>                   voiceCues;
    std::array<float, kAnnouncementCount> cueCooldowns{};
    WorldSoundState                       worldSound;

    int32_t winnerGroup = -1;
    bool    matchOver = false;
    bool    watchingOn = false;
    GameOptions    options;
    bool           revealAll = false;
    FogTexture     fogTexture;  // the fog as drawn
    SoftwareCursor cursor;

    double elapsed = 0.0;  // the running clock: seconds, advanced by the caller
    float  dt = 0.0f;      // this frame's step, seconds

private:
    bool ended_ = false;
};

// Dry ground at least 0.05 m above the water, outside the occupied-ground mask.
bool dryGroundOutsideMask(const Terrain& terrain, const Game& game, float x, float z);

}  // namespace bkn
