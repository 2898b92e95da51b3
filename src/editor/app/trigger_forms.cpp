// The line forms of When, Do and Start lines, their argument inputs and the
// searchable combo the Mission window's tabs share.
//
// Index:
//   [SECTION] What the forms offer
//   [SECTION] Searchable combo
//   [SECTION] Argument inputs
//   [SECTION] Verb menu and flow
//   [SECTION] Line forms

#include "editor/app/trigger_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include <imgui.h>

#include "base/ini.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/mission/trigger_line.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] What the forms offer
//-----------------------------------------------------------------------------

namespace {

// Text colour of the check message drawn above the line it concerns.
const ImVec4 kFormsWarningColour{1.0f, 0.45f, 0.35f, 1.0f};
// Frame background of that line's inputs, pushed until the whole line is drawn.
const ImVec4 kFormsFaultFrameColour{0.45f, 0.12f, 0.10f, 1.0f};

// The lists of one drawing of a key: the inputs' choices and the defaults of new words.
struct FormsLists {
    ArgumentInputContext input;
    ArgumentContext      defaults;
};

// Appends the first word of each line with this key, so a value of "north 10 20" adds "north".
// Blank values add nothing, and a name used twice is added twice.
void formsFirstWords(const MissionSection& section, std::string_view key, std::vector<std::string>& out) {
    for (const MissionLine& line : section.lines) {
        if (!equalsNoCase(line.key, key)) continue;
        const std::vector<std::string> words = splitValueWords(line.value);
        if (!words.empty()) out.push_back(words.front());
    }
}

// The tags the mission's lines name, then those placed things carry, in byte order.
std::vector<std::string> formsGroupTags(const MapEditorApp& app) {
    // Works on a copy, so merging and sorting leave the check result as it was.
    std::vector<std::string> tags = app.missionCheck.tags;
    if (app.game.world != nullptr)
        for (const std::string& tag : app.game.world->tagNames) {
            // Case is ignored here, so when a placed tag differs from a mission tag only in case,
            // the mission's spelling is the one listed.
            const bool known = std::any_of(tags.begin(), tags.end(),
                                           [&](const std::string& have) { return equalsNoCase(have, tag); });
            if (!known) tags.push_back(tag);
        }
    std::sort(tags.begin(), tags.end());
    return tags;
}

// The first section is read as the mission's head, which holds the areas, objectives and players;
// each later section counts as a trigger. Input choices and defaults for new words are filled from
// the same lists, so a default comes from what the combos offer.
FormsLists formsListsFor(MapEditorApp& app, const bool isCondition) {
    FormsLists lists;
    ArgumentInputContext& input = lists.input;
    input.app = &app;
    const std::vector<MissionSection>& sections = app.mission.sections;
    if (!sections.empty()) {
        const MissionSection& head = sections.front();
        formsFirstWords(head, "Area", input.areas);
        formsFirstWords(head, "Objective", input.objectives);
        int32_t players = 0;
        for (const MissionLine& line : head.lines)
            if (equalsNoCase(line.key, "Player")) ++players;
        // At least two players are offered, even when the head has one Player line or none.
        input.playerCount = std::max(players, 2);
    }
    // Starts at 1 to pass over the head. With no sections at all the loop doesn't run.
    for (size_t s = 1; s < sections.size(); ++s) input.triggers.push_back(sections[s].id);
    input.tags = formsGroupTags(app);
    lists.defaults = ArgumentContext{.isCondition = isCondition,
                                     .areas = input.areas,
                                     .tags = input.tags,
                                     .triggers = input.triggers,
                                     .objectives = input.objectives};
    return lists;
}

// The rules' units or buildings in load order: name, two blanks, the id in parentheses.
template <class Def>
std::vector<FilterComboItem> formsDefinitionItems(const DefTable<Def>& table) {
    std::vector<FilterComboItem> items;
    // Entries the table doesn't report as loaded are left out, so they can't be picked.
    for (const Def& def : table)
        if (table.loaded(def)) items.push_back({def.Name + "  (" + def.id + ")", def.id});
    return items;
}

// Label and id are the same text, so the name shown is also the word written to the line.
std::vector<FilterComboItem> formsPlainItems(const std::vector<std::string>& names) {
    std::vector<FilterComboItem> items;
    items.reserve(names.size());
    for (const std::string& name : names) items.push_back({name, name});
    return items;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Searchable combo
//-----------------------------------------------------------------------------

bool filterCombo(const char* id, std::string& value, const std::vector<FilterComboItem>& items, const float width,
                 const char* noneLabel) {
    // Each combo keeps its own filter text for the life of the program.
    static std::map<ImGuiID, std::string> filters;
    // The key is the id hashed with ImGui's current id stack, so combos sharing "##a" on different
    // lines keep separate filters as long as the caller pushes an id for each line.
    std::string& filter = filters[ImGui::GetID(id)];

    const bool showNone = noneLabel != nullptr && value.empty();
    ImGui::SetNextItemWidth(width);
    // The preview is the stored value itself, even if no item matches it, so a stale or mistyped
    // name stays visible.
    if (!ImGui::BeginCombo(id, showNone ? noneLabel : value.c_str(), ImGuiComboFlags_HeightLarge)) return false;
    // Runs only on the frame the list opens: the last search is dropped and the focus goes to the
    // next widget, which is the filter field when the list is long enough to have one.
    if (ImGui::IsWindowAppearing()) {
        filter.clear();
        ImGui::SetKeyboardFocusHere();
    }
    // A short list is read at a glance; a longer one gets the filter.
    constexpr size_t kUnfilteredRows = 12;
    if (items.size() > kUnfilteredRows) {
        ImGui::SetNextItemWidth(-1.0f);
        inputString("##filter", "Filter", filter);
    }
    bool chosen = false;
    // Offered only when the caller passes a label for it; choosing it stores an empty value.
    if (noneLabel != nullptr && ImGui::Selectable(noneLabel, value.empty())) {
        value.clear();
        chosen = true;
    }
    for (size_t row = 0; row < items.size(); ++row) {
        const FilterComboItem& item = items[row];
        // A row stays if the filter is found in either its label or its id, so a unit can be found
        // by both.
        if (!containsNoCase(item.label, filter) && !containsNoCase(item.id, filter)) continue;
        // Two rows may read the same (two areas of one name).
        ImGui::PushID(static_cast<int32_t>(row));
        // Case is ignored when marking the current row, but a pick stores the id in its own
        // spelling. Picking the current row again also returns true, so callers that care must
        // compare the values.
        if (ImGui::Selectable(item.label.c_str(), equalsNoCase(item.id, value))) {
            value = item.id;
            chosen = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return chosen;
}

//-----------------------------------------------------------------------------
// [SECTION] Argument inputs
//-----------------------------------------------------------------------------

namespace {

// The whole text as a whole number; anything else reads as 0.
int32_t formsWholeNumber(const std::string& text) {
    int32_t value = 0;
    // from_chars stops at the first character it can't use, so the end is checked as well: "12"
    // gives 12, while "12x", " 12", an empty text and a number too large for 32 bits all give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

float formsNumber(const std::string& text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", so the finite check is needed to keep them out of the
    // slider.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0.0f;
}

std::string formsPlayerText(const int32_t player) {
    return player == 0 ? std::string("0 you") : std::to_string(player);
}

bool formsPlayerInput(const ArgumentInputContext& context, std::string& value, const float width) {
    // Used for the preview and the marked row only. Text that isn't a number shows as "0 you", but
    // the value itself stays until a row is picked.
    const int32_t player = formsWholeNumber(value);
    ImGui::SetNextItemWidth(width);
    if (!ImGui::BeginCombo("##p", formsPlayerText(player).c_str())) return false;
    bool changed = false;
    for (int32_t row = 0; row < context.playerCount; ++row)
        if (ImGui::Selectable(formsPlayerText(row).c_str(), row == player)) {
            value = std::to_string(row);
            changed = true;
        }
    ImGui::EndCombo();
    return changed;
}

bool formsTagInput(const ArgumentInputContext& context, const std::string& label, std::string& value,
                   const float width) {
    const float arrow = ImGui::GetFrameHeight();
    // The text field gives up the arrow button's width so the pair fills the given width. It is
    // held to 1 pixel because ImGui reads zero and negative widths as special requests.
    ImGui::SetNextItemWidth(std::max(width - arrow, 1.0f));
    // Blanks are refused because a tag is a single word on the line; a blank would split it into
    // two.
    bool changed = inputString("##tag", nullptr, value, ImGuiInputTextFlags_CharsNoBlank);
    // Set here, before the arrow button becomes the last item; this is why drawArgumentInput skips
    // its own tooltip for tags.
    if (!label.empty()) ImGui::SetItemTooltip("%s", label.c_str());
    ImGui::SameLine(0.0f, 0.0f);
    if (ImGui::ArrowButton("##tags", ImGuiDir_Down)) ImGui::OpenPopup("tags");
    if (ImGui::BeginPopup("tags")) {
        if (context.tags.empty()) ImGui::TextDisabled("No tags yet: type one (units placed or spawned with it)");
        for (const std::string& tag : context.tags)
            if (ImGui::Selectable(tag.c_str(), tag == value)) {
                value = tag;
                changed = true;
            }
        ImGui::EndPopup();
    }
    return changed;
}

bool formsSecondsInput(std::string& value, const float width) {
    float seconds = formsNumber(value);
    ImGui::SetNextItemWidth(width);
    if (!ImGui::DragFloat("##s", &seconds, 1.0f, 0.0f, 36000.0f, "%.0f s", ImGuiSliderFlags_AlwaysClamp))
        return false;
    // Only whole seconds are stored, so 12.4 becomes "12". If the rounded text equals the stored
    // one, nothing is reported and the mission isn't marked as edited.
    const std::string whole = std::to_string(std::lround(seconds));
    if (whole == value) return false;
    value = whole;
    return true;
}

bool formsPingKindInput(std::string& value, const float width) {
    ImGui::SetNextItemWidth(width);
    // Shows the value as stored, even when it is none of the three kinds offered below.
    if (!ImGui::BeginCombo("##k", value.c_str())) return false;
    bool changed = false;
    for (const char* kind : {"attack", "defend", "onmyway"})
        if (ImGui::Selectable(kind, value == kind)) {
            value = kind;
            changed = true;
        }
    ImGui::EndCombo();
    return changed;
}

}  // namespace

bool drawArgumentInput(ArgumentInputContext& context, const ScriptArgKind kind, const std::string& label,
                       std::string& value, const float width) {
    // The inputs below use short fixed ids such as "##a", so the label is what keeps two arguments
    // of the same kind apart on one line.
    ImGui::PushID(label.c_str());
    const Rules& data = rules();
    bool changed = false;
    bool tooltipDone = false;
    switch (kind) {
        case ScriptArgKind::Player: changed = formsPlayerInput(context, value, width); break;
        case ScriptArgKind::Area:
            changed = filterCombo("##a", value, formsPlainItems(context.areas), width, nullptr);
            // Must follow the combo directly, since IsItemHovered asks about the last item. The
            // app gets the name of the area under the mouse.
            if (context.app != nullptr && ImGui::IsItemHovered()) context.app->hoveredAreaName = value;
            break;
        case ScriptArgKind::Tag:
            changed = formsTagInput(context, label, value, width);
            tooltipDone = true;
            break;
        case ScriptArgKind::Trigger:
            changed = filterCombo("##t", value, formsPlainItems(context.triggers), width, nullptr);
            break;
        case ScriptArgKind::Objective:
            changed = filterCombo("##o", value, formsPlainItems(context.objectives), width, nullptr);
            break;
        case ScriptArgKind::Unit:
            changed = filterCombo("##u", value, formsDefinitionItems(data.units), width, nullptr);
            break;
        case ScriptArgKind::Structure:
            changed = filterCombo("##b", value, formsDefinitionItems(data.buildings), width, nullptr);
            break;
        case ScriptArgKind::Weapon: {
            std::vector<FilterComboItem> weapons;
            for (const WeaponDef& weapon : data.weapons)
                if (data.weapons.loaded(weapon)) weapons.push_back({weapon.id, weapon.id});
            changed = filterCombo("##w", value, weapons, width, nullptr);
            break;
        }
        case ScriptArgKind::Seconds: changed = formsSecondsInput(value, width); break;
        case ScriptArgKind::PingKind: changed = formsPingKindInput(value, width); break;
        case ScriptArgKind::Difficulty: {
            std::vector<FilterComboItem> difficulties;
            // Keeps the order of difficultyOrder and skips null entries.
            for (const DifficultyDef* difficulty : data.difficultyOrder)
                if (difficulty != nullptr) difficulties.push_back({difficulty->id, difficulty->id});
            // The only kind here with a none row: an empty value is allowed and reads "(as set)".
            changed = filterCombo("##d", value, difficulties, width, "(as set)");
            break;
        }
        case ScriptArgKind::Number:
        case ScriptArgKind::Count:
            ImGui::SetNextItemWidth(width);
            // Numbers stay as typed text with no range check here; only blanks are refused, as
            // they would split the word.
            changed = inputString("##n", nullptr, value, ImGuiInputTextFlags_CharsNoBlank);
            break;
    }
    if (!tooltipDone && !label.empty()) ImGui::SetItemTooltip("%s", label.c_str());
    ImGui::PopID();
    return changed;
}

//-----------------------------------------------------------------------------
// [SECTION] Verb menu and flow
//-----------------------------------------------------------------------------

const ScriptVerbDef* drawVerbMenu(const bool isCondition) {
    // The result points into the catalogue, which lets formsDrawFormLine compare it with the
    // form's verb by address. It is null on frames without a pick.
    const ScriptVerbDef* picked = nullptr;
    const std::string*   group  = nullptr;
    for (const ScriptVerbDef& verb : scriptVerbCatalogue()) {
        if (verb.isCondition != isCondition) continue;
        // A heading is drawn whenever the group differs from the verb before, so verbs of one
        // group must stand together in the catalogue or their heading repeats.
        if (group == nullptr || *group != verb.group) ImGui::SeparatorText(verb.group.c_str());
        group = &verb.group;
        if (ImGui::Selectable(verb.keyword.c_str(), false)) picked = &verb;
        ImGui::SetItemTooltip("%s", verb.help.c_str());
    }
    return picked;
}

void flowNextItem(const float indent, const float width) {
    // The cursor sits at the start of the next line, so this is the content's right edge.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    // Measured from the item drawn last, in screen coordinates. With a right edge at 500 and a
    // spacing of 8, a 110 wide input after an item ending at 380 reaches 498 and stays on the
    // line; after one ending at 390 it would reach 508 and wraps.
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right)
        ImGui::SameLine();
    else
        ImGui::SetCursorPosX(indent);
}

// The search starts just before index and passes over lines with other keys. With When, Do, When
// at 1, 2 and 3, asking for When from 3 gives 1. An index past the end is held to the line count.
int32_t previousLineWithKey(const MissionSection& section, const int32_t index, const char* key) {
    const int32_t last = std::min(index, static_cast<int32_t>(section.lines.size()));
    for (int32_t i = last - 1; i >= 0; --i)
        if (equalsNoCase(section.lines[static_cast<size_t>(i)].key, key)) return i;
    return -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Line forms
//-----------------------------------------------------------------------------

namespace {

bool formsRawLineListed(const MapEditorApp& app, const std::string& text) {
    // The list must stay sorted for this search, so add and remove entries through the two
    // functions below. Lines are remembered by their text, not their position: two lines with the
    // same text switch between form and text together.
    return std::binary_search(app.rawTriggerLines.begin(), app.rawTriggerLines.end(), text);
}

void formsListRawLine(MapEditorApp& app, const std::string& text) {
    auto& lines = app.rawTriggerLines;
    const auto at = std::lower_bound(lines.begin(), lines.end(), text);
    // Inserting at the lower bound keeps the list sorted, and the test keeps each text in it once.
    if (at == lines.end() || *at != text) lines.insert(at, text);
}

void formsUnlistRawLine(MapEditorApp& app, const std::string& text) {
    auto& lines = app.rawTriggerLines;
    const auto at = std::lower_bound(lines.begin(), lines.end(), text);
    // A text that isn't listed is left alone, so callers needn't check first.
    if (at != lines.end() && *at == text) lines.erase(at);
}

// The raw text input and what follows it; true when the value changed.
bool formsDrawRawLine(MapEditorApp& app, MissionLine& line, const bool known) {
    std::string text = line.value;
    ImGui::SetNextItemWidth(-60.0f);
    bool changed = false;
    if (inputString("##raw", nullptr, text)) {
        // The typed text is brought to its stored form before comparing, so typing that makes no
        // difference there isn't an edit.
        const std::string stored = missionLineValue(text);
        if (stored != line.value) {
            // A line being typed stays text until "Form", even once it reads as a form.
            formsUnlistRawLine(app, line.value);
            // The mark moves from the old text to the new one on every change; otherwise the line
            // would turn into a form as soon as its text could be parsed.
            formsListRawLine(app, stored);
            line.value = stored;
            changed = true;
        }
    }
    ImGui::SameLine();
    if (!known) {
        ImGui::TextDisabled("(text)");
        ImGui::SetItemTooltip("Not a line the forms know: edit it as text");
    } else if (ImGui::SmallButton("Form")) {
        // Only the way the line is shown changes, so this isn't reported as an edit.
        formsUnlistRawLine(app, line.value);
    }
    return changed;
}

// The positional words; true when one changed.
bool formsDrawArguments(FormsLists& lists, TriggerLineForm& form, const float indent) {
    const ScriptVerbDef& verb = *form.verb;
    bool changed = false;
    // Required words come first and optional ones after them. Each optional word present gets an
    // input and a "-", and the first absent one gets a "+" that fills in a default.
    for (size_t a = 0; a < verb.params.size() && a < form.args.size(); ++a) {
        const ScriptParam& param = verb.params[a];
        const bool optional = a >= verb.requiredCount;
        if (optional && form.args[a].empty()) {
            flowNextItem(indent, 90.0f);
            if (ImGui::SmallButton(("+ " + param.label).c_str())) {
                form.args[a] = defaultArgumentFor(lists.defaults, param.kind);
                changed = true;
            }
            break;  // a later word can't be written without this one
        }
        flowNextItem(indent, 110.0f);
        changed |= drawArgumentInput(lists.input, param.kind, param.label, form.args[a], 110.0f);
        if (!optional) continue;
        ImGui::SameLine(0.0f, 2.0f);
        ImGui::PushID(param.label.c_str());
        if (ImGui::SmallButton("-")) {
            // Words are told apart by position alone, so the later ones go too. If only the second
            // of three were cleared, the third would be read in its place.
            for (size_t later = a; later < form.args.size(); ++later) form.args[later].clear();
            changed = true;
        }
        ImGui::PopID();
    }
    return changed;
}

// The named options, and "+" for those not on the line yet; true when one changed.
bool formsDrawOptions(FormsLists& lists, TriggerLineForm& form, const float indent) {
    const ScriptVerbDef& verb = *form.verb;
    bool changed = false;
    // Removal waits until the loop is over, because erasing inside it would shift the entries and
    // leave the option reference pointing at the wrong one.
    int32_t removed = -1;
    for (size_t k = 0; k < form.optionValues.size(); ++k) {
        OptionValue& option = form.optionValues[k];
        if (option.option == nullptr || option.words.empty()) continue;
        const ScriptOption& def = *option.option;
        ImGui::PushID(100 + static_cast<int32_t>(k));
        flowNextItem(indent, def.takesCount ? 200.0f : 140.0f);
        ImGui::TextDisabled("%s", def.word.c_str());
        ImGui::SameLine();
        // The input stands to the right of |= so that it is drawn even when an earlier one has
        // already changed; with || it would vanish for that frame.
        changed |= drawArgumentInput(lists.input, def.kind, def.label, option.words[0], def.takesCount ? 110.0f : 80.0f);
        if (def.takesCount && option.words.size() >= 2) {
            ImGui::SameLine();
            changed |= drawArgumentInput(lists.input, ScriptArgKind::Number, "How many", option.words[1], 40.0f);
        }
        ImGui::SameLine(0.0f, 2.0f);
        if (ImGui::SmallButton("-")) removed = static_cast<int32_t>(k);
        ImGui::PopID();
    }
    if (removed >= 0) {
        form.optionValues.erase(form.optionValues.begin() + removed);
        changed = true;
    }

    std::vector<const ScriptOption*> missing;
    for (const ScriptOption& def : verb.options) {
        // Options are matched by the address of their definition, so one already on the line isn't
        // offered again.
        const bool onLine = std::any_of(form.optionValues.begin(), form.optionValues.end(),
                                        [&](const OptionValue& value) { return value.option == &def; });
        if (!onLine) missing.push_back(&def);
    }
    if (missing.empty()) return changed;
    flowNextItem(indent, 20.0f);
    if (ImGui::SmallButton("+")) ImGui::OpenPopup("more");
    ImGui::SetItemTooltip("More options");
    if (ImGui::BeginPopup("more")) {
        for (const ScriptOption* def : missing)
            if (ImGui::Selectable(def->label.c_str())) {
                OptionValue value{.option = def, .words = {defaultArgumentFor(lists.defaults, def->kind)}};
                // A counted option needs its second word from the start, since the loop above
                // draws the "How many" input only when there are two.
                if (def->takesCount) value.words.push_back("1");
                form.optionValues.push_back(std::move(value));
                changed = true;
            }
        ImGui::EndPopup();
    }
    return changed;
}

// One known line as a form; true when its value changed.
bool formsDrawFormLine(MapEditorApp& app, FormsLists& lists, MissionLine& line, TriggerLineForm& form,
                       const bool isCondition, const float indent) {
    bool changed = false;
    // Kept apart from changed: a new verb has already been written to the line, while changed
    // means the form holds edits that still have to be written at the end.
    bool verbChanged = false;
    if (isCondition) {
        changed |= ImGui::Checkbox("Not", &form.negated);
        ImGui::SameLine();
    }
    ImGui::SetNextItemWidth(100.0f);
    if (ImGui::BeginCombo("##verb", form.verb->keyword.c_str())) {
        const ScriptVerbDef* picked = drawVerbMenu(isCondition);
        ImGui::EndCombo();
        if (picked != nullptr && picked != form.verb) {
            // A new line of the verb's defaults; only the negation carries over.
            const std::string fresh = defaultLineFor(lists.defaults, *picked);
            line.value = missionLineValue(form.negated && isCondition ? "Not " + fresh : fresh);
            verbChanged = true;
            // Parsing into the same form lets the rest of this frame draw the new verb's inputs.
            // If the default line can't be parsed there is no form to go on with, so the change is
            // reported at once.
            if (!parseTriggerLine(form, line.value, isCondition)) return true;  // text from the next frame on
        }
    }
    ImGui::SetItemTooltip("%s", form.verb->help.c_str());

    changed |= formsDrawArguments(lists, form, indent);
    changed |= formsDrawOptions(lists, form, indent);
    if (form.verb->textLabel) {
        flowNextItem(indent, 220.0f);
        // Takes the rest of the line but leaves 50 pixels for the ".." button, and never gets
        // narrower than 120.
        ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 50.0f, 120.0f));
        changed |= inputString("##text", form.verb->textLabel->c_str(), form.freeText);
    }
    flowNextItem(indent, 24.0f);
    // Listing the text is enough: the next drawing finds it in the list and shows the text input
    // instead of the form.
    if (ImGui::SmallButton("..")) formsListRawLine(app, line.value);
    ImGui::SetItemTooltip("Edit as text");

    if (!changed) return verbChanged;
    // A ';' or '#' typed into a word would be read back as a comment.
    const std::string text = missionLineValue(form.text());
    // An input can report a change that leaves the text the same, such as picking the current row
    // again; that isn't an edit.
    if (text == line.value) return verbChanged;
    line.value = text;
    return true;
}

}  // namespace

// Draws each line of the section with this key as a form or as text, then the button that adds
// one. The inputs write straight into the mission's lines, and every kind of edit sets one flag,
// so the app is told once, after the last line is drawn.
void drawTriggerLineForms(MapEditorApp& app, const int32_t sectionIndex, const char* key, const bool isCondition) {
    std::vector<MissionSection>& sections = app.mission.sections;
    if (sectionIndex < 0 || static_cast<size_t>(sectionIndex) >= sections.size()) return;
    MissionSection& section = sections[static_cast<size_t>(sectionIndex)];
    // Built once before the lines, so a name changed during this drawing reaches the combos on the
    // next one.
    FormsLists      lists   = formsListsFor(app, isCondition);
    bool            changed = false;

    for (int32_t i = 0; i < static_cast<int32_t>(section.lines.size()); ++i) {
        MissionLine& line = section.lines[static_cast<size_t>(i)];
        if (!equalsNoCase(line.key, key)) continue;
        ImGui::PushID(i);
        // The index counts all lines of the section, whatever their key, as missionFaultLine must
        // too for the comparison to hold.
        const bool faulty = !app.missionChecksOut && app.missionFaultSection == sectionIndex && app.missionFaultLine == i;
        if (faulty) {
            ImGui::PushStyleColor(ImGuiCol_Text, kFormsWarningColour);
            ImGui::TextWrapped("%s", app.missionCheckMessage.c_str());
            ImGui::PopStyleColor();
            ImGui::PushStyleColor(ImGuiCol_FrameBg, kFormsFaultFrameColour);
        }
        // Taken before the first button, so wrapped inputs start 50 pixels in from the line's left
        // edge.
        const float indent = ImGui::GetCursorPosX() + 50.0f;

        if (ImGui::SmallButton("^")) {
            const int32_t previous = previousLineWithKey(section, i, key);
            // The first line with this key has none before it, so "^" does nothing there.
            if (previous >= 0) {
                // Comments and spacing stay where they were written.
                std::swap(section.lines[static_cast<size_t>(previous)].value, line.value);
                changed = true;
            }
        }
        ImGui::SetItemTooltip("Up");
        ImGui::SameLine();
        const bool deleted = ImGui::SmallButton("x");
        ImGui::SetItemTooltip("Delete");
        if (deleted) {
            // From here the line reference is no longer valid, so the form is skipped; the colour
            // and id are still popped before the loop ends.
            section.lines.erase(section.lines.begin() + i);
            changed = true;
        } else {
            TriggerLineForm form;
            const bool      known = parseTriggerLine(form, line.value, isCondition);
            ImGui::SameLine();
            // Text is shown either because the line can't be parsed or because the user asked for
            // it with "..". Only in the second case does formsDrawRawLine offer the way back.
            if (!known || formsRawLineListed(app, line.value))
                changed |= formsDrawRawLine(app, line, known);
            else
                changed |= formsDrawFormLine(app, lists, line, form, isCondition, indent);
        }
        // Matches the frame colour pushed above; the text colour was popped right after the
        // message.
        if (faulty) ImGui::PopStyleColor();
        ImGui::PopID();
        if (deleted) break;  // the lines after it are drawn from the next frame on
    }

    // The key sets this button's "add" popup apart from that of another key drawn in the same
    // window.
    ImGui::PushID(key);
    if (ImGui::SmallButton(isCondition ? "+ Condition" : "+ Action")) ImGui::OpenPopup("add");
    if (ImGui::BeginPopup("add")) {
        if (const ScriptVerbDef* verb = drawVerbMenu(isCondition)) {
            // Safe for the references above, as the loop over the lines has ended by now.
            section.insertLine(key, defaultLineFor(lists.defaults, *verb));
            changed = true;
        }
        ImGui::EndPopup();
    }
    ImGui::PopID();

    if (changed) app.noteMissionEdit();
}

}  // namespace bkn
