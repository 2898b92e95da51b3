#pragma once
// The Tool settings sections of the tools that place things from a list.

namespace bkn {

class MapEditorApp;

// Building, Road tile, Prop, Unit and Unit group: the owner, looks, facing, flags and tag.
void drawOwnerBlock(MapEditorApp& app);
// Building, Road tile, Prop and Unit: the filtered list to place from.
void drawPlacingList(MapEditorApp& app);
// Scatter: density, spacing, size and the ticked props.
void drawScatterSettings(MapEditorApp& app);

}  // namespace bkn
