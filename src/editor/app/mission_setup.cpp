// The Setup tab: the mission's name, map, camera, switches, briefing,
// players and survival waves. Every control reads its key from the [Mission]
// section each frame and writes it back at once; the mission text is the
// tab's only state.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Key editors
// [SECTION] Players
// [SECTION] Setup tab
// [SECTION] Survival waves

#include "editor/app/editor_app.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "base/ini.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/trigger_forms.h"
#include "editor/mission/mission_player_line.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// Removes the line together with the comment lines above it (setValue would
// hand them on to the next line).
void setupRemoveLine(MissionSection& section, const size_t index) {
    // Lines after the erased one move up by one, and references to them no longer hold. So the
    // loops that call this stop after a removal, and the one that clears the wave keys looks its
    // index up again.
    section.lines.erase(section.lines.begin() + std::ptrdiff_t(index));
}

// Matches the key in any case, so "player" and "Player" count together. The Players part uses it
// to stop offering new lines at eight.
size_t setupCountKey(const MissionSection& section, std::string_view key) {
    return size_t(std::count_if(section.lines.begin(), section.lines.end(),
                                [key](const MissionLine& line) { return equalsNoCase(line.key, key); }));
}

// %g keeps six significant digits and drops trailing zeros: 120.0 becomes "120", 0.05 stays
// "0.05", and 100000, the top of the drag range, still comes out without an exponent.
std::string setupNumberText(const float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// Puts one blank between words, the form splitValueWords takes apart again on the next frame. An
// empty list gives an empty string.
std::string setupJoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// The survival-wave keys, in the order they are removed together.
constexpr std::array<const char*, 7> kSetupWaveKeys = {"Waves",     "WaveFrom",   "WaveTimes", "WaveSides",
                                                      "WaveBonus", "WaveUnload", "WaveUnit"};

// The areas of the mission as the last check read them, in their order.
std::vector<std::string> setupAreaNames(const MissionDef& check) {
    std::vector<std::string> names;
    for (const MissionArea& area : check.areas) names.push_back(area.name);
    return names;
}

// An area has no id apart from its name, so the name fills both texts of the item. Where the two
// differ, as for factions, the name goes first and the id second.
std::vector<FilterComboItem> setupNameItems(const std::vector<std::string>& names) {
    std::vector<FilterComboItem> items;
    for (const std::string& name : names) items.push_back({name, name});
    return items;
}

std::vector<FilterComboItem> setupFactionItems() {
    std::vector<FilterComboItem> items;
    // A faction without a Name is listed under its id, so it can still be picked.
    for (const FactionDef* faction : rules().factionOrder)
        items.push_back({faction->Name.empty() ? faction->id : faction->Name, faction->id});
    return items;
}

std::vector<FilterComboItem> setupDifficultyItems() {
    std::vector<FilterComboItem> items;
    for (const DifficultyDef* difficulty : rules().difficultyOrder) items.push_back({difficulty->id, difficulty->id});
    return items;
}

std::vector<FilterComboItem> setupUnitItems() {
    std::vector<FilterComboItem> items;
    const Rules& data = rules();
    for (const UnitDef& unit : data.units) {
        // Entries of the unit table that the rules don't count as loaded are left out of the
        // lists.
        if (!data.units.loaded(unit)) continue;
        items.push_back({unit.Name.empty() ? unit.id : unit.Name, unit.id});
    }
    return items;
}

// A WaveUnit value taken apart: a unit id, then key and value pairs.
struct SetupWaveUnit {
    // The values below stand for pairs the line leaves out, so "T72B from 1 count 2 add 0.5" has a
    // grow of 1, no limit and no transport. With count 4, add 1 and grow 1.05, the third wave (k =
    // 2) works out at (4 + 2) x 1.05 x 1.05, about 6.6.
    std::string unit;
    float       from   = 1.0f;
    float       count  = 1.0f;
    float       add    = 0.0f;
    float       grow   = 1.0f;
    float       every  = 1.0f;
    float       max    = 0.0f;  // 0: no limit
    std::string aboard;         // empty: on foot

    // False when the value is not a line the row understands.
    bool parse(std::string_view value) {
        // A valid value has an odd number of words: the id, then pairs. An empty value has zero
        // words, which is even, so it is refused here and words[0] is never read from an empty
        // list.
        const std::vector<std::string> words = splitValueWords(value);
        if (words.size() % 2 == 0) return false;
        unit = words[0];
        // Keys stand at 1, 3, 5 and so on. The odd word count guarantees that the value at i + 1
        // exists. A key given twice keeps its last value.
        for (size_t i = 1; i < words.size(); i += 2) {
            const std::string& key = words[i];
            size_t             used = 0;
            // Read before the key is known; "aboard" ignores the number and takes the word itself.
            // An unknown key fails the whole line, so the row falls back to a plain text box
            // instead of rewriting the line without it. Fields set before the failure stay set, so
            // the object is not to be used after false.
            const float        number = leadingFloat(words[i + 1], used);
            if (equalsNoCase(key, "from")) from = number;
            else if (equalsNoCase(key, "count")) count = number;
            else if (equalsNoCase(key, "add")) add = number;
            else if (equalsNoCase(key, "grow")) grow = number;
            else if (equalsNoCase(key, "every")) every = number;
            else if (equalsNoCase(key, "max")) max = number;
            else if (equalsNoCase(key, "aboard")) aboard = words[i + 1];
            else return false;
        }
        return true;
    }

    // Writes the form that parse reads. The first four pairs are always written, the others only
    // when they say more than their default, so "T72B from 1 count 2 add 0.5" gains "grow 1" at
    // its first edit.
    std::string text() const {
        char head[160];
        // The unit id stays out of the fixed buffer, so a long id can't be cut off.
        std::snprintf(head, sizeof(head), " from %.0f count %g add %g grow %g", double(from), double(count),
                      double(add), double(grow));
        std::string out = unit + head;
        // every and max are cut to whole numbers while from is rounded: an every of 2.7 is written
        // as 2, a from of 2.7 as 3.
        if (every > 1.0f) out += " every " + std::to_string(truncateToInt(every));
        if (max > 0.0f) out += " max " + std::to_string(truncateToInt(max));
        if (!aboard.empty()) out += " aboard " + aboard;
        return out;
    }
};

// Section 0 as the tab edits it, and whether anything changed this frame.
struct SetupEdit {
    // Points into the mission's section list, so it holds only as long as no section is added or
    // removed. The tab makes a new one each frame and adds lines, not sections.
    MissionSection& section;
    bool            changed = false;
};

//-----------------------------------------------------------------------------
// [SECTION] Key editors
//-----------------------------------------------------------------------------

void editTextKey(SetupEdit& edit, const char* key, const char* label) {
    // The box edits a copy. The section is touched only when the box reports a change, so drawing
    // the tab leaves the text as it is.
    std::string text = edit.section.value(key);
    if (!inputString(label, nullptr, text)) return;
    edit.section.setValue(key, iniSafeValue(text));
    edit.changed = true;
}

// A yes/no key as the game reads it: yes, true (any case) or 1 are on; absent or empty is the default.
bool setupKeyIsOn(const MissionSection& section, const char* key, bool fallback) {
    // An absent key and an empty one can't be told apart here. Any other word is off whatever the
    // default: "Fog = on" reads as off although fog is on by default.
    const std::string value = section.value(key);
    if (value.empty()) return fallback;
    return equalsNoCase(value, "yes") || equalsNoCase(value, "true") || value == "1";
}

void editYesNoKey(SetupEdit& edit, const char* key, const char* label, const bool fallback, const char* tooltip) {
    // For Fog, whose default is on, unticking writes "no" and ticking again writes the empty
    // value. A line that says "true" keeps its spelling until the box is clicked.
    bool on = setupKeyIsOn(edit.section, key, fallback);
    if (ImGui::Checkbox(label, &on)) {
        // Only the new state is written, and nothing when it is the default.
        edit.section.setValue(key, on == fallback ? "" : (on ? "yes" : "no"));
        edit.changed = true;
    }
    ImGui::SetItemTooltip("%s", tooltip);
}

void editNumbersKey(SetupEdit& edit, const char* key, const char* label, const std::initializer_list<float> defaults,
                    const char* format, const char* tooltip) {
    std::array<float, 3>           values = {};
    // The number of defaults decides how many fields are shown, up to the three the array holds:
    // {1, 0} for WaveSides gives two.
    const int                      count = int(std::min(defaults.size(), values.size()));
    const std::vector<std::string> words = splitValueWords(edit.section.value(key));
    for (int i = 0; i < count; ++i) {
        // The default goes in first, so a short line is filled up from its end: "WaveTimes = 90"
        // shows 90, 30 and 240.
        values[size_t(i)] = defaults.begin()[i];
        if (size_t(i) >= words.size()) continue;
        size_t      used = 0;
        const float read = leadingFloat(words[size_t(i)], used);
        // A word like "nan" would leave the field unusable: its default stands instead.
        if (std::isfinite(read)) values[size_t(i)] = read;
    }
    // Keys with two numbers move in steps of 0.05 for fractions such as half a side more a wave;
    // those with one or three move in whole steps. A new two-number key gets the fine step as
    // well.
    const float speed = count == 2 ? 0.05f : 1.0f;
    const float lowest = 0.0f;
    const float highest = 100000.0f;
    fitNextLabel(label);
    const bool  moved = ImGui::DragScalarN(label, ImGuiDataType_Float, values.data(), count, speed, &lowest, &highest,
                                           format);
    // The tooltip belongs to the item drawn last, so it has to come before the early return and
    // right after the drag.
    ImGui::SetItemTooltip("%s", tooltip);
    if (!moved) return;
    // One drag writes the full set: "WaveTimes = 90" with its first field moved to 95 becomes "95
    // 30 240". Words beyond the fields shown are dropped at that point.
    std::vector<std::string> written;
    for (int i = 0; i < count; ++i) written.push_back(setupNumberText(values[size_t(i)]));
    edit.section.setValue(key, setupJoinWords(written));
    edit.changed = true;
}

//-----------------------------------------------------------------------------
// [SECTION] Players
//-----------------------------------------------------------------------------

struct SetupPlayerChoices {
    // Built once a frame by drawSetupPlayers and shared by its rows, so the rules are not walked
    // again for each player.
    std::vector<FilterComboItem> factions;
    std::vector<FilterComboItem> difficulties;
};

// The controls of one Player line, under its own id; true when the line was removed.
bool drawSetupPlayer(SetupEdit& edit, const size_t index, const int32_t number, const SetupPlayerChoices& choices) {
    // A reference into the line list. Nothing may be inserted or erased while it is in use, which
    // is why removal waits until the end of the function.
    MissionLine& line = edit.section.lines[index];
    // Players 0 and 1 are the least a mission has.
    const bool removable = number >= 2;
    // The button only sets this. The erase comes after the last use of line and after the indent
    // has been undone.
    bool       remove = false;
    ImGui::Text("%d", number);
    ImGui::SameLine();

    MissionPlayerLine player;
    // A line that doesn't parse is offered as plain text, so it can be mended by hand and isn't
    // overwritten with default values.
    if (!player.parse(line.value)) {
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - uiPixels(30.0f));
        std::string text = line.value;
        if (inputString("##raw", nullptr, text)) {
            line.value = missionLineValue(text);
            edit.changed = true;
        }
        if (removable) {
            ImGui::Indent(uiPixels(20.0f));
            remove = ImGui::SmallButton("Remove");
            ImGui::Unindent(uiPixels(20.0f));
        }
    } else {
        bool changed = filterCombo("##faction", player.faction, choices.factions, uiPixels(150.0f), nullptr);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(uiPixels(80.0f));
        if (ImGui::BeginCombo("##kind", player.kind.c_str())) {
            for (const char* kind : {"Human", "AI", "Script"}) {
                // The comparison ignores case, so "ai" in the file shows AI as selected. Picking
                // an entry writes the spelling of this list.
                if (ImGui::Selectable(kind, equalsNoCase(player.kind, kind))) {
                    player.kind = kind;
                    changed = true;
                }
            }
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(uiPixels(70.0f));
        // Clamped before drawing as well: a team of 12 in the file shows as 8, but the line keeps
        // its 12 until some control of the row changes.
        player.team = std::clamp(player.team, 0, 8);
        if (ImGui::InputInt("team", &player.team, 0)) {
            player.team = std::clamp(player.team, 0, 8);
            changed = true;
        }
        ImGui::SameLine();
        // |= evaluates its right side every time, which it must, because that call draws the
        // control. With || a change further up would make this box vanish for a frame.
        changed |= ImGui::Checkbox("base", &player.base);

        ImGui::Indent(uiPixels(20.0f));
        ImGui::SetNextItemWidth(uiPixels(90.0f));
        changed |= ImGui::InputInt("money", &player.money, 0);
        ImGui::SetItemTooltip("-1: the usual start money");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(uiPixels(60.0f));
        changed |= ImGui::InputInt("start", &player.start, 0);
        ImGui::SetItemTooltip("The map's start it begins at (-1: its own number)");
        // kind may have changed a few lines up, so the difficulty list appears or goes in the same
        // frame.
        if (equalsNoCase(player.kind, "AI")) {
            ImGui::SameLine();
            changed |= filterCombo("##diff", player.difficulty, choices.difficulties, uiPixels(110.0f), "(Normal)");
        }
        if (removable) {
            ImGui::SameLine();
            remove = ImGui::SmallButton("Remove");
        }
        ImGui::Unindent(uiPixels(20.0f));
        // The line is rebuilt from the parsed fields only after a change, so opening the tab
        // doesn't reformat lines written by hand.
        if (changed) {
            line.value = missionLineValue(player.text());
            edit.changed = true;
        }
    }
    if (remove) {
        // From here on line refers to another line or to none; only the flags are still used.
        setupRemoveLine(edit.section, index);
        edit.changed = true;
    }
    return remove;
}

void drawSetupPlayers(SetupEdit& edit) {
    ImGui::SeparatorText("Players");
    hintWrapped("Player 0 is you. Script players move only when the triggers say so.");
    const SetupPlayerChoices choices = {setupFactionItems(), setupDifficultyItems()};
    // i runs over the lines of the whole section, number over the Player lines alone. The first
    // Player line is player 0 wherever it stands among the other keys.
    int32_t number = 0;
    for (size_t i = 0; i < edit.section.lines.size(); ++i) {
        if (!equalsNoCase(edit.section.lines[i].key, "Player")) continue;
        // The rows use the same labels, such as "##faction", so the line index keeps their ids
        // apart. It is popped before the break below to leave the id stack balanced.
        ImGui::PushID(int(i));
        const bool removed = drawSetupPlayer(edit, i, number, choices);
        ImGui::PopID();
        // The lines after a removed one have moved: they are drawn next frame.
        if (removed) break;
        ++number;
    }
    // Counted after the rows are drawn, so a removal in this frame already makes room. With eight
    // lines the button is not drawn.
    if (setupCountKey(edit.section, "Player") < 8 && ImGui::SmallButton("+ Player")) {
        // Takes the second faction of the rules' order, since a new player is more likely an
        // opponent; the fixed id serves only when there are fewer than two.
        const std::vector<FactionDef*>& factions = rules().factionOrder;
        const std::string faction = factions.size() >= 2 ? factions[1]->id : "RedDirectorate";
        edit.section.insertLine("Player", faction + " Script team 2 base no");
        edit.changed = true;
    }
}

void drawSetupBriefing(SetupEdit& edit) {
    ImGui::SeparatorText("Briefing");
    hintWrapped("One box a paragraph, shown before the mission starts");
    for (size_t i = 0; i < edit.section.lines.size(); ++i) {
        // Holds only until a line is erased or inserted, so the remove button is acted on after
        // the last use of it.
        MissionLine& line = edit.section.lines[i];
        if (!equalsNoCase(line.key, "Briefing")) continue;
        ImGui::PushID(int(i));
        // A paragraph is one line of the file: line breaks typed in the box become spaces.
        std::string text = line.value;
        if (inputStringMultiline("##paragraph", text, ImGui::GetContentRegionAvail().x - uiPixels(30.0f),
                                 ImGui::GetTextLineHeight() * 3.5f)) {
            line.value = missionLineValue(text);
            edit.changed = true;
        }
        ImGui::SameLine();
        const bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        // The id is popped first, then the line erased and the loop left. The paragraphs below the
        // removed one are drawn again on the next frame.
        if (remove) {
            setupRemoveLine(edit.section, i);
            edit.changed = true;
            break;
        }
    }
    if (ImGui::SmallButton("+ Paragraph")) {
        edit.section.insertLine("Briefing", "...");
        edit.changed = true;
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Setup tab
//-----------------------------------------------------------------------------

void MapEditorApp::drawMissionSetupTab() {
    // Without an open mission there is no section 0 to refer to below.
    if (mission.sections.empty()) return;
    SetupEdit edit{mission.sections[0]};
    MissionSection& section = edit.section;
    const std::vector<FilterComboItem> areaItems = setupNameItems(setupAreaNames(missionCheck));

    // A negative width leaves that many pixels free at the right edge, here for the labels.
    // Controls with a width of their own override it, and it is popped before the function ends.
    ImGui::PushItemWidth(-uiPixels(110.0f));
    editTextKey(edit, "Name", "Name");

    editTextKey(edit, "Map", "Map");
    // A map never saved has no id yet: the button would only empty the Map line.
    const std::string& mapId = game.editor.doc.id;
    // Reads Map again after its text box, so what was typed in this frame counts. The button shows
    // only while the line names some other map.
    if (!mapId.empty() && !equalsNoCase(section.value("Map"), mapId)) {
        ImGui::SameLine();
        if (ImGui::SmallButton("This map")) {
            section.setValue("Map", mapId);
            edit.changed = true;
        }
    }

    // An empty value stands for "(your start)", so a mission without a Camera line shows that
    // entry.
    std::string camera = section.value("Camera");
    if (filterCombo("Camera at", camera, areaItems, ImGui::CalcItemWidth(), "(your start)")) {
        section.setValue("Camera", camera);
        edit.changed = true;
    }

    editYesNoKey(edit, "Fog", "Fog of war", true, "Off: the whole map is seen");
    ImGui::SameLine();
    editYesNoKey(edit, "ShowEnemies", "Show enemies", false,
                 "You see every enemy unit, fog or not (they still can't be shot unseen)");
    ImGui::SameLine();
    editYesNoKey(edit, "Superweapons", "Superweapons", false, "Superweapon structures can be built and fired");
    ImGui::SameLine();
    editYesNoKey(edit, "Hidden", "Hidden", false, "Kept out of the game's mission list (work in progress)");

    // Shown whenever the switch above reads on, "true" and "1" included.
    if (setupKeyIsOn(section, "Superweapons", false)) {
        // Tests the section after the checkbox has written to it, so the field appears or goes in
        // the frame of the click.
        size_t used = 0;
        float  from = leadingFloat(section.value("SuperweaponsFrom"), used);
        if (ImGui::DragFloat("Superweapons from", &from, 10.0f, 0.0f, 36000.0f, "%.0f s")) {
            // Whole seconds are written: 90 gives "90". At 0 the value is empty, the same as
            // having no start time.
            section.setValue("SuperweaponsFrom", from > 0.0f ? std::to_string(truncateToInt(from)) : "");
            edit.changed = true;
        }
    }

    drawSetupBriefing(edit);
    drawSetupPlayers(edit);
    // The waves keep their own change flag and hand it back. The call stands on the right of |=,
    // so it is drawn even when something above has changed.
    edit.changed |= drawSurvivalWaves(section);
    ImGui::PopItemWidth();

    // One note covers the frame, however many controls changed, and it comes after the last write
    // to the section.
    if (edit.changed) noteMissionEdit();
}

//-----------------------------------------------------------------------------
// [SECTION] Survival waves
//-----------------------------------------------------------------------------

bool MapEditorApp::drawSurvivalWaves(MissionSection& section) {
    ImGui::SeparatorText("Survival waves");
    // These names come from the last check, so an area renamed since then appears under its old
    // name until the mission is checked again.
    const std::vector<std::string> areas = setupAreaNames(missionCheck);
    // The words are the attacking player, the area it fights to and, in the four-word form, "tag"
    // and a tag. Having any word here is what makes the waves count as switched on.
    const std::vector<std::string> waves = splitValueWords(section.value("Waves"));
    bool endless = !waves.empty();
    if (ImGui::Checkbox("Endless waves", &endless)) {
        if (endless) {
            // With areas North, Mid and South the start is "1 North" coming from South. A single
            // area serves as both ends, and without areas the name "Base" is written for both.
            const std::string target = areas.empty() ? "Base" : areas.front();
            section.setValue("Waves", "1 " + target);
            section.setValue("WaveFrom", areas.size() >= 2 ? areas.back() : target);
            section.setValue("WaveTimes", "120 30 240");
            section.insertLine("WaveUnit", "T72B from 1 count 4 add 1 grow 1.05");
        } else {
            // WaveUnit can stand on several lines, so each key is searched again until none is
            // left. Searching afresh also gets round the shift that each erase causes.
            for (const char* key : kSetupWaveKeys)
                for (int at = section.indexOfKey(key); at >= 0; at = section.indexOfKey(key))
                    setupRemoveLine(section, size_t(at));
        }
        // waves was split before the click and no longer matches the section, so the rest is left
        // for the next frame.
        return true;
    }
    ImGui::SetItemTooltip("A survival mission: a player's units come in waves that never stop, each bigger than the "
                          "last, fighting their way to an area. Lose by a trigger (Not Built 0 FieldHQ: Fail).");
    if (!endless) return false;

    // Wraps the same section as the tab's own SetupEdit, so the key editors can be used here. Its
    // flag reaches the tab through the return value.
    SetupEdit edit{section};
    const std::vector<FilterComboItem> areaItems = setupNameItems(areas);

    // The attacker and the area it fights to.
    int32_t     attacker = std::clamp(leadingInt(waves[0]), 1, 7);
    // waves[0] is there because endless is true, but the area may be missing; the combo then
    // starts out empty.
    std::string target = waves.size() >= 2 ? waves[1] : "";
    ImGui::SetNextItemWidth(uiPixels(60.0f));
    bool attackChanged = ImGui::InputInt("player attacks##w", &attacker, 0);
    ImGui::SameLine();
    attackChanged |= filterCombo("fighting to", target, areaItems, uiPixels(150.0f), nullptr);
    if (attackChanged) {
        // Clamped again because any number can be typed into the field. The lowest is 1, as player
        // 0 is the one under attack.
        std::string value = std::to_string(std::clamp(attacker, 1, 7)) + " " + target;
        // Keeps a tag that the form has no field for: "1 Base tag Raiders" given to player 2
        // becomes "2 Base tag Raiders". In values of another length the words after the area are
        // not carried over.
        if (waves.size() == 4) value += " tag " + waves[3];
        section.setValue("Waves", value);
        edit.changed = true;
    }

    // Where the waves come in.
    hintWrapped("Coming in from (at the map's edge nearest each; list them round the map):");
    std::vector<std::string> from = splitValueWords(section.value("WaveFrom"));
    // An area's name is its checkbox's label and therefore its id. The scope keeps an area named
    // like another control of the tab from clashing with it.
    ImGui::PushID("wavefrom");
    for (size_t k = 0; k < areas.size(); ++k) {
        // Four boxes to a line: those at k = 0, 4, 8 start a new one.
        if (k % 4 != 0) ImGui::SameLine();
        const std::string& name = areas[k];
        const auto         same = [&name](const std::string& word) { return equalsNoCase(word, name); };
        bool               ticked = std::any_of(from.begin(), from.end(), same);
        if (!ImGui::Checkbox(name.c_str(), &ticked)) continue;
        // A ticked area goes to the end, so the line keeps the order of ticking, not that of the
        // boxes; untick and tick again to move one last. Unticking removes each spelling and
        // repeat of the name. Names that match no known area stay in the line.
        if (ticked) from.push_back(name);
        else std::erase_if(from, same);
        section.setValue("WaveFrom", setupJoinWords(from));
        edit.changed = true;
    }
    ImGui::PopID();

    editNumbersKey(edit, "WaveTimes", "First / break / longest", {120.0f, 30.0f, 240.0f}, "%.0f s",
                   "Wave 1 comes at the first; the next comes the break after every wave unit is dead, or the "
                   "longest after it began");
    // By the formula in the tooltip, 1 and 0.5 give 1 + 0.5 x 2 = 2 areas for wave 3.
    editNumbersKey(edit, "WaveSides", "Sides / more a wave", {1.0f, 0.0f}, "%.2f",
                   "Wave n comes from sides + more x (n - 1) of the areas ticked");
    // By the tooltip's formula, 500 and 100 pay 500 + 100 x 2 = 700 for wave 3.
    editNumbersKey(edit, "WaveBonus", "Bonus / more a wave", {0.0f, 0.0f}, "$%.0f",
                   "Paid to you for beating wave n: bonus + more x (n - 1)");
    editNumbersKey(edit, "WaveUnload", "Unload within", {200.0f}, "%.0f m",
                   "Transports let their riders out this close to the area they fight to");

    hintWrapped("Each wave: (count + add k) x grow^k of a unit, k waves after its first. Transports before their "
                "riders.");
    // Built once before the loop, as both the unit and the aboard list of each row use it.
    const std::vector<FilterComboItem> unitItems = setupUnitItems();
    for (size_t i = 0; i < section.lines.size(); ++i) {
        MissionLine& line = section.lines[i];
        if (!equalsNoCase(line.key, "WaveUnit")) continue;
        ImGui::PushID(int(i));
        SetupWaveUnit unit;
        // A line with an unknown key or a word left over is edited as text, so nothing in it is
        // lost to the fields.
        if (!unit.parse(line.value)) {
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - uiPixels(30.0f));
            std::string text = line.value;
            if (inputString("##raw", nullptr, text)) {
                line.value = missionLineValue(text);
                edit.changed = true;
            }
        } else {
            bool changed = filterCombo("##unit", unit.unit, unitItems, uiPixels(130.0f), nullptr);
            ImGui::SameLine();
            // The three-part drag needs its floats side by side in memory, so they go through an
            // array and are copied back only after a change. from and every below do the same.
            std::array<float, 3> curve = {unit.count, unit.add, unit.grow};
            ImGui::SetNextItemWidth(uiPixels(220.0f));
            if (ImGui::DragFloat3("##curve", curve.data(), 0.05f, 0.0f, 1000.0f, "%.2f")) {
                unit.count = curve[0];
                unit.add = curve[1];
                unit.grow = curve[2];
                changed = true;
            }
            ImGui::SetItemTooltip("count, add, grow");

            ImGui::Indent(uiPixels(20.0f));
            std::array<float, 2> fromEvery = {unit.from, unit.every};
            ImGui::SetNextItemWidth(uiPixels(160.0f));
            if (ImGui::DragFloat2("from / every##w", fromEvery.data(), 0.1f, 1.0f, 1000.0f, "%.0f")) {
                unit.from = fromEvery[0];
                unit.every = fromEvery[1];
                changed = true;
            }
            ImGui::SameLine();
            ImGui::SetNextItemWidth(uiPixels(60.0f));
            changed |= ImGui::DragFloat("max##w", &unit.max, 1.0f, 0.0f, 100000.0f, "%.0f");
            ImGui::SetItemTooltip("0: no limit");
            ImGui::SameLine();
            changed |= filterCombo("aboard##w", unit.aboard, unitItems, uiPixels(110.0f), "(on foot)");
            ImGui::Unindent(uiPixels(20.0f));
            // Rewriting only on a change keeps the wording of lines nobody touched, including the
            // pairs they leave out.
            if (changed) {
                line.value = missionLineValue(unit.text());
                edit.changed = true;
            }
        }
        ImGui::SameLine();
        const bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        // Erasing moves the following lines, so the loop ends here and they are drawn complete
        // next frame.
        if (remove) {
            setupRemoveLine(section, i);
            edit.changed = true;
            break;
        }
    }
    if (ImGui::SmallButton("+ Unit")) {
        // grow is left out and so counts as 1: the first three waves work out at 2, 2.5 and 3.
        section.insertLine("WaveUnit", "T72B from 1 count 2 add 0.5");
        edit.changed = true;
    }
    return edit.changed;
}

}  // namespace bkn
