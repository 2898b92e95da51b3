// The Map panel: the map's name, capture points, look, water and loading picture.
//
// Index
// [SECTION] Helpers
// [SECTION] Name and capture points
// [SECTION] Points table
// [SECTION] Look
// [SECTION] Bridges, water, lists and summary
// [SECTION] Loading picture
// [SECTION] Panel

#include "editor/app/editor_app.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL3/SDL_dialog.h>
#include <imgui.h>

#include "base/ini.h"
#include "base/text.h"
#include "data/rules.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/map_document.h"
#include "map/map_paths.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "town/town_districts.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

constexpr ImVec4 kDistrictColour{0.95f, 0.70f, 0.25f, 1.0f};
// The labels to the right of the fields need about this much room.
constexpr float kLabelRoom = 100.0f;
// Station rows stand in ID scopes of their own, above any zone's index.
constexpr int32_t kStationScope = 100000;
// The dialog reads its filters until it answers, so they live for the whole run.
constexpr SDL_DialogFileFilter kPictureFilters[] = {{"Pictures", "jpg;jpeg;png"}};

// A typed number that is not a number keeps the value it replaces.
float finiteOr(const float typed, const float previous) { return std::isfinite(typed) ? typed : previous; }

// A float slider whose typed values are held to its range. Held here, not by the
// slider, which would turn a typed "inf" into its top.
bool heldSlider(const char* label, float& value, const float low, const float high, const char* format,
                const ImGuiSliderFlags flags = 0) {
    // The slider works on a copy, so the old value is still there to fall back on and to compare
    // with.
    float shown = value;
    if (!ImGui::SliderFloat(label, &shown, low, high, format, flags)) return false;
    // The finite test has to come before the clamp, as clamping would turn infinity into a limit
    // and let NaN through. In a range of 0 to 360, a typed 500 becomes 360 while "inf" keeps the
    // old value.
    const float held = std::clamp(finiteOr(shown, value), low, high);
    // A value that ends up where it was is no change, so the caller doesn't mark the map as
    // edited.
    if (held == value) return false;
    value = held;
    return true;
}

// The zones the map lists itself: not made for a station, not generated at match start.
bool isMapZone(const Town& town) { return !town.fromStation && !town.fromDistrict; }

// The town buildings whose centre lies in no map zone.
std::vector<TownBuilding> buildingsOutsideZones(const MatchWorld& world) {
    std::vector<TownBuilding> outside;
    for (const TownBuilding& building : world.townBuildings) {
        const bool inside = std::any_of(world.towns.begin(), world.towns.end(), [&](const Town& town) {
            // Station and district towns are passed over, so a building that only they cover still
            // counts as outside.
            if (!isMapZone(town)) return false;
            const float dx = building.x - town.centre.x, dz = building.z - town.centre.y;
            // The centre's y is compared with the building's z, both on the ground plane. A
            // building exactly on the rim is outside.
            return std::sqrt(dx * dx + dz * dz) < town.radius;
        });
        if (!inside) outside.push_back(building);
    }
    return outside;
}

// The file name of a path: what follows its last slash or backslash.
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // "pics/a.png" gives "a.png"; a name without a separator comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pick column of a row: ">" while it is the pick, else "o"; a click picks it.
void pickCell(MapEditorApp& app, const PickKind kind, const size_t index) {
    // The index counts in the list that the kind names, so a zone passes its place in world.towns,
    // not its row in the table.
    const Pick pick{kind, static_cast<uint64_t>(index), kNullEntity};
    const bool current = app.game.editor.pick == pick;
    // Rows share the labels ">" and "o", so the caller must have pushed an ID for the row or ImGui
    // would mix their clicks up.
    if (ImGui::Selectable(current ? ">" : "o", current)) app.selectAndFocus(pick);
    ImGui::SetItemTooltip("Select it and centre the view on it");
}

//-----------------------------------------------------------------------------
// [SECTION] Name and capture points
//-----------------------------------------------------------------------------

void drawNameAndDescription(Game& game) {
    MapDef& doc = game.editor.doc;
    if (inputString("Name", nullptr, doc.name)) game.editor.changed = true;
    // A map with no id yet shows the folder its name would give, which changes as the name is
    // typed. Once it has an id, renaming leaves the folder alone.
    const std::string folder = toLowerCopy(doc.id.empty() ? mapFolderName(doc.name) : doc.id);
    ImGui::TextDisabled("Saves to data/maps/%s%s", folder.c_str(), doc.id.empty() ? "" : "  (Save as for a copy)");

    if (inputStringMultiline("Description", doc.description, 0.0f, ImGui::GetFontSize() * 4.0f))
        game.editor.changed = true;
}

// Shows how many town buildings lie outside the zones and, on request, what clustering them would
// add. The counted result lives in the panel state, because this runs anew for each frame.
void drawDistricts(MapEditorApp& app) {
    Game&       game = app.game;
    MapDef&     doc = game.editor.doc;
    MatchWorld& world = *game.world;
    ImGui::SeparatorText("Capture points");
    if (ImGui::Checkbox("Add districts at load", &doc.districts)) game.editor.changed = true;
    helpMarker("On: town buildings outside every Town zone are grouped into more capture points when a match "
               "starts, each paying by what is there and balanced between the starts in that match. Off: only the "
               "Town zones and stations listed here are capture points, and town buildings outside them pay nobody.");

    // Worked out on each draw, so the number follows zones as they are moved or resized, and it
    // can be used to tell when an earlier count is out of date.
    const std::vector<TownBuilding> outside = buildingsOutsideZones(world);
    if (outside.empty()) {
        ImGui::TextDisabled("Every town building is inside a Town zone");
        return;
    }
    ImGui::TextDisabled("%zu town buildings outside every Town zone", outside.size());
    if (!doc.districts) return;

    MapPanelState&               kept = app.mapPanel;
    const std::vector<glm::vec2> starts = world.startSpots();
    if (ImGui::SmallButton("Count the districts")) {
        // Clusters the same outside buildings with the current starts and town rules. The result
        // is only counted and summed; the world's own towns aren't touched.
        const TownDistricts found = clusterTownDistricts(world.navGrid, outside, starts, world.rules.town);
        kept.districts = static_cast<int32_t>(found.towns.size());
        kept.districtIncome = 0;
        for (const Town& town : found.towns) kept.districtIncome += town.income;
        // Remembers how many buildings the count was made for, as the stamp that the line below
        // checks.
        kept.countedOutside = outside.size();
    }
    // A negative number means not counted yet. If 12 buildings were outside at the count and 11
    // are now, the line disappears until the button is pressed again.
    if (kept.districts >= 0 && kept.countedOutside == outside.size())
        ImGui::TextColored(kDistrictColour, "A %d-player match adds %s, $%d/min in all",
                           static_cast<int32_t>(starts.size()),
                           countOf(size_t(kept.districts), "district", "districts").c_str(), kept.districtIncome);
}

//-----------------------------------------------------------------------------
// [SECTION] Points table
//-----------------------------------------------------------------------------

void zoneRow(MapEditorApp& app, const size_t index) {
    // Zone edits go straight into the world's town, unlike a station's, which go through a list
    // that is rebuilt afterwards. Each field takes its undo step on becoming active, so one drag
    // is one step however many frames it lasts.
    Game& game = app.game;
    Town& town = game.world->towns[index];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    pickCell(app, PickKind::TownZone, index);

    ImGui::TableNextColumn();
    // A width of -FLT_MIN is ImGui's way of filling the cell up to its right edge.
    ImGui::SetNextItemWidth(-FLT_MIN);
    inputString("##name", nullptr, town.name);
    if (ImGui::IsItemActivated()) game.pushUndo();
    // The name is cleaned for the ini file only when editing ends, so the text isn't altered under
    // the cursor while typing.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        town.name = iniSafeValue(town.name);
        game.editor.changed = true;
    }

    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The drag changes a copy, so the undo step below is taken while the town still holds its old
    // income.
    int32_t income = town.income;
    const bool paid = ImGui::DragInt("##income", &income, 1.0f, 0, 2000, "%d");
    // Asks about the item drawn last, so it has to follow its field directly, before another
    // widget is drawn.
    if (ImGui::IsItemActivated()) game.pushUndo();
    if (paid) {
        // The drag's limits don't bind a number typed into the field, so it is held again here:
        // 5000 becomes 2000.
        town.income = std::clamp(income, 0, 2000);
        // A zone with buildings in it is saved with the income it was built with.
        town.baseIncome = town.income;
        game.editor.changed = true;
    }

    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    float radius = town.radius;
    const bool sized = ImGui::DragFloat("##radius", &radius, 0.5f, 15.0f, 300.0f, "%.0f m");
    if (ImGui::IsItemActivated()) game.pushUndo();
    if (sized) {
        // The finite test comes first, so a typed NaN keeps the old radius instead of passing
        // through the clamp.
        town.radius = std::clamp(finiteOr(radius, town.radius), 15.0f, 300.0f);
        game.editor.changed = true;
    }
}

// One station's row; true when its name or income changed in the list.
bool stationRow(MapEditorApp& app, const size_t index, MapStation& station) {
    // Writes only to the caller's copy of the station. The return value tells drawPointsTable to
    // rebuild the world's stations from the list.
    bool changed = false;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    pickCell(app, PickKind::Station, index);

    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    std::string name = station.name;
    inputString("##name", nullptr, name);
    // The name is taken when editing ends, not on each key, since a change leads to a rebuild. An
    // emptied field is ignored and the station keeps its name.
    if (ImGui::IsItemDeactivatedAfterEdit() && !name.empty()) {
        station.name = iniSafeValue(name);
        changed = true;
    }

    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    int32_t income = station.income;
    // The value is taken on Enter alone, so typing 250 doesn't rebuild for 2 and 25 on the way.
    // Steps of 0 hide the plus and minus buttons.
    if (ImGui::InputInt("##income", &income, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue)) {
        station.income = std::clamp(income, 0, 100000);
        changed = true;
    }

    ImGui::TableNextColumn();
    ImGui::TextDisabled("station");
    return changed;
}

// Lists the map's own zones first and the stations after them in one table. Zones are edited in
// place; station edits collect in a local list that is applied once the table is finished.
void drawPointsTable(MapEditorApp& app) {
    Game&                   game = app.game;
    MatchWorld&             world = *game.world;
    std::vector<MapStation> stations = game.listStations();
    // A station row needs an entry in both lists, so the shorter one sets the number of rows.
    const size_t            stationRows = std::min(world.stations.size(), stations.size());
    size_t                  rows = stationRows;
    bool                    listChanged = false;

    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("points", 4, kFlags)) {
        ImGui::TableSetupColumn("##pick", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch, 3.0f);
        ImGui::TableSetupColumn("$/min", ImGuiTableColumnFlags_WidthStretch, 1.5f);
        ImGui::TableSetupColumn("Radius", ImGuiTableColumnFlags_WidthStretch, 1.5f);
        ImGui::TableHeadersRow();
        for (size_t i = 0; i < world.towns.size(); ++i) {
            if (!isMapZone(world.towns[i])) continue;
            ++rows;
            // The ID is the zone's index in world.towns, not its row number, so skipped towns
            // leave gaps but no two zones share an ID.
            ImGui::PushID(static_cast<int>(i));
            zoneRow(app, i);
            ImGui::PopID();
        }
        for (size_t j = 0; j < stationRows; ++j) {
            // Station 2 gets 100002, so it can't clash with zone 2 and the two rows' fields stay
            // apart.
            ImGui::PushID(kStationScope + static_cast<int>(j));
            listChanged |= stationRow(app, j, stations[j]);
            ImGui::PopID();
        }
        ImGui::EndTable();
    } else {
        // ImGui skips a table that is out of view. The zones are counted here instead, or the line
        // at the end would claim that there are none.
        rows += static_cast<size_t>(std::count_if(world.towns.begin(), world.towns.end(), isMapZone));
    }

    // Done after the last row, so the rebuild can't change the world's lists while they are being
    // drawn. The edits are still only in the local copy, so the undo step records the world as it
    // was before them.
    if (listChanged) {
        game.pushUndo();
        game.rebuildStations(stations);
        game.editor.changed = true;
    }
    if (rows == 0) ImGui::TextDisabled("None yet: the Town zone and Station tools add them");
}

//-----------------------------------------------------------------------------
// [SECTION] Look
//-----------------------------------------------------------------------------

// True when the weather changed.
bool weatherCombo(std::string& weather) {
    const Rules& data = rules();
    std::string  preview = weather;
    if (preview.empty()) {
        // An empty weather is looked up like any other, and the preview names what the rules give
        // for it, so the default's meaning is visible.
        const WeatherDef* first = data.findWeather("");
        preview = "(the first: " + (first != nullptr ? first->id : std::string("none")) + ")";
    }
    // A closed combo ends here; EndCombo may only be called when BeginCombo returned true.
    if (!ImGui::BeginCombo("Weather", preview.c_str())) return false;
    bool chosen = false;
    // A click on the entry already in use also returns true, so the second test keeps it from
    // counting as a change.
    if (ImGui::Selectable("(default)", weather.empty()) && !weather.empty()) {
        weather.clear();
        chosen = true;
    }
    int32_t row = 0;
    for (const WeatherDef* entry : data.weatherOrder) {
        if (entry == nullptr) continue;
        // Entries are numbered for their IDs, so two with the same text would still be told apart.
        ImGui::PushID(row++);
        if (ImGui::Selectable(entry->id.c_str(), entry->id == weather) && entry->id != weather) {
            weather = entry->id;
            chosen = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return chosen;
}

// True when the sky changed.
bool skyCombo(std::string& sky) {
    const Rules& data = rules();
    // An empty sky is a real choice, meaning that the weather decides, and it is shown as such.
    if (!ImGui::BeginCombo("Sky", sky.empty() ? "(the weather's)" : sky.c_str())) return false;
    bool chosen = false;
    if (ImGui::Selectable("(the weather's)", sky.empty()) && !sky.empty()) {
        sky.clear();
        chosen = true;
    }
    int32_t row = 0;
    for (const SkyDef* entry : data.skyOrder) {
        if (entry == nullptr) continue;
        ImGui::PushID(row++);
        // As in the weather list, picking the current entry again reports no change.
        if (ImGui::Selectable(entry->id.c_str(), entry->id == sky) && entry->id != sky) {
            sky = entry->id;
            chosen = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return chosen;
}

// Gathers the changes of all its controls in one flag, so the sky is applied once at the end,
// after every field has its new value, and not at all on a frame without a change.
void drawLook(Game& game) {
    MapDef& doc = game.editor.doc;
    bool    changed = false;
    ImGui::SeparatorText("Look");
    changed |= weatherCombo(doc.weather);

    // A stored value outside 0 to 2 would index past the three labels, so it is held to them for
    // display.
    int32_t light = std::clamp(static_cast<int32_t>(doc.light), 0, 2);
    if (ImGui::Combo("Light", &light, kLights, 3) && light != static_cast<int32_t>(doc.light)) {
        doc.light = static_cast<MapLight>(light);
        // A sky chosen by name would stand in the way of the new time of day, so it is dropped.
        // The Sky combo further down shows this on the same frame.
        doc.sky.clear();
        changed = true;
    }
    helpMarker("The weather's sky for that time of day (choosing one clears the Sky below). Dusk and night switch "
               "the towns' lights on: street lamps, lit windows, shop signs and billboards.");

    // A negative elevation means that the map has no sun of its own; there is no separate flag.
    bool ownSun = doc.sunElevation >= 0.0f;
    if (ImGui::Checkbox("Own sun position", &ownSun)) {
        if (ownSun) {
            // Begins with the sun of the sky now in use, so ticking the box doesn't make the light
            // jump. The fixed 45 and 300 serve only when no sky is found.
            const SkyDef* sky = game.resolveWeatherAndLight(&doc);
            doc.sunElevation = sky != nullptr ? sky->SunElevation : 45.0f;
            doc.sunBearing = sky != nullptr ? sky->SunAzimuth : 300.0f;
        } else {
            doc.sunElevation = -1.0f;
            doc.sunBearing = -1.0f;
        }
        changed = true;
    }
    helpMarker("Where the sun (the moon, at night) stands, instead of the sky's: its shadows and the light on every "
               "slope.");
    if (ownSun) {
        // The lowest height is 2, so the slider can't reach the negative values that switch the
        // own sun off.
        changed |= heldSlider("Sun height", doc.sunElevation, 2.0f, 89.0f, "%.0f deg");
        changed |= heldSlider("Sun bearing", doc.sunBearing, 0.0f, 360.0f, "%.0f deg");
        ImGui::TextDisabled("Bearing: 0 north (top of the map), 90 east, 180 south, 270 west");
    }
    changed |= skyCombo(doc.sky);

    ImGui::SeparatorText("Shoreline");
    // The first of the four values stands for all: below 0, the map uses the shared shoreline
    // settings.
    bool ownShore = doc.shore[0] >= 0.0f;
    if (ImGui::Checkbox("Own shoreline look", &ownShore)) {
        const ShoreSettings& shore = rules().shore;
        const float          own[4] = {shore.FoamDepth, shore.FoamOpacity, shore.WetBand, shore.WetDarken};
        // Ticking copies the shared settings, so the look starts unchanged; unticking puts -1 in
        // all four. The order of own must match the sliders below: foam reach, foam, wet band, wet
        // darkening.
        for (int32_t k = 0; k < 4; ++k) doc.shore[k] = ownShore ? own[k] : -1.0f;
        changed = true;
    }
    helpMarker("Otherwise [Shore] in terrain.ini.");
    if (ownShore) {
        changed |= heldSlider("Foam reach", doc.shore[0], 0.0f, 1.5f, "%.2f m deep");
        changed |= heldSlider("Foam", doc.shore[1], 0.0f, 1.0f, "%.2f");
        changed |= heldSlider("Wet band", doc.shore[2], 0.0f, 3.0f, "%.2f m");
        changed |= heldSlider("Wet darkening", doc.shore[3], 0.0f, 1.0f, "%.2f");
    }

    if (!changed) return;
    game.editor.changed = true;
    game.applySky(&doc);
}

//-----------------------------------------------------------------------------
// [SECTION] Bridges, water, lists and summary
//-----------------------------------------------------------------------------

void setEveryRoadFixed(Game& game, const bool fixed) {
    // The undo step comes before the loop, so one undo restores every road's flag. Roads without a
    // bridge get the flag too.
    game.pushUndo();
    for (RoadPath& road : game.world->roads) road.fixed = fixed;
    game.editor.changed = true;
}

void drawBridges(Game& game) {
    ImGui::SeparatorText("Bridges");
    int32_t bridged = 0, fixed = 0;
    for (const RoadPath& road : game.world->roads) {
        // Only roads with spans that aren't rail are counted. With 5 such roads and 2 of them
        // fixed, the line reads 3 of 5.
        if (road.spans.empty() || road.isRail()) continue;
        ++bridged;
        if (road.fixed) ++fixed;
    }
    ImGui::TextDisabled("%d of %d bridged roads' bridges can be brought down", bridged - fixed, bridged);
    if (ImGui::Button("All can fall")) setEveryRoadFixed(game, false);
    ImGui::SameLine();
    if (ImGui::Button("None can fall")) setEveryRoadFixed(game, true);
    helpMarker("Every road's bridges at once; one road's on its own in the Inspector (pick the road).");
}

void drawWater(MapEditorApp& app) {
    ImGui::SeparatorText("Water level");
    float& step = app.mapPanel.waterStep;
    // The step belongs to the panel and not to the map, so the result is ignored and the map isn't
    // marked as changed. The logarithmic scale gives finer control over small steps.
    heldSlider("By", step, 0.1f, 10.0f, "%.1f m", ImGuiSliderFlags_Logarithmic);
    if (ImGui::Button("Raise the water")) app.game.shiftWaterLevel(step);
    ImGui::SameLine();
    // The same call as for raising, with the sign turned round.
    if (ImGui::Button("Lower the water")) app.game.shiftWaterLevel(-step);
    helpMarker("Floods the low ground (or drains it) across the whole map: the land, bridge decks and all, moves "
               "down or up under the sea, so every shore moves and lakes grow or shrink. Ctrl+Z puts it back.");
}

void drawLists(Game& game) {
    MapDef& doc = game.editor.doc;
    ImGui::SeparatorText("Lists");
    if (ImGui::Checkbox("Hidden (work in progress)", &doc.hidden)) game.editor.changed = true;
    helpMarker("Kept out of the game's skirmish, multiplayer and menu lists; --map still plays it.");
    if (ImGui::Checkbox("Default (behind the menu)", &doc.defaultMap)) game.editor.changed = true;
}

// Counts afresh on each draw, so the numbers follow edits without any upkeep elsewhere.
void drawAbout(Game& game) {
    const MatchWorld& world = *game.world;
    const MapDef&     doc = game.editor.doc;
    ImGui::SeparatorText("About");
    // Cells times cell size gives metres: 512 cells of 2 m are 1024 m.
    const double  width = static_cast<double>(static_cast<float>(world.terrain.width) * world.terrain.cellSize);
    const double  depth = static_cast<double>(static_cast<float>(world.terrain.depth) * world.terrain.cellSize);
    const int32_t starts = world.seatsInPlay();
    // A negative count would become a huge number when cast to size_t, so it is raised to 0 first.
    const std::string startsText = countOf(size_t(std::max(0, starts)), "start", "starts");
    // An exact comparison works here: both sides use the same cell size, so equal cell counts give
    // equal lengths.
    if (width != depth) ImGui::Text("%.0f x %.0f m, %s", width, depth, startsText.c_str());
    else ImGui::Text("%.0f m across, %s", width, startsText.c_str());

    int32_t caches = 0, civilians = 0;
    world.registry.view<SupplyPile>().each([&](const Entity) { ++caches; });
    world.registry.view<Civilian>().each([&](const Entity) { ++civilians; });
    ImGui::Text("%d caches, %zu roads, %zu farms", caches, world.roads.size(), world.farms.size());
    ImGui::Text("%d civilian buildings, %zu town buildings", civilians, world.townBuildings.size());
    if (!doc.aerial.empty())
        ImGui::TextDisabled("Aerial photo, %.0f map widths across", static_cast<double>(doc.aerialCover));
}

//-----------------------------------------------------------------------------
// [SECTION] Loading picture
//-----------------------------------------------------------------------------

void drawLoadingPicture(MapEditorApp& app) {
    MapDef& doc = app.game.editor.doc;
    ImGui::SeparatorText("Loading picture");
    {
        // The dialog's answer may arrive on another thread, so the path and its flag are read
        // under the mutex that onLoadingPicturePicked takes. The block ends the lock before any
        // widget is drawn.
        const std::lock_guard<std::mutex> hold(app.appMutex);
        if (app.picturePicked) {
            doc.picture = app.pickedPicturePath;
            app.game.editor.changed = true;
            // The answer is used once. If the flag stayed set, the next frame would bring the
            // picture back after a click on None.
            app.picturePicked = false;
        }
    }
    if (doc.picture.empty()) ImGui::TextDisabled("None: the loading screen shows the map");
    else ImGui::TextDisabled("%s", fileNameOf(doc.picture).c_str());

    if (ImGui::Button("Choose..."))
        SDL_ShowOpenFileDialog(onLoadingPicturePicked, &app, app.game.window.sdlWindow, kPictureFilters, 1, nullptr,
                               false);
    ImGui::SameLine();
    // With no picture set, the click does nothing and the map isn't marked as changed.
    if (ImGui::Button("None") && !doc.picture.empty()) {
        doc.picture.clear();
        app.game.editor.changed = true;
    }
    helpMarker("A picture (jpg or png) shown behind the loading screen while this map loads; saved into the map's "
               "folder.");
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Panel
//-----------------------------------------------------------------------------

void MapEditorApp::drawMapPanel() {
    // The draw functions below use the world without testing it, so this check covers them all.
    if (game.world == nullptr) return;
    if (ImGui::Button("Check the map")) {
        mapCheck.windowOpen = true;
        // Clearing ran makes drawMapCheck measure again, even if the window was already open with
        // an older result.
        mapCheck.ran = false;
    }
    ImGui::SetItemTooltip("Is every start reachable, and is any start short of supplies, towns or room?");

    // Leaves room for the labels: a window 400 wide gets fields of 300. The table's cells set
    // their own widths, and the matching pop has to come after the last section.
    ImGui::PushItemWidth(ImGui::GetWindowWidth() - kLabelRoom);
    drawNameAndDescription(game);
    drawDistricts(*this);
    drawPointsTable(*this);
    drawLook(game);
    drawBridges(game);
    drawWater(*this);
    drawLists(game);
    drawAbout(game);
    drawLoadingPicture(*this);
    ImGui::PopItemWidth();
}

void onLoadingPicturePicked(void* app, const char* const* paths, const int /*filter*/) {
    // SDL passes a null list on an error and an empty one when the user cancels; in both cases the
    // map keeps its picture.
    if (app == nullptr || paths == nullptr || paths[0] == nullptr) return;
    MapEditorApp&                     editor = *static_cast<MapEditorApp*>(app);
    const std::lock_guard<std::mutex> hold(editor.appMutex);
    // Copied into a string of the editor's own, because SDL's list is valid only during this call.
    // The map itself is left alone here; drawLoadingPicture moves the path into it on a later
    // frame.
    editor.pickedPicturePath = paths[0];
    editor.picturePicked = true;
}

}  // namespace bkn
