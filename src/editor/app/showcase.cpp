// The showcase batch mode's script: a 1024 m map built with every tool of the
// editor, step by step as a user would, then mirrored and saved as "Vedudive".
//
// Index
// [SECTION] Strokes, shapes and clicks
// [SECTION] Palette lookups
// [SECTION] Step line
// [SECTION] Ground and water (steps 1-15)
// [SECTION] Paint, railway and roads (steps 16-28)
// [SECTION] Town, lines and farms (steps 29-41)
// [SECTION] Things on the map, whole-map steps and the save (steps 42-51)

#include "editor/app/showcase.h"

#include <cmath>
#include <string_view>

#include <SDL3/SDL.h>

#include "data/building_def.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "editor/app/editor_app.h"
#include "editor/app/selftest.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace bkn {

// Builds a fixed demonstration map by driving the editor's tools from code and saves it.
// buildShowcaseMap makes one Script and passes it through the ground, paint, town and placing
// steps in that order, and later steps lean on what earlier ones left in the world: the river
// gives the ford, the ford places the wrecks and a cache. Tool settings live in the shared
// EditorState and stay set until something changes them, so moving a step can change what a later
// one draws. Brush groups may hold back their ground rebuild; Script::line releases it, shows a
// frame and logs the step.
glm::vec2 showcaseFordPoint(const std::vector<RiverDef>& rivers) {
    glm::vec2 ford{332.0f, 512.0f};
    if (rivers.empty() || rivers.back().points.empty()) return ford;
    // A negative best means no point has been measured yet, so the first one is taken whatever its
    // distance.
    float best = -1.0f;
    for (const RiverPoint& p : rivers.back().points) {
        const float off = std::fabs(p.z - 512.0f);
        // The strict comparison keeps the earlier of two equals: with points at z 500 and then z
        // 524, both 12 m off, the one at 500 stays.
        if (best < 0.0f || off < best) {
            best = off;
            ford = {p.x, p.z};
        }
    }
    return ford;
}

namespace showcase {

//-----------------------------------------------------------------------------
// [SECTION] Strokes, shapes and clicks
//-----------------------------------------------------------------------------

constexpr float kStrokeSeconds = 0.25f;

// A group of strokes of one brush at one point, then the ground rebuilt for the box they touched.
void strokes(Game& game, const EditorTool tool, const float radius, const glm::vec2 at, const int32_t count,
             const float seconds = kStrokeSeconds, const bool invert = false) {
    if (!game.world) return;
    EditorState& ed = game.editor;
    chooseTool(ed, tool);
    ed.brushRadius = radius;
    // Brush time adds up over the group: 4 strokes of the default 0.25 s work the ground for one
    // second, while the ford's 20 strokes of 0.5 s give ten.
    for (int32_t i = 0; i < count; ++i) game.applyTerrainBrush(at, seconds, invert);
    // Held: on a map rebuilt whole at every edit, the groups of one step share one
    // rebuild, made before anything reads what it builds.
    ed.holdRebuilds = true;
    // The hold covers just this call, so a direct edit made between groups is not held back by it.
    // The box passed is the one the strokes touched.
    game.rebuildAfterEdit(true, &ed.strokeBox[0]);
    ed.holdRebuilds = false;
}

// What the strokes held back, built now.
void letGo(Game& game) {
    // Does nothing unless a rebuild is pending, so it is cheap to call before anything that reads
    // the ground. No box is passed here, since the held groups may lie far apart.
    if (game.world && game.editor.rebuildHeld) game.rebuildAfterEdit(true, nullptr);
}

// The tool chosen, its shape's points set and the shape finished, as a user's clicks would.
void drawn(Game& game, const EditorTool tool, const std::vector<glm::vec2>& points) {
    chooseTool(game.editor, tool);
    // The points replace whatever shape was begun before, and they are set after the tool is
    // chosen, so finishDrawing works on exactly this list.
    game.editor.drawPoints = points;
    game.finishDrawing();
}

// A click of a point tool, without Shift.
void placed(Game& game, const EditorTool tool, const glm::vec2 point) {
    chooseTool(game.editor, tool);
    game.placeWithTool(point, false);
}

//-----------------------------------------------------------------------------
// [SECTION] Palette lookups
//-----------------------------------------------------------------------------

// The entry whose id is exactly id; else the first, and the log says so.
template <typename Def>
size_t paletteEntry(const std::vector<const Def*>& palette, const std::string_view id) {
    // The lookup's result is checked against the full id, so a fallback entry does not pass
    // unnoticed. The empty test has to come first, because an empty palette has nothing at any
    // index.
    const size_t index = indexOfDefNamed(palette, id);
    if (palette.empty() || palette[index] == nullptr || palette[index]->id != id)
        SDL_Log("[showcase] no '%.*s' in the palette", static_cast<int>(id.size()), id.data());
    return index;
}

// Reads game.world without a test; buildShowcaseMap turns back before any step runs if there is no
// world.
const ToolLists& palettes(Game& game) { return placingToolLists(game.editor, game.world->rules); }

//-----------------------------------------------------------------------------
// [SECTION] Ground and water (steps 1-15)
//-----------------------------------------------------------------------------

// What the later steps read of the earlier ones.
struct Script {
    // Held by value, so the step count lasts as long as the script; showcaseStepLine takes it by
    // reference and raises it.
    ShowcaseRun run;
    Game&       game;
    float       flatGround = 0.0f;  // the bare ground's height on the new map
    // The same point showcaseFordPoint falls back on, so steps that use the ford have a usable
    // place even if it was never looked up.
    glm::vec2   ford{332.0f, 512.0f};

    // Ends a step. The held rebuild comes first because the frame drawn by showcaseStepLine would
    // otherwise show ground that has not caught up with the strokes.
    void line(const std::string& text) {
        letGo(game);
        showcaseStepLine(run, text);
    }
};

// Shapes the land and the water. Order matters throughout: heights come before the river and lake
// that lie in them, and the flat ground is measured before any brush touches it.
void groundSteps(Script& s) {
    Game&        game = s.game;
    EditorState& ed = game.editor;
    s.line("a new 1024 m map");

    game.updateEditor(0.0f);
    // A copy, because the clicks below take caches out of the document's own list, and walking
    // that list while it shrinks would skip entries or read past its end.
    const std::vector<MapCache> caches = ed.doc.caches;
    chooseTool(ed, EditorTool::SupplyCache);
    for (const MapCache& cache : caches) game.placeWithTool({cache.x, cache.z}, true);
    // Read before the first stroke, so it is the height of untouched ground; the mesa's top is
    // measured from it.
    if (game.world) s.flatGround = game.world->terrain.groundHeightAt(256.0f, 512.0f);
    // The sea stands at the no-water level, 1.2 m under zero.
    SDL_Log("[showcase] the flat ground stands %.1f m above the sea", static_cast<double>(s.flatGround + 1.2f));
    s.line("Supply cache with Shift: the new map's own caches taken away");

    strokes(game, EditorTool::RaiseLower, 60.0f, {320.0f, 80.0f}, 4);
    strokes(game, EditorTool::RaiseLower, 70.0f, {460.0f, 720.0f}, 4);
    // The centre and four corners 15 m off along both axes, about 21 m away. With 34 m brushes the
    // circles overlap around the centre into one broad block.
    const glm::vec2 mesa[] = {{430.0f, 180.0f}, {415.0f, 165.0f}, {445.0f, 195.0f}, {445.0f, 165.0f}, {415.0f, 195.0f}};
    for (const glm::vec2 p : mesa) strokes(game, EditorTool::RaiseLower, 34.0f, p, 4);
    s.line("Raise: spring hill, lake rise, mesa");

    // Taken from the bare ground and not from the raised mesa, so the top comes out 11 m above its
    // surroundings however high the raising went.
    ed.flattenHeight = s.flatGround + 11.0f;
    strokes(game, EditorTool::Flatten, 32.0f, {430.0f, 180.0f}, 10);
    s.line("Flatten: the mesa's top");

    // Starts 54 m south of its upper end, which lies 34 m from the mesa's centre, just outside the
    // 32 m flattening brush. Climbing the full 11 m over that length is a slope of about one in
    // five.
    game.buildRamp({430.0f, 268.0f}, {430.0f, 214.0f});
    s.line("Ramp: up onto the mesa");

    // Angles in whole steps, so that the count does not hang on rounding.
    for (int32_t i = 0; 0.8f * float(i) < 6.28f; ++i) {
        // Eight places, i from 0 to 7: 0.8 * 7 is 5.6, and 0.8 * 8 is 6.4, past the 6.28 of a full
        // turn. The ring's 38 m radius lies just outside the flattened top.
        const float a = 0.8f * float(i);
        strokes(game, EditorTool::Smooth, 12.0f, {430.0f + 38.0f * std::cos(a), 180.0f + 38.0f * std::sin(a)}, 3);
    }
    s.line("Smooth: the mesa's shoulders");

    // No later step in this script sets the strength again, so strokes from here on start from
    // this value and not from the one the editor opened with.
    ed.brushStrength = 1.0f;
    strokes(game, EditorTool::Erode, 22.0f, {468.0f, 178.0f}, 8);
    strokes(game, EditorTool::Erode, 22.0f, {395.0f, 150.0f}, 8);
    s.line("Erode: gullies down the mesa");

    ed.roughenGrain = 8.0f;
    strokes(game, EditorTool::Roughen, 55.0f, {90.0f, 390.0f}, 6);
    strokes(game, EditorTool::Roughen, 55.0f, {90.0f, 640.0f}, 6);
    s.line("Roughen: lumpy ground west of the bases");

    // Shares its centre with the lake rise but uses a 30 m brush inside that 70 m one, leaving a
    // rim round the hollow. The lake is later filled from the same point.
    strokes(game, EditorTool::RaiseLower, 30.0f, {460.0f, 720.0f}, 3, kStrokeSeconds, true);
    s.line("Raise with Shift: the lake's hollow");

    strokes(game, EditorTool::Water, 42.0f, {345.0f, 940.0f}, 8, 0.5f);
    s.line("Water: a marsh pond in the south");

    ed.riverWidth = 16.0f;
    ed.riverDepth = 2.5f;
    ed.riverBanks = 10.0f;
    // Taken before the river is laid, so that the undo entry holds the map without it.
    game.pushUndo();
    game.layRiver({{320.0f, 95.0f}, {340.0f, 250.0f}, {325.0f, 420.0f}, {335.0f, 600.0f}, {328.0f, 780.0f},
                   {345.0f, 915.0f}});
    s.line("River: from the spring hill down to the pond");

    // Must follow layRiver, as the point is picked from the finished river's own points and not
    // from the six given above.
    if (game.world) s.ford = showcaseFordPoint(game.world->rivers);
    ed.fordDepth = 0.6f;
    strokes(game, EditorTool::Ford, 24.0f, s.ford, 20, 0.5f);
    s.line("Ford: a crossing for tanks between the bridges");

    game.editLake({460.0f, 720.0f}, false);
    s.line("Lake: the hollow filled");

    // Three places 40 to 45 m from the pond's centre at (345, 940), so they straddle the edge of
    // the 42 m water brush.
    for (const glm::vec2 p : {glm::vec2{305.0f, 925.0f}, glm::vec2{345.0f, 985.0f}, glm::vec2{385.0f, 940.0f}})
        strokes(game, EditorTool::Shore, 18.0f, p, 4);
    s.line("Shore: a beach round the pond");

    ed.harbourStyle = 0;  // mole / quay
    // Runs from about 48 m off the pond's centre to about 19 m off, so it begins on the shore and
    // ends in the water.
    drawn(game, EditorTool::HarbourWall, {{298.0f, 950.0f}, {328.0f, 948.0f}});
    s.line("Harbour wall: a mole into the pond");
}

//-----------------------------------------------------------------------------
// [SECTION] Paint, railway and roads (steps 16-28)
//-----------------------------------------------------------------------------

// One Road tool shape of a kind.
void road(Game& game, const RoadKind kind, const std::vector<glm::vec2>& points) {
    EditorState& ed = game.editor;
    chooseTool(ed, EditorTool::Road);
    ed.roadKind = static_cast<int32_t>(kind);
    ed.roadVariant = 0;
    drawn(game, EditorTool::Road, points);
}

// Paints the surface, then lays starts, railway, station and roads. It needs the river and the
// ford from the ground steps, and its roads are what the town is built along.
void paintSteps(Script& s) {
    Game&        game = s.game;
    EditorState& ed = game.editor;

    ed.paintDensity = 1.0f;
    for (const glm::vec2 p : {glm::vec2{80.0f, 512.0f}, glm::vec2{290.0f, 160.0f}, glm::vec2{285.0f, 860.0f},
                              glm::vec2{470.0f, 100.0f}})
        strokes(game, EditorTool::Woods, 42.0f, p, 8);
    s.line("Woods: four woods");

    // Same centre as the west wood but a 14 m brush against 42 m, so a ring of trees stays
    // standing round the clearing.
    strokes(game, EditorTool::Unpaint, 14.0f, {80.0f, 512.0f}, 8);
    s.line("Unpaint: a clearing in the west wood");

    if (game.world && !game.world->rivers.empty()) {
        // A copy, so the loop does not depend on the world's own list while the strokes edit and
        // rebuild that world.
        const std::vector<RiverPoint> river = game.world->rivers.back().points;
        if (river.size() > 4)
            for (size_t i = 2; i + 2 < river.size(); i += 5) {
                // The offset goes along x because the river runs roughly north to south. A 7 m
                // brush 17 m out covers 10 to 24 m from the middle, clear of the 8 m half width
                // set for the river.
                strokes(game, EditorTool::Thicket, 7.0f, {river[i].x - 17.0f, river[i].z}, 4);
                strokes(game, EditorTool::Thicket, 7.0f, {river[i].x + 17.0f, river[i].z}, 4);
            }
    }
    s.line("Thicket: bushes along the banks");

    // Eleven places, as 0.6 * 10 is 6.0 and the next would pass 6.28. Neighbours on the 40 m ring
    // are about 23.6 m apart, so the 12 m brushes just overlap into an unbroken band.
    for (int32_t i = 0; 0.6f * float(i) < 6.28f; ++i) {
        const float a = 0.6f * float(i);
        strokes(game, EditorTool::Rock, 12.0f, {430.0f + 40.0f * std::cos(a), 180.0f + 40.0f * std::sin(a)}, 4);
    }
    s.line("Rock: the mesa's cliffs");

    strokes(game, EditorTool::Mud, 20.0f, {345.0f, 900.0f}, 6);
    strokes(game, EditorTool::Mud, 16.0f, {390.0f, 960.0f}, 6);
    s.line("Mud: where the river meets the pond");

    strokes(game, EditorTool::Concrete, 16.0f, {200.0f, 512.0f}, 8);
    s.line("Concrete: the goods yard by the station");

    strokes(game, EditorTool::Tarmac, 10.0f, {440.0f, 470.0f}, 8);
    s.line("Tarmac: the town square");

    ed.shellHolesPerSecond = 4.0f;
    ed.shellHoleBiggest = 5.0f;
    strokes(game, EditorTool::BattleDamage, 18.0f, s.ford + glm::vec2{38.0f, 0.0f}, 14);
    s.line("Battle damage: shelled ground over the ford");

    // Picks which start the next click moves, so it has to change between the two clicks. The z
    // values 250 and 774 add up to 1024, which puts the bases evenly about the map's middle.
    ed.chosenStart = 0;
    placed(game, EditorTool::Start, {150.0f, 250.0f});
    ed.chosenStart = 1;
    placed(game, EditorTool::Start, {150.0f, 774.0f});
    s.line("Start: two bases in the west (the mirror makes the east's)");

    ed.roadKind = static_cast<int32_t>(RoadKind::RailDouble);
    ed.roadVariant = 0;
    drawn(game, EditorTool::Railway, {{245.0f, 12.0f}, {245.0f, 300.0f}, {243.0f, 720.0f}, {245.0f, 1012.0f}});
    s.line("Railway: a double line north to south");

    placed(game, EditorTool::Station, {256.0f, 512.0f});
    s.line("Station: a halt between the bases");

    // The second point is 20 m from the first. The next four roads begin or end 18 to 20 m from
    // (455, 455), so they reach the ring; moving the roundabout means moving those ends too.
    road(game, RoadKind::Roundabout, {{455.0f, 455.0f}, {475.0f, 455.0f}});
    ed.bridgeKind = 0;  // stone arch
    road(game, RoadKind::Country, {{190.0f, 255.0f}, {245.0f, 268.0f}, {335.0f, 300.0f}, {400.0f, 370.0f},
                                   {441.0f, 441.0f}});
    ed.bridgeKind = 1;  // steel truss
    road(game, RoadKind::Country, {{190.0f, 770.0f}, {245.0f, 752.0f}, {333.0f, 720.0f}, {410.0f, 610.0f},
                                   {455.0f, 475.0f}});
    ed.streetLights = "Peitsche";
    // Ends at (512, 512), the map's centre. A half turn leaves that point where it is, so the
    // mirrored road carries on from this one.
    road(game, RoadKind::Dual, {{469.0f, 469.0f}, {512.0f, 512.0f}});
    ed.streetLights = "Town";
    road(game, RoadKind::Street, {{437.0f, 455.0f}, {400.0f, 480.0f}, {405.0f, 540.0f}, {455.0f, 560.0f},
                                  {500.0f, 530.0f}});
    // Emptied so that the tracks, and the street drawn for the works later, do not take over the
    // town's lamps.
    ed.streetLights.clear();
    road(game, RoadKind::Track, {{150.0f, 215.0f}, {165.0f, 175.0f}, {180.0f, 140.0f}});
    // Follows the ramp's line from foot to head and goes on to the mesa's centre.
    road(game, RoadKind::Track, {{430.0f, 268.0f}, {430.0f, 214.0f}, {430.0f, 180.0f}});
    s.line("Road: a roundabout, two country roads bridging the river, a lit dual carriageway, streets, tracks");

    const glm::vec2 yard{200.0f, 512.0f};
    const glm::vec2 toFord = s.ford - glm::vec2{20.0f, 0.0f};
    // Six patches counting both ends. With the ford at (332, 512) they run from x 200 to 312, one
    // every 22.4 m.
    for (int32_t i = 0; i <= 5; ++i)
        strokes(game, EditorTool::Track, 4.0f, yard + (toFord - yard) * (0.2f * float(i)), 4);
    s.line("Track: worn ground from the yard to the ford");
}

//-----------------------------------------------------------------------------
// [SECTION] Town, lines and farms (steps 29-41)
//-----------------------------------------------------------------------------

void landUseArea(Game& game, const int32_t kind, const std::vector<glm::vec2>& corners) {
    game.editor.landUseKind = kind;
    drawn(game, EditorTool::LandUseArea, corners);
}

void boundary(Game& game, const int32_t kind, const float height, const std::vector<glm::vec2>& points) {
    game.editor.boundaryKind = kind;
    game.editor.boundaryHeight = height;
    drawn(game, EditorTool::Boundary, points);
}

// Lays out the town and the farmland. Streets and land use have to be in place before the
// buildings are laid and baked, and the single extra building comes after the bake.
void townSteps(Script& s) {
    Game&        game = s.game;
    EditorState& ed = game.editor;

    // Runs along the north side of the works area drawn below, whose edge is at z 474.
    road(game, RoadKind::Street, {{168.0f, 470.0f}, {205.0f, 468.0f}, {238.0f, 470.0f}});
    ed.landUseKind = 1;
    strokes(game, EditorTool::LandUse, 30.0f, {420.0f, 515.0f}, 4, 1.0f);
    strokes(game, EditorTool::LandUse, 24.0f, {475.0f, 540.0f}, 4, 1.0f);
    letGo(game);  // the layout reads the land use and the passability
    game.relayTownBuildings();
    s.line("Land use: houses round the streets");

    // The kinds follow the step's text: 1 for houses, 2 for shops, 3 for the works.
    landUseArea(game, 1, {{392.0f, 465.0f}, {440.0f, 470.0f}, {505.0f, 525.0f}, {460.0f, 572.0f}, {395.0f, 552.0f}});
    landUseArea(game, 1, {{395.0f, 600.0f}, {420.0f, 560.0f}, {445.0f, 572.0f}, {425.0f, 625.0f}});
    landUseArea(game, 2, {{489.0f, 449.0f}, {532.0f, 492.0f}, {492.0f, 532.0f}, {449.0f, 489.0f}});
    landUseArea(game, 2, {{392.0f, 385.0f}, {420.0f, 360.0f}, {450.0f, 425.0f}, {425.0f, 445.0f}});
    landUseArea(game, 3, {{168.0f, 474.0f}, {238.0f, 474.0f}, {238.0f, 512.0f}, {168.0f, 512.0f}});
    s.line("Land use area: more houses, shops on the main roads, a works by the station");

    game.bakeTownBuildings(false);
    s.line("bake the town");

    chooseTool(ed, EditorTool::TownBuilding);
    game.editTownBuilding({390.0f, 455.0f}, false);
    s.line("Town building: one more on the street");

    ed.brushRadius = 70.0f;
    placed(game, EditorTool::TownZone, {450.0f, 500.0f});
    s.line("Town zone: the town is worth holding");

    // The owned structures are the list the Building tool offers while an owner is chosen.
    ed.chosenItem = paletteEntry(palettes(game).ownedStructures, "Pillbox");
    // A quarter turn in radians.
    ed.placeHeading = 1.5708f;
    ed.chosenOwner = 0;
    placed(game, EditorTool::Building, {300.0f, 300.0f});
    ed.chosenOwner = 1;
    placed(game, EditorTool::Building, {298.0f, 745.0f});
    // Owner and heading go back to neutral, since later placing steps read the same two settings.
    ed.chosenOwner = -1;
    ed.placeHeading = 0.0f;
    s.line("Building: a pillbox at each bridge");

    ed.lotKind = 0;  // car park
    drawn(game, EditorTool::LotArea, {{356.0f, 548.0f}, {388.0f, 548.0f}, {388.0f, 566.0f}, {356.0f, 566.0f}});
    s.line("Lot area: the church's car park");

    boundary(game, 2, 1.6f, {{356.0f, 505.0f}, {356.0f, 540.0f}, {390.0f, 540.0f}});  // wall
    boundary(game, 4, 2.4f, {{165.0f, 475.0f}, {165.0f, 515.0f}, {241.0f, 515.0f}, {241.0f, 475.0f}});  // chain link
    s.line("Boundary: a churchyard wall, chain link round the works");

    ed.powerLineKind = "WoodPole";
    drawn(game, EditorTool::PowerLine, {{215.0f, 520.0f}, {262.0f, 500.0f}, {300.0f, 505.0f}, {365.0f, 498.0f},
                                        {402.0f, 490.0f}});
    ed.powerLineKind = "Lattice";
    drawn(game, EditorTool::PowerLine, {{60.0f, 60.0f}, {150.0f, 110.0f}, {270.0f, 120.0f}, {390.0f, 60.0f}});
    s.line("Power line: poles from the works into town, pylons across the north");

    ed.farmBoundary = 0;
    drawn(game, EditorTool::Farm, {{380.0f, 832.0f}, {490.0f, 822.0f}, {496.0f, 925.0f}, {392.0f, 932.0f}});
    s.line("Farm: fields south of the lake");

    drawn(game, EditorTool::Field, {{120.0f, 120.0f}, {210.0f, 110.0f}, {212.0f, 160.0f}});
    s.line("Field: one field north of the first base");

    chooseTool(ed, EditorTool::Crop);
    if (game.world && !game.world->fields.empty()) {
        // Takes the field just drawn to be the last in the list. Drawing it after the farm matters
        // here: the other way round, the last entry could be one of the farm's fields.
        const MapField& last = game.world->fields.back();
        game.sowCropAt({last.x, last.z}, true);
    }
    s.line("Crop: sow it");

    boundary(game, 0, 1.4f, {{118.0f, 104.0f}, {214.0f, 102.0f}});  // hedge
    s.line("Boundary: a hedge along the field");
}

//-----------------------------------------------------------------------------
// [SECTION] Things on the map, whole-map steps and the save (steps 42-51)
//-----------------------------------------------------------------------------

constexpr const char* kDescription =
    "Two against two across a river valley. A railway and a river run down each side; a town with a roundabout "
    "and its shops holds the middle, a mesa and a lake beside it. Built with every one of the editor's tools.";

// Every entry of the palette unticked, then the ones named ticked.
template <typename Def>
void tickOnly(std::vector<bool>& ticks, const std::vector<const Def*>& palette,
              const std::vector<std::string_view>& ids) {
    // Also brings the ticks to the palette's length, so that tick i belongs to entry i.
    ticks.assign(palette.size(), false);
    for (const std::string_view id : ids) {
        const size_t index = paletteEntry(palette, id);
        // The bound matters for an empty palette, where the index returned points at nothing.
        if (index < ticks.size()) ticks[index] = true;
    }
}

// True when the map was mirrored and saved.
bool placingSteps(Script& s) {
    Game&        game = s.game;
    EditorState& ed = game.editor;

    ed.cacheSupplies = 30000;
    for (const glm::vec2 p : {glm::vec2{215.0f, 200.0f}, glm::vec2{92.0f, 305.0f}, glm::vec2{215.0f, 830.0f},
                              glm::vec2{92.0f, 720.0f}})
        placed(game, EditorTool::SupplyCache, p);
    ed.cacheSupplies = 20000;
    placed(game, EditorTool::SupplyCache, s.ford + glm::vec2{-40.0f, 20.0f});
    ed.cacheSupplies = 25000;
    // About 11 m from the mesa's centre, well within the flattened top.
    placed(game, EditorTool::SupplyCache, {438.0f, 172.0f});
    s.line("Supply cache: two by each base, one at the ford, one on the mesa");

    ed.chosenOwner = -1;
    ed.chosenItem = paletteEntry(palettes(game).units, "T72B");
    ed.placeHeading = 2.6f;
    placed(game, EditorTool::Unit, s.ford + glm::vec2{34.0f, -8.0f});
    ed.chosenItem = paletteEntry(palettes(game).units, "M1A2");
    ed.placeHeading = -0.4f;
    placed(game, EditorTool::Unit, s.ford + glm::vec2{50.0f, 12.0f});
    s.line("Unit: two knocked-out tanks at the ford");

    tickOnly(ed.groupTicked, palettes(game).units, {"BMP2", "M2Bradley"});
    // One row of three at 9 m spacing is 18 m from first to last before any loosening.
    ed.groupColumns = 3;
    ed.groupRows = 1;
    ed.groupSpacing = 9.0f;
    ed.groupLoose = 0.4f;
    chooseTool(ed, EditorTool::UnitGroup);
    game.placeUnitGroup(s.ford + glm::vec2{30.0f, 32.0f}, s.ford + glm::vec2{52.0f, 38.0f});
    s.line("Unit group: a line of burnt-out carriers");

    ed.chosenItem = paletteEntry(palettes(game).props, "TreeOak");
    placed(game, EditorTool::Prop, {360.0f, 470.0f});
    ed.chosenItem = paletteEntry(palettes(game).props, "TreeBirch");
    placed(game, EditorTool::Prop, {425.0f, 482.0f});
    s.line("Prop: trees on the green");

    const std::vector<const ModelDef*>& props = palettes(game).props;
    ed.scatterTicked.assign(props.size(), false);
    // Ticks must line up with the palette entry by entry, so a null entry gets a false tick and is
    // not left out.
    for (size_t i = 0; i < props.size(); ++i)
        ed.scatterTicked[i] = props[i] != nullptr && std::string_view(props[i]->id).starts_with("Rock");
    chooseTool(ed, EditorTool::Scatter);
    ed.brushRadius = 22.0f;
    for (const glm::vec2 p : {glm::vec2{385.0f, 205.0f}, glm::vec2{478.0f, 215.0f}})
        for (int32_t i = 0; i < 4; ++i) game.scatterProps(p, false);
    s.line("Scatter: fallen rock under the mesa");

    // The box is 56 m square about the north wood's centre. Its corners are 39.6 m out, inside the
    // 42 m brush, so it is wooded right to the corners. Nothing is pasted if the copy fails.
    if (game.copyBox({262.0f, 132.0f}, {318.0f, 188.0f})) game.editorPasteRegion({292.0f, 640.0f}, 1);
    s.line("Copy / paste: the north wood copied south, turned");

    ed.ambienceSound = "AmbienceStream";
    ed.ambienceRadius = 60.0f;
    game.editAmbienceArea({335.0f, 400.0f}, false);
    ed.ambienceSound = "AmbienceBirds";
    game.editAmbienceArea({80.0f, 512.0f}, false);
    game.editAmbienceArea({460.0f, 720.0f}, false);
    ed.ambienceSound = "AmbienceWind";
    ed.ambienceRadius = 45.0f;
    game.editAmbienceArea({430.0f, 180.0f}, false);
    s.line("Ambience: the river, birds in the wood and by the lake, wind on the mesa");

    chooseTool(ed, EditorTool::Measure);
    // The opposite is the first base after a half turn: 1024 - 150 = 874 and 1024 - 250 = 774. The
    // distance logged is the root of 724² + 524², about 894 m.
    const glm::vec2 base{150.0f, 250.0f}, opposite{874.0f, 774.0f};
    game.setMeasurePoint(base, false);
    game.setMeasurePoint(opposite, false);
    const glm::vec2 span = opposite - base;
    SDL_Log("[showcase] Measure: %.0f m between the first base and its opposite",
            static_cast<double>(std::sqrt(span.x * span.x + span.y * span.y)));
    s.line("Measure: base to base");

    // Comes after all the building, because whatever was added to one half later would have no
    // counterpart on the other.
    const bool mirrored = game.mirrorMap(2, false);
    s.line("Mirror: the west half turned onto the east (a 2 v 2)");

    chooseTool(ed, EditorTool::Select);
    ed.doc.id = "Vedudive";
    ed.doc.name = "Vedudive";
    ed.doc.description = kDescription;
    // A failed mirror skips the save altogether, so a half-built map is not written, and the step
    // is then logged as NOT saved.
    const bool saved = mirrored && game.saveEditorMap(false);
    s.line(saved ? "saved" : "NOT saved");
    return saved;
}

}  // namespace showcase

//-----------------------------------------------------------------------------
// [SECTION] Step line
//-----------------------------------------------------------------------------

void showcaseStepLine(ShowcaseRun& run, const std::string& text) {
    Game& game = run.app.game;
    // Keeps the window answering the system during the long script. The quit flag is cleared after
    // this call, which may set it, and before the update that could act on it.
    game.window.pumpEvents(game.input);
    // A request to close the window waits for the end of the script.
    game.input.quitRequested = false;
    game.updateAndDraw(1.0f, 1.0f / 60.0f);
    game.window.swapBuffers();
    // Raised before it is logged, so the first step prints as 1.
    ++run.step;
    const bool said = !game.toastText.empty();
    SDL_Log("[showcase] %2d %s%s%s%s", run.step, text.c_str(), said ? "  (" : "", said ? game.toastText.c_str() : "",
            said ? ")" : "");
    // Emptied so that a step which says nothing does not repeat the message of the one before.
    game.toastText.clear();
}

bool buildShowcaseMap(MapEditorApp& app) {
    // Made before the world is tested, which is harmless: it stores references and plain defaults
    // and reads nothing from the game.
    showcase::Script script{.run = {.app = app}, .game = app.game};
    if (!app.game.world) {
        SDL_Log("[showcase] no map to build on: NOT saved");
        return false;
    }
    showcase::groundSteps(script);
    showcase::paintSteps(script);
    showcase::townSteps(script);
    return showcase::placingSteps(script);
}

}  // namespace bkn
