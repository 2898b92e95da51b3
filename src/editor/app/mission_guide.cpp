// The Mission guide: the guide document beside the data folder as formatted
// text with a search, and below it every condition and action of the catalogue,
// so that the list always matches what the forms and the game accept.
//
// Index
// - [SECTION] Plain text of a Markdown line
// - [SECTION] Reading the document
// - [SECTION] The document
// - [SECTION] Every condition and action
// - [SECTION] The window

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "base/file_read.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/mission/script_catalogue.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Plain text of a Markdown line
//-----------------------------------------------------------------------------

std::string markdownToPlainText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "**") == 0) {
            ++i;
            continue;
        }
        plain += text[i];
    }
    std::erase(plain, '`');
    // Each pass takes the first '[' and shortens the text, so the loop ends.
    for (;;) {
        const size_t open = plain.find('[');
        if (open == std::string::npos || open + 2 >= plain.size()) break;
        const size_t middle = plain.find("](", open);
        if (middle == std::string::npos) break;
        const size_t close = plain.find(')', middle);
        if (close == std::string::npos) break;
        plain.replace(open, close + 1 - open, plain.substr(open + 1, middle - open - 1));
    }
    return plain;
}

//-----------------------------------------------------------------------------
// [SECTION] Reading the document
//-----------------------------------------------------------------------------

namespace {

constexpr const char* kGuideNotFound = "(docs/MISSION_EDITOR_GUIDE.md not found beside the data folder)";

std::string guideDocumentPath() {
    return (std::filesystem::path(rules().dataFolder) / ".." / "docs" / "MISSION_EDITOR_GUIDE.md").string();
}

// The document's lines without their line ends; none when it can't be read.
// The bounded read refuses a FIFO or a device instead of waiting on it, and
// a read that fails part way gives nothing rather than a shortened guide.
std::vector<std::string> guideReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string              bytes;
    std::string              error;
    if (!readRegularFile(path, bytes, error)) return lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

//-----------------------------------------------------------------------------
// [SECTION] The document
//-----------------------------------------------------------------------------

constexpr ImVec4 kGuideTitleColour{1.0f, 0.8f, 0.4f, 1.0f};

// A line that carries on the one above it: indented by two blanks, not blank.
bool guideIsContinuation(const std::string& line) {
    return line.starts_with("  ") && line.find_first_not_of(' ') != std::string::npos;
}

bool guideIsBullet(const std::string& line) { return line.starts_with("- "); }

bool guideEndsParagraph(const std::string& line) {
    return line.empty() || line.starts_with('#') || guideIsBullet(line);
}

void drawGuideDocument(const std::vector<std::string>& lines, const std::string& search) {
    const bool searching = !search.empty();
    bool       sectionOpen = true;
    int32_t    section = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("# ")) {
            ImGui::TextColored(kGuideTitleColour, "%s", markdownToPlainText(line.substr(2)).c_str());
            continue;
        }
        if (line.starts_with("## ")) {
            if (searching) {
                sectionOpen = true;
            } else {
                ImGui::PushID(section);
                sectionOpen = ImGui::CollapsingHeader(markdownToPlainText(line.substr(3)).c_str(),
                                                      section == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0);
                ImGui::PopID();
            }
            ++section;
            continue;
        }
        if (!sectionOpen) continue;

        std::string text = line;
        while (i + 1 < lines.size() && guideIsContinuation(lines[i + 1])) {
            text += ' ';
            text += lines[i + 1].substr(lines[i + 1].find_first_not_of(' '));
            ++i;
        }
        if (text.starts_with("### ")) {
            if (!searching) ImGui::SeparatorText(markdownToPlainText(text.substr(4)).c_str());
            continue;
        }
        if (text.empty()) {
            if (!searching) ImGui::Spacing();
            continue;
        }
        if (guideIsBullet(text)) {
            const std::string plain = markdownToPlainText(text.substr(2));
            if (searching && !containsNoCase(plain, search)) continue;
            ImGui::Bullet();  // stays on the line
            ImGui::TextWrapped("%s", plain.c_str());
            continue;
        }
        while (i + 1 < lines.size() && !guideEndsParagraph(lines[i + 1])) {
            text += ' ';
            text += lines[i + 1];
            ++i;
        }
        const std::string plain = markdownToPlainText(text);
        if (searching && !containsNoCase(plain, search)) continue;
        ImGui::TextWrapped("%s", plain.c_str());
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Every condition and action
//-----------------------------------------------------------------------------

constexpr ImVec4 kGuideUsageColour{0.55f, 0.85f, 1.0f, 1.0f};

// The keyword and the labels of its words, optional ones in brackets.
std::string guideUsageLine(const ScriptVerbDef& verb) {
    std::string usage = verb.keyword;
    for (size_t i = 0; i < verb.params.size(); ++i)
        usage += i < verb.requiredCount ? " " + verb.params[i].label : " [" + verb.params[i].label + "]";
    for (const ScriptOption& option : verb.options) usage += " [" + option.word + " " + option.label + "]";
    if (verb.textLabel) usage += " " + *verb.textLabel;
    return usage;
}

void drawGuideCatalogue(const std::string& search) {
    const bool searching = !search.empty();
    if (!searching && !ImGui::CollapsingHeader("Every condition and action")) return;
    for (const bool conditions : {true, false}) {
        if (!searching)
            ImGui::SeparatorText(conditions ? "Conditions (When = ..., Not in front turns one round)"
                                            : "Actions (Do = ... and At the start)");
        for (const ScriptVerbDef& verb : scriptVerbCatalogue()) {
            if (verb.isCondition != conditions) continue;
            const std::string usage = guideUsageLine(verb);
            if (searching && !containsNoCase(usage, search) && !containsNoCase(verb.help, search)) continue;
            ImGui::TextColored(kGuideUsageColour, "%s", usage.c_str());
            ImGui::Indent();
            ImGui::TextWrapped("%s  (%s)", verb.help.c_str(), verb.group.c_str());
            ImGui::Unindent();
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The window
//-----------------------------------------------------------------------------

void MapEditorApp::drawMissionGuide() {
    if (!missionGuideOpen) return;
    ImGui::SetNextWindowSize(ImVec2(720.0f, 640.0f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Mission guide", &missionGuideOpen)) {
        ImGui::End();
        return;
    }
    if (guideLines.empty()) {
        guideLines = guideReadLines(guideDocumentPath());
        if (guideLines.empty()) guideLines.emplace_back(kGuideNotFound);
    }

    ImGui::SetNextItemWidth(ImGui::GetWindowWidth() - 90.0f);
    inputString("##find", "Find (e.g. bridge, reinforce, tag)", guideSearch);
    ImGui::SameLine();
    if (ImGui::Button("Reload")) guideLines.clear();  // read again next frame

    if (ImGui::BeginChild("guide")) {
        drawGuideDocument(guideLines, guideSearch);
        drawGuideCatalogue(guideSearch);
    }
    ImGui::EndChild();
    ImGui::End();
}

}  // namespace bkn
