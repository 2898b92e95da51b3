// The self-test's steps: units, ships, harbour walls, the data reload and missions.

#include "editor/app/selftest_units.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <SDL3/SDL.h>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "data/unit_def.h"
#include "editor/app/selftest.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/town_records.h"

namespace bkn::selftest_units {

// Looks for a square of about 90 m in which every tested point is free, in rings going outward
// from the given centre, and returns the first that fits.
glm::vec2 freeSquareCentre(const glm::vec2 centre, const float longerSide, const SpotTest& pointFree) {
    // 46 points from -45 to +45 in steps of 2, so up to 2116 points per square; the first that is
    // not free ends the test.
    constexpr int kLattice = 46;  // -45, -43 ... +45
    const auto squareFree = [&](const glm::vec2 c) {
        for (int j = 0; j < kLattice; ++j)
            for (int i = 0; i < kLattice; ++i)
                if (!pointFree(c + glm::vec2(-45.0f + 2.0f * static_cast<float>(i), -45.0f + 2.0f * static_cast<float>(j))))
                    return false;
        return true;
    };
    for (int ring = 0;; ++ring) {
        const float r = 20.0f * static_cast<float>(ring);
        // The radius stays below 0.45 of the longer side: with 400 m that means rings of 0, 20 and
        // so on up to 160. Written as a negated comparison, so a side that is not a number ends
        // the search too.
        if (!(r < 0.45f * longerSide)) break;
        for (int turn = 0;; ++turn) {
            // Steps of half a radian, from 0 to 6.0, give 13 directions on a ring.
            const float a = 0.5f * static_cast<float>(turn);
            if (!(a < 6.283f)) break;
            const glm::vec2 c = centre + r * glm::vec2(std::cos(a), std::sin(a));
            if (squareFree(c)) return c;
        }
    }
    // When no square is free the caller gets the centre and no sign of it, so placings made there
    // may be refused.
    return centre;
}

// Scans row by row, x running fastest, and keeps 20 m away from every edge. With a width of 100
// and a step of 8, x runs from 20 to 76.
std::optional<glm::vec2> firstWaterPoint(const float width, const float depth, const float step, const SpotTest& test) {
    // A step of 0 or less would never reach the far edge, and the loops below have no other end.
    // The negated comparison turns away a step that is not a number as well.
    if (!(step > 0.0f)) return std::nullopt;
    for (int row = 0;; ++row) {
        const float w = 20.0f + step * static_cast<float>(row);
        if (!(w < depth - 20.0f)) break;
        for (int col = 0;; ++col) {
            const float u = 20.0f + step * static_cast<float>(col);
            if (!(u < width - 20.0f)) break;
            if (test({u, w})) return glm::vec2(u, w);
        }
    }
    return std::nullopt;
}

namespace {

// What the unit steps carry from one to the next.
struct UnitSteps {
    glm::vec2 s{0.0f};  // the free square's centre
    size_t    f0 = 0;   // placed things before the first placing
    size_t    f1 = 0;   // placed things before the Unit group steps
    Entity    e  = kNullEntity;  // the tagged structure
};

const ToolLists& lists(SelftestRun& run) { return placingToolLists(run.game.editor, run.world->rules); }

// Unit and structure lines of player 1 tagged "Garrison" or "HQ" in a fresh capture.
int taggedLines(Game& game) {
    // Counts in a captured map and not in the world, so the check covers what a save would
    // contain.
    const MapDef doc = game.captureEditorDoc();
    int count = 0;
    for (const MapUnit& line : doc.units)
        if (line.player == 1 && (line.tag == "Garrison" || line.tag == "HQ")) ++count;
    return count;
}

float top(const SelftestRun& run, const float x, const float z) { return run.world->terrain.heightAt(x, z); }

// Fills in s, f0 and e, on which the later steps rely. All its placings lie within 45 m of s,
// inside the square found free.
void placeTankStructureChurch(SelftestRun& run, UnitSteps& u) {
    Game&        game = run.game;
    EditorState& ed = game.editor;
    u.f0 = fromMapCount(*run.world);
    // The map may have such lines already, so only the increase is compared.
    const int t0 = taggedLines(game);

    const NavGrid&  nav = run.world->navGrid;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    u.s = freeSquareCentre(centre, std::max(run.width(), run.depth()), [&](const glm::vec2 p) {
        const NavCell cell = nav.cellOf(p);
        return !nav.isCellOccupied(cell) && !nav.isBlocked(cell, MoveGround);
    });
    const glm::vec2 s = u.s;

    ed.tool = EditorTool::Unit;
    ed.chosenOwner = 1;
    ed.placeTag = "Garrison";
    // The chosen item is an index into the list of the current tool, so each name is looked up in
    // the list that fits the tool set above.
    ed.chosenItem = indexOfDefNamed(lists(run).units, "T72B");
    game.placeWithTool(s, false);
    run.refreshWorld();
    const bool unit = fromMapCount(*run.world) == u.f0 + 1 && ed.pick.kind == PickKind::Unit;

    ed.tool = EditorTool::Building;
    ed.chosenItem = indexOfDefNamed(lists(run).ownedStructures, "PowerPlant");
    game.placeWithTool(s + glm::vec2(25.0f, -10.0f), false);
    run.refreshWorld();
    ed.chosenItem = indexOfDefNamed(lists(run).ownedStructures, "CivChurch");
    ed.placeTag = "HQ";
    game.placeWithTool(s + glm::vec2(-15.0f, 25.0f), false);
    run.refreshWorld();
    // Placing leaves the new thing picked, so this is the church, the last one placed;
    // duplicateStructure copies it.
    u.e = ed.pick.entity;

    const Registry& registry = run.world->registry;
    const size_t    owned = fromMapCount(*run.world);
    // The church is a civilian building, but placed for player 1 it must have an owner and must
    // not be marked as civilian.
    const bool      theirs = owned == u.f0 + 3 && registry.valid(u.e) && registry.allOf<Owner>(u.e) &&
                        !registry.allOf<Civilian>(u.e);
    const int tagged = taggedLines(game) - t0;
    // Three tagged lines: the tank and the power plant as Garrison, the church as HQ.
    const bool passed = unit && theirs && tagged == 3;
    if (!passed)
        SDL_Log("       unit %d, theirs %d, owned %zu (was %zu), tagged lines %d: %s", unit ? 1 : 0, theirs ? 1 : 0,
                owned, u.f0, tagged, game.toastText.c_str());
    selftestResultLine(run, "place a side's tank, structure and civilian building, tagged", passed);
}

void duplicateStructure(SelftestRun& run, const UnitSteps& u) {
    Game&        game = run.game;
    EditorState& ed = game.editor;
    bool         passed = false;
    if (run.world->registry.valid(u.e)) {
        ed.pick = Pick{PickKind::Structure, 0, u.e};
        // Facing and tag are taken by value before the copy is made, so the check afterwards does
        // not depend on the source's components staying where they are.
        const float   h = run.world->registry.get<Transform>(u.e).yaw;
        const FromMap* source = run.world->registry.tryGet<FromMap>(u.e);
        // -2 stands for a source without FromMap.
        const int32_t tag = source != nullptr ? source->tag : -2;
        game.duplicatePick();
        run.refreshWorld();
        const Registry& registry = run.world->registry;
        // The copy is expected to become the new pick; if the pick is still the source, nothing
        // was made.
        const Entity    d = ed.pick.entity;
        const bool      made = d != u.e && registry.valid(d);
        const Owner*    owner = made ? registry.tryGet<Owner>(d) : nullptr;
        const FromMap*  copyTag = made ? registry.tryGet<FromMap>(d) : nullptr;
        passed = made && owner != nullptr && owner->seat == 1 &&
                 std::fabs(registry.get<Transform>(d).yaw - h) < 0.01f && copyTag != nullptr &&
                 copyTag->tag == tag && fromMapCount(*run.world) == u.f0 + 4;
    }
    selftestResultLine(run, "duplicate a structure: owner, facing and tag kept", passed);
}

// The block is laid, picked and removed round this one point, so the three steps must share it.
glm::vec2 groupPoint(const UnitSteps& u) { return u.s + glm::vec2(-25.0f, -30.0f); }

void unitGroupBlockAndLine(SelftestRun& run, UnitSteps& u) {
    Game&        game = run.game;
    EditorState& ed = game.editor;
    ed.tool = EditorTool::UnitGroup;
    const ToolLists& l = lists(run);
    // One mark for each entry of the unit list, all cleared, so only the two types ticked below
    // take part.
    ed.groupTicked.assign(l.units.size(), false);
    if (!l.units.empty()) {
        ed.groupTicked[indexOfDefNamed(l.units, "T72B")] = true;
        ed.groupTicked[indexOfDefNamed(l.units, "BMP2")] = true;
    }
    // Three by two makes 6 units. At a spacing of 10 they cover 20 by 10, which fits the boxes of
    // 24 by 24 used later.
    ed.groupColumns = 3;
    ed.groupRows = 2;
    ed.groupSpacing = 10.0f;
    ed.groupLoose = 0.0f;
    ed.placeTag = "Squadron";
    u.f1 = fromMapCount(*run.world);
    const uint64_t  e1 = ed.editCount;
    const glm::vec2 p1 = groupPoint(u);

    const size_t k1 = game.placeUnitGroup(p1, p1);
    run.refreshWorld();
    // Six units must count as a single edit, because one undo has to take them all back.
    const bool block = k1 == 6 && fromMapCount(*run.world) == u.f1 + 6 && ed.groupPicked.size() == 6 &&
                       ed.editCount == e1 + 1;
    // The same block again finds its places taken. It must lay nothing and count no edit, or the
    // undos in unitGroupRemove would come out one short.
    const size_t k2 = game.placeUnitGroup(p1, p1);
    run.refreshWorld();
    const bool again = k2 == 0 && fromMapCount(*run.world) == u.f1 + 6 && ed.editCount == e1 + 1;

    ed.groupRows = 1;
    ed.groupDragLays = 0;  // a front line
    // A drag of 40 m at a spacing of 10 gives 40 / 10 + 1 = 5 units. The line lies 18 m from the
    // block's centre, outside the box of 12 to each side.
    const size_t k3 = game.placeUnitGroup(u.s + glm::vec2(-40.0f, -12.0f), u.s + glm::vec2(0.0f, -12.0f));
    run.refreshWorld();
    const bool passed = block && again && k3 == 5;
    if (!passed)
        SDL_Log("       block %zu, again %zu, line %zu, owned %zu (was %zu): %s", k1, k2, k3,
                fromMapCount(*run.world), u.f1, game.toastText.c_str());
    selftestResultLine(run, "unit group: a block and a line laid, nothing stacked", passed);
}

void unitGroupChange(SelftestRun& run, const UnitSteps& u) {
    Game&           game = run.game;
    const glm::vec2 p1 = groupPoint(u);
    game.pickUnitsInBox(p1 - glm::vec2(12.0f), p1 + glm::vec2(12.0f), false);
    game.changePickedUnits(0, 1, std::string("Reserve"), std::nullopt);
    run.refreshWorld();
    const MatchWorld& w = *run.world;
    const std::vector<Entity>& picked = game.editor.groupPicked;
    // The count is tested first, since an empty selection would pass the loop without a single
    // check.
    bool passed = picked.size() == 6;
    for (const Entity e : picked) {
        const Owner*   owner = w.registry.valid(e) ? w.registry.tryGet<Owner>(e) : nullptr;
        const FromMap* from = w.registry.valid(e) ? w.registry.tryGet<FromMap>(e) : nullptr;
        // The tag is an index into the names. It is checked for a negative value before the cast
        // and against the size before it is used.
        passed = passed && owner != nullptr && owner->seat == 0 && w.registry.allOf<Immobile>(e) && from != nullptr &&
                 from->tag >= 0 && static_cast<size_t>(from->tag) < w.tagNames.size() &&
                 w.tagNames[static_cast<size_t>(from->tag)] == "Reserve";
    }
    selftestResultLine(run, "unit group: picked units' owner, immobile and tag changed together", passed);
}

void unitGroupRemove(SelftestRun& run, const UnitSteps& u) {
    Game&           game = run.game;
    const glm::vec2 p1 = groupPoint(u);
    const size_t    k = game.removeUnitsInBox(p1 - glm::vec2(12.0f), p1 + glm::vec2(12.0f));
    run.refreshWorld();
    // The block's 6 are gone and the line's 5 remain.
    const bool removed = k == 6 && fromMapCount(*run.world) == u.f1 + 5;
    game.undoOrRedo(false);
    run.refreshWorld();
    const bool back = fromMapCount(*run.world) == u.f1 + 11;
    // Three more undos take back the change of owner and tag, the line and the block, in that
    // order. The refused second block left nothing to undo.
    for (int i = 0; i < 3; ++i) {
        game.undoOrRedo(false);
        run.refreshWorld();
    }
    const size_t owned = fromMapCount(*run.world);
    const bool   passed = removed && back && owned == u.f1;
    if (!passed)
        SDL_Log("       removed %zu, back %d, owned %zu (was %zu): %s", k, back ? 1 : 0, owned, u.f1,
                game.toastText.c_str());
    // The group steps left Squadron here, and the tag would go on to whatever is placed next.
    game.editor.placeTag = "Garrison";
    selftestResultLine(run, "unit group: a box removed, undo brings it back", passed);
}

// The boat, the big ship and the scenery unit, as the map's water allows.
void shipSteps(SelftestRun& run, const UnitSteps& u) {
    Game&          game = run.game;
    EditorState&   ed = game.editor;
    const NavGrid& nav = run.world->navGrid;
    // Any cell open to ships will do for the boat; whether it is deep enough for big ships is not
    // asked.
    const std::optional<glm::vec2> deep = firstWaterPoint(run.width(), run.depth(), 8.0f, [&](const glm::vec2 p) {
        return !nav.isBlocked(nav.cellOf(p), MoveShip);
    });
    // Water where ordinary ships can go but deep ones cannot. The finer step of 4 catches narrower
    // strips.
    const std::optional<glm::vec2> shallow = firstWaterPoint(run.width(), run.depth(), 4.0f, [&](const glm::vec2 p) {
        const NavCell cell = nav.cellOf(p);
        return !nav.isBlocked(cell, MoveShip) && nav.isBlocked(cell, MoveDeepShip);
    });
    // On a map without water the step ends here, and the scenery unit further down is left out
    // with the rest.
    if (!deep) return;

    ed.tool = EditorTool::Unit;
    ed.chosenItem = indexOfDefNamed(lists(run).units, "PBR");
    ed.placeTag.clear();
    const size_t u0 = fromMapCount(*run.world);
    game.placeWithTool(*deep, false);
    // The second boat goes on the free land square, so the count may rise by one only.
    game.placeWithTool(u.s + glm::vec2(10.0f, 10.0f), false);
    run.refreshWorld();
    selftestResultLine(run, "place a boat on the water, not on land", fromMapCount(*run.world) == u0 + 1);
    if (!shallow) return;

    ed.chosenItem = indexOfDefNamed(lists(run).units, "Burke");
    const size_t a = fromMapCount(*run.world);
    game.placeWithTool(*shallow, false);
    run.refreshWorld();
    const size_t b = fromMapCount(*run.world);
    // The same ship at the same spot, so the flag alone accounts for the different outcome. It is
    // reset below so that later placings respect the depth again.
    ed.ignoreWaterDepth = true;
    game.placeWithTool(*shallow, false);
    run.refreshWorld();
    const size_t c = fromMapCount(*run.world);
    ed.ignoreWaterDepth = false;
    const Registry& registry = run.world->registry;
    // The pick after the second placing is the moored ship, which must be immobile.
    const Entity    moored = ed.pick.entity;
    selftestResultLine(run, "a big ship in shallow water: refused, then moored with Ignore water depth",
                       b == a && c == a + 1 && registry.valid(moored) && registry.allOf<Immobile>(moored));

    ed.chosenItem = indexOfDefNamed(lists(run).units, "T72B");
    // An owner of -1 means nobody: the tank must turn up among the props and leave the count of
    // placed things unchanged.
    ed.chosenOwner = -1;
    const size_t q0 = run.world->decorProps.size();
    const size_t f = fromMapCount(*run.world);
    game.placeWithTool(u.s + glm::vec2(-20.0f, -20.0f), false);
    run.refreshWorld();
    ed.chosenOwner = 1;
    selftestResultLine(run, "a unit for nobody is scenery: a prop, not a unit",
                       run.world->decorProps.size() == q0 + 1 && fromMapCount(*run.world) == f);
}

void moleAndSeaWall(SelftestRun& run, const UnitSteps& u) {
    EditorState& ed = run.game.editor;
    const float  sx = u.s.x, sz = u.s.y;
    const size_t b0 = run.world->boundaries.size();
    // The lowest ground that counts as raised: 1.2 below the harbour height, with 0.05 to spare. A
    // harbour height of 3.0 gives 1.75.
    const float  t = ed.harbourHeight - 1.2f - 0.05f;

    ed.tool = EditorTool::HarbourWall;
    ed.harbourStyle = 0;  // mole / quay
    drawAndFinish(run, {{sx - 30.0f, sz - 40.0f}, {sx + 30.0f, sz - 40.0f}});
    // The ground in the middle of the mole must be raised, and the mole must add two boundaries.
    const bool mole = top(run, sx, sz - 40.0f) >= t && run.world->boundaries.size() == b0 + 2;

    ed.harbourStyle = 1;  // sea wall
    // Measured before the wall is drawn, to know whether the ground on either side was high
    // already.
    const float before45 = top(run, sx, sz + 45.0f), before35 = top(run, sx, sz + 35.0f);
    drawAndFinish(run, {{sx - 30.0f, sz + 40.0f}, {sx + 30.0f, sz + 40.0f}});
    // A sea wall raises one side only, so exactly one of the points 5 m to each side may reach t.
    // If one was that high before, the comparison says nothing and the check is passed.
    const bool oneSided = (top(run, sx, sz + 35.0f) >= t) != (top(run, sx, sz + 45.0f) >= t) || before45 >= t ||
                          before35 >= t;
    // The mole's two boundaries and one for the sea wall.
    selftestResultLine(run, "draw a mole and a sea wall",
                       mole && oneSided && run.world->boundaries.size() == b0 + 3);
}

void dataReload(SelftestRun& run) {
    Game&       game = run.game;
    std::string message;
    const bool  reloaded = game.reloadDataKeepWorld(message);
    run.refreshWorld();
    const MatchWorld& w = *run.world;
    bool kept = true;
    for (const TownBuilding& building : w.townBuildings) {
        // A building without a plot has nothing to look up and does not count against the result.
        if (building.plot == nullptr) continue;
        bool listed = false;
        // Compares addresses, not contents: after the reload each building must point into the
        // list now in force, and an equal plot elsewhere would not do.
        for (const PlotDef& plot : rules().town.plots) listed = listed || &plot == building.plot;
        kept = kept && listed;
    }
    // The meshes are built only after the reload worked and every plot was found in the list.
    if (reloaded && kept) game.buildTownMeshes(-1, -1);
    selftestResultLine(run, "data reload keeps the town " + message, reloaded && kept);
}

}  // namespace

}  // namespace bkn::selftest_units

namespace bkn {

void unitAndMissionSteps(SelftestRun& run) {
    using namespace selftest_units;
    run.refreshWorld();
    // Without a world the whole group is left out, the missions included, and no result line is
    // written.
    if (run.world == nullptr) return;
    // Carries the free square, the counts and the church from step to step, so the steps cannot be
    // reordered: the group steps, for one, end with undos that must meet their own edits.
    UnitSteps u;
    placeTankStructureChurch(run, u);
    duplicateStructure(run, u);
    unitGroupBlockAndLine(run, u);
    unitGroupChange(run, u);
    unitGroupRemove(run, u);
    shipSteps(run, u);
    moleAndSeaWall(run, u);
    dataReload(run);
    selftest_missions::missionSteps(run);
}

}  // namespace bkn
