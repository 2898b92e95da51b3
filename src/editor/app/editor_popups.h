#pragma once
// The texts and the buttons of the editor's dialogs, apart from their drawing
// (MapEditorApp::drawStartScreen draws them and calls these).

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/app/editor_app.h"

namespace bkn {

// The New map dialog's sizes, metres a side.
inline constexpr int32_t kNewMapSizes[] = {256, 384, 512, 768, 1024, 1536, 2048, 3072, 4000};

// The key and mouse help of the Controls dialog, its lines joined by line feeds.
extern const char* const kControlsHelpText;

// ---- texts
// An Open map row: "Name  (2048 m)", "Name  (4000 x 2048 m, hidden)".
std::string openMapLabel(const MapDef& map);
// Whether Open map lists the map: its label or id holds filter, in any letter case.
bool        openMapListed(const MapDef& map, std::string_view filter);
// The line under the preview: "<id>, 4 starts", or the Players count and ", generated (opens baked)".
std::string openMapDetails(const MapDef& map);
// New map's "Saved as maps/<folder>".
std::string newMapFolderText(std::string_view name);
// Save as's "Saved as maps/<folder>", with "  (replaces that map)" when a map has that id.
std::string saveAsFolderText(std::string_view name);
// "Its autosave from 2 minutes ago has changes the saved map doesn't."
std::string autosaveAgeText(int64_t minutes);

// ---- buttons: each sets popupKind, and the drawing closes the dialog it left
void createNewMap(MapEditorApp& app);           // New map: Create
void saveMapAs(MapEditorApp& app);              // Save as: Save
void saveFirst(MapEditorApp& app);              // Unsaved changes: a failed save keeps the dialog
void discardChanges(MapEditorApp& app);         // Unsaved changes: Discard them
void carryOutPendingAction(MapEditorApp& app);  // after Save first or Discard them
void restoreAutosave(MapEditorApp& app);        // Recover unsaved changes: Restore them
void throwAutosaveAway(MapEditorApp& app);      // Recover unsaved changes: Throw them away
// Right after the start screen: kindBefore is popupKind when the frame began.
void applyStartScreenRule(MapEditorApp& app, int32_t kindBefore);

}  // namespace bkn
