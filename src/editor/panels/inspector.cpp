// The Inspector: what is picked, field by field. Every field edits the live
// world; an undo snapshot goes before the first change of an edit.
//
// Index
// [SECTION] Shared pieces
// [SECTION] Several picks
// [SECTION] Head and position
// [SECTION] Props
// [SECTION] Units and structures
// [SECTION] Caches, starts, town zones and stations
// [SECTION] Farms and fields
// [SECTION] Town buildings
// [SECTION] Power lines
// [SECTION] Window

#include "editor/panels/inspector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <imgui.h>

#include "base/ini.h"
#include "base/numbers.h"
#include "base/text.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/prop_themes.h"
#include "editor/panels/mission_tags.h"
#include "editor/tools/display_name.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"
#include "world/polygon.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Shared pieces
//-----------------------------------------------------------------------------

float finiteOr(const float typed, const float previous) { return std::isfinite(typed) ? typed : previous; }

// Gives a building a new nonzero style worked out from its present one and the edit count, so the
// same inputs give the same result. The building is not changed here; the "New style" button
// stores the result and picks the colours from its bits.
uint32_t newTownBuildingStyle(const TownBuilding& building, const uint64_t editCount) {
    uint32_t s = static_cast<uint32_t>(building.style);
    // Style 0 counts as not set, so the seed is taken from the place instead, in quarter metres: x
    // = 2.6 becomes 10.4 and is cut to 10 before the multiplication. Two unstyled buildings on
    // different spots thus tend to start from different seeds.
    if (s == 0) {
        // Truncated towards zero as a signed number; the products wrap in 32 bits.
        const uint32_t a = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(4.0f * building.x))) * 73856093u;
        const uint32_t b = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(4.0f * building.z))) * 19349663u;
        // Equal products would cancel to 0 in the exclusive or, as they do for a building at the
        // origin, so the seed becomes 1 there.
        s = a == b ? 1u : a ^ b;
    }
    // Unsigned arithmetic wraps, which is what the mixing relies on. The multipliers are odd and
    // the shift steps can be undone, so for one edit count two different seeds cannot meet until
    // the last line folds 0 into 1.
    uint32_t v = static_cast<uint32_t>(editCount) * 40503u - s * 0x61C8864Fu;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    // A result of 0 would read as an unset style on the next call, so 1 stands in for it.
    return v == 0 ? 1u : v;
}

// Starts and ends with what is offered for any kind and puts the optional keys between. A kind
// that can turn and be copied but not raised or resized reads "drag moves, , . turn, Ctrl+D copy,
// Del deletes"; the lone comma and point there are the keys themselves.
std::string inspectorHint(const PickKind kind) {
    const EditMenuCaps caps = editMenuCapsFor(kind);
    std::string        hint = "drag moves";
    if (caps.turn) hint += ", , . turn";
    if (caps.raise) hint += ", - = lower/raise";
    if (caps.resize) hint += ", [ ] size";
    if (caps.duplicate) hint += ", Ctrl+D copy";
    return hint + ", " + "Del deletes";
}

namespace {

constexpr ImVec4 kLabelColour{0.35f, 0.92f, 1.0f, 1.0f};
constexpr ImVec4 kWarningColour{0.95f, 0.70f, 0.25f, 1.0f};
constexpr float  kDegreesPerRadian = 57.29578f;
// Every field leaves this many pixels on its right for its label.
constexpr float  kFieldWidth = -90.0f;

// Pushes the snapshot as a field becomes active, so that one drag or one stretch
// of typing is one undo step; collects whether a field changed this frame and
// whether one was let go after an edit.
struct EditTracker {
    Game& game;
    bool  bakeFirst = false;  // town buildings: the layout is baked before the first snapshot
    bool  changed   = false;
    bool  finished  = false;

    // Has to be called straight after its widget, because the ImGui item queries speak of the last
    // item submitted. In track(ImGui::SliderFloat(...)) the argument is evaluated first, so the
    // widget is already in place. Callers let the widget edit a local copy and write the record
    // afterwards, which keeps the snapshot ahead of the change.
    void operator()(const bool widgetChanged) {
        if (ImGui::IsItemActivated()) {
            if (bakeFirst) game.bakeTownBuildings(true);
            game.pushUndo();
        }
        // Both flags are gathered with "or", so one tracker can serve a row of fields. It lives on
        // the stack for a single frame and starts again from false on the next.
        changed |= widgetChanged;
        // True on the frame a field is let go after its value changed. Sections whose rebuild can
        // wait for the end of a drag use this flag rather than "changed".
        finished |= ImGui::IsItemDeactivatedAfterEdit();
    }
};

void labelText(const ImVec4& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// A facing typed past the slider is held to it; nan and inf keep the shown one.
// Clamped here, not by the slider, which would turn inf into 359.
float heldFacing(const float typed, const float shown) {
    // With 90 shown, a typed 400 gives 359, a typed -20 gives 0 and a typed nan gives 90 again.
    // The finite test must come first, since clamp passes nan through.
    return std::isfinite(typed) ? std::clamp(typed, 0.0f, 359.0f) : shown;
}

// The record's value unless the field shows another one: a field left alone
// keeps its record's exact value through the degree and half-size round trips.
float keptOr(const float record, const float shown, const float edited, const float fromEdited) {
    // The exact comparison is meant: "edited" starts as a copy of "shown", so an untouched field
    // still holds the same bits. A nan equals nothing and would select fromEdited, so callers pass
    // "edited" through finiteOr first.
    return edited == shown ? record : fromEdited;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Several picks
//-----------------------------------------------------------------------------

std::array<size_t, kPickGroupCount> countPickGroups(const std::vector<Pick>& picks) {
    // The slots are tied by position to kWords in drawSeveralPicks: a new group needs its count,
    // its word and kPickGroupCount changed together.
    std::array<size_t, kPickGroupCount> counts{};
    for (const Pick& pick : picks) {
        switch (pick.kind) {
            case PickKind::Prop: ++counts[0]; break;
            case PickKind::Unit: ++counts[1]; break;
            case PickKind::Structure: ++counts[2]; break;
            case PickKind::SupplyCache: ++counts[3]; break;
            // Kinds without a case of their own land in the last slot, so the counts add up to the
            // number of picks.
            default: ++counts[4]; break;
        }
    }
    return counts;
}

namespace {

void drawSeveralPicks(MapEditorApp& app) {
    Game&                                     game = app.game;
    // A reference to the editor's own list, so clear() below really empties the selection and
    // drawInspector goes over to the single pick on the next frame.
    std::vector<Pick>&                        picks = game.editor.picks;
    static constexpr const char*              kWords[kPickGroupCount] = {"props", "units", "structures",
                                                                         "supply caches", "town buildings"};
    const std::array<size_t, kPickGroupCount> counts = countPickGroups(picks);
    ImGui::PushStyleColor(ImGuiCol_Text, kLabelColour);
    ImGui::Text("%zu picked", picks.size());
    ImGui::PopStyleColor();
    for (size_t g = 0; g < kPickGroupCount; ++g)
        if (counts[g] != 0) ImGui::BulletText("%zu %s", counts[g], kWords[g]);
    ImGui::Spacing();
    hintWrapped("Drag one of them to move them all.");
    // A step of 15 degrees (pi / 12), positive to the left and negative to the right.
    if (ImGui::Button("Turn left (,)")) game.turnPick(kPi / 12.0f);
    sameLineIfFits(textButtonWidth("Turn right (.)"));
    if (ImGui::Button("Turn right (.)")) game.turnPick(-kPi / 12.0f);
    if (ImGui::Button("Delete all (Del)")) game.deletePicked();
    sameLineIfFits(textButtonWidth("Unpick (Esc)"));
    if (ImGui::Button("Unpick (Esc)")) picks.clear();
    // Comes after the buttons, so on the frame of an Unpick it is called with the list already
    // empty.
    app.missionQuickForPicked();
}

//-----------------------------------------------------------------------------
// [SECTION] Head and position
//-----------------------------------------------------------------------------

// The typed point applied as a drag and drop of the current pick, which checks the place.
void movePickTo(Game& game, const glm::vec2 point) {
    EditorState&    editor = game.editor;
    MatchWorld&     world = *game.world;
    // Copied, not referenced: the drag and drop below work on the editor's pick, and the tests
    // here need the one that was current at the start.
    const Pick      pick = editor.pick;
    const glm::vec2 present = game.pickPosition(pick);
    // A town building moved in a generated layout would be laid out again where it was.
    if (pick.kind == PickKind::TownBuilding) game.bakeTownBuildings(true);
    // Stands after the bake, so that undo returns to the baked layout, and ahead of the footprint
    // and drag steps, which already change the world.
    game.pushUndo();
    if (pick.kind == PickKind::Structure) {
        const Building*  building = world.registry.tryGet<Building>(pick.entity);
        const Transform* t = world.registry.tryGet<Transform>(pick.entity);
        // The footprint is stamped with the pose from before the drag; once dragPick has run, the
        // transform may no longer tell where the old footprint lay. A structure without a
        // definition or transform has no footprint to work out and is left alone.
        if (building != nullptr && building->def != nullptr && t != nullptr)
            world.navGrid.stampFootprint(*building->def, {t->x, t->z}, t->yaw, -1);
    }
    // The snapshot above is the drag's one snapshot.
    editor.draggingPick = true;
    editor.undoTakenThisDrag = true;
    // Press point and origin are the same spot, as if the pick had been grabbed exactly at its
    // position, so there is no grab offset to add to the typed point.
    editor.pressPoint = present;
    editor.pickOrigin = present;
    game.dragPick(point);
    game.dropPick();
}

void drawHead(Game& game) {
    const Pick& pick = game.editor.pick;
    labelText(kLabelColour, game.currentPickLabel().c_str());
    hintWrapped(inspectorHint(pick.kind).c_str());
}

void drawPosition(Game& game) {
    const glm::vec2 present = game.pickPosition(game.editor.pick);
    // A fresh copy of the pick's position each frame. The second number is the map's z, which a
    // vec2 carries in y. The move waits until the field is let go; otherwise typing 150 would send
    // the pick to 1 and 15 on the way.
    float           typed[2] = {present.x, present.y};
    ImGui::InputFloat2("Position", typed, "%.1f");
    // A point ImGui read as nan or inf never reaches the drag.
    if (ImGui::IsItemDeactivatedAfterEdit() && std::isfinite(typed[0]) && std::isfinite(typed[1]))
        movePickTo(game, {typed[0], typed[1]});
    // Asked again, because the move above may have changed the position or been refused; the
    // height has to belong to where the pick stands now.
    const glm::vec2 at = game.pickPosition(game.editor.pick);
    ImGui::TextDisabled("Ground %.1f m", game.world->terrain.heightAt(at.x, at.y));
}

//-----------------------------------------------------------------------------
// [SECTION] Props
//-----------------------------------------------------------------------------

std::string modelLabel(const Rules& data, const std::string& id) {
    // An id the rules do not know is shown as it is, so the combo still tells what the record
    // holds.
    const ModelDef* model = data.findModel(id);
    return model != nullptr ? propLabel(*model) : id;
}

void inspectProp(Game& game, const size_t index) {
    MatchWorld& world = *game.world;
    MapObject&  prop = world.decorProps[index];
    EditTracker track{game};

    // Angles are stored in radians and edited in degrees. The shown values are kept beside the
    // edited ones so that keptOr can tell which field was really touched: changing only the size
    // must not round the turn or the tilt.
    const float shownTurn = prop.yaw * kDegreesPerRadian, shownTilt = prop.pitch * kDegreesPerRadian;
    float       turn = shownTurn, tilt = shownTilt, lift = prop.lift, size = prop.scale;
    track(ImGui::SliderFloat("Turn", &turn, 0.0f, 360.0f, "%.0f deg"));
    track(ImGui::SliderFloat("Tilt", &tilt, -45.0f, 45.0f, "%.0f deg"));
    track(ImGui::DragFloat("Lift", &lift, 0.02f, -10.0f, 30.0f, "%.2f m"));
    track(ImGui::SliderFloat("Size", &size, 0.2f, 5.0f, "%.2f x", ImGuiSliderFlags_Logarithmic));
    if (track.changed) {
        // A nan becomes the shown angle here, and keptOr then takes that as untouched and returns
        // the record's own value.
        turn = finiteOr(turn, shownTurn);
        tilt = finiteOr(tilt, shownTilt);
        prop.yaw = keptOr(prop.yaw, shownTurn, turn, turn / kDegreesPerRadian);
        prop.pitch = keptOr(prop.pitch, shownTilt, tilt, tilt / kDegreesPerRadian);
        prop.lift = finiteOr(lift, prop.lift);
        prop.scale = finiteOr(size, prop.scale);
        // Runs on each frame with a change, so the scenery follows the drag while it lasts; the
        // single undo step comes from the tracker.
        game.rebuildScenery();
    }

    const std::vector<const ModelDef*>& models = game.editor.toolLists.props;
    if (ImGui::BeginCombo("Model", modelLabel(world.rules, prop.id).c_str())) {
        for (size_t i = 0; i < models.size(); ++i) {
            // ImGui tells items apart by label within the ID stack, and two models may share a
            // label; the row number keeps them separate.
            ImGui::PushID(static_cast<int>(i));
            const bool chosen = ImGui::Selectable(propLabel(*models[i]).c_str(), models[i]->id == prop.id);
            ImGui::PopID();
            if (!chosen) continue;
            game.pushUndo();
            world.decorProps[index].id = models[i]->id;
            game.rebuildScenery();
        }
        ImGui::EndCombo();
    }

    if (ImGui::Button("Duplicate")) {
        game.pushUndo();
        // Copied out before push_back, which may move the vector's elements. The "prop" reference
        // from the top must not be used after that point.
        MapObject copy = world.decorProps[index];
        copy.x += 3.0f;
        world.decorProps.push_back(std::move(copy));
        // The copy is the last element: with 12 props before, it gets index 12 and becomes the
        // pick, so the next frame edits the copy and not the original.
        game.editor.pick = Pick{PickKind::Prop, world.decorProps.size() - 1, kNullEntity};
        game.rebuildScenery();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Units and structures
//-----------------------------------------------------------------------------

// Duplicate, hit points, start, tag and the mission of a unit or structure.
void inspectEntityPart(MapEditorApp& app, const Entity entity, const std::string& name) {
    Game&       game = app.game;
    MatchWorld& world = *game.world;
    Registry&   registry = world.registry;
    // Entities with neither component get none of the rows below. With FromMap the hit points,
    // start and tag rows are offered as far as the components exist; a Civilian without FromMap
    // gets its tag and mission rows.
    if (!registry.anyOf<FromMap, Civilian>(entity)) return;
    if (ImGui::Button("Duplicate (Ctrl+D)")) {
        game.duplicatePick();
        // Leaves at once, as the duplicate may have changed the pick and the registry; the rest is
        // drawn from fresh lookups next frame.
        return;
    }
    ImGui::SetItemTooltip("A copy beside it, facing the same way; the tool then places more like it");

    if (FromMap* fromMap = registry.tryGet<FromMap>(entity)) {
        if (Health* health = registry.tryGet<Health>(entity)) {
            // Rounding a nan or infinity to an integer has no defined result, so such a record
            // shows 0. That 0 cannot be applied by pressing Enter, because values below 1 are
            // refused.
            const int32_t shown = std::isfinite(health->maxHp) ? static_cast<int32_t>(std::lround(health->maxHp)) : 0;
            int32_t       typed = shown;
            // An unchanged number is ignored, which avoids an empty undo step and keeps a
            // fraction: a maximum of 250.4 is shown as 250, and Enter on 250 leaves 250.4 in
            // place.
            if (ImGui::InputInt("Hit points", &typed, 100, 1000, ImGuiInputTextFlags_EnterReturnsTrue) && typed >= 1 &&
                typed != shown) {
                game.pushUndo();
                // Looked up again after the snapshot, so that the write does not depend on the
                // earlier pointer. Present and maximum hit points are then set together, which
                // leaves the entity at full strength.
                health = &registry.get<Health>(entity);
                health->hp = static_cast<float>(typed);
                health->maxHp = static_cast<float>(typed);
            }
            ImGui::SetItemTooltip("Its own toughness on this map (Enter sets it; its type's is the default)");
        }
        if (Owner* owner = registry.tryGet<Owner>(entity)) {
            // Seats count from 0 and starts from 1, so seat 0 is shown as start 1. The slider's
            // clamp flag also holds typed numbers to the range, which keeps the seat between 0 and
            // seatsInPlay() - 1.
            int32_t start = owner->seat + 1;
            if (ImGui::SliderInt("Start", &start, 1, world.seatsInPlay(), "%d", ImGuiSliderFlags_AlwaysClamp) &&
                start - 1 != owner->seat) {
                game.pushUndo();
                registry.get<Owner>(entity).seat = start - 1;
            }
        }
        drawTagField(app, entity, registry.get<FromMap>(entity).tag);
        // Looked up again since the tag field has run in between; the mission row is left out if
        // the component is gone.
        fromMap = registry.tryGet<FromMap>(entity);
        if (fromMap != nullptr) app.missionQuickFor(entity, fromMap->tag, name);
        return;
    }
    drawTagField(app, entity, registry.get<Civilian>(entity).tag);
    if (Civilian* civilian = registry.tryGet<Civilian>(entity)) app.missionQuickFor(entity, civilian->tag, name);
}

void inspectStructure(MapEditorApp& app, const Entity entity) {
    Game&            game = app.game;
    Registry&        registry = game.world->registry;
    const Building*  building = registry.tryGet<Building>(entity);
    const Transform* t = registry.tryGet<Transform>(entity);
    if (building == nullptr || building->def == nullptr || t == nullptr) return;
    const BuildingDef& def = *building->def;
    ImGui::Text("%s, %.0f x %.0f m", def.id.c_str(), def.Size.x, def.Size.y);
    if (registry.allOf<Civilian>(entity)) {
        // Civilian structures get two facings half a turn apart. The limit of 1.5 lies between yaw
        // 0 and yaw pi (about 3.14), so a small rounding error in either does not flip the label.
        if (ImGui::Button(t->yaw > 1.5f ? "Facing south (turn)" : "Facing north (turn)")) {
            game.transformPicked(kPi, 0.0f, 1.0f);
            return;
        }
    } else {
        const float shown = t->yaw * kDegreesPerRadian;
        float       facing = shown;
        // The slider's result is tested first, so a stored yaw outside 0 to 359 degrees does not
        // turn the structure just by being shown. A nan comes back as the shown value and counts
        // as no change.
        if (ImGui::SliderFloat("Facing", &facing, 0.0f, 359.0f, "%.0f deg") &&
            heldFacing(facing, shown) != shown) {
            // transformPicked takes a turn relative to the present one, in radians. With 90 shown
            // and 400 typed, the facing is held to 359 and the turn is 269 degrees, about 4.69.
            facing = heldFacing(facing, shown);
            // It takes its own snapshot and may put a new entity in the pick.
            game.transformPicked((facing - shown) / kDegreesPerRadian, 0.0f, 1.0f);
            return;
        }
    }
    inspectEntityPart(app, entity, def.Name);
}

void inspectUnit(MapEditorApp& app, const Entity entity) {
    Game&       game = app.game;
    Registry&   registry = game.world->registry;
    const Unit* unit = registry.tryGet<Unit>(entity);
    Transform*  t = registry.tryGet<Transform>(entity);
    if (unit == nullptr || unit->def == nullptr || t == nullptr) return;
    const UnitDef& def = *unit->def;
    ImGui::Text("%s", def.id.c_str());

    const float shown = t->yaw * kDegreesPerRadian;
    float       facing = shown;
    const bool  turned = ImGui::SliderFloat("Facing", &facing, 0.0f, 359.0f, "%.0f deg");
    // Must follow the slider directly, before another item is submitted. The snapshot is taken
    // when the slider is grabbed, so the yaw written below is not yet in it.
    if (ImGui::IsItemActivated()) game.pushUndo();
    facing = heldFacing(facing, shown);
    // "turned" is needed beside the comparison: a unit stored at -90 degrees is held to 0 by
    // heldFacing and would otherwise be turned merely by being displayed.
    if (turned && facing != shown) {
        const float heading = facing / kDegreesPerRadian;
        // The heading is held in up to three components. Immobile keeps a pose of its own, and
        // PrevTransform the earlier one, so both have to follow or they would still hold the old
        // heading.
        registry.get<Transform>(entity).yaw = heading;
        if (PrevTransform* previous = registry.tryGet<PrevTransform>(entity)) previous->yaw = heading;
        if (Immobile* anchored = registry.tryGet<Immobile>(entity)) anchored->yaw = heading;
    }

    bool immobile = registry.allOf<Immobile>(entity);
    if (ImGui::Checkbox("Immobile", &immobile)) {
        game.pushUndo();
        if (immobile) {
            // Takes the pose as it is at the moment of ticking; unticking drops the component and
            // leaves the transform alone.
            const Transform& pose = registry.get<Transform>(entity);
            registry.emplace<Immobile>(entity, Immobile{pose.x, pose.y, pose.z, pose.yaw});
        } else {
            registry.remove<Immobile>(entity);
        }
    }
    ImGui::SetItemTooltip("Stays exactly where placed in the game: turns its guns, never moves");
    inspectEntityPart(app, entity, def.Name);
}

//-----------------------------------------------------------------------------
// [SECTION] Caches, starts, town zones and stations
//-----------------------------------------------------------------------------

void inspectSupplyCache(Game& game, const Entity entity) {
    Registry& registry = game.world->registry;
    if (!registry.allOf<SupplyPile>(entity)) return;
    int32_t supplies = registry.get<SupplyPile>(entity).initialAmount;
    if (ImGui::InputInt("Supplies", &supplies, 1000, 5000, ImGuiInputTextFlags_EnterReturnsTrue)) {
        game.pushUndo();
        SupplyPile& pile = registry.get<SupplyPile>(entity);
        // The amount is held to 500 to 200000, so a typed 100 becomes 500. The present amount is
        // set to the same number, which leaves the pile full.
        pile.initialAmount = std::clamp(supplies, 500, 200000);
        pile.amount = pile.initialAmount;
    }
}

void inspectStart(Game& game, const size_t index) {
    ImGui::Text("Player %zu starts here", index + 1);
    if (!ImGui::Button("Level the base again")) return;
    game.pushUndo();
    // A copy, so the box below is built round the same point whatever the levelling does. For a
    // start at (200, 300) the box runs from (110, 210) to (290, 390), 90 m each way.
    const glm::vec2 at = game.world->starts[index];
    game.levelStartBase(at);
    const WorldRect box{at.x - 90.0f, at.y - 90.0f, at.x + 90.0f, at.y + 90.0f};
    game.rebuildAfterEdit(true, &box);
}

void inspectTownZone(Game& game, const size_t index) {
    Town&       town = game.world->towns[index];
    EditTracker track{game};
    inputString("Name", nullptr, town.name);
    // The name is edited in place, so there is no copy to write back. This call is here for the
    // snapshot when the field is entered, and must stay directly behind the name field.
    track(false);
    float radius = town.radius;
    track(ImGui::DragFloat("Radius", &radius, 0.5f, 15.0f, 300.0f, "%.0f m"));
    town.radius = finiteOr(radius, town.radius);
    int32_t    income = town.income;
    // The result is kept in a variable because it is needed twice: by the tracker, which must
    // follow the widget at once, and by the write below.
    const bool paid = ImGui::InputInt("Income", &income, 10, 50);
    track(paid);
    if (paid) {
        town.income = std::clamp(income, 0, 2000);
        // The saved map takes the income the zone was built with once buildings stand in it.
        town.baseIncome = town.income;
    }
    hintWrapped("$ a minute to whoever holds it");
}

void inspectStation(Game& game, const size_t index) {
    // A list to work on: the fields change an entry here, and the world gets the whole list back
    // in one rebuild at the end if something changed. That is why the snapshot can wait until
    // then.
    std::vector<MapStation> stations = game.listStations();
    if (index >= stations.size()) return;
    MapStation&     station = stations[index];
    const Rules&    data = game.world->rules;
    bool            changed = false;

    std::string name = station.name;
    inputString("Name", nullptr, name);
    // Taken over when the field is let go, not letter by letter, as each change leads to a
    // rebuild. An emptied field is ignored and the old name stays.
    if (ImGui::IsItemDeactivatedAfterEdit() && !name.empty()) {
        station.name = iniSafeValue(name);
        changed = true;
    }
    int32_t income = station.income;
    if (ImGui::InputInt("Income $/min", &income, 10, 100, ImGuiInputTextFlags_EnterReturnsTrue)) {
        station.income = std::clamp(income, 0, 100000);
        changed = true;
    }
    ImGui::SetItemTooltip("Paid while held, as a town zone pays");
    // "delivery" has three meanings: 0 means the trains pay nothing, a negative number means the
    // amount from the rules, and a positive one is the station's own amount. Ticking the box
    // therefore stores -1.
    bool pays = station.delivery != 0;
    if (ImGui::Checkbox("Trains pay its holder", &pays)) {
        station.delivery = pays ? -1 : 0;
        changed = true;
    }
    ImGui::SetItemTooltip("Each scenery train that calls brings money to whoever holds the station");
    if (pays) {
        int32_t money = station.delivery < 0 ? data.railway.Delivery : station.delivery;
        if (ImGui::InputInt("$ a train", &money, 50, 500, ImGuiInputTextFlags_EnterReturnsTrue)) {
            // The lower limit is 1, not 0, because 0 would mean that trains do not pay and would
            // untick the box above.
            station.delivery = std::clamp(money, 1, 100000);
            changed = true;
        }
        if (station.delivery >= 0) {
            ImGui::SameLine();
            if (ImGui::SmallButton("Default")) {
                station.delivery = -1;
                changed = true;
            }
        }
    }
    // Read from the live world, not from the edited list: whether a railway line was found belongs
    // to the stations as last built.
    if (game.world->stations[index].line >= 0) {
        labelText(kLabelColour, "On the railway: its trains stop here");
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, kWarningColour);
        ImGui::Text("No railway within %.0f m: a plain town until one is drawn", data.railway.StationReach);
        ImGui::PopStyleColor();
    }
    if (!changed) return;
    // The world is still untouched here, since the edits so far went into the list, so the
    // snapshot holds the state before them.
    game.pushUndo();
    game.rebuildStations(stations);
    // The rebuild lets go of the pick.
    game.editor.pick = Pick{PickKind::Station, index, kNullEntity};
}

//-----------------------------------------------------------------------------
// [SECTION] Farms and fields
//-----------------------------------------------------------------------------

void inspectFarm(Game& game, const size_t index) {
    MatchWorld& world = *game.world;
    MapFarm&    farm = world.farms[index];
    // Used as an index into the four boundary names, so a stored value outside them is held to the
    // nearest valid one.
    const int   edge = std::clamp(static_cast<int>(farm.edge), 0, 3);
    if (ImGui::BeginCombo("Boundary", kFarmBoundaryNames[edge])) {
        for (int i = 0; i < 4; ++i) {
            // The Selectable stands first in the condition because it also draws the row; with the
            // order reversed, the present boundary would be missing from the list.
            if (!ImGui::Selectable(kFarmBoundaryNames[i], i == edge) || i == edge) continue;
            game.pushUndo();
            world.farms[index].edge = static_cast<EdgeKind>(i);
            game.rebuildAfterEdit(true, nullptr);
        }
        ImGui::EndCombo();
    }
    const MapFarm& shown = world.farms[index];
    // The area is in square metres and a hectare has 10000: an outline of 200 by 150 m gives
    // 30000, shown as 3.0 ha.
    ImGui::Text("%s, %.1f ha", countOf(shown.outline.size(), "corner", "corners").c_str(),
                polygonArea(shown.outline) / 10000.0f);
    if (ImGui::Button("Fill with fields again")) {
        // With no fields listed, the bake runs first, so the snapshot that follows already holds
        // its result.
        if (world.fields.empty()) game.bakeFarmland(true);
        game.pushUndo();
        const size_t made = game.fillFarmWithFields(index);
        // Grows round each corner by 10 m, so the rebuild reaches a little past the outline. A
        // farm without corners leaves the box empty and skips the rebuild. The rebuild does not
        // depend on "made", because the old fields may be gone even when no new one fitted.
        WorldRect    box;
        for (const MapPoint& p : world.farms[index].outline)
            box.add({p.x - 10.0f, p.z - 10.0f, p.x + 10.0f, p.z + 10.0f});
        if (!box.empty()) game.rebuildAfterEdit(true, &box);
        if (made == 0) showEditorToast(game, "No room for fields there");
    }
    ImGui::SetItemTooltip("Replaces the fields in it: the biggest that fit through the middle, smaller ones round the edges");
}

void drawCropCombo(Game& game, const size_t index) {
    MatchWorld&                     world = *game.world;
    const RecordList<FieldTypeDef>& crops = world.rules.fieldKinds;
    if (!ImGui::BeginCombo("Crop", displayNameOfId(world.fields[index].crop).c_str())) return;
    for (size_t i = 0; i < crops.size(); ++i) {
        const FieldTypeDef& crop = crops[i];
        ImGui::PushID(static_cast<int>(i));
        // Text after ## is not drawn but still counts for the ID, so the swatch has an identity
        // without a caption.
        const std::string swatch = "##c" + crop.id;
        ImGui::ColorButton(swatch.c_str(), ImVec4(crop.Color.r, crop.Color.g, crop.Color.b, 1.0f),
                           ImGuiColorEditFlags_NoTooltip, ImVec2(14.0f, 14.0f));
        ImGui::SameLine();
        const bool chosen = ImGui::Selectable(displayNameOfId(crop.id).c_str(), crop.id == world.fields[index].crop);
        ImGui::PopID();
        if (!chosen) continue;
        game.pushUndo();
        world.fields[index].crop = crop.id;
        game.buildFarmland();
    }
    ImGui::EndCombo();
}

void inspectField(Game& game, const size_t index) {
    MatchWorld& world = *game.world;
    drawCropCombo(game, index);

    EditTracker  track{game};
    const MapField& before = world.fields[index];
    // The record holds half sizes while the fields show full ones: a halfLength of 40 reads as 80
    // m.
    const float  shownLength = 2.0f * before.halfLength, shownWidth = 2.0f * before.halfWidth;
    const float  shownAngle = before.angle * kDegreesPerRadian;
    float        length = shownLength, width = shownWidth, angle = shownAngle;
    int32_t      shade = before.variation;
    track(ImGui::DragFloat("Length", &length, 0.5f, 6.0f, 800.0f, "%.0f m"));
    track(ImGui::DragFloat("Width", &width, 0.5f, 6.0f, 800.0f, "%.0f m"));
    track(ImGui::SliderFloat("Angle", &angle, -180.0f, 180.0f, "%.0f deg"));
    track(ImGui::SliderInt("Shade", &shade, 0, 255, "%d"));
    // Starts from the dragged fields and is also set by the buttons below, so the farmland is
    // rebuilt at most once at the end. During a drag the record follows each frame, and the
    // rebuild waits for the release.
    bool finished = track.finished;
    if (track.changed) {
        MapField&   field = world.fields[index];
        // length * 0.5f may be nan here, but then finiteOr has returned the shown length and
        // keptOr discards the nan for the record's value.
        const float halfLength = keptOr(field.halfLength, shownLength, finiteOr(length, shownLength), length * 0.5f);
        const float halfWidth = keptOr(field.halfWidth, shownWidth, finiteOr(width, shownWidth), width * 0.5f);
        const float heading = keptOr(field.angle, shownAngle, finiteOr(angle, shownAngle), angle / kDegreesPerRadian);
        // A cut belongs to the old box, so it is dropped when size or angle really changes. keptOr
        // makes this exact test possible: moving only the shade returns the three values bit for
        // bit and the cut stays.
        if (halfLength != field.halfLength || halfWidth != field.halfWidth || heading != field.angle)
            std::fill(std::begin(field.cut), std::end(field.cut), 0.0f);
        field.setBox({field.x, field.z}, halfLength, halfWidth, heading);
        // Clamped before narrowing to a byte; a typed 300 becomes 255 instead of wrapping to 44.
        field.variation = static_cast<uint8_t>(std::clamp(shade, 0, 255));
    }

    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("Drag its white points to reshape it; Ctrl+click a side adds one, Alt+click a point removes it");
    ImGui::PopStyleColor();

    MapField& field = world.fields[index];
    // Three points are the least that enclose an area; with fewer, the field counts as its
    // rectangle and is offered the track boxes.
    if (field.shape.size() >= 3) {
        ImGui::Text("Reshaped: %zu points (no farm tracks)", field.shape.size());
        if (ImGui::Button("Make rectangular again")) {
            game.pushUndo();
            world.fields[index].shape.clear();
            finished = true;
        }
    } else {
        bool one = field.trackOneSide, other = field.trackOtherSide;
        bool toggled = ImGui::Checkbox("Track on one side", &one);
        // Uses |= rather than a short-circuit "or", which would leave this checkbox undrawn on the
        // frame the first one is clicked.
        toggled |= ImGui::Checkbox("Track on the other", &other);
        if (toggled) {
            game.pushUndo();
            world.fields[index].trackOneSide = one;
            world.fields[index].trackOtherSide = other;
            finished = true;
        }
    }
    const MapField& cut = world.fields[index];
    // The cut is stored as low x, low z, high x, high z. Four zeros fail this test, and that is
    // how clearing it with std::fill means "not cut".
    if (cut.cut[2] > cut.cut[0]) {
        ImGui::TextDisabled("Cut to its farm zone (%.0f, %.0f)-(%.0f, %.0f)", cut.cut[0], cut.cut[1], cut.cut[2],
                            cut.cut[3]);
        ImGui::SameLine();
        if (ImGui::SmallButton("Uncut it")) {
            game.pushUndo();
            std::fill(std::begin(world.fields[index].cut), std::end(world.fields[index].cut), 0.0f);
            finished = true;
        }
    }
    if (ImGui::Button("Duplicate")) {
        game.pushUndo();
        MapField    copy = world.fields[index];
        // The copy is shifted sideways, at a right angle to the field's heading, by its full width
        // plus 3 m. With a halfWidth of 20 and angle 0, d is 43 and z grows by 43, which leaves a
        // 3 m strip between the two.
        const float d = 2.0f * copy.halfWidth + 3.0f;
        copy.x += std::cos(copy.angle + kPi / 2.0f) * d;
        copy.z += std::sin(copy.angle + kPi / 2.0f) * d;
        // The cut describes the original's place, so the shifted copy starts without one.
        std::fill(std::begin(copy.cut), std::end(copy.cut), 0.0f);
        // May move the vector's storage, so the references taken above (before, field, cut) must
        // not be used from here on.
        world.fields.push_back(std::move(copy));
        game.editor.pick = Pick{PickKind::Field, world.fields.size() - 1, kNullEntity};
        finished = true;
    }
    if (finished) game.buildFarmland();
}

//-----------------------------------------------------------------------------
// [SECTION] Town buildings
//-----------------------------------------------------------------------------

// True when a plot was chosen: the rest of the section waits for the next frame.
bool drawPlotCombo(Game& game, const size_t index) {
    MatchWorld&                world = *game.world;
    const RecordList<PlotDef>& plots = world.rules.town.plots;
    const PlotDef*             present = world.townBuildings[index].plot;
    // A building may have no plot; the combo then shows a question mark and no row is marked as
    // chosen.
    const std::string          preview = present != nullptr ? displayNameOfId(present->id) : std::string("?");
    bool                       chosenOne = false;
    if (!ImGui::BeginCombo("Plot", preview.c_str())) return false;
    for (size_t i = 0; i < plots.size(); ++i) {
        const PlotDef& plot = plots[i];
        ImGui::PushID(static_cast<int>(i));
        const bool chosen = ImGui::Selectable(displayNameOfId(plot.id).c_str(), &plot == present);
        ImGui::PopID();
        // The loop runs on after a choice so that ImGui gets its full list of rows, but one choice
        // is applied per frame.
        if (!chosen || chosenOne) continue;
        game.bakeTownBuildings(true);
        game.pushUndo();
        // Fetched after the bake and the snapshot, since the bake may refill the list and a
        // reference from before it could point to nothing.
        TownBuilding& building = world.townBuildings[index];
        building.plot = &plot;
        const size_t walls = plot.colours.size(), roofs = plot.roofColours.size();
        // The colour numbers are held to what the new plot offers: colour 5 on a plot with three
        // colours becomes 2. The test for an empty list keeps walls - 1 from wrapping round to a
        // huge number.
        building.colour = static_cast<uint8_t>(std::min<size_t>(building.colour, walls == 0 ? 0 : walls - 1));
        building.roofColour = static_cast<uint8_t>(std::min<size_t>(building.roofColour, roofs == 0 ? 0 : roofs - 1));
        game.relayTownBuildings();
        chosenOne = true;
    }
    ImGui::EndCombo();
    return chosenOne;
}

void inspectTownBuilding(MapEditorApp& app, const size_t index) {
    Game&       game = app.game;
    MatchWorld& world = *game.world;
    if (!world.townBuildingsListed) labelText(kWarningColour, "Laid out from the land use: editing bakes them all");
    // A choice has just laid the buildings out again, so the index may stand for another building
    // until the next frame.
    if (drawPlotCombo(game, index)) return;
    if (index >= world.townBuildings.size()) return;

    EditTracker         track{game, true};
    // What is needed from the building, its plot pointer included, is copied out before the first
    // track call. That call may bake the layout and leave this reference dangling; later writes
    // fetch the building by index again.
    const TownBuilding& b = world.townBuildings[index];
    const float         shownYaw = b.yaw * kDegreesPerRadian;
    float               frontage = b.width, depth = b.depth, yaw = shownYaw, height = b.eaves, roof = b.roof;
    int32_t             colour = b.colour, roofColour = b.roofColour;
    const PlotDef*      plot = b.plot;
    track(ImGui::DragFloat("Frontage", &frontage, 0.2f, 3.0f, 150.0f, "%.1f m"));
    track(ImGui::DragFloat("Depth", &depth, 0.2f, 3.0f, 150.0f, "%.1f m"));
    track(ImGui::SliderFloat("Facing", &yaw, -180.0f, 180.0f, "%.0f deg"));
    track(ImGui::DragFloat("Height", &height, 0.1f, 2.0f, 120.0f, "%.1f m to the eaves"));
    track(ImGui::DragFloat("Roof", &roof, 0.05f, 0.0f, 20.0f, roof > 0.0f ? "%.1f m pitch" : "flat"));
    if (plot != nullptr && plot->colours.size() > 1)
        track(ImGui::SliderInt("Colour", &colour, 0, static_cast<int>(plot->colours.size()) - 1, "%d"));
    if (plot != nullptr && plot->roofColours.size() > 1)
        track(ImGui::SliderInt("Roof colour", &roofColour, 0, static_cast<int>(plot->roofColours.size()) - 1, "%d"));
    bool finished = track.finished;
    // The record follows each frame of a drag, while the layout waits for "finished". An untouched
    // facing keeps its exact radians through keptOr.
    if (track.changed) {
        TownBuilding& building = world.townBuildings[index];
        building.width = finiteOr(frontage, building.width);
        building.depth = finiteOr(depth, building.depth);
        building.yaw = keptOr(building.yaw, shownYaw, finiteOr(yaw, shownYaw), yaw / kDegreesPerRadian);
        building.eaves = finiteOr(height, building.eaves);
        building.roof = finiteOr(roof, building.roof);
        building.colour = static_cast<uint8_t>(std::clamp(colour, 0, 255));
        building.roofColour = static_cast<uint8_t>(std::clamp(roofColour, 0, 255));
    }

    if (ImGui::Button("New style")) {
        game.bakeTownBuildings(true);
        game.pushUndo();
        TownBuilding&  building = world.townBuildings[index];
        const uint32_t v = newTownBuildingStyle(building, game.editor.editCount);
        // Stored as a signed number with the same bits; newTownBuildingStyle casts it back, so
        // nothing is lost between presses.
        building.style = static_cast<int32_t>(v);
        // Walls and roof draw on different parts of the number. For v = 0x00050300 with four wall
        // colours and three roof colours, v >> 8 is 1283 and gives wall 3, and v >> 16 is 5 and
        // gives roof 2. The empty tests prevent a division by zero.
        if (plot != nullptr && !plot->colours.empty())
            building.colour = static_cast<uint8_t>((v >> 8) % plot->colours.size());
        if (plot != nullptr && !plot->roofColours.empty())
            building.roofColour = static_cast<uint8_t>((v >> 16) % plot->roofColours.size());
        finished = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Duplicate")) {
        game.bakeTownBuildings(true);
        game.pushUndo();
        TownBuilding copy = world.townBuildings[index];
        // The copy moves along the frontage by its width plus a 2 m gap. At width 10, d is 12: yaw
        // 0 adds 12 to x, and yaw pi / 2 takes 12 from z. The sine is subtracted here, unlike for
        // fields, so the two must not share code unchecked.
        const float  d = copy.width + 2.0f;
        copy.x += std::cos(copy.yaw) * d;
        copy.z -= std::sin(copy.yaw) * d;
        world.townBuildings.push_back(copy);
        game.editor.pick = Pick{PickKind::TownBuilding, world.townBuildings.size() - 1, kNullEntity};
        finished = true;
    }
    if (finished) game.relayTownBuildings();
    // Checked again, because the layout may have been redone on the line above and the list may
    // have become shorter.
    if (index < world.townBuildings.size()) app.inspectBuildingLot(index);
}

//-----------------------------------------------------------------------------
// [SECTION] Power lines
//-----------------------------------------------------------------------------

void inspectPowerLine(Game& game, const size_t index) {
    MatchWorld&         world = *game.world;
    const Rules&        data = world.rules;
    // Null for a kind the rules do not know; the combo then shows the stored word itself and marks
    // no row.
    const PowerLineDef* found = data.findPowerLine(world.powerLines[index].kind);
    const std::string   preview = found != nullptr ? found->Name : world.powerLines[index].kind;
    if (ImGui::BeginCombo("Kind", preview.c_str())) {
        for (size_t i = 0; i < data.powerLineOrder.size(); ++i) {
            const PowerLineDef* def = data.powerLineOrder[i];
            ImGui::PushID(static_cast<int>(i));
            const bool chosen = ImGui::Selectable(def->Name.c_str(), def == found);
            ImGui::PopID();
            if (!chosen) continue;
            game.pushUndo();
            world.powerLines[index].kind = def->id;
            game.buildRoadMeshes();
        }
        ImGui::EndCombo();
    }
    const std::vector<MapPoint>& poles = world.powerLines[index].points;
    float                        total = 0.0f, longest = 0.0f;
    // Begins at the second pole, so a line with one pole or none has length 0. Spans are measured
    // in plan, without height: poles at (0, 0), (30, 40) and (30, 100) give 50 and 60, so 110 m in
    // total and 60 as the longest.
    for (size_t i = 1; i < poles.size(); ++i) {
        const float span = std::hypot(poles[i].x - poles[i - 1].x, poles[i].z - poles[i - 1].z);
        total += span;
        longest = std::max(longest, span);
    }
    ImGui::Text("%s, %.0f m, longest span %.0f m", countOf(poles.size(), "pole", "poles").c_str(), total, longest);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("Drag a pole to move it; Ctrl+click the line stands another in it, Alt+click a pole takes it out");
    ImGui::PopStyleColor();
}

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void drawSection(MapEditorApp& app) {
    Game&        game = app.game;
    // A copy, because several sections replace the editor's pick while they run. Entity kinds go
    // by pick.entity and list kinds by the index; validity was checked by the caller.
    const Pick   pick = game.editor.pick;
    const size_t i = static_cast<size_t>(pick.index);
    switch (pick.kind) {
        case PickKind::Prop: inspectProp(game, i); return;
        case PickKind::Structure: inspectStructure(app, pick.entity); return;
        case PickKind::Unit: inspectUnit(app, pick.entity); return;
        case PickKind::SupplyCache: inspectSupplyCache(game, pick.entity); return;
        case PickKind::Start: inspectStart(game, i); return;
        case PickKind::TownZone: inspectTownZone(game, i); return;
        case PickKind::Station: inspectStation(game, i); return;
        case PickKind::Road: app.inspectRoad(i); return;
        case PickKind::Farm: inspectFarm(game, i); return;
        case PickKind::Field: inspectField(game, i); return;
        case PickKind::TownBuilding: inspectTownBuilding(app, i); return;
        case PickKind::LotArea: app.inspectLotArea(i); return;
        case PickKind::Boundary: app.inspectBoundary(i); return;
        case PickKind::PowerLine: inspectPowerLine(game, i); return;
        default: return;
    }
}

void drawOnePick(MapEditorApp& app) {
    Game& game = app.game;
    drawHead(game);
    // Must be matched by the PopItemWidth below, so nothing between the two may return early.
    ImGui::PushItemWidth(kFieldWidth);
    if (game.editor.pick.kind != PickKind::Road) drawPosition(game);
    // A typed position that was refused may have let go of the pick.
    if (game.pickValid(game.editor.pick)) drawSection(app);
    ImGui::PopItemWidth();
    ImGui::Separator();
    if (ImGui::Button("Centre view")) app.focusOnPick(true);
    sameLineIfFits(textButtonWidth("Delete"));
    if (ImGui::Button("Delete")) game.deletePick();
    sameLineIfFits(textButtonWidth("Deselect"));
    if (ImGui::Button("Deselect")) game.editor.pick = Pick{PickKind::None, 0, kNullEntity};
}

}  // namespace

void MapEditorApp::drawInspector() {
    // Begin returns false when the window is collapsed or hidden, which skips the contents; End is
    // still due in that case, so it stands outside the block.
    if (ImGui::Begin("Inspector")) {
        // The list of several picks goes first: while it holds something, the single pick is not
        // shown, even if it is valid.
        if (!game.editor.picks.empty()) {
            drawSeveralPicks(*this);
        } else if (!game.pickValid(game.editor.pick)) {
            hintWrapped("Nothing selected.");
            hintWrapped("The Select tool (or the Outliner) picks things;");
            hintWrapped("whatever you place is selected too.");
        } else {
            drawOnePick(*this);
        }
    }
    ImGui::End();
}

}  // namespace bkn
