#pragma once
// The edited map as a document: its folder name, the size of a new map and
// where the editor keeps the maps it writes. Opening, laying out and saving are
// Game operations (map_document.cpp).

#include <cstdint>
#include <string>
#include <string_view>

namespace bkn {

// A map's display name as a folder name: umlauts and a few accents spelt out,
// ASCII letters and digits kept in words that start upper case; "Custom" when nothing is left.
std::string mapFolderName(std::string_view name);
// A side asked for in metres, cut to a multiple of 4 and held within
// kMinMapSide..kMaxMapSide: the one rule of a new map and of a resize.
int32_t heldMapSide(int32_t metres);
// What holding the side did, for the user ("9000 m is more than ..."); empty
// when it lies within the limits.
std::string mapSideHeldNote(int32_t metres);
// Cells of 2 m along each side of a new map asked for as about `metres` a side.
int32_t newMapWidthCells(int32_t metres);
// The folder that holds "maps": the user folder, else the data folder.
std::string editorMapsBase();
// True when base/maps/<lower-case id>/map.ini exists.
bool hasMapFolder(const std::string& base, std::string_view id);
// True when anything stands at base/maps/<lower-case id>, or at the copy the map
// writer sets aside during a save: a user's map, read by the data or left out.
bool mapFolderOnDisk(const std::string& base, std::string_view id);
// The id a save may write to: `wanted`, else with "Edit" added until no map of
// the data and no folder on disk holds it. `own` is the id of the folder the
// document came from, which it may write over.
std::string freeMapId(const std::string& base, std::string wanted, std::string_view own);

}  // namespace bkn
