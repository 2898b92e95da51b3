// The Map check: can every start reach the others, is any start far behind, and
// does any road run under the ground?
//
// [SECTION] Measuring the starts
// [SECTION] Findings
// [SECTION] The window

#include "editor/panels/map_check.h"

#include "editor/app/editor_app.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <imgui.h>

namespace bkn {

namespace {

// Measures how fair a map is to each start and turns the numbers into sentences and a table.
// runMapCheck fills one row per start from the nav grid, the supply piles and the towns;
// finishMapCheck then works out the bests over the finished rows and compares each row with them.
// Findings about roads are added after that. drawMapCheck runs the measurement when ran is false
// or its button is pressed, and otherwise draws the stored result, so a later edit to the map
// shows only after another run.
constexpr ImVec4 kMapCheckGood{0.55f, 0.95f, 0.45f, 1.0f};
constexpr ImVec4 kMapCheckFinding{0.95f, 0.7f, 0.25f, 1.0f};
constexpr ImVec4 kMapCheckWarning{0.95f, 0.55f, 0.3f, 1.0f};
// Close enough to see the start, far enough to see what lies round it.
constexpr float kMapCheckLookDistance = 120.0f;
// Only the amphibious class pays it; ground paths ignore it.
constexpr float kMapCheckWaterCost = 3.0f;

//-----------------------------------------------------------------------------
// [SECTION] Measuring the starts
//-----------------------------------------------------------------------------

// The team digit of a start in the Teams text; -1 when it has none.
int32_t mapCheckTeamDigit(const std::string& teams, int32_t start) {
    // The text may be shorter than the number of starts: with "11", start 2 gets -1 instead of a
    // read past the end.
    if (start < 0 || static_cast<size_t>(start) >= teams.size()) return -1;
    const char c = teams[static_cast<size_t>(start)];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Starts of one team numbered 1 or more are allies; team 0 and no digit stand alone.
bool mapCheckAllies(const std::string& teams, int32_t a, int32_t b) {
    // With "1100", starts 0 and 1 are allies but 2 and 3 are not. A missing digit becomes 0, which
    // can't equal a team of 1 or more.
    const int32_t team = mapCheckTeamDigit(teams, a);
    return team >= 1 && std::max(mapCheckTeamDigit(teams, b), 0) == team;
}

// Sums the legs from the given point through each waypoint, moving the by-value parameter along as
// it goes. No waypoints gives 0, so callers have to rule out a missing route first.
float mapCheckPathLength(glm::vec2 from, const std::vector<glm::vec2>& waypoints) {
    float length = 0.0f;
    for (const glm::vec2& point : waypoints) {
        length += glm::distance(from, point);
        from = point;
    }
    return length;
}

// The search heads for the nearest reachable point when the goal cannot be reached:
// only a path that ends at the goal's own standing point is complete.
bool mapCheckPathArrives(const NavGrid& nav, const std::vector<glm::vec2>& waypoints, glm::vec2 goal) {
    // The goal is moved to passable ground before comparing, since a route can't end on a blocked
    // spot; one cell of difference is allowed.
    return !waypoints.empty() && glm::distance(waypoints.back(), nav.nearestPassable(goal, MoveGround)) <= nav.cellSize;
}

// Keeps the shortest and longest complete ground route to the starts that aren't allies. The row's
// position must be set first. With no complete route the row keeps its initial values, and a
// nearestEnemy of kMapCheckNone or more is read as none.
void mapCheckEnemies(MapCheckRow& row, MatchWorld& world, const std::string& teams, int32_t start, int32_t starts) {
    std::vector<glm::vec2> waypoints;
    for (int32_t other = 0; other < starts; ++other) {
        if (other == start || mapCheckAllies(teams, start, other)) continue;
        const glm::vec2 goal = world.starts[static_cast<size_t>(other)];
        bool            cutShort = false;
        // The buffer is shared by all the searches, so the previous route is dropped before it
        // could be judged as this one.
        waypoints.clear();
        world.navGrid.findPath(waypoints, row.position, goal, MoveGround, &cutShort, kMapCheckWaterCost);
        // A partial route is shorter than the real one and would pull the nearest distance down,
        // so it is left out entirely.
        if (cutShort || !mapCheckPathArrives(world.navGrid, waypoints, goal)) continue;
        const float length = mapCheckPathLength(row.position, waypoints);
        row.nearestEnemy = std::min(row.nearestEnemy, length);
        row.farthestEnemy = std::max(row.farthestEnemy, length);
    }
}

// Piles are summed in 64 bits: one pile alone may hold the largest 32-bit amount.
void mapCheckSupplies(MapCheckRow& row, MatchWorld& world) {
    // Distance is measured on the ground plane: the pile's x and z against the start's x and y,
    // with height ignored. A pile at exactly the radius is outside.
    world.registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile& pile) {
        if (glm::distance(glm::vec2(t.x, t.z), row.position) >= kMapCheckSupplyRadius) return;
        ++row.caches;
        row.supplies += pile.amount;
    });
}

// The district clustering's towns only split a town up; its own zones pay.
void mapCheckTowns(MapCheckRow& row, const MatchWorld& world) {
    for (const Town& town : world.towns) {
        if (town.fromDistrict) continue;
        // A town counts as soon as its edge comes within reach: one of radius 40 m counts while
        // its centre is nearer than 290 m. Its whole income is added, and the same town may count
        // for several starts.
        if (glm::distance(town.centre, row.position) < town.radius + kMapCheckSupplyRadius) row.townIncome += town.income;
    }
}

// Every second nav cell within the radius is sampled.
bool mapCheckBoatWater(const NavGrid& nav, glm::vec2 at) {
    if (nav.width <= 0 || nav.depth <= 0) return false;
    const float   step = 2.0f * nav.cellSize;
    // The cast rounds down. With 2 m cells the step is 4 m, giving 40 steps each way; the distance
    // test below trims that square to a circle.
    const int32_t steps = static_cast<int32_t>(kMapCheckBoatRadius / step);
    for (int32_t j = -steps; j <= steps; ++j)
        for (int32_t i = -steps; i <= steps; ++i) {
            const glm::vec2 point{at.x + static_cast<float>(i) * step, at.y + static_cast<float>(j) * step};
            if (glm::distance(point, at) >= kMapCheckBoatRadius) continue;
            // One sample that ships can occupy settles it, so the scan stops there.
            if (!nav.isBlocked(nav.cellOf(point), MoveShip)) return true;
        }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Findings
//-----------------------------------------------------------------------------

bool mapCheckFarBehind(int64_t value, int64_t best) {
    // With a best of 1000, 749 is far behind and 750 is not. A best of 0 means that no start has
    // any, so none is behind.
    return best > 0 && static_cast<double>(value) < static_cast<double>(kMapCheckBehind) * static_cast<double>(best);
}

// The cast drops the fraction, so a caller that wants rounding adds 0.5 first. A distance that
// stands for none is far too large for 64 bits and must be ruled out before the call.
std::string mapCheckWholeNumber(float value) { return std::to_string(static_cast<int64_t>(value)); }

// A map that lists its starts keeps its roads as saved: one never carved runs
// into the hills it crosses until it is laid again.
void mapCheckRoadsUnderGround(std::vector<std::string>& findings, const MatchWorld& world) {
    for (size_t i = 0; i < world.roads.size(); ++i) {
        const float under = world.terrain.roadLengthUnderGround(world.roads[i]);
        // Half a metre is the least that rounds to 1, so no finding reports 0 m.
        if (under < 0.5f) continue;
        findings.push_back("road " + std::to_string(i + 1) + " runs under the ground for " +
                           mapCheckWholeNumber(under + 0.5f) + " m; lay it again to carve it");
    }
}

}  // namespace

// Works in two passes, because a row can be judged only once the bests over all rows are known. It
// widens the bests already in the state and appends to the findings, so it needs a fresh state: a
// second call would list each finding twice.
void finishMapCheck(MapCheckState& state) {
    const int32_t starts = static_cast<int32_t>(state.rows.size());
    for (const MapCheckRow& row : state.rows) {
        state.bestSupplies = std::max(state.bestSupplies, row.supplies);
        state.bestTownIncome = std::max(state.bestTownIncome, row.townIncome);
        // A start without a route is kept out of the range; its huge distance would otherwise
        // become the high end.
        if (row.nearestEnemy < kMapCheckNone) {
            state.nearestEnemyLow = std::min(state.nearestEnemyLow, row.nearestEnemy);
            state.nearestEnemyHigh = std::max(state.nearestEnemyHigh, row.nearestEnemy);
        }
    }

    const std::string radius = mapCheckWholeNumber(kMapCheckSupplyRadius);
    for (int32_t k = 0; k < starts; ++k) {
        const MapCheckRow& row = state.rows[static_cast<size_t>(k)];
        const std::string  name = "Start " + std::to_string(k + 1);
        if (!row.reached)
            state.findings.push_back(name + " can't be reached by ground from start 1 (water, cliffs or walls "
                                            "between): tanks can't get there");
        // A lone start has nobody to reach, so that isn't reported.
        if (row.nearestEnemy >= kMapCheckNone && starts > 1)
            state.findings.push_back(name + " has no ground route to any other start");
        if (mapCheckFarBehind(row.supplies, state.bestSupplies)) {
            // The best is above 0 here, or the test above would have failed, so the division
            // holds. The share is cut to a whole number: 2 of 3 reads 66 %.
            const double share = static_cast<double>(row.supplies) * 100.0 / static_cast<double>(state.bestSupplies);
            state.findings.push_back(name + ": supplies within " + radius + " m are " +
                                     std::to_string(static_cast<int64_t>(share)) + " % of the best start's");
        }
        if (mapCheckFarBehind(row.townIncome, state.bestTownIncome))
            state.findings.push_back(name + ": town income within reach is $" + std::to_string(row.townIncome) +
                                     "/min against the best start's $" + std::to_string(state.bestTownIncome));
        if (row.caches == 0) state.findings.push_back(name + " has no supply cache within " + radius + " m");
    }

    // Two starts measure the same pair from either end, so the comparison begins at three. With a
    // low of 300 m the limit is 300 / 0.75 = 400 m, and a high beyond that is reported.
    if (starts >= 3 && state.nearestEnemyLow < kMapCheckNone &&
        state.nearestEnemyHigh > state.nearestEnemyLow / kMapCheckBehind)
        state.findings.push_back("The nearest enemy is " + mapCheckWholeNumber(state.nearestEnemyLow) +
                                 " m by road from one start but " + mapCheckWholeNumber(state.nearestEnemyHigh) +
                                 " m from another: some starts get attacked much sooner");

    // Boat water at every start or at none is even, so only a mix is a finding.
    const auto boats = std::count_if(state.rows.begin(), state.rows.end(), [](const MapCheckRow& r) { return r.boats; });
    if (boats >= 1 && boats < starts)
        state.findings.push_back(std::to_string(boats) + " of " + std::to_string(starts) +
                                 " starts have boat water by the base: only they can build a navy");
    // Set even when there are no rows, which keeps drawMapCheck from running the check again on
    // each frame.
    state.ran = true;
}

// Starts from a fresh state, since finishMapCheck only adds to what it is given. The window flag
// is carried over, or running the check would lose it.
void MapEditorApp::runMapCheck() {
    const bool open = mapCheck.windowOpen;
    mapCheck = MapCheckState{};
    mapCheck.windowOpen = open;
    if (game.world == nullptr) {
        finishMapCheck(mapCheck);
        return;
    }
    MatchWorld&        world = *game.world;
    const NavGrid&     nav = world.navGrid;
    const std::string& teams = game.editor.doc.teams;
    const int32_t      starts = world.seatsInPlay();

    std::vector<uint8_t> reachable;
    // One mask spread from start 1 answers the reached column for every row.
    if (starts >= 1) nav.reachableMask(reachable, {world.starts[0]}, MoveGround);

    mapCheck.rows.resize(static_cast<size_t>(starts));
    for (int32_t h = 0; h < starts; ++h) {
        MapCheckRow& row = mapCheck.rows[static_cast<size_t>(h)];
        row.position = world.starts[static_cast<size_t>(h)];
        if (!reachable.empty()) {
            const NavCell cell = nav.cellOf(nav.nearestPassable(row.position, MoveGround));
            // The mask is laid out row after row: on a grid 100 cells wide, row 2 and column 5
            // give index 205. The start is first moved to passable ground, as its own cell may be
            // blocked.
            const size_t  index = static_cast<size_t>(cell.row) * static_cast<size_t>(nav.width) +
                                 static_cast<size_t>(cell.col);
            row.reached = index < reachable.size() && reachable[index] != 0;
        }
        // This and the three measures after it read row.position, so it has to be filled in before
        // them.
        mapCheckEnemies(row, world, teams, h, starts);
        mapCheckSupplies(row, world);
        mapCheckTowns(row, world);
        row.boats = mapCheckBoatWater(nav, row.position);
    }
    finishMapCheck(mapCheck);
    mapCheckRoadsUnderGround(mapCheck.findings, world);
}

//-----------------------------------------------------------------------------
// [SECTION] The window
//-----------------------------------------------------------------------------

namespace {

void mapCheckCell(const char* text, bool warn) {
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    if (warn) ImGui::TextColored(kMapCheckWarning, "%s", text);
    else ImGui::TextUnformatted(text);
}

}  // namespace

void MapEditorApp::drawMapCheck() {
    if (!mapCheck.windowOpen) return;
    ImGui::SetNextWindowSize(ImVec2(620.0f, 420.0f), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, and ImGui still needs the matching End.
    if (!ImGui::Begin("Map check", &mapCheck.windowOpen)) {
        ImGui::End();
        return;
    }
    // The button stands first in the condition so that it is drawn on the frame that runs the
    // check by itself, too.
    if (ImGui::Button("Check again") || !mapCheck.ran) runMapCheck();
    ImGui::SameLine();
    ImGui::TextDisabled("Supplies and towns within %.0f m of a start; boat water within %.0f m",
                        static_cast<double>(kMapCheckSupplyRadius), static_cast<double>(kMapCheckBoatRadius));
    ImGui::Spacing();

    if (mapCheck.findings.empty()) {
        ImGui::TextColored(kMapCheckGood, "Every start is reachable and none is far behind the others.");
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, kMapCheckFinding);
        for (const std::string& finding : mapCheck.findings) ImGui::TextWrapped("%s", finding.c_str());
        ImGui::PopStyleColor();
    }

    ImGui::Spacing();
    constexpr ImGuiTableFlags kTableFlags =
        ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit;
    if (ImGui::BeginTable("starts", 8, kTableFlags)) {
        for (const char* heading :
             {"Start", "Reached", "Nearest enemy", "Farthest", "Caches", "Supplies", "Towns $/min", "Boats"})
            ImGui::TableSetupColumn(heading);
        ImGui::TableHeadersRow();
        char text[64];
        for (size_t i = 0; i < mapCheck.rows.size(); ++i) {
            const MapCheckRow& row = mapCheck.rows[i];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // What follows ## is hidden but is part of the ImGui ID, so the first row shows just
            // "1".
            std::snprintf(text, sizeof(text), "%zu##start", i + 1);
            if (ImGui::Selectable(text, false, ImGuiSelectableFlags_SpanAllColumns)) {
                Camera& camera = game.camera;
                camera.focus = row.position;
                // Only ever moves the camera back: 60 becomes 120, while 300 stays. The target
                // gets the same value so that the two agree.
                camera.distance = std::max(camera.distance, kMapCheckLookDistance);
                camera.distanceTarget = camera.distance;
            }
            ImGui::TableNextColumn();
            mapCheckCell(row.reached ? "yes" : "no", !row.reached);
            ImGui::TableNextColumn();
            if (row.nearestEnemy >= kMapCheckNone) {
                mapCheckCell("none", true);
            } else {
                std::snprintf(text, sizeof(text), "%.0f m", static_cast<double>(row.nearestEnemy));
                mapCheckCell(text, false);
            }
            ImGui::TableNextColumn();
            // With no route measured the cell stays blank; the nearest column already says none.
            if (row.farthestEnemy > 0.0f) {
                std::snprintf(text, sizeof(text), "%.0f m", static_cast<double>(row.farthestEnemy));
                mapCheckCell(text, false);
            }
            ImGui::TableNextColumn();
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(row.caches));
            mapCheckCell(text, false);
            ImGui::TableNextColumn();
            std::snprintf(text, sizeof(text), "$%lld", static_cast<long long>(row.supplies));
            // The same test as in finishMapCheck, so a coloured cell and its finding agree.
            mapCheckCell(text, mapCheckFarBehind(row.supplies, mapCheck.bestSupplies));
            ImGui::TableNextColumn();
            std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(row.townIncome));
            mapCheckCell(text, mapCheckFarBehind(row.townIncome, mapCheck.bestTownIncome));
            ImGui::TableNextColumn();
            mapCheckCell(row.boats ? "yes" : "-", false);
        }
        ImGui::EndTable();
    }
    ImGui::TextDisabled("Click a start to look at it. Routes are the ground ones tanks take; bridges and fords count.");
    ImGui::End();
}

}  // namespace bkn
