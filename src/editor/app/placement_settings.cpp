// The Tool settings sections of the placing tools: owner, lists, Scatter and
// the Unit group's formation. The lists are made again every frame from the
// tool lists and the game data, so a list index, never a row, names a choice.
//
// Index
// [SECTION] Shared pieces
// [SECTION] Owner block
// [SECTION] Placing lists
// [SECTION] Scatter
// [SECTION] Unit group

#include "editor/app/placement_settings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "base/text.h"
#include "data/faction_def.h"
#include "data/model_def.h"
#include "data/railway_defs.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/prop_themes.h"
#include "editor/tools/tools_table.h"
#include "map/map_writer.h"
#include "sim/components.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Shared pieces
//-----------------------------------------------------------------------------

namespace {

// The heading is kept in radians and shown in degrees: 1.5708 shows as 90.
constexpr float  kDegreesPerRadian = 57.29578f;
// Three lines of three in drawRecentProps.
constexpr size_t kRecentPropCount  = 9;
const ImVec4     kPickedColour(0.35f, 0.92f, 1.0f, 1.0f);

// Rows of frame height left under a list: the facing line, and with a prefab
// chosen its levelling checkbox and piece count too.
constexpr float kRowsUnderPalette           = 1.2f;
constexpr float kRowsUnderPaletteWithPrefab = 3.4f;
// Under the Unit group's list: the facing line, or the picked units' controls.
constexpr float kRowsUnderGroupUnits       = 1.2f;
constexpr float kRowsUnderGroupUnitsPicked = 9.5f;
// A list keeps this many rows in view however much stands over it: the panel scrolls instead.
constexpr float kLeastListRows = 8.0f;

// A list's height: what is left above the rows kept under it, but never fewer than kLeastListRows rows.
float listHeight(const float rowsUnder, const float rowHeight) {
    // This can come out negative in a short panel; the minimum below takes over then. With 300 px
    // left, 23 px frame rows and 1.2 rows under the list, 272 px remain.
    const float left  = ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing() * rowsUnder;
    const float least = kLeastListRows * rowHeight + ImGui::GetStyle().WindowPadding.y * 2.0f;
    return std::max(left, least);
}

// One filter text for every placing list: what was typed in one tool filters the others too.
void drawFilterBox(MapEditorApp& app) {
    ImGui::SetNextItemWidth(-1.0f);
    inputString("##find", "Filter", app.listFilter);
}

float headingDegrees(const EditorState& editor) { return editor.placeHeading * kDegreesPerRadian; }

void drawFacingSlider(EditorState& editor) {
    // The slider works on a copy in degrees, and the heading is written back only when it moves,
    // so merely drawing it never rounds the stored value.
    float degrees = headingDegrees(editor);
    if (ImGui::SliderFloat("Facing", &degrees, 0.0f, 359.0f, "%.0f deg"))
        editor.placeHeading = degrees / kDegreesPerRadian;
}

void drawFacingLine(const EditorState& editor) {
    ImGui::TextWrapped("Facing %.0f deg  (Space turns)", static_cast<double>(headingDegrees(editor)));
}

// Without a world there are no starts, and the owner lists then offer no "Start" rows.
int32_t worldStartCount(const Game& game) { return game.world != nullptr ? game.world->seatsInPlay() : 0; }

// The prefabs the latest load named, in the data's order: the Prop list's tail.
std::vector<const PrefabDef*> dataPrefabs(const Rules& data) {
    // A prefab's place in this vector, added to the number of props, is its index as a chosen
    // item, so everything that reads such an index must use this same order.
    std::vector<const PrefabDef*> prefabs;
    for (const PrefabDef& prefab : data.prefabs)
        if (data.prefabs.loaded(prefab)) prefabs.push_back(&prefab);
    return prefabs;
}

std::vector<int32_t> propThemeCounts(const std::vector<const ModelDef*>& props) {
    std::vector<int32_t> counts(kPropThemeCount, 0);
    // propThemeOrder must stay within 0 to kPropThemeCount - 1, as it indexes the counts
    // unchecked.
    for (const ModelDef* prop : props) ++counts[static_cast<size_t>(propThemeOrder(*prop))];
    return counts;
}

// One bit for each theme, and an empty mask means no restriction: mask 5 (binary 101) shows themes
// 0 and 2, mask 0 shows them all.
bool themeShown(const uint32_t mask, const int32_t theme) { return mask == 0 || ((mask >> theme) & 1u) != 0; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Owner block
//-----------------------------------------------------------------------------

namespace {

std::string ownerPreview(const int32_t owner, const int32_t starts, const char* nobody) {
    if (owner < 0) return nobody;
    // The hostile choice exists only while the starts leave a seat over, the same test as in
    // drawOwnerCombo. On a map that fills every seat the number reads as an ordinary start. Seats
    // count from 0, so owner 2 is "Start 3".
    if (owner == kHostileSeat && starts < kSeatCount) return "Hostile to all";
    return "Start " + std::to_string(owner + 1);
}

// A side chosen after nobody starts the list again: the Building tool's list
// changes from civilian buildings to structures.
void chooseOwnerSeat(EditorState& editor, const int32_t seat) {
    // Tested before the owner is overwritten. Going from one side to another keeps the chosen
    // item, since the list stays the same.
    if (editor.chosenOwner < 0) editor.chosenItem = 0;
    editor.chosenOwner = seat;
}

void drawOwnerCombo(Game& game, const bool building) {
    EditorState&  editor = game.editor;
    const int32_t starts = worldStartCount(game);
    const char*   nobody = building ? "Nobody (civilian)" : "Nobody (scenery)";
    // "Start 8" stands in for the start labels when measuring, so the field keeps its width
    // whichever owner is chosen.
    const std::string label = fitFieldToText("Owner", widestText({nobody, "Start 8", "Hostile to all"}), true);
    if (!ImGui::BeginCombo(label.c_str(), ownerPreview(editor.chosenOwner, starts, nobody).c_str())) return;
    if (ImGui::Selectable(nobody, editor.chosenOwner < 0)) {
        // Back to nobody swaps the Building tool's list as well, so the old index would name
        // another building. The unit tools use one list for both cases and keep their choice.
        if (building) editor.chosenItem = 0;
        editor.chosenOwner = -1;
    }
    if (!building)
        ImGui::SetItemTooltip(
            "Only its model, as a prop: no owner, no orders, never a target (a laid-up hull, a parked tank)");
    for (int32_t seat = 0; seat < starts; ++seat) {
        const std::string label = "Start " + std::to_string(seat + 1);
        if (ImGui::Selectable(label.c_str(), editor.chosenOwner == seat)) chooseOwnerSeat(editor, seat);
    }
    if (starts < kSeatCount) {
        if (ImGui::Selectable("Hostile to all", editor.chosenOwner == kHostileSeat))
            chooseOwnerSeat(editor, kHostileSeat);
        ImGui::SetItemTooltip(
            "No player's: fights every side, whoever plays (a guard post, a patrol); run by no AI, never counted for "
            "victory");
    }
    ImGui::EndCombo();
}

void drawStartLooks(Game& game) {
    EditorState&                    editor   = game.editor;
    const std::vector<FactionDef*>& factions = game.currentRules().factionOrder;
    const int32_t                   seat     = editor.chosenOwner;
    // The seat indexes startLooks below, so one outside the array stops here. A negative owner
    // must not get this far: drawOwnerBlock returns before calling for nobody.
    if (factions.empty() || seat >= kSeatCount) return;
    const int32_t count = static_cast<int32_t>(factions.size());
    int32_t&      look  = editor.startLooks[static_cast<size_t>(seat)];
    // Brings any stored look into range, also when it is negative or there are fewer factions than
    // it counts on. With 3 factions, -1 gives (-1 + 3) % 3 = 2 and 7 gives 1. Only the shown row
    // is wrapped; the stored look changes on a click.
    const int32_t shown = (look % count + count) % count;
    float widest = 0.0f;
    for (const FactionDef* faction : factions) widest = std::max(widest, widestText({faction->Name.c_str()}));
    const std::string label = fitFieldToText("Drawn as", widest, true);
    if (!ImGui::BeginCombo(label.c_str(), factions[static_cast<size_t>(shown)]->Name.c_str())) return;
    for (int32_t i = 0; i < count; ++i) {
        // Keeps the rows' ids apart should two factions share a name.
        ImGui::PushID(i);
        if (ImGui::Selectable(factions[static_cast<size_t>(i)]->Name.c_str(), i == shown)) {
            look = i;
            // Takes no argument, so the new look has to be stored before this call.
            game.applyStartLooks();
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

}  // namespace

// Draws the owner combo and, for a side only, what is set on things placed for it. For nobody it
// stops after the combo, and for that reason drawFormationSettings draws the facing slider itself
// in that case. SetItemTooltip speaks of the item just drawn, so each tooltip has to stay directly
// behind its widget.
void drawOwnerBlock(MapEditorApp& app) {
    Game&        game     = app.game;
    EditorState& editor   = game.editor;
    const bool   building = editor.tool == EditorTool::Building;
    drawOwnerCombo(game, building);
    if (editor.chosenOwner < 0) return;

    // The tooltip goes to the last item: the looks combo, or the owner combo without factions.
    drawStartLooks(game);
    ImGui::SetItemTooltip("How this start's units look here; in a game the player in that seat decides");
    drawFacingSlider(editor);
    ImGui::SetItemTooltip("Space turns it 15 degrees, Shift+Space back");
    if (building) {
        ImGui::Checkbox("Needs no power", &editor.needsNoPower);
        ImGui::SetItemTooltip(
            "Works without power plants: its guns fire and its production runs however short its side is");
    } else {
        ImGui::Checkbox("Immobile", &editor.placeImmobile);
        ImGui::SetItemTooltip(
            "Stays exactly where placed in the game: turns its guns, never moves (a dug-in battery, a moored ship)");
        ImGui::Checkbox("Ignore water depth", &editor.ignoreWaterDepth);
        ImGui::SetItemTooltip("A ship goes on any water, deep enough for it or not; one that isn't is made immobile");
    }
    inputString("Tag", "none", editor.placeTag);
    ImGui::SetItemTooltip("A name a mission's script finds it by (Dead HQ, AttackMove Garrison ...); one word");
    // Whatever is typed or pasted, the tag stays one word.
    editor.placeTag = mapWord(editor.placeTag);
}

//-----------------------------------------------------------------------------
// [SECTION] Placing lists
//-----------------------------------------------------------------------------

namespace {

// One row of a placing list. The index is taken before filtering and sorting, so it still leads to
// the right thing when the row has moved.
struct PlacingEntry {
    size_t      index = 0;  // into the tool's list
    std::string label;
    std::string id;         // what the data calls it: the filter finds either
    int32_t     key   = 0;  // Prop tool: -1 a prefab, else the prop's theme
};

// A row is shown when the filter is part of its label or of its data id, in any case.
bool filterShows(const std::string_view filter, const std::string_view label, const std::string_view id) {
    return containsNoCase(label, filter) || containsNoCase(id, filter);
}

void rememberRecentProp(std::vector<size_t>& recent, const size_t index) {
    // Taken out first, so a prop chosen again moves to the front instead of standing there twice:
    // with 4, 7, 2 remembered, choosing 7 gives 7, 4, 2. The oldest falls off the end beyond nine.
    std::erase(recent, index);
    recent.insert(recent.begin(), index);
    if (recent.size() > kRecentPropCount) recent.resize(kRecentPropCount);
}

void drawRecentProps(MapEditorApp& app, const std::vector<const ModelDef*>& props,
                     const std::vector<const PrefabDef*>& prefabs) {
    std::vector<size_t>& recent = app.recentProps;
    // The lists can be shorter than when these were remembered. Indexes past props and prefabs
    // together go before the loop below uses them unchecked.
    std::erase_if(recent, [&](const size_t index) { return index >= props.size() + prefabs.size(); });
    if (recent.empty()) return;
    ImGui::TextDisabled("Recent");
    for (size_t k = 0; k < recent.size(); ++k) {
        const size_t index = recent[k];
        // Indexes run through the props and on into the prefabs: with 120 props, 123 is
        // prefabs[3].
        std::string  label = index < props.size() ? propLabel(*props[index]) : prefabs[index - props.size()]->Name;
        // The hidden suffix gives each button an id of its own, even where two labels are equal.
        label += "##r" + std::to_string(index);
        // Three to a line, fewer where long names do not fit.
        if (k % 3 != 0) sameLineIfFits(textButtonWidth(label.c_str()));
        // The click is not remembered again: that would reorder the vector this loop is walking,
        // and the buttons would change places under the mouse.
        if (ImGui::SmallButton(label.c_str())) app.game.editor.chosenItem = index;
    }
}

// Turns the current tool's list into rows of one form, so filtering and drawing need not know the
// tool. A tool without a list here gets no rows.
std::vector<PlacingEntry> placingEntries(const EditorState& editor, const std::vector<const PrefabDef*>& prefabs) {
    const ToolLists&          lists = editor.toolLists;
    std::vector<PlacingEntry> entries;
    switch (editor.tool) {
        case EditorTool::Building: {
            // The owner decides which of two lists the indexes count in, so chosenItem goes back
            // to 0 whenever the choice crosses between nobody and a side.
            const bool owned = editor.chosenOwner >= 0;
            const std::vector<const BuildingDef*>& buildings = owned ? lists.ownedStructures : lists.civilianBuildings;
            for (size_t i = 0; i < buildings.size(); ++i)
                entries.push_back({i, buildings[i]->Name + (owned && buildings[i]->Civilian ? " (civilian)" : ""),
                                   buildings[i]->id});
            break;
        }
        case EditorTool::Unit:
            for (size_t i = 0; i < lists.units.size(); ++i)
                entries.push_back({i, lists.units[i]->Name, lists.units[i]->id});
            break;
        case EditorTool::RoadTile:
            for (size_t i = 0; i < lists.roadTiles.size(); ++i)
                entries.push_back({i, propLabel(*lists.roadTiles[i]), lists.roadTiles[i]->id});
            break;
        case EditorTool::Prop:
            // Prefabs are numbered on from the last prop: with 200 props the first is 200.
            // drawRecentProps takes the index apart the same way, so the two must change together.
            for (size_t p = 0; p < prefabs.size(); ++p)
                entries.push_back({lists.props.size() + p, "[Prefab] " + prefabs[p]->Name, prefabs[p]->id, -1});
            for (size_t i = 0; i < lists.props.size(); ++i)
                entries.push_back({i, propLabel(*lists.props[i]), lists.props[i]->id, propThemeOrder(*lists.props[i])});
            break;
        default: break;
    }
    return entries;
}

// The index after "##" keeps equal names apart and, unlike a row number, stays the same while
// typing in the filter moves the row.
std::string selectableLabel(const PlacingEntry& entry) { return entry.label + "##" + std::to_string(entry.index); }

// Prefabs first, then the props theme by theme, each group under its name.
void drawPropPalette(MapEditorApp& app, const std::vector<PlacingEntry>& entries) {
    EditorState& editor = app.game.editor;
    for (size_t row = 0; row < entries.size(); ++row) {
        const PlacingEntry& entry = entries[row];
        // A heading is drawn wherever the key changes, so the entries must come sorted by key or a
        // theme would get several. A theme with all its rows filtered away gets none.
        if (row == 0 || entry.key != entries[row - 1].key)
            ImGui::SeparatorText(entry.key < 0 ? "Prefabs" : kPropThemeNames[static_cast<size_t>(entry.key)]);
        const bool selected = entry.index == editor.chosenItem;
        if (selectableFitting(selectableLabel(entry).c_str(), selected)) {
            editor.chosenItem = entry.index;
            rememberRecentProp(app.recentProps, entry.index);
        }
        // Brings the chosen row to the middle only in the frame the list appears. Done every
        // frame, it would hold the list there against the user's scrolling.
        if (selected && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY(0.5f);
    }
}

// Long lists without headers: only the rows in view are laid out.
void drawClippedPalette(EditorState& editor, const std::vector<PlacingEntry>& entries) {
    // The clipper works out positions from one row height, which holds because selectableFitting
    // draws a single line whether or not it cuts the label. The headings in drawPropPalette break
    // that, so that list lays out every row.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(entries.size()));
    while (clipper.Step())
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const PlacingEntry& entry = entries[static_cast<size_t>(row)];
            if (selectableFitting(selectableLabel(entry).c_str(), entry.index == editor.chosenItem))
                editor.chosenItem = entry.index;
        }
}

}  // namespace

// Draws the list of things the current tool can place, from filter to the lines under it. For the
// Prop tool the theme buttons and recent props come first, and the rows are grouped by theme. The
// result is left in chosenItem, an index into the tool's own list and not into the rows shown.
void drawPlacingList(MapEditorApp& app) {
    Game&        game     = app.game;
    EditorState& editor   = game.editor;
    const bool   propTool = editor.tool == EditorTool::Prop;
    const std::vector<const PrefabDef*> prefabs =
        propTool ? dataPrefabs(game.currentRules()) : std::vector<const PrefabDef*>{};

    if (propTool) {
        // Counted over the whole list, so the numbers do not change with the filter.
        app.drawPropThemes("##themes", app.propThemeMask, propThemeCounts(editor.toolLists.props));
        drawRecentProps(app, editor.toolLists.props, prefabs);
    }
    drawFilterBox(app);

    std::vector<PlacingEntry> entries = placingEntries(editor, prefabs);
    // Prefabs, with key -1, pass whatever themes are ticked; the key test also keeps a negative
    // number out of the shift in themeShown. Their label starts with "[Prefab]", so typing
    // "prefab" finds them all.
    std::erase_if(entries, [&](const PlacingEntry& entry) {
        if (!filterShows(app.listFilter, entry.label, entry.id)) return true;
        return propTool && entry.key >= 0 && !themeShown(app.propThemeMask, entry.key);
    });
    // The palette's headings need equal keys side by side, and -1 puts the prefabs first. A stable
    // sort keeps the list's own order inside each theme.
    if (propTool)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const PlacingEntry& a, const PlacingEntry& b) { return a.key < b.key; });

    // Asked once, before the list is drawn: the height reserved and the lines drawn under the list
    // then agree, and a click in the list changes both in the next frame.
    const PrefabDef* prefab = game.chosenPrefab();
    const float      under  = prefab != nullptr ? kRowsUnderPaletteWithPrefab : kRowsUnderPalette;
    if (ImGui::BeginChild("palette", ImVec2(0.0f, listHeight(under, ImGui::GetTextLineHeightWithSpacing())),
                          ImGuiChildFlags_Borders)) {
        if (propTool)
            drawPropPalette(app, entries);
        else
            drawClippedPalette(editor, entries);
    }
    // EndChild is due whatever BeginChild returned, so it stands outside the if.
    ImGui::EndChild();

    drawFacingLine(editor);
    if (prefab == nullptr) return;
    ImGui::Checkbox("Level the ground under it", &editor.levelUnderBuilding);
    ImGui::SetItemTooltip(
        "Its outline levelled to the ground's mean height there, blending back over 20 m (the runway and aprons are "
        "flat slabs: a hill would bury them)");
    ImGui::TextDisabled("%s, each its own Decor once placed", countOf(prefab->pieces.size(), "prop", "props").c_str());
}

//-----------------------------------------------------------------------------
// [SECTION] Scatter
//-----------------------------------------------------------------------------

namespace {

// The buttons that tick props by the words of their ids; "None" matches nothing.
struct ScatterTickButton {
    const char*                   label;
    // Views of string literals, which last as long as the program; words built at run time would
    // need an owner.
    std::vector<std::string_view> words;
};

const std::vector<ScatterTickButton>& scatterTickButtons() {
    static const std::vector<ScatterTickButton> buttons = {
        {"Trees", {"Tree"}},
        {"Bushes", {"Bush", "Shrub", "Scrub", "Fern"}},
        {"Rocks", {"Rock", "Stone", "Boulder"}},
        {"None", {}},
    };
    return buttons;
}

}  // namespace

// Draws Scatter's settings and its list of props to tick. Ticks are kept by position in the tool's
// prop list, one for each prop, and are independent of what the filter and themes let through.
void drawScatterSettings(MapEditorApp& app) {
    EditorState&                        editor = app.game.editor;
    const std::vector<const ModelDef*>& props  = editor.toolLists.props;

    ImGui::SliderFloat("Density", &editor.scatterDensity, 5.0f, 2000.0f, "%.0f a hectare",
                       ImGuiSliderFlags_Logarithmic);
    ImGui::SliderFloat("Spacing", &editor.scatterSpacing, 0.5f, 20.0f, "%.1f m apart", ImGuiSliderFlags_Logarithmic);
    ImGui::DragFloatRange2("Size", &editor.scatterSizeMin, &editor.scatterSizeMax, 0.01f, 0.2f, 4.0f, "%.2f x",
                           "%.2f x");
    // Must come before anything below reads or writes a tick by prop index. Props added at the end
    // start unticked, and the others keep the tick at their position.
    editor.scatterTicked.resize(props.size(), false);

    drawFilterBox(app);
    app.drawPropThemes("##sthemes", app.scatterThemeMask, propThemeCounts(props));

    const std::vector<ScatterTickButton>& buttons = scatterTickButtons();
    for (size_t b = 0; b < buttons.size(); ++b) {
        if (b > 0) sameLineIfFits(textButtonWidth(buttons[b].label));
        if (!ImGui::SmallButton(buttons[b].label)) continue;
        // Sets every prop, also those the filter or the themes hide, and replaces the earlier
        // ticks: Trees and then Rocks leaves only the rocks ticked.
        for (size_t i = 0; i < props.size(); ++i)
            editor.scatterTicked[i] = idContainsAnyOf(props[i]->id, buttons[b].words);
    }
    // Counted after the buttons, so a press shows in the same frame. Hidden props count too, so
    // the number can be higher than the ticks in view.
    const auto ticked = std::count(editor.scatterTicked.begin(), editor.scatterTicked.end(), true);
    ImGui::TextDisabled("%d ticked", static_cast<int>(ticked));

    // A size of zero takes all the room left in the panel, so anything added below this list would
    // have no room.
    if (ImGui::BeginChild("scatter", ImVec2(0.0f, 0.0f), ImGuiChildFlags_Borders)) {
        for (size_t i = 0; i < props.size(); ++i) {
            const std::string label = propLabel(*props[i]);
            if (!filterShows(app.listFilter, label, props[i]->id)) continue;
            if (!themeShown(app.scatterThemeMask, propThemeOrder(*props[i]))) continue;
            // Checkbox writes through a pointer to bool, so the tick goes through a local and is
            // stored only on a click.
            bool ticked = editor.scatterTicked[i];
            if (ImGui::Checkbox((label + "##s" + std::to_string(i)).c_str(), &ticked)) editor.scatterTicked[i] = ticked;
        }
    }
    ImGui::EndChild();
}

//-----------------------------------------------------------------------------
// [SECTION] Unit group
//-----------------------------------------------------------------------------

namespace {

// From the biggest of the types, with a few metres between hulls; small ones
// (infantry, jeeps) stand closer.
float fittedGroupSpacing(const std::vector<const UnitDef*>& types) {
    // A type 7 m long gets 7 + 3 = 10 m, one whose largest measure is 1 m gets 1 + 1.5 = 2.5 m.
    // With no types the sum is 1.5 and the floor of 2 m applies.
    float biggest = 0.0f;
    for (const UnitDef* type : types) biggest = std::max({biggest, type->Length, type->Width, 2.0f * type->Radius});
    return std::max(2.0f, biggest + (biggest < 3.0f ? 1.5f : 3.0f));
}

void drawFormation(EditorState& editor) {
    ImGui::SeparatorText("Formation");
    ImGui::SliderInt("Columns", &editor.groupColumns, 1, 30, "%d");
    ImGui::SetItemTooltip("A click lays a block this wide ...");
    ImGui::SliderInt("Rows", &editor.groupRows, 1, 20, "%d");
    ImGui::SetItemTooltip("... and this deep (a dragged front line: this many rows behind it)");
    ImGui::SliderFloat("Spacing", &editor.groupSpacing, 1.0f, 60.0f, "%.1f m apart", ImGuiSliderFlags_Logarithmic);
    ImGui::SliderFloat("Loose", &editor.groupLoose, 0.0f, 1.0f, "%.2f");
    ImGui::SetItemTooltip(
        "0: a parade ground; more: each a little out of line and turned (a laager, infantry in cover)");
    // The choices are one string with a zero after each; the literal's own final zero ends the
    // list. The stored value is the position, 0 for the front line and 1 for the box, so their
    // order matters to whatever reads it.
    ImGui::Combo("Drag lays", &editor.groupDragLays, "A front line\0A box, filled\0");
    ImGui::SetItemTooltip("A front line faces across the drag (to the side nearer Facing), the rows behind it");
    ImGui::Combo("Types", &editor.groupTypes, "Each row a type\0Mixed along rows\0");
}

void drawGroupTicks(EditorState& editor) {
    const std::vector<const UnitDef*>& units = editor.toolLists.units;
    // drawGroupUnits indexes groupTicked without a check and relies on this resize having run
    // earlier in the same frame.
    editor.groupTicked.resize(units.size(), false);
    std::vector<const UnitDef*> ticked;
    for (size_t i = 0; i < units.size(); ++i)
        if (editor.groupTicked[i]) ticked.push_back(units[i]);
    // chosenItem is shared by the tools and can lie outside this list, so it passes through
    // chosenListIndex before it is used. With no units there is nothing to index, and chosen stays
    // null.
    const UnitDef* chosen = units.empty() ? nullptr : units[chosenListIndex(editor.chosenItem, units.size())];

    if (ImGui::SmallButton("Fit spacing")) {
        std::vector<const UnitDef*> types = ticked;
        // With nothing ticked the spacing fits the single chosen unit, the one the count line
        // below names.
        if (types.empty() && chosen != nullptr) types.push_back(chosen);
        editor.groupSpacing = fittedGroupSpacing(types);
    }
    ImGui::SetItemTooltip("Spacing from the biggest of them, a few metres between hulls");
    sameLineIfFits(textButtonWidth("Untick all"));
    // The ticked units were gathered above, so the count beside this button follows one frame
    // later.
    if (ImGui::SmallButton("Untick all")) std::fill(editor.groupTicked.begin(), editor.groupTicked.end(), false);
    const std::string count = ticked.empty() && chosen != nullptr ? "none ticked: " + chosen->Name
                                                                  : std::to_string(ticked.size()) + " ticked";
    sameLineIfFits(ImGui::CalcTextSize(count.c_str()).x);
    ImGui::TextDisabled("%s", count.c_str());
}

void drawGroupUnits(MapEditorApp& app) {
    EditorState&                       editor = app.game.editor;
    const std::vector<const UnitDef*>& units  = editor.toolLists.units;
    // The controls for picked units need far more height than the facing line.
    // drawFormationSettings makes the same test to decide which of the two it draws.
    const float under = editor.groupPicked.empty() ? kRowsUnderGroupUnits : kRowsUnderGroupUnitsPicked;
    // A row: a checkbox's frame beside the name.
    const float row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    if (ImGui::BeginChild("groupUnits", ImVec2(0.0f, listHeight(under, row)),
                          ImGuiChildFlags_Borders)) {
        for (size_t i = 0; i < units.size(); ++i) {
            if (!filterShows(app.listFilter, units[i]->Name, units[i]->id)) continue;
            const std::string number = std::to_string(i);
            bool ticked = editor.groupTicked[i];
            // Box and name do different things: the box adds the type to the group's mix, the name
            // makes it the chosen unit, which counts when none is ticked. Each has its own id
            // prefix, as both carry the same number.
            if (ImGui::Checkbox(("##g" + number).c_str(), &ticked)) editor.groupTicked[i] = ticked;
            ImGui::SameLine();
            if (selectableFitting((units[i]->Name + "##u" + number).c_str(), i == editor.chosenItem))
                editor.chosenItem = i;
        }
    }
    ImGui::EndChild();
}

// The units picked with Ctrl+drag, changed together.
void drawPickedUnits(Game& game) {
    EditorState& editor = game.editor;
    // Undo and redo make the world anew: count only the picked units it still has.
    size_t  picked   = 0;
    int32_t immobile = 0;
    if (game.world != nullptr)
        for (const Entity unit : editor.groupPicked) {
            // Has to come before the component is asked for: an entity the world no longer holds
            // has none to look up.
            if (!game.world->registry.valid(unit)) continue;
            ++picked;
            if (game.world->registry.allOf<Immobile>(unit)) ++immobile;
        }
    ImGui::SeparatorText("Picked");
    ImGui::TextColored(kPickedColour, "%s picked, %d immobile", countOf(picked, "unit", "units").c_str(), immobile);

    // Used as a menu: the preview never shows an owner, since the picked units may have different
    // ones, and choosing a row changes them at once.
    if (ImGui::BeginCombo("Set owner", "Choose a start")) {
        for (int32_t seat = 0; seat < worldStartCount(game); ++seat) {
            const std::string label = "Start " + std::to_string(seat + 1);
            if (ImGui::Selectable(label.c_str(), false)) game.changePickedUnits(seat, -1, std::nullopt, std::nullopt);
        }
        ImGui::EndCombo();
    }
    // Owner -1 is no seat: the owners stay.
    if (ImGui::Button("Immobile")) game.changePickedUnits(-1, 1, std::nullopt, std::nullopt);
    sameLineIfFits(textButtonWidth("Mobile"));
    if (ImGui::Button("Mobile")) game.changePickedUnits(-1, 0, std::nullopt, std::nullopt);
    sameLineIfFits(textButtonWidth("Face as set"));
    // The heading goes over in radians, as stored; only the tooltip turns it into degrees.
    if (ImGui::Button("Face as set")) game.changePickedUnits(-1, -1, std::nullopt, editor.placeHeading);
    ImGui::SetItemTooltip("Every one turned to the Facing above (%.0f deg)",
                          static_cast<double>(headingDegrees(editor)));

    // An empty tag is still given: it takes their tags off.
    if (ImGui::Button("Tag them"))
        game.changePickedUnits(-1, -1, std::optional<std::string>(mapWord(editor.placeTag)), std::nullopt);
    ImGui::SetItemTooltip(editor.placeTag.empty() ? "Takes their tags off (the Tag above is empty)"
                                                  : "Gives every one the Tag above");
    sameLineIfFits(textButtonWidth("Delete (Del)"));
    if (ImGui::Button("Delete (Del)")) game.deletePickedUnits();
    sameLineIfFits(textButtonWidth("Unpick (Esc)"));
    // Only the selection is emptied; the units stay on the map.
    if (ImGui::Button("Unpick (Esc)")) editor.groupPicked.clear();
}

}  // namespace

// Draws the Unit group's settings from the formation down to the picked units. The order is fixed
// by what the pieces share: drawGroupTicks sizes the ticks that drawGroupUnits then indexes, and
// the filter box stands right above the list it narrows. What comes last must fit the rows
// drawGroupUnits kept free under its list.
void MapEditorApp::drawFormationSettings() {
    EditorState& editor = game.editor;
    // The owner block shows the facing only for a side.
    if (editor.chosenOwner < 0) drawFacingSlider(editor);
    drawFormation(editor);
    drawGroupTicks(editor);
    drawFilterBox(*this);
    drawGroupUnits(*this);
    if (editor.groupPicked.empty())
        drawFacingLine(editor);
    else
        drawPickedUnits(game);
}

}  // namespace bkn
