// The Objectives, Triggers and Groups tabs of the Mission window. Each tab
// edits the open mission's lines in place and notes the edit once a frame.
//
// Index
// [SECTION] Names
// [SECTION] Objectives tab
// [SECTION] Triggers tab
// [SECTION] Groups tab

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "base/ini.h"
#include "base/section_reader.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/trigger_forms.h"
#include "editor/tools/map_document.h"
#include "editor/tools/tools_table.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

// Draws three editor tabs over one open mission: its objectives, its triggers and the tagged
// groups on the map. Section 0 of the mission holds the Objective lines and the sections from 1 up
// are triggers, so the trigger code treats missionSection below 1 as nothing selected. Widgets
// work on copies or on the lines themselves, accepted changes go straight into the mission, and
// noteMissionEdit follows once the drawing code is done with them. The Groups tab instead joins
// the tags of the last mission check with those of the running world, and finds the entities
// behind each tag. ImGui's Begin/End and Push/Pop pairs must stay balanced on each early exit.
const ImVec4    kTabsWarningColour{1.0f, 0.45f, 0.35f, 1.0f};

// A one-line text field over a copy of text; true on the frame editing ends
// with a change (the copy then holds what was typed).
bool tabsNameField(const char* label, std::string& text, const float width) {
    ImGui::SetNextItemWidth(width);
    // The flag drops spaces and tabs as they are typed, so the name stays one word in a line whose
    // words are split at gaps. The return value is ignored because it reports changes during
    // typing, and a rename at each keystroke would rewrite references to half-typed names.
    inputString(label, nullptr, text, ImGuiInputTextFlags_CharsNoBlank);
    return ImGui::IsItemDeactivatedAfterEdit();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Names
//-----------------------------------------------------------------------------

std::string identifierFrom(std::string_view text) { return mapFolderName(text); }

namespace {

// The name with the first number from 2 up that no trigger has.
std::string tabsNumberedName(const MissionFile& mission, const std::string& name) {
    // Ends because a mission has finitely many triggers. With Wave and Wave2 present, Wave gives
    // Wave3.
    for (int32_t n = 2;; ++n) {
        std::string numbered = name + std::to_string(n);
        if (mission.findTrigger(numbered) < 0) return numbered;
    }
}

}  // namespace

std::string MapEditorApp::uniqueTriggerName(const std::string& base) {
    // The text is turned into an identifier before the lookup, so the name tested is the name
    // returned. A number is added only on a clash.
    std::string name = identifierFrom(base);
    return mission.findTrigger(name) < 0 ? name : tabsNumberedName(mission, name);
}

//-----------------------------------------------------------------------------
// [SECTION] Objectives tab
//-----------------------------------------------------------------------------

namespace {

// An Objective value read as id, Primary or Secondary, an optional "hidden" and the text.
struct TabsObjectiveRow {
    std::string id;
    bool        primary = true;
    bool        hidden  = false;
    std::string text;
};

bool tabsIsWordGap(const char c) { return c == ' ' || c == '\t' || c == ','; }

// False when the value is not one the row can show and write back unchanged in meaning.
bool tabsReadObjectiveRow(const std::string& value, TabsObjectiveRow& row) {
    const std::vector<WordAt> words = splitWords(value);
    // An id and a kind with no text behind them make two words, so such a line falls back to the
    // raw field.
    if (words.size() < 3) return false;
    const bool primary = equalsNoCase(words[1].word, "Primary");
    if (!primary && !equalsNoCase(words[1].word, "Secondary")) return false;
    row.id      = words[0].word;
    row.primary = primary;
    // The third word is either the flag or the first word of the text; this decides where the text
    // begins.
    row.hidden  = equalsNoCase(words[2].word, "hidden");
    // The text starts after the last leading word and the gap behind it.
    const WordAt& last = words[row.hidden ? 2 : 1];
    // Cuts by offset rather than joining words again, which keeps the spacing inside the text. In
    // "Hold Primary hidden Keep the bridge" the word hidden starts at 13 and is 6 long, so the
    // scan starts at 19, skips one space and the text begins at 20.
    size_t        at   = last.offset + last.word.size();
    while (at < value.size() && tabsIsWordGap(value[at])) ++at;
    row.text = value.substr(at);
    return true;
}

std::string tabsObjectiveRowValue(const TabsObjectiveRow& row) {
    // An empty text is written as "..." so that the value still has at least three words and
    // tabsReadObjectiveRow accepts it on the next frame.
    const std::string text = missionLineValue(row.text);
    return row.id + (row.primary ? " Primary" : " Secondary") + (row.hidden ? " hidden " : " ") +
           (text.empty() ? std::string("...") : text);
}

// The id, the two checkboxes and the text of one objective; true when the line changed.
bool tabsDrawObjectiveRow(MissionFile& mission, const size_t lineIndex, TabsObjectiveRow row) {
    bool        rewrite = false;
    std::string typedId = row.id;
    // Clearing the field leaves the old id in place. The copy starts from row.id each frame, so a
    // rejected entry disappears by itself.
    if (tabsNameField("##id", typedId, uiPixels(90.0f)) && !typedId.empty() && typedId != row.id) {
        const std::string newId = identifierFrom(typedId);
        // Other lines that name the objective are renamed while row.id still holds the old id;
        // after the assignment below, the old name would be gone.
        mission.renameReferences(row.id, newId, ReferenceKind::Objective);
        row.id  = newId;
        rewrite = true;
    }
    ImGui::SameLine();
    // The |= does not short-circuit, so the widget is drawn even when an earlier one has already
    // set rewrite. With || the rest of the row would vanish for that frame.
    rewrite |= ImGui::Checkbox("Primary", &row.primary);
    ImGui::SameLine();
    rewrite |= ImGui::Checkbox("Hidden", &row.hidden);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - uiPixels(30.0f));
    rewrite |= inputString("##text", nullptr, row.text);
    if (!rewrite) return false;
    // The whole value is rebuilt from the row, which also brings the kind, the flag and the gaps
    // between them to one spelling.
    mission.sections[0].lines[lineIndex].value = tabsObjectiveRowValue(row);
    return true;
}

// The value as text; what is typed is stored as it reads back from the file.
bool tabsDrawRawObjective(MissionLine& line) {
    std::string typed = line.value;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - uiPixels(30.0f));
    if (!inputString("##raw", nullptr, typed)) return false;
    // Compares the cleaned form, not the typed one, so a keystroke that the cleaning removes does
    // not count as an edit.
    std::string stored = missionLineValue(typed);
    if (stored == line.value) return false;
    line.value = std::move(stored);
    return true;
}

// "Objective" and the first number no objective of the last check has as its id.
std::string tabsNewObjectiveId(const MissionDef& checked) {
    for (int32_t n = 1;; ++n) {
        std::string id = "Objective" + std::to_string(n);
        // Ids are compared without regard to case, so an existing "objective1" also rules out
        // "Objective1".
        const bool  taken = std::any_of(checked.objectives.begin(), checked.objectives.end(),
                                         [&](const MissionObjective& o) { return equalsNoCase(o.id, id); });
        if (!taken) return id;
    }
}

}  // namespace

void MapEditorApp::drawMissionObjectivesTab() {
    if (mission.sections.empty()) return;
    ImGui::TextDisabled("Primary ones must all be done to win. Hidden ones show when a trigger Shows them.");
    bool changed = false;
    for (size_t i = 0; i < mission.sections[0].lines.size(); ++i) {
        MissionLine& line = mission.sections[0].lines[i];
        if (!equalsNoCase(line.key, "Objective")) continue;
        // The rows share labels such as ##id and x, so the line index is what keeps their ImGui
        // ids apart.
        ImGui::PushID(static_cast<int>(i));
        TabsObjectiveRow row;
        // The form is chosen afresh each frame from the value itself, so a raw line turns into a
        // row as soon as its words fit, and the reverse.
        if (tabsReadObjectiveRow(line.value, row)) changed |= tabsDrawObjectiveRow(mission, i, row);
        else changed |= tabsDrawRawObjective(line);
        ImGui::SameLine();
        // The click is kept in a variable so that PopID runs before the erase and the break;
        // leaving the loop earlier would unbalance the id stack.
        const bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        if (remove) {
            // The notes above it go with it; the rows after it are drawn next frame.
            std::vector<MissionLine>& lines = mission.sections[0].lines;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            break;
        }
    }
    if (ImGui::SmallButton("+ Objective")) {
        mission.sections[0].insertLine("Objective", tabsNewObjectiveId(missionCheck) + " Primary What the player has to do");
        changed = true;
    }
    if (changed) noteMissionEdit();
}

//-----------------------------------------------------------------------------
// [SECTION] Triggers tab
//-----------------------------------------------------------------------------

namespace {

bool tabsIsTrigger(const MissionFile& mission, const int32_t section) {
    // The lower bound is tested before the cast, since -1 as size_t would be a huge number.
    return section >= 1 && static_cast<size_t>(section) < mission.sections.size();
}

// Words naming the trigger over every line of the mission, in any case.
int32_t tabsTriggerReferenceCount(const MissionFile& mission, const std::string& name) {
    // Counts words, not lines: a line naming the trigger twice adds 2. Message text and the
    // trigger's own lines count as well, so a matching word there also holds back Delete.
    int32_t count = 0;
    for (const MissionSection& section : mission.sections)
        for (const MissionLine& line : section.lines)
            for (const WordAt& word : splitWords(line.value))
                if (equalsNoCase(word.word, name)) ++count;
    return count;
}

// True when a trigger other than the one at section has the name.
bool tabsOtherTriggerNamed(const MissionFile& mission, const size_t section, const std::string& name) {
    for (size_t i = 1; i < mission.sections.size(); ++i)
        if (i != section && equalsNoCase(mission.sections[i].id, name)) return true;
    return false;
}

void tabsTriggerTooltip(const MissionSection& section) {
    // Belongs to the last item drawn, so it must directly follow the Selectable. EndTooltip is due
    // only when BeginItemTooltip returned true, hence the early return.
    if (section.lines.empty() || !ImGui::BeginItemTooltip()) return;
    for (const MissionLine& line : section.lines) ImGui::Text("%s = %s", line.key.c_str(), line.value.c_str());
    ImGui::EndTooltip();
}

}  // namespace

void MapEditorApp::drawMissionTriggersTab() {
    if (mission.sections.empty()) return;
    bool changed = false;

    // The smaller of 35% of the room and 200 scaled pixels: at a scale of 1, a 400 wide tab gives
    // 140 and a 1000 wide one gives 200. As the child can be resized, this is just its starting
    // width.
    const float listWidth = std::min(ImGui::GetContentRegionAvail().x * 0.35f, uiPixels(200.0f));
    ImGui::BeginChild("list", ImVec2(listWidth, 0.0f), ImGuiChildFlags_Borders | ImGuiChildFlags_ResizeX);
    if (ImGui::SmallButton("+ Trigger")) {
        // Starts at the section count, which is usually free: section 0 plus three triggers makes
        // 4, so the first try is Trigger4.
        int32_t n = static_cast<int32_t>(mission.sections.size());
        while (mission.findTrigger("Trigger" + std::to_string(n)) >= 0) ++n;
        const bool   selected = tabsIsTrigger(mission, missionSection);
        const size_t at = selected ? static_cast<size_t>(missionSection) + 1 : mission.sections.size();
        // Appended at the end, then moved in behind the selected trigger.
        addMissionTrigger("Trigger" + std::to_string(n), {"Time 60"}, {"Message Control: ..."});
        // Moves the last section to position at and shifts those between back by one, keeping
        // their order. With five sections and trigger 2 selected, at is 3: the new one lands at 3
        // and the old 3 and 4 become 4 and 5. With no selection, at is already the last position
        // and nothing moves.
        std::rotate(mission.sections.begin() + static_cast<std::ptrdiff_t>(at), mission.sections.end() - 1,
                    mission.sections.end());
        missionSection = static_cast<int32_t>(at);
        changed = true;
    }
    ImGui::SetNextItemWidth(-FLT_MIN);
    inputString("##tf", "Filter", triggerFilter);
    for (size_t i = 1; i < mission.sections.size(); ++i) {
        const MissionSection& section = mission.sections[i];
        // Filtering skips rows but keeps i as the real section index, which the selection and the
        // fault mark both rely on.
        if (!containsNoCase(section.id, triggerFilter)) continue;
        // The fault index counts only while the last check has failed.
        const bool faulty = !missionChecksOut && missionFaultSection == static_cast<int32_t>(i);
        const bool off = equalsNoCase(section.value("Enabled"), "no");
        // At most one colour is pushed, with the fault winning over the off state, so the single
        // PopStyleColor below matches.
        if (faulty) ImGui::PushStyleColor(ImGuiCol_Text, kTabsWarningColour);
        else if (off) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(section.id.c_str(), missionSection == static_cast<int32_t>(i)))
            missionSection = static_cast<int32_t>(i);
        ImGui::PopID();
        if (faulty || off) ImGui::PopStyleColor();
        tabsTriggerTooltip(section);
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("trigger", ImVec2(0.0f, 0.0f));
    // Guards the indexing below, since missionSection may be -1 or lie past the end.
    if (!tabsIsTrigger(mission, missionSection)) {
        ImGui::TextDisabled("Pick a trigger on the left. When all its conditions hold, its actions run in order.");
        ImGui::EndChild();
        if (changed) noteMissionEdit();
        return;
    }
    const size_t index = static_cast<size_t>(missionSection);

    std::string typedName = mission.sections[index].id;
    if (tabsNameField("##name", typedName, uiPixels(180.0f)) && !typedName.empty() &&
        typedName != mission.sections[index].id) {
        const std::string newName = identifierFrom(typedName);
        // A change of letter case only is a rename of this trigger, not a clash.
        if (tabsOtherTriggerNamed(mission, index, newName)) {
            // The mission is left alone, and the field shows the old name again on the next frame
            // because typedName is copied from it anew.
            game.showToast("Another trigger has that name");
        } else if (newName != mission.sections[index].id) {
            // Passes a copy of the old name, so the argument is not one of the mission's own
            // strings while those are being rewritten.
            mission.renameReferences(std::string(mission.sections[index].id), newName, ReferenceKind::Trigger);
            changed = true;
        }
    }

    // Taken after the insertion above, and not to be used once a button below has run: Up and Down
    // put another trigger in this slot, and Copy may reallocate the vector.
    MissionSection& section = mission.sections[index];
    const float labelGap = ImGui::GetStyle().ItemInnerSpacing.x;
    // The row's items wrap onto a next line where the column is narrow.
    sameLineIfFits(ImGui::GetFrameHeight() + labelGap + ImGui::CalcTextSize("Enabled").x);
    // Anything but "no", in any case, counts as on. That is why ticking the box can store an empty
    // value instead of a yes.
    bool enabled = !equalsNoCase(section.value("Enabled"), "no");
    if (ImGui::Checkbox("Enabled", &enabled)) {
        section.setValue("Enabled", enabled ? "" : "no");
        changed = true;
    }
    ImGui::SetItemTooltip("Off: it waits for an Enable action");

    sameLineIfFits(uiPixels(90.0f) + labelGap + ImGui::CalcTextSize("Repeat").x);
    float repeat = 0.0f;
    // Text that does not parse is shown as 0, which the field labels "once".
    if (!parseFloatText(section.value("Repeat"), repeat)) repeat = 0.0f;
    ImGui::SetNextItemWidth(uiPixels(90.0f));
    // Typed values keep to the range too.
    if (ImGui::DragFloat("Repeat", &repeat, 1.0f, 0.0f, 3600.0f, repeat > 0.0f ? "every %.0f s" : "once",
                         ImGuiSliderFlags_AlwaysClamp)) {
        const std::string before = section.value("Repeat");
        // Whole seconds are stored, cut rather than rounded: 12.7 becomes "12", and anything below
        // 1 becomes the empty value.
        section.setValue("Repeat", repeat >= 1.0f ? std::to_string(static_cast<int32_t>(repeat)) : "");
        // A drag that ends on the same whole second leaves the text as it was and is not an edit.
        changed |= section.value("Repeat") != before;
    }

    sameLineIfFits(textButtonWidth("Up"));
    // The button comes first in the condition, so it is drawn even for the first trigger. The
    // index > 1 test keeps a trigger from changing places with section 0, which holds the
    // objectives.
    if (ImGui::SmallButton("Up") && index > 1) {
        std::swap(mission.sections[index], mission.sections[index - 1]);
        // The selection follows the moved trigger, so pressing the button again moves the same one
        // further.
        --missionSection;
        changed = true;
    }
    sameLineIfFits(textButtonWidth("Down"));
    if (ImGui::SmallButton("Down") && index + 1 < mission.sections.size()) {
        std::swap(mission.sections[index], mission.sections[index + 1]);
        ++missionSection;
        changed = true;
    }
    sameLineIfFits(textButtonWidth("Copy"));
    if (ImGui::SmallButton("Copy")) {
        const size_t   from = static_cast<size_t>(missionSection);
        MissionSection copy = mission.sections[from];
        // Copying Raid gives Raid2, or Raid3 if Raid2 is taken; copying Raid2 gives Raid22, as the
        // number is added to the full name.
        copy.id            = tabsNumberedName(mission, copy.id);
        // The notes above the original describe that trigger, so the copy gets one empty line in
        // their place.
        copy.commentsAbove = {""};
        mission.sections.insert(mission.sections.begin() + static_cast<std::ptrdiff_t>(from) + 1, std::move(copy));
        missionSection = static_cast<int32_t>(from) + 1;
        changed = true;
    }
    sameLineIfFits(textButtonWidth("Delete"));
    // Read again from missionSection, because Up, Down or Copy may have changed the selection in
    // this same frame. The count and the deletion then concern the same trigger.
    const size_t  shown = static_cast<size_t>(missionSection);
    const int32_t references = tabsTriggerReferenceCount(mission, mission.sections[shown].id);
    ImGui::BeginDisabled(references > 0);
    const bool remove = ImGui::SmallButton("Delete");
    ImGui::EndDisabled();
    // ImGui's default tooltip flags also cover disabled items, so the reason appears over the
    // greyed button.
    if (references > 0)
        ImGui::SetItemTooltip("Named by %d line(s) (After, Enable, Disable): change those first", references);
    if (remove && references == 0) {
        mission.sections.erase(mission.sections.begin() + static_cast<std::ptrdiff_t>(shown));
        // The index stays put, which selects the trigger that followed. Deleting the last of four
        // sections, index 3, leaves three and selects 2. Deleting the sole trigger gives 0, which
        // is not a trigger, so it becomes -1.
        missionSection = std::min(missionSection, static_cast<int32_t>(mission.sections.size()) - 1);
        if (missionSection < 1) missionSection = -1;
        // This path returns before the common call at the end, so the edit is noted here, along
        // with whatever else changed in the frame.
        noteMissionEdit();
        ImGui::EndChild();
        return;
    }

    ImGui::SeparatorText("When (all of these)");
    // Uses missionSection rather than index, which may be out of date after a move or a copy.
    drawTriggerLineForms(*this, missionSection, "When", true);
    ImGui::SeparatorText("Do (in order)");
    drawTriggerLineForms(*this, missionSection, "Do", false);
    ImGui::EndChild();
    if (changed) noteMissionEdit();
}

//-----------------------------------------------------------------------------
// [SECTION] Groups tab
//-----------------------------------------------------------------------------

namespace {

// The mission's tags, then the world's that the mission does not name, by their bytes.
std::vector<std::string> tabsGroupNames(const MissionDef& checked, const MatchWorld* world) {
    std::vector<std::string> names = checked.tags;
    if (world != nullptr) {
        for (const std::string& tag : world->tagNames) {
            // Tests against the growing list, so two world tags that differ only in case are
            // listed once, as are tags the mission already has.
            const bool listed = std::any_of(names.begin(), names.end(),
                                            [&](const std::string& name) { return equalsNoCase(name, tag); });
            if (!listed) names.push_back(tag);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The placed things and civilian buildings that carry the tag, as the editor picks them.
std::vector<Pick> tabsGroupThings(const MatchWorld* world, const std::string& tag) {
    std::vector<Pick> things;
    if (world == nullptr) return things;
    const auto listed = std::find(world->tagNames.begin(), world->tagNames.end(), tag);
    if (listed == world->tagNames.end()) return things;
    // Components store a tag as its position in tagNames, so the name is turned into that position
    // once and then compared as a number.
    const int32_t index = static_cast<int32_t>(listed - world->tagNames.begin());
    const Registry& registry = world->registry;
    std::vector<Entity> placed;
    registry.view<FromMap>().each([&](const Entity e, const FromMap& fromMap) {
        if (fromMap.tag == index) placed.push_back(e);
    });
    std::vector<Entity> civilians;
    registry.view<Civilian>().each([&](const Entity e, const Civilian& civilian) {
        if (civilian.tag == index) civilians.push_back(e);
    });
    // Storage order moves as things come and go; entity order does not.
    const auto byEntity = [](const Entity a, const Entity b) { return entityBits(a) < entityBits(b); };
    std::sort(placed.begin(), placed.end(), byEntity);
    std::sort(civilians.begin(), civilians.end(), byEntity);
    // Placed things come before civilian buildings, each part in entity order, so the list stays
    // steady from frame to frame. A placed entity without a Unit component is picked as a
    // structure.
    for (const Entity e : placed)
        things.push_back({registry.allOf<Unit>(e) ? PickKind::Unit : PickKind::Structure, 0, e});
    for (const Entity e : civilians) things.push_back({PickKind::Structure, 0, e});
    return things;
}

// The definition's name of one thing; empty when it has none.
std::string tabsDefinitionName(const MatchWorld& world, const Entity e) {
    // A unit without a definition falls through to the building test rather than ending the
    // search.
    if (const Unit* unit = world.registry.tryGet<Unit>(e); unit != nullptr && unit->def != nullptr)
        return unit->def->Name;
    if (const Building* building = world.registry.tryGet<Building>(e); building != nullptr && building->def != nullptr)
        return building->def->Name;
    return {};
}

}  // namespace

void MapEditorApp::drawMissionGroupsTab() {
    const MatchWorld* world = game.world.get();
    const std::vector<std::string> names = tabsGroupNames(missionCheck, world);
    ImGui::TextDisabled("Groups are tags: placed things carry them (Inspector, Tag) and lines name them. "
                        "Select one to see it.");
    if (names.empty()) {
        ImGui::TextDisabled("No groups yet: select a unit or structure and give it a tag, or tag a box of them.");
        return;
    }
    for (const std::string& name : names) {
        ImGui::PushID(name.c_str());
        const std::vector<Pick> things = tabsGroupThings(world, name);
        std::string shownName = name;
        // A group of one is shown to the quick actions under its definition's name, while the
        // header keeps the tag. Having a thing in the list means world is not null, so it can be
        // dereferenced here.
        if (things.size() == 1) {
            std::string definition = tabsDefinitionName(*world, things[0].entity);
            if (!definition.empty()) shownName = std::move(definition);
        }
        const std::string carriers =
            things.empty() ? std::string("made by the script") : std::to_string(things.size()) + " on the map";
        // Measured before the header is drawn, because the cursor moves to the next line
        // afterwards. The overlap flag lets the Select button on top of the header take its own
        // clicks.
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        // The label's count changes as things are tagged; the id stays.
        const bool open = ImGui::CollapsingHeader((name + "  (" + carriers + ")###group").c_str(),
                                                  ImGuiTreeNodeFlags_AllowOverlap);
        if (!things.empty()) {
            ImGui::SameLine(right - uiPixels(60.0f));
            if (ImGui::SmallButton("Select")) {
                EditorState& editor = game.editor;
                chooseTool(editor, EditorTool::Select);
                // Either pick or picks is filled, not both: a single thing goes into pick and the
                // list is emptied, while several stay in picks with pick left blank.
                editor.pick = Pick{};
                editor.picks = things;
                if (things.size() == 1) {
                    editor.pick = things[0];
                    editor.picks.clear();
                }
                glm::vec2 sum{0.0f};
                for (const Pick& thing : things) sum += game.pickPosition(thing);
                // Centres the camera on the mean position: things at (10, 20) and (30, 40) give
                // (20, 30). The count cannot be zero, since the button is drawn only for a group
                // with things.
                game.camera.focus = sum / static_cast<float>(things.size());
            }
        }
        if (open) {
            ImGui::Indent();
            missionQuickActions(*this, name, shownName, {});
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
}

}  // namespace bkn
