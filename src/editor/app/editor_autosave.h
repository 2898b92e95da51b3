#pragma once
// Recovery copies of the edited map: the parts of autosave and recovery that
// work on folders, times and the document, beside MapEditorApp's own methods.

#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/app/editor_app.h"
#include "map/map_writer.h"

namespace bkn {

// Editing time between two recovery copies at most, seconds.
inline constexpr float kAutosaveSeconds = 300.0f;

// Whole minutes from then to now, rounded down; 0 for a time still to come.
int64_t wholeMinutesSince(std::filesystem::file_time_type then, std::filesystem::file_time_type now);
// A file's last write time; the earliest time there is when it can't be read.
std::filesystem::file_time_type lastWriteOrEarliest(const std::filesystem::path& file);

// Puts the files of a recovery copy into a map's folder: the folder as it stands,
// with the copy's files over it, is made beside it and swapped in whole. The folder
// it replaced is kept aside in kept (restoreMapFolder puts it back,
// dropPreviousMapFolder deletes it). False with the reason, the folder untouched.
bool restoreFolderFromCopy(const std::filesystem::path& copy, const std::filesystem::path& folder,
                           KeptMapFolder& kept, std::string& error);

// Game::openEditor with the autosave's bookkeeping: the copy of a map just saved
// goes, and the next tick starts from the new document, whose own copy stays for
// the recovery offer.
void openEditorDocument(MapEditorApp& app, const MapDef* map, int32_t metres);

}  // namespace bkn
