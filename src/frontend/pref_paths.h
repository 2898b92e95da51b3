#pragma once
// Files and folders the game keeps in the player's preference folder.

#include <string>

namespace bkn {

// Points every path below at folder instead of SDL's preference folder (tests,
// hosts with a folder of their own); an empty folder goes back to SDL's.
void        setPrefFolder(const std::string& folder);
// The preference folder ending in a separator; empty when there is none.
std::string prefFolder();
// The folder followed by name; the bare name (the working folder) without one.
std::string prefFilePath(const std::string& name);

std::string settingsPath();       // "settings.ini"
std::string benchmarkPath();      // "benchmark.txt"
std::string crashesFolderPath();  // "crashes"
std::string outboxFolderPath();   // "outbox"
std::string lastReplayPath();     // "last.replay"
std::string groundCacheFolderPath();  // "ground-cache"
// "saves", made with its parents every time it is asked for (a failure shows when a save is written).
std::string savesFolder();

}  // namespace bkn
