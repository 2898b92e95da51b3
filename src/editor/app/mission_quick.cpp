// Quick actions: a tagged thing made into mission content in one click. Each
// writes ordinary lines into the open mission, edited afterwards like any other.

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "base/ini.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"

namespace bkn {

namespace {

enum class QuickAction : int32_t { None, Destroy, Protect, Mark, Track, WhenGone, Attack };

// The first word of the first Area line that has one; "Area" when none has.
std::string quickFirstArea(const MissionSection& head) {
    for (const MissionLine& line : head.lines) {
        if (!equalsNoCase(line.key, "Area")) continue;
        const std::vector<WordAt> words = splitWords(line.value);
        if (!words.empty()) return words[0].word;
    }
    return "Area";
}

std::string quickUpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// One half-width button with its tooltip; true when it was clicked.
bool quickButton(const char* label, const float width, const char* tooltip, const std::string& tag) {
    const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
    ImGui::SetItemTooltip(tooltip, tag.c_str());
    return clicked;
}

// Writes the lines of the action; the caller notes the edit. A new trigger
// grows the section list, so section 0 is looked up at each use.
void quickWrite(MapEditorApp& app, const QuickAction action, const std::string& tag, const std::string& name) {
    const auto head = [&app]() -> MissionSection& { return app.mission.sections[0]; };
    switch (action) {
        case QuickAction::Destroy: {
            const std::string id = identifierFrom("Destroy " + tag);
            head().insertLine("Objective", id + " Primary Destroy the " + name);
            app.addMissionTrigger(tag + " Destroyed", {"Dead " + tag},
                                  {"Complete " + id, "Message Control: The " + name + " is destroyed."});
            break;
        }
        case QuickAction::Protect: {
            const std::string id = identifierFrom("Protect " + tag);
            head().insertLine("Objective", id + " Secondary Keep the " + name + " standing");
            app.addMissionTrigger(tag + " Lost", {"Dead " + tag},
                                  {"Fail " + id, "Message Control: We have lost the " + name + "."});
            break;
        }
        case QuickAction::Mark:
            head().insertLine("Start", "Mark " + tag + " " + quickUpperCase(name));
            app.missionTabRequest = 3;
            break;
        case QuickAction::Track:
            head().insertLine("Start", "Track " + tag);
            app.missionTabRequest = 3;
            break;
        case QuickAction::WhenGone:
            app.addMissionTrigger(tag + " Gone", {"Dead " + tag}, {"Message Control: ..."});
            break;
        case QuickAction::Attack: {
            const std::string area = quickFirstArea(head());
            app.addMissionTrigger(tag + " Attacks", {"Time 60"}, {"AttackMove " + tag + " " + area});
            break;
        }
        case QuickAction::None:
            break;
    }
}

}  // namespace

void missionQuickActions(MapEditorApp& app, const std::string& tag, const std::string& name,
                         const std::function<bool()>& onUse) {
    // Without an open mission there is nothing to write into: the line says where to get one.
    if (app.mission.sections.empty()) {
        hintWrapped("Open or make a mission (Mission panel) to use it there");
        return;
    }
    // Two to a line, as wide as the widest label needs; one to a line where two don't fit.
    const float room = ImGui::GetContentRegionAvail().x;
    float widest = 0.0f;
    for (const char* label : {"Objective: destroy it", "Objective: keep it alive", "Mark as a target",
                              "Show through the fog", "When it is destroyed...", "Order it to attack..."})
        widest = std::max(widest, textButtonWidth(label));
    const float half = (room - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    const bool  paired = widest <= half;
    const float width = paired ? half : room;
    const auto sameLine = [paired] {
        if (paired) ImGui::SameLine();
    };
    QuickAction chosen = QuickAction::None;
    if (quickButton("Objective: destroy it", width,
                    "A primary objective, and a trigger that completes it when all of %s is gone", tag))
        chosen = QuickAction::Destroy;
    sameLine();
    if (quickButton("Objective: keep it alive", width,
                    "A secondary objective that fails if %s is lost (make it Primary to lose the mission)", tag))
        chosen = QuickAction::Protect;
    if (quickButton("Mark as a target", width, "Red target rings and its name over it from the start, fog or not", tag))
        chosen = QuickAction::Mark;
    sameLine();
    if (quickButton("Show through the fog", width, "The player sees where it is all mission (Untrack stops it)", tag))
        chosen = QuickAction::Track;
    if (quickButton("When it is destroyed...", width,
                    "A new trigger for when all of %s is gone: add what happens then", tag))
        chosen = QuickAction::WhenGone;
    sameLine();
    if (quickButton("Order it to attack...", width,
                    "A new trigger sending %s to fight its way to an area (pick the time and the area)", tag))
        chosen = QuickAction::Attack;

    if (chosen == QuickAction::None) return;
    // The Inspector's step tags the thing first; when it can't, nothing is written.
    if (onUse && !onUse()) return;
    if (app.mission.sections.empty()) return;
    quickWrite(app, chosen, tag, iniSafeValue(name));
    app.noteMissionEdit();
}

void MapEditorApp::addMissionTrigger(const std::string& base, const std::vector<std::string>& whenLines,
                                     const std::vector<std::string>& doLines) {
    MissionSection section;
    section.type          = "Trigger";
    section.id            = uniqueTriggerName(base);
    section.commentsAbove = {""};
    // Key texts of equal length line up the '=' of every line.
    const auto add = [&section](const char* key, const char* keyText, const std::string& value) {
        MissionLine line;
        line.key     = key;
        line.keyText = keyText;
        line.value   = missionLineValue(value);
        section.lines.push_back(std::move(line));
    };
    for (const std::string& value : whenLines) add("When", "When ", value);
    for (const std::string& value : doLines) add("Do", "Do   ", value);
    mission.sections.push_back(std::move(section));
    missionSection    = static_cast<int32_t>(mission.sections.size()) - 1;
    missionTabRequest = 4;
}

}  // namespace bkn
