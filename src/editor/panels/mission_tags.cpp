// The Inspector's mission tags: the Tag field, "Use in the mission" and
// "As a group in the mission". A mission's script finds placed things by tag;
// a thing's tag is an index into the world's tag list, -1 for none.
//
// Index
// [SECTION] Tag names
// [SECTION] The Tag field
// [SECTION] Mission sections

#include "editor/panels/mission_tags.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/map_document.h"
#include "sim/components.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Tag names
//-----------------------------------------------------------------------------

namespace {


// A tag is one word: these would split it in a script or end its map line.
std::string cleanTagText(std::string text) {
    std::erase_if(text, [](const char c) { return c == ' ' || c == '#' || c == ',' || c == ';'; });
    return text;
}

// An index past the list's end names no tag, as the map's capture reads it.
bool tagListed(const MatchWorld& world, const int32_t tag) {
    return tag >= 0 && static_cast<size_t>(tag) < world.tagNames.size();
}

// The position of name in the tag list, appended when absent.
int32_t tagIndexFor(MatchWorld& world, const std::string& name) {
    const auto found = std::find(world.tagNames.begin(), world.tagNames.end(), name);
    if (found != world.tagNames.end()) return static_cast<int32_t>(found - world.tagNames.begin());
    world.tagNames.push_back(name);
    return static_cast<int32_t>(world.tagNames.size() - 1);
}

}  // namespace

std::string proposedTag(const MatchWorld& world, const std::string& name) {
    const auto taken = [&](const std::string& tag) {
        return std::find(world.tagNames.begin(), world.tagNames.end(), tag) != world.tagNames.end();
    };
    std::string tag = mapFolderName(name);
    for (int32_t n = 2; taken(tag); ++n) tag = mapFolderName(name + std::to_string(n));
    return tag;
}

//-----------------------------------------------------------------------------
// [SECTION] The Tag field
//-----------------------------------------------------------------------------

void drawTagField(MapEditorApp& app, const Entity entity, int32_t& tag) {
    Game& game = app.game;
    if (game.world == nullptr) return;
    MatchWorld& world = *game.world;
    if (entity != app.tagFieldEntity) {
        app.tagFieldEntity = entity;
        app.tagFieldText = tagListed(world, tag) ? world.tagNames[static_cast<size_t>(tag)] : std::string();
    }
    const bool enter = inputString("Tag", "none", app.tagFieldText, ImGuiInputTextFlags_EnterReturnsTrue);
    // Enter on an unchanged text is still an edit of its own: one snapshot, same tag.
    if (enter || ImGui::IsItemDeactivatedAfterEdit()) {
        app.tagFieldText = cleanTagText(app.tagFieldText);
        game.pushUndo();
        tag = app.tagFieldText.empty() ? -1 : tagIndexFor(world, app.tagFieldText);
    }
    ImGui::SetItemTooltip("A mission's script finds it by this name (Dead, AttackMove, Mark...)");
}

bool tagPickedThings(MapEditorApp& app) {
    Game& game = app.game;
    const std::string tag = cleanTagText(app.groupTag);
    if (tag.empty() || game.world == nullptr) return false;
    game.pushUndo();
    MatchWorld& world = *game.world;
    const int32_t index = tagIndexFor(world, tag);
    size_t count = 0;
    for (const Pick& member : game.editor.picks) {
        // Props and the other kinds picked by list index have no entity, so no tag.
        if (member.entity == kNullEntity || !world.registry.valid(member.entity)) continue;
        if (FromMap* placed = world.registry.tryGet<FromMap>(member.entity)) {
            placed->tag = index;
            ++count;
        } else if (Civilian* civilian = world.registry.tryGet<Civilian>(member.entity)) {
            civilian->tag = index;
            ++count;
        }
    }
    app.tagFieldEntity = kNullEntity;
    game.showToast("Tagged " + std::to_string(count) + " as " + tag);
    return count > 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Mission sections
//-----------------------------------------------------------------------------

bool giveProposedTag(MapEditorApp& app, int32_t& tag, const std::string& proposed) {
    Game& game = app.game;
    if (game.world == nullptr || tagListed(*game.world, tag)) return true;
    game.pushUndo();
    tag = static_cast<int32_t>(game.world->tagNames.size());
    game.world->tagNames.push_back(proposed);
    app.tagFieldEntity = kNullEntity;
    return true;
}

void MapEditorApp::missionQuickFor(const Entity /*entity*/, int32_t& tag, const std::string& name) {
    if (game.world == nullptr) return;
    MatchWorld& world = *game.world;
    ImGui::SeparatorText("Use in the mission");
    const std::string proposed = proposedTag(world, name);
    const bool        tagged = tagListed(world, tag);
    if (!tagged) hintWrapped(("It gets the tag " + proposed + " when you use it").c_str());
    const std::string used = tagged ? world.tagNames[static_cast<size_t>(tag)] : proposed;
    // Called at once on a click, while tag still points into its component.
    missionQuickActions(*this, used, name, [this, &tag, proposed] { return giveProposedTag(*this, tag, proposed); });
}

void MapEditorApp::missionQuickForPicked() {
    ImGui::SeparatorText("As a group in the mission");
    ImGui::SetNextItemWidth(-90.0f);
    inputString("##group", "Group tag (one word)", groupTag);
    const std::string cleaned = cleanTagText(groupTag);
    if (cleaned != groupTag) {
        groupTag = cleaned;
        // The field being typed in keeps its own copy; show the cleaned text there too.
        if (ImGuiInputTextState* typing = ImGui::GetInputTextState(ImGui::GetItemID()))
            typing->ReloadUserBufAndMoveToEnd();
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(groupTag.empty());
    if (ImGui::Button("Tag them")) tagPickedThings(*this);
    ImGui::EndDisabled();
    ImGui::SetItemTooltip("Every unit, structure and civilian building picked gets this tag (props can't have one)");
    if (!groupTag.empty())
        missionQuickActions(*this, groupTag, groupTag, [this] { return tagPickedThings(*this); });
}

}  // namespace bkn
