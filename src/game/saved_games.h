#pragma once
// Saved games: replay text of the running match with its title, time, camera
// and kind, kept in the preference folder's "saves" folder.

#include <cstdint>
#include <string>

namespace bkn {

// The latest tick a save may end on: a day of play. Longer ones are taken as broken.
constexpr uint64_t kMostSaveTicks = 2592000;

// One row of the saved-games list.
struct SavedGameEntry {
    std::string path;
    std::string title;
    std::string when;              // "%Y-%m-%d %H:%M" local time of saving
    std::string map;               // the map id; empty: a generated ground
    int64_t     seconds = 0;       // played: the end tick / 30
    bool        autosave = false;  // the automatic save
    bool        otherVersion = false;  // recorded by another build label or other data
};

// The present local time in the strftime format; at most 63 characters.
std::string localTimeText(const char* format);

}  // namespace bkn
