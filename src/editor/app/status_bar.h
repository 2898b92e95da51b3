#pragma once
// The texts of the editor's status bar, apart from its drawing.

#include <cstddef>
#include <string>
#include <vector>

namespace bkn {

struct Terrain;

// "x, z  height h m  slope s%" of the ground point (x, z).
std::string statusPointText(const Terrain& terrain, float x, float z);
// What lies at (x, z): paint above 5 % by name, the land use zone, "under water";
// joined by ", ", empty when there is nothing to say.
std::string statusSummaryText(const Terrain& terrain, float x, float z);
// "undo <count>   <fps> fps".
std::string statusRightText(size_t undoCount, float framesPerSecond);

// The status line's note of the user maps and missions the data load left out:
// "Left out of your maps and missions: " with the first message, and how many
// more there are (each is in the log); empty when none was left out.
std::string leftOutUserFilesText(const std::vector<std::string>& leftOut);

}  // namespace bkn
