// The tools table, the number keys, the road kinds and the rules of choosing
// a tool and stepping the brush.
//
// Index
// [SECTION] Tools table
// [SECTION] Number keys and tool classes
// [SECTION] Road kinds
// [SECTION] Choosing and stepping
// [SECTION] Placing lists

#include "editor/tools/tools_table.h"

#include <algorithm>
#include <string_view>

#include "data/building_def.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/unit_def.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Tools table
//-----------------------------------------------------------------------------

using T = EditorTool;

// Holds the editor's fixed tool tables and the small rules applied when a tool is chosen, a brush
// is stepped or a placing list is needed. Lookups scan the tables by id or key, so row order does
// not have to match the enum's. Choosing a tool corrects the road kind to suit it, while leftovers
// of the previous tool are dropped by a separate call, keepToolStateRules. The placing lists are
// built from the rules on first use, then kept in the editor state as pointers into those rules.
const std::array<ToolEntry, 46> kToolTable = {{
    {T::RaiseLower, "Raise / Lower", "Ground",
     "LMB raises or lowers the ground (pick which below); Shift+LMB does the other"},
    {T::Smooth, "Smooth", "Ground", "LMB smooths bumps and steps"},
    {T::Flatten, "Flatten", "Ground", "LMB levels to the height first clicked"},
    {T::Water, "Water", "Ground", "LMB digs a lake 2.5 m deep, Shift+LMB fills it in"},
    {T::Shore, "Shore", "Ground", "LMB shapes a gentle beach at the waterline, Shift+LMB a steep bank"},
    {T::Ford, "Ford", "Ground",
     "LMB paints a ford over a river or shallows: the bed raised to wading depth, tanks and infantry cross "
     "there; Shift+LMB takes the ford away"},
    {T::Roughen, "Roughen", "Ground",
     "LMB breaks smooth ground into lumps and hollows (Grain sets their size); Shift+LMB smooths them away"},
    {T::Erode, "Erode", "Ground",
     "LMB lets rain wear the ground: rills and gullies cut into slopes, silt laid below them"},
    {T::Woods, "Woods", "Paint", "LMB plants woodland, Shift+LMB clears it"},
    {T::Thicket, "Thicket", "Paint", "LMB paints bushes, Shift+LMB clears them"},
    {T::Rock, "Rock", "Paint", "LMB paints bare rock, Shift+LMB clears it"},
    {T::Track, "Track", "Paint", "LMB paints a dirt track, Shift+LMB clears it"},
    {T::Mud, "Mud", "Paint", "LMB paints mud (stream beds), Shift+LMB clears it"},
    {T::Concrete, "Concrete", "Paint",
     "LMB paints concrete hardstanding (no grass on it), Shift+LMB clears it"},
    {T::Tarmac, "Tarmac", "Paint", "LMB paints tarmac (no grass on it), Shift+LMB clears it"},
    {T::LandUse, "Land use", "Paint",
     "LMB paints the land use generated town buildings stand on (they are laid out again when you let go), "
     "Shift+LMB clears it"},
    {T::BattleDamage, "Battle damage", "Paint",
     "LMB scorches the ground and pocks it with shell holes; Shift+LMB clears the scorching (the holes stay: "
     "Smooth them away)"},
    {T::Unpaint, "Unpaint", "Paint", "LMB clears every kind of paint"},
    {T::Road, "Road", "Build",
     "Click points; Enter, or the last point again, finishes. Shift+click removes a road"},
    {T::Railway, "Railway", "Build",
     "Click points; Enter, or the last point again, finishes. Shift+click removes a line"},
    {T::Farm, "Farm", "Build", "Click corners; click the first again to close. Shift+click removes a farm"},
    {T::Field, "Field", "Build",
     "Click two corners for one side, then a third point for its width. Shift+click removes a field"},
    {T::Crop, "Crop", "Build", "LMB sows the chosen crop on the field clicked, Shift+LMB a random one"},
    {T::Select, "Select", "Place", "Click to pick anything placed, drag to move it"},
    {T::Start, "Start", "Place", "LMB moves the chosen start (levelling a base), Shift+LMB removes the last"},
    {T::SupplyCache, "Supply cache", "Place", "LMB adds a cache, Shift+LMB removes one"},
    {T::Building, "Building", "Place",
     "LMB places a building (a civilian one, or with an owner any structure: that side's), Space turns it, "
     "Shift+LMB removes one"},
    {T::Unit, "Unit", "Place",
     "LMB places a unit for the chosen start (ships on the water), Space turns it, Shift+LMB removes one"},
    {T::UnitGroup, "Unit group", "Place",
     "Click lays a block of the ticked units, drag lays a front line (or fills a box); Space turns them. "
     "Shift+drag removes placed units, Ctrl+drag picks them to change together (Ctrl+Shift adds), Delete "
     "removes the picked"},
    {T::RoadTile, "Road tile", "Place", "LMB lays a 12 m road tile, Space turns it, Shift+LMB removes one"},
    {T::Prop, "Prop", "Place",
     "LMB places a prop (trees, rocks, cars, animals...), Space turns it, Shift+LMB removes one"},
    {T::Scatter, "Scatter", "Place",
     "Hold LMB to scatter the ticked props over the brush, Shift+LMB to clear props"},
    {T::TownZone, "Town zone", "Place", "LMB adds a capturable town zone, Shift+LMB removes one"},
    {T::TownBuilding, "Town building", "Place",
     "LMB puts up a town building of the chosen plot, facing the nearest road; Shift+LMB knocks one down"},
    {T::LotArea, "Lot area", "Build",
     "Click corners; click the first again to close: a car park, garden or courtyard. Shift+click removes "
     "one"},
    {T::Boundary, "Boundary", "Build",
     "Click points along a hedge, fence or wall; click the last again (or Enter) to finish. Shift+click "
     "removes one"},
    {T::HarbourWall, "Harbour wall", "Build",
     "Click points along a quay or mole; click the last again (or Enter) to finish: a walled deck through the "
     "water, dredged deep alongside for ships"},
    {T::LandUseArea, "Land use area", "Build",
     "Click corners round residential, commercial or industrial land; click the first again to close: it is "
     "filled with town buildings"},
    {T::Station, "Station", "Place",
     "LMB puts a railway station beside the nearest line (its trains stop there and can pay whoever holds "
     "it), Shift+LMB removes one"},
    {T::River, "River", "Ground",
     "Click points along its course; Enter, or the last point again, finishes: water running downhill from "
     "the higher end, in a channel shaped under it"},
    {T::PowerLine, "Power line", "Build",
     "Click where each pylon or pole stands, one after another; click the last again (or Enter) to finish: "
     "wires are hung pole to pole. Shift+click removes a line"},
    {T::Measure, "Measure", "Place",
     "Click one point, then another: the distance and the rise, a unit's ranges at the first and where its "
     "gun reaches over the ground. Shift+click clears"},
    {T::Ramp, "Ramp", "Ground",
     "Click the foot, then the top: an even slope between them, Width across, its sides graded back to the "
     "land"},
    {T::Lake, "Lake", "Ground",
     "Click in a hollow: water fills it to just under its rim, above the sea (dig the hollow first: Raise "
     "with Shift). Shift+click takes a lake away"},
    {T::CopyPaste, "Copy / paste", "Place",
     "Drag a box to copy the ground there and everything on it; click to paste it (Space turns it). Save it "
     "as a stamp to use in any map"},
    {T::Ambience, "Ambience", "Place",
     "Click to make an area where a sound is heard (a stream, wind, birdsong) while the camera is near; "
     "Shift+click takes the nearest away"},
}};

// The reference points into the static table, so it stays valid for the whole run and callers may
// keep it.
const ToolEntry& toolEntry(const EditorTool id) {
    for (const ToolEntry& entry : kToolTable)
        if (entry.id == id) return entry;
    // An id without a row gets the Raise / Lower row, so callers need no null check but also get
    // no sign that the lookup failed.
    return kToolTable[0];
}

//-----------------------------------------------------------------------------
// [SECTION] Number keys and tool classes
//-----------------------------------------------------------------------------

const std::array<NumberKeyTool, 10> kNumberKeyTools = {{
    {'1', T::Select},
    {'2', T::RaiseLower},
    {'3', T::Smooth},
    {'4', T::Flatten},
    {'5', T::Woods},
    {'6', T::Road},
    {'7', T::River},
    {'8', T::Prop},
    {'9', T::Unit},
    {'0', T::Measure},
}};

// Keys are compared as characters, not numbers: '0' is the last row and gives Measure. The result
// tells the caller whether the key belongs to a tool at all.
bool toolForNumberKey(const char key, EditorTool& tool) {
    for (const NumberKeyTool& entry : kNumberKeyTools)
        if (entry.key == key) {
            tool = entry.tool;
            return true;
        }
    // The caller's tool is left untouched here, so passing in the current tool is harmless when
    // the key is not in the table.
    return false;
}

// applyTerrainBrush returns early for a tool that fails this test, so it decides which tools can
// dab.
bool isBrushTool(const EditorTool tool) {
    const int32_t id = static_cast<int32_t>(tool);
    // Rests on the order of the enum: each value from 0 up to Unpaint counts as a brush. A new
    // brush tool must be numbered within that range, and a tool that is not a brush must come
    // after Unpaint.
    return id >= 0 && id <= static_cast<int32_t>(T::Unpaint);
}

// Tools that build a shape from several clicked points. keepToolStateRules clears drawPoints for a
// tool not listed here, so a new tool that collects its clicks there must be added or it loses
// them.
bool isDrawingTool(const EditorTool tool) {
    switch (tool) {
        case T::Road:
        case T::Railway:
        case T::Farm:
        case T::Field:
        case T::LotArea:
        case T::Boundary:
        case T::LandUseArea:
        case T::HarbourWall:
        case T::River:
        case T::PowerLine:
        case T::Ramp:
            return true;
        default:
            return false;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Road kinds
//-----------------------------------------------------------------------------

const std::array<RoadKindChoice, 12> kRoadKindTable = {{
    {0, 0, "Country road"},
    {1, 0, "Dirt track"},
    {5, 0, "Town street"},
    {6, 1, "One-way, 1 lane"},
    {6, 2, "One-way, 2 lanes"},
    {6, 3, "One-way, 3 lanes"},
    {7, 2, "Dual carriageway"},
    {7, 3, "Dual carriageway, 3 lanes"},
    {8, 1, "Roundabout (centre, then edge)"},
    {2, 0, "Single track"},
    {3, 0, "Double track"},
    {4, 0, "Electrified double track"},
}};

// Kinds 2, 3 and 4 are the three track rows that end kRoadKindTable. Road and Railway share one
// roadKind field, and this range is what tells them apart.
bool isRailwayKind(const int32_t roadKind) { return roadKind >= 2 && roadKind <= 4; }

//-----------------------------------------------------------------------------
// [SECTION] Choosing and stepping
//-----------------------------------------------------------------------------

void chooseTool(EditorState& state, const EditorTool tool) {
    state.tool = tool;
    // Only a kind of the wrong family is replaced. Going from Road to Tarmac and back keeps a dual
    // carriageway, but coming from Railway with kind 3 gives kind 0, the country road.
    if (tool == T::Road && isRailwayKind(state.roadKind)) {
        state.roadKind = 0;
        // The variant has meaning only together with its kind, so both change at once. Leaving
        // kind 7, variant 3 for Railway without this reset would give the pair 2, 3, which has no
        // row in the table.
        state.roadVariant = 0;
    } else if (tool == T::Railway && !isRailwayKind(state.roadKind)) {
        state.roadKind = 2;
        state.roadVariant = 0;
    }
}

// Drops state that the current tool cannot use. It looks only at the state as it stands, so it can
// be called repeatedly and has to run after the tool or the pick has changed.
void keepToolStateRules(EditorState& state) {
    // Going from one drawing tool to another, say Road to River, keeps the points, since both pass
    // the test.
    if (!isDrawingTool(state.tool)) state.drawPoints.clear();
    if (state.tool != T::Select) {
        state.picks.clear();
        state.boxSelecting = false;
        state.draggingPicks = false;
    }
    // A single pick and a group of picks exclude each other, and the single one wins. Code that
    // wants a group must first set pick back to None, or the group is emptied here.
    if (state.pick.kind != PickKind::None) state.picks.clear();
    if (state.tool != T::UnitGroup) state.groupBoxDrag = false;
}

// One key press changes the radius by a quarter and the strength by two fifths.
constexpr float kRadiusStep = 1.25f;
constexpr float kStrengthStep = 1.4f;

void stepBrushRadius(EditorState& state, const bool grow) {
    const float next = grow ? state.brushRadius * kRadiusStep : state.brushRadius / kRadiusStep;
    // The limits break that symmetry: 100 grows to 125 and is held at 120, and the next step down
    // gives 96, not 100.
    state.brushRadius = std::clamp(next, 2.0f, 120.0f);
}

void stepBrushStrength(EditorState& state, const bool grow) {
    const float next = grow ? state.brushStrength * kStrengthStep : state.brushStrength / kStrengthStep;
    // Likewise 4.0 grows to 5.6 and is held at 5.0. The lower limit keeps the strength above zero,
    // from where multiplying could never raise it again.
    state.brushStrength = std::clamp(next, 0.1f, 5.0f);
}

// Wraps a stored choice into a list of another length: choice 7 in a list of 5 gives 2. An empty
// list gives 0, which avoids a modulo by zero but is not a valid index, so callers must check for
// emptiness before using it.
size_t chosenListIndex(const size_t chosen, const size_t length) { return length == 0 ? 0 : chosen % length; }

//-----------------------------------------------------------------------------
// [SECTION] Placing lists
//-----------------------------------------------------------------------------

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Models drawn for a unit or building type: its own and its factions' models.
template <class Def>
void addModelsOf(const Def& def, std::vector<const ModelDef*>& out) {
    if (def.Model != nullptr) out.push_back(def.Model);
    // The same model may be added several times when types share it. That does no harm, because
    // the result is only searched.
    for (const FactionModelRef& ref : def.FactionModel)
        if (ref.model != nullptr) out.push_back(ref.model);
}

}  // namespace

// Once the lists are built the rules argument is no longer read. Code that replaces or reloads the
// rules must clear listsBuilt, or the old pointers are handed out again.
const ToolLists& placingToolLists(EditorState& state, const Rules& rules) {
    if (!state.listsBuilt) {
        buildToolLists(rules, state.toolLists);
        state.listsBuilt = true;
    }
    return state.toolLists;
}

// Stores the addresses of elements inside rules, so rules must outlive the lists, and its
// containers must not move their elements meanwhile.
void buildToolLists(const Rules& rules, ToolLists& lists) {
    // Starting from empty lists lets a rebuild replace the old entries instead of doubling them.
    lists = ToolLists{};
    // Civilian types whose id begins with "Civ" are left out here, and so out of ownedStructures
    // too, which copies this list below. The match is case-sensitive.
    for (const BuildingDef& def : rules.buildings)
        if (def.Civilian && !startsWith(def.id, "Civ")) lists.civilianBuildings.push_back(&def);
    for (const BuildingDef& def : rules.buildings)
        if (!def.Civilian) lists.ownedStructures.push_back(&def);
    // Must follow both loops above. The civilian types come after all the others, so with 20 owned
    // types the first civilian one has index 20.
    lists.ownedStructures.insert(lists.ownedStructures.end(), lists.civilianBuildings.begin(),
                                 lists.civilianBuildings.end());
    for (const UnitDef& def : rules.units) lists.units.push_back(&def);

    std::vector<const ModelDef*> typeModels;
    for (const BuildingDef& def : rules.buildings) addModelsOf(def, typeModels);
    for (const UnitDef& def : rules.units) addModelsOf(def, typeModels);
    for (const ModelDef& model : rules.models) {
        // Tested before the type check, so a model with "Road" anywhere in its id becomes a road
        // tile even if a unit or building uses it, and never a prop.
        if (contains(model.id, "Road") || contains(model.id, "FarmTrack")) {
            lists.roadTiles.push_back(&model);
            continue;
        }
        // Compares addresses, not ids, so a type's model is recognised only when its pointer
        // refers to the very element in rules.models.
        const bool ofType = std::find(typeModels.begin(), typeModels.end(), &model) != typeModels.end();
        // Models with a unit or building type are placed through that type, and supply caches have
        // their own tool, so neither is offered again as a prop.
        if (ofType || model.id == "SupplyCache" || startsWith(model.id, "Test")) continue;
        lists.props.push_back(&model);
    }
}

}  // namespace bkn
