// The ground written out as a 16-bit height picture, and read back in.
//
// Index of this file:
// [SECTION] Files
// [SECTION] Export
// [SECTION] Import

#include "base/file_write.h"
#include "defs/map_def.h"
#include "editor/tools/map_document.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "map/height_picture.h"
#include "map/map_paths.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bkn {

namespace fs = std::filesystem;

namespace {

// The sea's level, which the text file names beside black and white.
constexpr float kHeightmapSeaLevel = kNoWaterLevel;

//-----------------------------------------------------------------------------
// [SECTION] Files
//-----------------------------------------------------------------------------

// Each file is made beside its target and renamed over it: the target is the
// old file or the new one, never a part.
bool replaceHeightmapFile(const fs::path& target, std::string_view bytes) {
    std::string reason;
    return replaceFileBytes(target.string(), bytes, {.suffix = ".tmp"}, reason);
}

bool writeHeightmapPicture(const fs::path& target, const std::vector<float>& heights, int32_t columns, int32_t rows,
                           float& black, float& white) {
    std::vector<uint8_t> file;
    if (!encodeHeightPng(heights, columns, rows, black, white, file)) return false;
    return replaceHeightmapFile(target, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

bool writeHeightmapText(const fs::path& target, const std::string& text) { return replaceHeightmapFile(target, text); }

// One line: the picture, its size and the heights of black and white, in the stream's plain number form.
std::string heightmapTextLine(const std::string& pictureName, int32_t columns, int32_t rows, float black,
                              float white) {
    std::ostringstream line;
    line << "Heightmap " << pictureName << ": " << columns << " x " << rows << " pixels, one per 2 m; black "
         << black << " m, white " << white << " m (the sea is at " << kHeightmapSeaLevel << " m)\n";
    return line.str();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Export
//-----------------------------------------------------------------------------

std::string Game::exportHeightmap() {
    if (!world) return {};
    const Terrain& terrain = world->terrain;
    const int32_t  columns = terrain.width + 1;
    const int32_t  rows = terrain.depth + 1;
    std::vector<float> heights(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col)
            heights[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)] =
                terrain.groundVertexHeight(col, row);

    // A folder that can't be made shows as the picture's failure.
    const fs::path  folder = fs::path(editorMapsBase()) / "exports";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string name = toLowerCopy(editor.doc.id.empty() ? mapFolderName(editor.doc.name) : editor.doc.id);
    const std::string pictureName = name + "-height.png";
    const fs::path    picture = folder / pictureName;
    const fs::path    textFile = folder / (name + "-height.txt");

    float black = 0.0f, white = 0.0f;
    if (!writeHeightmapPicture(picture, heights, columns, rows, black, white)) {
        showEditorToast(*this, "The heightmap couldn't be written");
        return {};
    }
    editor.heightmapBlack = black;
    editor.heightmapWhite = white;

    char text[256];
    if (writeHeightmapText(textFile, heightmapTextLine(pictureName, columns, rows, black, white))) {
        std::snprintf(text, sizeof(text), "Heightmap written to %s (black %.1f m, white %.1f m)",
                      picture.string().c_str(), static_cast<double>(black), static_cast<double>(white));
        showEditorSuccess(*this, text);
    } else {
        // An older line beside the new picture would name other heights.
        fs::remove(textFile, ec);
        std::snprintf(text, sizeof(text), "Heightmap written to %s, but not its .txt (black %.1f m, white %.1f m)",
                      picture.string().c_str(), static_cast<double>(black), static_cast<double>(white));
        showEditorToast(*this, text);
    }
    return picture.string();
}

//-----------------------------------------------------------------------------
// [SECTION] Import
//-----------------------------------------------------------------------------

bool Game::importHeightmap(const std::string& path, float black, float white) {
    if (!world) return false;
    // Levels beyond what a map file holds would be written back clamped, or, past a
    // float's range, turn every height into NaN; a level that is no number would too.
    if (!(std::fabs(black) <= kMapHeightLimit) || !(std::fabs(white) <= kMapHeightLimit)) {
        char text[160];
        std::snprintf(text, sizeof text, "Black and white need heights within -%.0f..%.0f m, not %g and %g",
                      double(kMapHeightLimit), double(kMapHeightLimit), double(black), double(white));
        showEditorToast(*this, text);
        return false;
    }
    Terrain&           terrain = world->terrain;
    std::vector<float> heights;
    std::string        error;
    if (!loadHeightImage(path, terrain.width + 1, terrain.depth + 1, black, white, heights, error)) {
        showEditorToast(*this, error);
        return false;
    }

    pushUndo();
    const bool hasSurface = terrain.surfaceHeights.size() == heights.size();
    const bool hasDecks = terrain.deckMask.size() == heights.size();
    for (size_t i = 0; i < heights.size(); ++i) {
        terrain.heights[i] = heights[i];
        // A deck keeps its level over the new ground.
        if (hasSurface && !(hasDecks && terrain.deckMask[i] != 0)) terrain.surfaceHeights[i] = heights[i];
    }
    rebuildAfterEdit(true, nullptr);
    showEditorToast(*this, "Heightmap imported (Ctrl+Z puts the ground back)");
    return true;
}

}  // namespace bkn
